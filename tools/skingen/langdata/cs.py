INSTALL = {
    "select_language_text": "Vyberte jazyk : ",
    "install_btn": "Instalovat",
    "install_setting": "Nastavení instalace",
    "license_link": "{f 1}{c #000000}Přečetl(a) jsem si a souhlasím s{/c}{/f} {f 1}{a}{u}{c @ACCENT@}Licenční smlouvou @MAKER@{/c}{/u}{/a}{/f}",
    "browser_btn": "Procházet",
    "space_need": "Potřebné místo : 2.3M",
    "space_free": "Dostupné místo : %.1fGB",
    "install_label": "{f 4}{c #000000}Probíhá instalace, čekejte prosím...{/c} {/f}{f 0}{c @ACCENT@}%0.f%%{/c}{/f}{f 4}{c #000000} dokončeno.{/c}{/f}",
    "install_path_text": "Instalovat do : ",
    "install_minbtn": "Skrýt",
    "install_closebtn": "Zavřít",
    "finish_label": "@PRODUCT@ byl úspěšně nainstalován do vašeho počítače!",
    "start_app": "Spustit",
    "agree_improvement": "Zapojit se do programu zlepšování uživatelských zkušeností",
    "extra_text": "Během instalace bude stažena nejnovější verze aplikace @PRODUCT@.",
    "text_fail_retry": "{f 18}Instalace se nezdařila, zkuste to prosím znovu.{/f}",
    "retry_btn": "Zkusit znovu",
    "text_fail_advice": "{f 19}{c #555555}Instalace programu se nezdařila. Můžete ji zkusit zopakovat, nebo si přímo stáhnout {/c}{/f}{f 19}{a}{u}{c @ACCENT@}instalační balíček{/c}{/u}{/a}{/f}{f 19}{c #555555} a nainstalovat jej.{/c}{/f}",
    "anima_text_1": "Uvolněte místo na disku jedním kliknutím: @NAME@ bezpečně najde nepotřebné soubory, mezipaměti a duplicity.",
    "anima_text_2": "Zrychlete počítač díky správě programů po spuštění, aby Windows běžel plynule.",
    "anima_text_3": "Chraňte své soukromí bezpečným mazáním stop po prohlížení a historie aktivit.",
    "anima_text_4": "",
    "anima_text_5": "",
}

MESSAGE = {
    "ClickShortcutToLaunchText": "Po dokončení instalace spusťte program kliknutím na zástupce @PRODUCT@ na ploše.",
    "FinshDesText": "",
    "FinshQueText": "",
    "ReplaceDesText": "{f 1}@PRODUCT@ je již ve vašem počítači nainstalován.{/c}{/f}",
    "ReplaceQueText": "Chcete jej nahradit?",
    "CancelDesText": "{f 1}Opravdu chcete zrušit instalaci aplikace @PRODUCT@?{/c}{/f}",
    "CancelQueText": "",
    "AppExistDesText": "{f 1}@PRODUCT@ je právě spuštěn. Pokud jej chcete přeinstalovat, nejprve jej prosím zavřete!{/c}{/f}",
    "AppExistQueText": "",
    "PathErrorDesText": "{f 1}Instalační složku nelze vytvořit. Vyberte prosím jinou složku.{/c}{/f}",
    "PathErrorQueText": "",
    "YesText": "Ano",
    "NoText": "Ne",
    "ReplaceText": "Nahradit",
    "CancelText": "Zrušit",
    "InstallRunTimeOutDesText": "{f 1}Instalace trvá příliš dlouho. Nainstalujte program prosím znovu.{/c}{/f}",
    "InstallRunTimeOutQueText": "",
    "MD5FailDesText": "{f 1}Ověření MD5 se nezdařilo, nainstalujte program prosím znovu{/c}{/f}",
    "MD5FailQueText": "",
    "UrlFailDexText": "{f 1}Nepodařilo se připojit k serveru, nainstalujte program prosím znovu{/c}{/f}",
    "UrlFailQueText": "",
    "InternetFailDesText": "{f 1}Chybí připojení k síti. Zkontrolujte síť a nainstalujte program znovu.{/c}{/f}",
    "InternetFailQueText": "",
    "InternetTimeoutDesText": "{f 1}Stahování bylo přerušeno. Zkontrolujte prosím, zda je síť správně připojena.{/c}{/f}",
    "InternetTimeoutQueText": "",
    "ConfirmText": "Potvrdit",
    "NoEnoughSpaceDesText": "{f 1}Nedostatek místa na disku! Změňte prosím cestu pro uložení.{/c}{/f}",
    "OkButtonText": "OK",
}

LICENSE = """\
# Licenční smlouva s koncovým uživatelem aplikace @PRODUCT@

Před instalací nebo použitím aplikace @PRODUCT@ (dále jen „Software“) si prosím pečlivě přečtěte tuto smlouvu. Instalací nebo použitím Softwaru vyjadřujete souhlas s tím, že jste touto smlouvou vázáni. Pokud nesouhlasíte, Software neinstalujte ani nepoužívejte.

# 1. Udělení licence
Společnost @COMPANY@ („@MAKER@“) vám uděluje osobní, nevýhradní a nepřevoditelnou licenci k instalaci a používání Softwaru na počítačích, které vlastníte nebo ovládáte, za podmínek této smlouvy.

# 2. Omezení
Software nesmíte prodávat, pronajímat, půjčovat ani k němu poskytovat podlicence; nesmíte jej upravovat, zpětně analyzovat, dekompilovat ani disassemblovat, s výjimkou případů, kdy to platné právní předpisy výslovně povolují; a nesmíte z něj odstraňovat upozornění na autorská práva ani jiná upozornění.

# 3. Aktualizace
Software může vyhledávat a stahovat aktualizace, aby jeho funkce a ochrana zůstaly aktuální. Na aktualizace se vztahuje tato smlouva, pokud k nim nejsou připojeny vlastní podmínky.

# 4. Ochrana soukromí
Software odesílá anonymní technické informace, například verzi systému Windows, jazyk rozhraní a výsledek instalace, které nám pomáhají zlepšovat naše produkty. Pokud se zapojíte do programu zlepšování uživatelských zkušeností, odesílají se také anonymní statistiky používání. Vaše osobní soubory se nikdy neshromažďují.

# 5. Vlastnictví
Software se poskytuje na základě licence, neprodává se. Společnost @MAKER@ a její poskytovatelé licencí si ponechávají veškerá práva, vlastnická práva a podíly na Softwaru, včetně všech práv duševního vlastnictví.

# 6. Vyloučení záruky
Software se poskytuje „tak, jak je“, bez jakékoli výslovné nebo předpokládané záruky, včetně záruk prodejnosti, vhodnosti pro určitý účel a neporušení práv.

# 7. Omezení odpovědnosti
V maximálním rozsahu povoleném zákonem neodpovídá společnost @MAKER@ za žádné nepřímé, náhodné, zvláštní ani následné škody ani za ztrátu dat či zisku, které vzniknou v důsledku používání nebo nemožnosti používat Software.

# 8. Ukončení
Tato smlouva je platná až do svého ukončení. Automaticky končí, pokud nedodržíte kteroukoli z jejích podmínek. V takovém případě musíte Software odinstalovat a zničit všechny jeho kopie.

# 9. Rozhodné právo
Tato smlouva se řídí právem země, ve které má společnost @MAKER@ své sídlo, bez ohledu na kolizní normy.

\u00a9 @COMPANY@. Všechna práva vyhrazena.
"""
