INSTALL = {
    "select_language_text": "Seleziona lingua : ",
    "install_btn": "Installa",
    "install_setting": "Opzioni di installazione",
    "license_link": "{f 1}{c #000000}Ho letto e accetto il{/c}{/f} {f 1}{a}{u}{c @ACCENT@}Contratto di licenza di @MAKER@{/c}{/u}{/a}{/f}",
    "browser_btn": "Sfoglia",
    "space_need": "Spazio richiesto : 2.3M",
    "space_free": "Spazio disponibile : %.1fGB",
    "install_label": "{f 4}{c #000000}Installazione in corso, attendere...{/c} {/f}{f 0}{c @ACCENT@}%0.f%%{/c}{/f}{f 4}{c #000000} completato.{/c}{/f}",
    "install_path_text": "Installa in : ",
    "install_minbtn": "Nascondi",
    "install_closebtn": "Chiudi",
    "finish_label": "@PRODUCT@ è stato installato correttamente sul computer!",
    "start_app": "Avvia",
    "agree_improvement": "Partecipa al Programma per il miglioramento dell'esperienza utente",
    "extra_text": "Durante l'installazione verrà scaricata la versione più recente di @PRODUCT@.",
    "text_fail_retry": "{f 18}Installazione non riuscita, riprova.{/f}",
    "retry_btn": "Riprova",
    "text_fail_advice": "{f 19}{c #555555}L'installazione del programma non è riuscita. Puoi provare a reinstallarlo oppure scaricare direttamente il {/c}{/f}{f 19}{a}{u}{c @ACCENT@}file del pacchetto di installazione{/c}{/u}{/a}{/f}{f 19}{c #555555} e installarlo.{/c}{/f}",
    "anima_text_1": "Libera spazio su disco con un clic: @NAME@ trova in modo sicuro file inutili, cache e duplicati.",
    "anima_text_2": "Velocizza il PC tenendo sotto controllo i programmi di avvio, per un Windows sempre fluido.",
    "anima_text_3": "Proteggi la tua privacy cancellando in modo sicuro le tracce di navigazione e la cronologia delle attività.",
    "anima_text_4": "",
    "anima_text_5": "",
}

MESSAGE = {
    "ClickShortcutToLaunchText": "Al termine dell'installazione, fai clic sul collegamento di @PRODUCT@ sul desktop per avviare il programma.",
    "FinshDesText": "",
    "FinshQueText": "",
    "ReplaceDesText": "{f 1}@PRODUCT@ è già installato sul computer.{/c}{/f}",
    "ReplaceQueText": "Vuoi sostituirlo?",
    "CancelDesText": "{f 1}Vuoi davvero annullare l'installazione di @PRODUCT@?{/c}{/f}",
    "CancelQueText": "",
    "AppExistDesText": "{f 1}@PRODUCT@ è in esecuzione. Per reinstallarlo, chiudilo prima!{/c}{/f}",
    "AppExistQueText": "",
    "PathErrorDesText": "{f 1}Impossibile creare la cartella di installazione. Scegli un'altra cartella.{/c}{/f}",
    "PathErrorQueText": "",
    "YesText": "Sì",
    "NoText": "No",
    "ReplaceText": "Sostituisci",
    "CancelText": "Annulla",
    "InstallRunTimeOutDesText": "{f 1}L'installazione sta richiedendo troppo tempo. Riprova a installarlo.{/c}{/f}",
    "InstallRunTimeOutQueText": "",
    "MD5FailDesText": "{f 1}Verifica MD5 non riuscita, reinstalla il programma{/c}{/f}",
    "MD5FailQueText": "",
    "UrlFailDexText": "{f 1}Impossibile connettersi al server, reinstalla il programma{/c}{/f}",
    "UrlFailQueText": "",
    "InternetFailDesText": "{f 1}Nessuna connessione di rete. Controlla la rete e riprova l'installazione.{/c}{/f}",
    "InternetFailQueText": "",
    "InternetTimeoutDesText": "{f 1}Il download è stato interrotto. Verifica che la rete sia collegata correttamente.{/c}{/f}",
    "InternetTimeoutQueText": "",
    "ConfirmText": "Conferma",
    "NoEnoughSpaceDesText": "{f 1}Spazio su disco insufficiente! Cambia il percorso di salvataggio.{/c}{/f}",
    "OkButtonText": "OK",
}

LICENSE = """\
# Contratto di licenza con l'utente finale di @PRODUCT@

Leggi attentamente questo contratto prima di installare o utilizzare @PRODUCT@ (il "Software"). Installando o utilizzando il Software accetti di essere vincolato da questo contratto. Se non lo accetti, non installare né utilizzare il Software.

# 1. Concessione della licenza
@COMPANY@ ("@MAKER@") ti concede una licenza personale, non esclusiva e non trasferibile per installare e utilizzare il Software sui computer di tua proprietà o sotto il tuo controllo, alle condizioni di questo contratto.

# 2. Restrizioni
Non puoi vendere, noleggiare, concedere in locazione o in sublicenza il Software; modificarlo, decodificarlo, decompilarlo o disassemblarlo, salvo nei limiti espressamente consentiti dalla legge applicabile; né rimuovere dal Software le note sul copyright o altre note.

# 3. Aggiornamenti
Il Software può verificare la disponibilità di aggiornamenti e scaricarli per mantenere aggiornate le sue funzioni e la sua protezione. Gli aggiornamenti sono disciplinati da questo contratto, salvo che siano accompagnati da condizioni proprie.

# 4. Privacy
Il Software invia informazioni tecniche anonime, come la versione di Windows, la lingua dell'interfaccia e l'esito dell'installazione, per aiutarci a migliorare i nostri prodotti. Se partecipi al Programma per il miglioramento dell'esperienza utente, vengono inviate anche statistiche di utilizzo anonime. I tuoi file personali non vengono mai raccolti.

# 5. Proprietà
Il Software viene concesso in licenza, non venduto. @MAKER@ e i suoi licenzianti mantengono tutti i diritti, i titoli e gli interessi sul Software, inclusi tutti i diritti di proprietà intellettuale.

# 6. Esclusione di garanzia
Il Software è fornito "così com'è", senza garanzie di alcun tipo, esplicite o implicite, incluse le garanzie di commerciabilità, idoneità a uno scopo particolare e non violazione.

# 7. Limitazione di responsabilità
Nella misura massima consentita dalla legge, @MAKER@ non è responsabile di alcun danno indiretto, incidentale, speciale o consequenziale, né di alcuna perdita di dati o di profitti, derivanti dall'uso o dall'impossibilità di usare il Software.

# 8. Risoluzione
Questo contratto resta in vigore fino alla sua risoluzione. Termina automaticamente se non rispetti una qualsiasi delle sue condizioni. In tal caso devi disinstallare il Software e distruggerne tutte le copie.

# 9. Legge applicabile
Questo contratto è disciplinato dalle leggi del paese in cui @MAKER@ ha la propria sede legale, senza riguardo alle norme sul conflitto di leggi.

\u00a9 @COMPANY@. Tutti i diritti riservati.
"""
