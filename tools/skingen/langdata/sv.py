INSTALL = {
    "select_language_text": "Välj språk : ",
    "install_btn": "Installera",
    "install_setting": "Installationsinställningar",
    "license_link": "{f 1}{c #000000}Jag har läst och godkänner{/c}{/f} {f 1}{a}{u}{c @ACCENT@}@MAKER@s licensavtal{/c}{/u}{/a}{/f}",
    "browser_btn": "Bläddra",
    "space_need": "Utrymme som krävs : 2.3M",
    "space_free": "Tillgängligt utrymme : %.1fGB",
    "install_label": "{f 4}{c #000000}Installerar, vänta...{/c} {/f}{f 0}{c @ACCENT@}%0.f%%{/c}{/f}{f 4}{c #000000} klart.{/c}{/f}",
    "install_path_text": "Installera i : ",
    "install_minbtn": "Dölj",
    "install_closebtn": "Stäng",
    "finish_label": "@PRODUCT@ har installerats på din dator!",
    "start_app": "Starta",
    "agree_improvement": "Delta i programmet för förbättring av användarupplevelsen",
    "extra_text": "Den senaste versionen av @PRODUCT@ laddas ned under installationen.",
    "text_fail_retry": "{f 18}Installationen misslyckades, försök igen.{/f}",
    "retry_btn": "Försök igen",
    "text_fail_advice": "{f 19}{c #555555}Installationen av programmet misslyckades. Du kan försöka installera det igen eller ladda ned {/c}{/f}{f 19}{a}{u}{c @ACCENT@}installationsfilen{/c}{/u}{/a}{/f}{f 19}{c #555555} direkt och installera den.{/c}{/f}",
    "anima_text_1": "Frigör diskutrymme med ett klick: @NAME@ hittar skräpfiler, cacheminnen och dubbletter på ett säkert sätt.",
    "anima_text_2": "Gör datorn snabbare genom att hålla ordning på startprogrammen så att Windows flyter på.",
    "anima_text_3": "Skydda din integritet genom att säkert rensa surfspår och aktivitetshistorik.",
    "anima_text_4": "",
    "anima_text_5": "",
}

MESSAGE = {
    "ClickShortcutToLaunchText": "När programmet har installerats klickar du på genvägen till @PRODUCT@ på skrivbordet för att starta programmet.",
    "FinshDesText": "",
    "FinshQueText": "",
    "ReplaceDesText": "{f 1}@PRODUCT@ är redan installerat på din dator.{/c}{/f}",
    "ReplaceQueText": "Vill du ersätta det?",
    "CancelDesText": "{f 1}Vill du verkligen avbryta installationen av @PRODUCT@?{/c}{/f}",
    "CancelQueText": "",
    "AppExistDesText": "{f 1}@PRODUCT@ körs just nu. Stäng programmet först om du vill installera om det!{/c}{/f}",
    "AppExistQueText": "",
    "PathErrorDesText": "{f 1}Installationsmappen kan inte skapas. Välj en annan mapp.{/c}{/f}",
    "PathErrorQueText": "",
    "YesText": "Ja",
    "NoText": "Nej",
    "ReplaceText": "Ersätt",
    "CancelText": "Avbryt",
    "InstallRunTimeOutDesText": "{f 1}Installationen tar för lång tid. Installera programmet igen.{/c}{/f}",
    "InstallRunTimeOutQueText": "",
    "MD5FailDesText": "{f 1}MD5-kontrollen misslyckades, installera igen{/c}{/f}",
    "MD5FailQueText": "",
    "UrlFailDexText": "{f 1}Det gick inte att ansluta till servern, installera igen{/c}{/f}",
    "UrlFailQueText": "",
    "InternetFailDesText": "{f 1}Ingen nätverksanslutning. Kontrollera nätverket och installera igen.{/c}{/f}",
    "InternetFailQueText": "",
    "InternetTimeoutDesText": "{f 1}Nedladdningen avbröts. Kontrollera att nätverket är korrekt anslutet.{/c}{/f}",
    "InternetTimeoutQueText": "",
    "ConfirmText": "Bekräfta",
    "NoEnoughSpaceDesText": "{f 1}Otillräckligt diskutrymme! Ändra lagringsplatsen.{/c}{/f}",
    "OkButtonText": "OK",
}

LICENSE = """\
# Licensavtal för slutanvändare av @PRODUCT@

Läs detta avtal noggrant innan du installerar eller använder @PRODUCT@ (”Programvaran”). Genom att installera eller använda Programvaran godkänner du att vara bunden av detta avtal. Om du inte godkänner avtalet ska du inte installera eller använda Programvaran.

# 1. Beviljande av licens
@COMPANY@ (”@MAKER@”) ger dig en personlig, icke-exklusiv och icke-överlåtbar licens att installera och använda Programvaran på datorer som du äger eller kontrollerar, enligt villkoren i detta avtal.

# 2. Begränsningar
Du får inte sälja, hyra ut, leasa eller underlicensiera Programvaran; ändra, bakåtkompilera, dekompilera eller disassemblera den, utom i den utsträckning som tillämplig lag uttryckligen tillåter; eller ta bort upphovsrättsmeddelanden eller andra meddelanden från den.

# 3. Uppdateringar
Programvaran kan söka efter och ladda ned uppdateringar för att hålla sina funktioner och sitt skydd aktuella. Uppdateringar omfattas av detta avtal, om de inte levereras med egna villkor.

# 4. Integritet
Programvaran skickar anonym teknisk information, till exempel Windows-version, gränssnittsspråk och installationens resultat, för att hjälpa oss att förbättra våra produkter. Om du deltar i programmet för förbättring av användarupplevelsen skickas även anonym användningsstatistik. Dina personliga filer samlas aldrig in.

# 5. Äganderätt
Programvaran licensieras, den säljs inte. @MAKER@ och dess licensgivare behåller alla rättigheter, all äganderätt och alla intressen i Programvaran, inklusive alla immateriella rättigheter.

# 6. Ingen garanti
Programvaran tillhandahålls ”i befintligt skick”, utan garantier av något slag, vare sig uttryckliga eller underförstådda, inklusive garantier om säljbarhet, lämplighet för ett visst ändamål och icke-intrång.

# 7. Ansvarsbegränsning
I den utsträckning som lagen tillåter ansvarar @MAKER@ inte för indirekta skador, tillfälliga skador, särskilda skador eller följdskador, eller för förlust av data eller vinst, som uppstår till följd av användning av eller oförmåga att använda Programvaran.

# 8. Uppsägning
Detta avtal gäller tills det sägs upp. Det upphör automatiskt om du bryter mot något av dess villkor. Du måste då avinstallera Programvaran och förstöra alla kopior av den.

# 9. Tillämplig lag
Detta avtal regleras av lagen i det land där @MAKER@ har sitt registrerade säte, utan hänsyn till dess lagvalsregler.

\u00a9 @COMPANY@. Med ensamrätt.
"""
