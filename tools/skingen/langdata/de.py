INSTALL = {
    "select_language_text": "Sprache auswählen : ",
    "install_btn": "Installieren",
    "install_setting": "Installationsoptionen",
    "license_link": "{f 1}{c #000000}Ich habe gelesen und stimme zu:{/c}{/f} {f 1}{a}{u}{c @ACCENT@}@MAKER@-Lizenzvertrag{/c}{/u}{/a}{/f}",
    "browser_btn": "Durchsuchen",
    "space_need": "Benötigter Speicherplatz : 2.3M",
    "space_free": "Verfügbarer Speicherplatz : %.1fGB",
    "install_label": "{f 4}{c #000000}Installation läuft, bitte warten...{/c} {/f}{f 0}{c @ACCENT@}%0.f%%{/c}{/f}{f 4}{c #000000} abgeschlossen.{/c}{/f}",
    "install_path_text": "Installieren in : ",
    "install_minbtn": "Ausblenden",
    "install_closebtn": "Schließen",
    "finish_label": "@PRODUCT@ wurde erfolgreich auf Ihrem Computer installiert!",
    "start_app": "Starten",
    "agree_improvement": "Am Programm zur Verbesserung der Benutzerfreundlichkeit teilnehmen",
    "extra_text": "Während der Installation wird die neueste Version von @PRODUCT@ heruntergeladen.",
    "text_fail_retry": "{f 18}Die Installation ist fehlgeschlagen. Bitte versuchen Sie es erneut.{/f}",
    "retry_btn": "Erneut versuchen",
    "text_fail_advice": "{f 19}{c #555555}Die Installation des Programms ist fehlgeschlagen. Sie können es erneut installieren oder die {/c}{/f}{f 19}{a}{u}{c @ACCENT@}Installationsdatei{/c}{/u}{/a}{/f}{f 19}{c #555555} direkt herunterladen und installieren.{/c}{/f}",
    "anima_text_1": "Speicherplatz mit einem Klick freigeben: @NAME@ findet Datenmüll, Caches und Duplikate sicher.",
    "anima_text_2": "Beschleunigen Sie Ihren PC, indem Sie Autostart-Programme im Griff behalten.",
    "anima_text_3": "Schützen Sie Ihre Privatsphäre, indem Sie Browserspuren und Aktivitätsverlauf sicher löschen.",
    "anima_text_4": "",
    "anima_text_5": "",
}

MESSAGE = {
    "ClickShortcutToLaunchText": "Klicken Sie nach der Installation auf die Verknüpfung von @PRODUCT@ auf dem Desktop, um das Programm zu starten.",
    "FinshDesText": "",
    "FinshQueText": "",
    "ReplaceDesText": "{f 1}@PRODUCT@ ist bereits auf Ihrem Computer installiert.{/c}{/f}",
    "ReplaceQueText": "Möchten Sie es ersetzen?",
    "CancelDesText": "{f 1}Möchten Sie die Installation von @PRODUCT@ wirklich abbrechen?{/c}{/f}",
    "CancelQueText": "",
    "AppExistDesText": "{f 1}@PRODUCT@ wird gerade ausgeführt. Bitte schließen Sie das Programm zuerst, wenn Sie es neu installieren möchten!{/c}{/f}",
    "AppExistQueText": "",
    "PathErrorDesText": "{f 1}Der Installationsordner kann nicht erstellt werden. Bitte wählen Sie einen anderen Ordner.{/c}{/f}",
    "PathErrorQueText": "",
    "YesText": "Ja",
    "NoText": "Nein",
    "ReplaceText": "Ersetzen",
    "CancelText": "Abbrechen",
    "InstallRunTimeOutDesText": "{f 1}Die Installation dauert zu lange. Bitte installieren Sie das Programm erneut.{/c}{/f}",
    "InstallRunTimeOutQueText": "",
    "MD5FailDesText": "{f 1}Die MD5-Prüfung ist fehlgeschlagen, bitte erneut installieren{/c}{/f}",
    "MD5FailQueText": "",
    "UrlFailDexText": "{f 1}Verbindung zum Server fehlgeschlagen, bitte erneut installieren{/c}{/f}",
    "UrlFailQueText": "",
    "InternetFailDesText": "{f 1}Keine Netzwerkverbindung. Bitte prüfen Sie Ihr Netzwerk und installieren Sie erneut.{/c}{/f}",
    "InternetFailQueText": "",
    "InternetTimeoutDesText": "{f 1}Ihr Download wurde unterbrochen. Bitte prüfen Sie, ob das Netzwerk richtig verbunden ist.{/c}{/f}",
    "InternetTimeoutQueText": "",
    "ConfirmText": "Bestätigen",
    "NoEnoughSpaceDesText": "{f 1}Nicht genügend Speicherplatz! Bitte ändern Sie den Speicherort.{/c}{/f}",
    "OkButtonText": "OK",
}

LICENSE = """\
# Endbenutzer-Lizenzvertrag für @PRODUCT@

Bitte lesen Sie diesen Vertrag sorgfältig, bevor Sie @PRODUCT@ (die „Software“) installieren oder verwenden. Durch die Installation oder Verwendung der Software erklären Sie sich mit diesem Vertrag einverstanden. Wenn Sie nicht einverstanden sind, installieren oder verwenden Sie die Software nicht.

# 1. Lizenzgewährung
@COMPANY@ („@MAKER@“) gewährt Ihnen eine persönliche, nicht ausschließliche und nicht übertragbare Lizenz, die Software auf Computern, die Ihnen gehören oder die Sie kontrollieren, gemäß den Bedingungen dieses Vertrags zu installieren und zu verwenden.

# 2. Einschränkungen
Sie dürfen die Software weder verkaufen, vermieten, verleasen noch unterlizenzieren; sie nicht verändern, zurückentwickeln, dekompilieren oder disassemblieren, soweit das anwendbare Recht dies nicht ausdrücklich erlaubt; und keine Urheberrechts- oder sonstigen Hinweise aus ihr entfernen.

# 3. Aktualisierungen
Die Software kann nach Aktualisierungen suchen und diese herunterladen, um ihre Funktionen und ihren Schutz aktuell zu halten. Aktualisierungen unterliegen diesem Vertrag, sofern ihnen keine eigenen Bedingungen beiliegen.

# 4. Datenschutz
Die Software sendet anonyme technische Informationen wie die Windows-Version, die Sprache der Benutzeroberfläche und das Ergebnis der Installation, damit wir unsere Produkte verbessern können. Wenn Sie am Programm zur Verbesserung der Benutzerfreundlichkeit teilnehmen, werden zusätzlich anonyme Nutzungsstatistiken gesendet. Ihre persönlichen Dateien werden niemals erfasst.

# 5. Eigentum
Die Software wird lizenziert, nicht verkauft. @MAKER@ und seine Lizenzgeber behalten alle Rechte, Titel und Anteile an der Software, einschließlich aller Rechte des geistigen Eigentums.

# 6. Keine Gewährleistung
Die Software wird „wie besehen“ bereitgestellt, ohne ausdrückliche oder stillschweigende Gewährleistung jeglicher Art, einschließlich der Gewährleistung der Marktgängigkeit, der Eignung für einen bestimmten Zweck und der Nichtverletzung von Rechten Dritter.

# 7. Haftungsbeschränkung
Soweit gesetzlich zulässig, haftet @MAKER@ nicht für indirekte, zufällige, besondere oder Folgeschäden oder für den Verlust von Daten oder Gewinnen, die aus der Nutzung oder der Unmöglichkeit der Nutzung der Software entstehen.

# 8. Kündigung
Dieser Vertrag gilt, bis er beendet wird. Er endet automatisch, wenn Sie gegen eine seiner Bedingungen verstoßen. Sie müssen die Software dann deinstallieren und alle Kopien vernichten.

# 9. Anwendbares Recht
Dieser Vertrag unterliegt dem Recht des Landes, in dem @MAKER@ seinen eingetragenen Sitz hat, unter Ausschluss der Kollisionsnormen.

\u00a9 @COMPANY@. Alle Rechte vorbehalten.
"""
