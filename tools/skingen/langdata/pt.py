INSTALL = {
    "select_language_text": "Selecionar idioma : ",
    "install_btn": "Instalar",
    "install_setting": "Opções de instalação",
    "license_link": "{f 1}{c #000000}Li e concordo com o{/c}{/f} {f 1}{a}{u}{c @ACCENT@}Contrato de Licença da @MAKER@{/c}{/u}{/a}{/f}",
    "browser_btn": "Procurar",
    "space_need": "Espaço necessário : 2.3M",
    "space_free": "Espaço disponível : %.1fGB",
    "install_label": "{f 4}{c #000000}Instalando, aguarde...{/c} {/f}{f 0}{c @ACCENT@}%0.f%%{/c}{/f}{f 4}{c #000000} concluído.{/c}{/f}",
    "install_path_text": "Instalar em : ",
    "install_minbtn": "Ocultar",
    "install_closebtn": "Fechar",
    "finish_label": "O @PRODUCT@ foi instalado com sucesso no seu computador!",
    "start_app": "Iniciar",
    "agree_improvement": "Participar do Programa de Aperfeiçoamento da Experiência do Usuário",
    "extra_text": "A versão mais recente do @PRODUCT@ será baixada durante a instalação.",
    "text_fail_retry": "{f 18}Falha na instalação. Tente novamente.{/f}",
    "retry_btn": "Tentar novamente",
    "text_fail_advice": "{f 19}{c #555555}A instalação do programa falhou. Você pode tentar reinstalá-lo ou baixar diretamente o {/c}{/f}{f 19}{a}{u}{c @ACCENT@}arquivo de instalação{/c}{/u}{/a}{/f}{f 19}{c #555555} e instalá-lo.{/c}{/f}",
    "anima_text_1": "Libere espaço em disco com um clique: o @NAME@ encontra com segurança arquivos inúteis, caches e duplicados.",
    "anima_text_2": "Acelere o seu PC controlando os programas de inicialização e mantenha o Windows sempre ágil.",
    "anima_text_3": "Proteja a sua privacidade apagando com segurança os rastros de navegação e o histórico de atividades.",
    "anima_text_4": "",
    "anima_text_5": "",
}

MESSAGE = {
    "ClickShortcutToLaunchText": "Depois de instalar o programa, clique no atalho do @PRODUCT@ na área de trabalho para iniciá-lo.",
    "FinshDesText": "",
    "FinshQueText": "",
    "ReplaceDesText": "{f 1}O @PRODUCT@ já está instalado no seu computador.{/c}{/f}",
    "ReplaceQueText": "Deseja substituí-lo?",
    "CancelDesText": "{f 1}Tem certeza de que deseja cancelar a instalação do @PRODUCT@?{/c}{/f}",
    "CancelQueText": "",
    "AppExistDesText": "{f 1}O @PRODUCT@ está em execução. Para reinstalá-lo, feche-o primeiro!{/c}{/f}",
    "AppExistQueText": "",
    "PathErrorDesText": "{f 1}Não é possível criar a pasta de instalação. Escolha outra pasta.{/c}{/f}",
    "PathErrorQueText": "",
    "YesText": "Sim",
    "NoText": "Não",
    "ReplaceText": "Substituir",
    "CancelText": "Cancelar",
    "InstallRunTimeOutDesText": "{f 1}A instalação está demorando demais. Instale novamente.{/c}{/f}",
    "InstallRunTimeOutQueText": "",
    "MD5FailDesText": "{f 1}Falha na verificação MD5, instale novamente{/c}{/f}",
    "MD5FailQueText": "",
    "UrlFailDexText": "{f 1}Não foi possível conectar ao servidor, instale novamente{/c}{/f}",
    "UrlFailQueText": "",
    "InternetFailDesText": "{f 1}Sem conexão de rede. Verifique a sua rede e instale novamente.{/c}{/f}",
    "InternetFailQueText": "",
    "InternetTimeoutDesText": "{f 1}O download foi interrompido. Verifique se a rede está conectada corretamente.{/c}{/f}",
    "InternetTimeoutQueText": "",
    "ConfirmText": "Confirmar",
    "NoEnoughSpaceDesText": "{f 1}Espaço em disco insuficiente! Altere o local de armazenamento.{/c}{/f}",
    "OkButtonText": "OK",
}

LICENSE = """\
# Contrato de Licença de Usuário Final do @PRODUCT@

Leia atentamente este contrato antes de instalar ou usar o @PRODUCT@ (o "Software"). Ao instalar ou usar o Software, você concorda em ficar vinculado a este contrato. Se não concordar, não instale nem use o Software.

# 1. Concessão de licença
A @COMPANY@ ("@MAKER@") concede a você uma licença pessoal, não exclusiva e intransferível para instalar e usar o Software nos computadores que você possui ou controla, nos termos deste contrato.

# 2. Restrições
Você não pode vender, alugar, arrendar nem sublicenciar o Software; modificá-lo, fazer engenharia reversa, descompilá-lo ou desmontá-lo, exceto quando a legislação aplicável o permitir expressamente; nem remover dele avisos de direitos autorais ou outros avisos.

# 3. Atualizações
O Software pode procurar e baixar atualizações para manter os seus recursos e a sua proteção em dia. As atualizações são regidas por este contrato, a menos que sejam acompanhadas de termos próprios.

# 4. Privacidade
O Software envia informações técnicas anônimas, como a versão do Windows, o idioma da interface e o resultado da instalação, para nos ajudar a melhorar os nossos produtos. Se você participar do Programa de Aperfeiçoamento da Experiência do Usuário, também serão enviadas estatísticas de uso anônimas. Os seus arquivos pessoais nunca são coletados.

# 5. Propriedade
O Software é licenciado, não vendido. A @MAKER@ e os seus licenciadores mantêm todos os direitos, títulos e interesses sobre o Software, incluindo todos os direitos de propriedade intelectual.

# 6. Isenção de garantias
O Software é fornecido "no estado em que se encontra", sem garantia de qualquer tipo, expressa ou implícita, incluindo as garantias de comerciabilidade, adequação a uma finalidade específica e não violação.

# 7. Limitação de responsabilidade
Na extensão máxima permitida por lei, a @MAKER@ não se responsabiliza por quaisquer danos indiretos, incidentais, especiais ou consequenciais, nem por qualquer perda de dados ou de lucros, decorrentes do uso ou da impossibilidade de usar o Software.

# 8. Rescisão
Este contrato vigora até ser rescindido. Ele termina automaticamente se você descumprir qualquer um dos seus termos. Nesse caso, você deverá desinstalar o Software e destruir todas as suas cópias.

# 9. Legislação aplicável
Este contrato é regido pelas leis do país em que a @MAKER@ tem a sua sede registrada, independentemente das suas normas sobre conflito de leis.

\u00a9 @COMPANY@. Todos os direitos reservados.
"""
