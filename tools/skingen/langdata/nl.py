INSTALL = {
    "select_language_text": "Taal kiezen : ",
    "install_btn": "Installeren",
    "install_setting": "Installatie-instellingen",
    "license_link": "{f 1}{c #000000}Ik ga akkoord met de{/c}{/f} {f 1}{a}{u}{c @ACCENT@}@MAKER@-licentieovereenkomst{/c}{/u}{/a}{/f}",
    "browser_btn": "Bladeren",
    "space_need": "Benodigde ruimte : 2.3M",
    "space_free": "Beschikbare ruimte : %.1fGB",
    "install_label": "{f 4}{c #000000}Bezig met installeren, even geduld...{/c} {/f}{f 0}{c @ACCENT@}%0.f%%{/c}{/f}{f 4}{c #000000} voltooid.{/c}{/f}",
    "install_path_text": "Installeren in : ",
    "install_minbtn": "Verbergen",
    "install_closebtn": "Sluiten",
    "finish_label": "@PRODUCT@ is met succes op uw computer geïnstalleerd!",
    "start_app": "Starten",
    "agree_improvement": "Deelnemen aan het programma voor verbetering van de gebruikerservaring",
    "extra_text": "Tijdens de installatie wordt de nieuwste versie van @PRODUCT@ gedownload.",
    "text_fail_retry": "{f 18}De installatie is mislukt. Probeer het opnieuw.{/f}",
    "retry_btn": "Opnieuw proberen",
    "text_fail_advice": "{f 19}{c #555555}De installatie van het programma is mislukt. U kunt het opnieuw installeren of het {/c}{/f}{f 19}{a}{u}{c @ACCENT@}installatiebestand{/c}{/u}{/a}{/f}{f 19}{c #555555} rechtstreeks downloaden en installeren.{/c}{/f}",
    "anima_text_1": "Maak met één klik schijfruimte vrij: @NAME@ vindt veilig overbodige bestanden, caches en duplicaten.",
    "anima_text_2": "Maak uw pc sneller door opstartprogramma's te beheren, zodat Windows soepel blijft draaien.",
    "anima_text_3": "Bescherm uw privacy door browsersporen en activiteitengeschiedenis veilig te wissen.",
    "anima_text_4": "",
    "anima_text_5": "",
}

MESSAGE = {
    "ClickShortcutToLaunchText": "Klik na de installatie op de snelkoppeling van @PRODUCT@ op het bureaublad om het programma te starten.",
    "FinshDesText": "",
    "FinshQueText": "",
    "ReplaceDesText": "{f 1}@PRODUCT@ is al op uw computer geïnstalleerd.{/c}{/f}",
    "ReplaceQueText": "Wilt u het vervangen?",
    "CancelDesText": "{f 1}Weet u zeker dat u de installatie van @PRODUCT@ wilt annuleren?{/c}{/f}",
    "CancelQueText": "",
    "AppExistDesText": "{f 1}@PRODUCT@ is nu actief. Sluit het programma eerst als u het opnieuw wilt installeren!{/c}{/f}",
    "AppExistQueText": "",
    "PathErrorDesText": "{f 1}De installatiemap kan niet worden gemaakt. Kies een andere map.{/c}{/f}",
    "PathErrorQueText": "",
    "YesText": "Ja",
    "NoText": "Nee",
    "ReplaceText": "Vervangen",
    "CancelText": "Annuleren",
    "InstallRunTimeOutDesText": "{f 1}De installatie duurt te lang. Installeer het programma opnieuw.{/c}{/f}",
    "InstallRunTimeOutQueText": "",
    "MD5FailDesText": "{f 1}MD5-controle mislukt, installeer het opnieuw{/c}{/f}",
    "MD5FailQueText": "",
    "UrlFailDexText": "{f 1}Kan geen verbinding maken met de server, installeer het opnieuw{/c}{/f}",
    "UrlFailQueText": "",
    "InternetFailDesText": "{f 1}Geen netwerkverbinding. Controleer uw netwerk en installeer opnieuw.{/c}{/f}",
    "InternetFailQueText": "",
    "InternetTimeoutDesText": "{f 1}Uw download is onderbroken. Controleer of het netwerk goed is verbonden.{/c}{/f}",
    "InternetTimeoutQueText": "",
    "ConfirmText": "Bevestigen",
    "NoEnoughSpaceDesText": "{f 1}Onvoldoende schijfruimte! Wijzig de opslaglocatie.{/c}{/f}",
    "OkButtonText": "OK",
}

LICENSE = """\
# Licentieovereenkomst voor eindgebruikers van @PRODUCT@

Lees deze overeenkomst zorgvuldig voordat u @PRODUCT@ (de "Software") installeert of gebruikt. Door de Software te installeren of te gebruiken, gaat u ermee akkoord gebonden te zijn aan deze overeenkomst. Als u niet akkoord gaat, installeer of gebruik de Software dan niet.

# 1. Verlening van de licentie
@COMPANY@ ("@MAKER@") verleent u een persoonlijke, niet-exclusieve en niet-overdraagbare licentie om de Software te installeren en te gebruiken op computers die u bezit of beheert, onder de voorwaarden van deze overeenkomst.

# 2. Beperkingen
U mag de Software niet verkopen, verhuren, leasen of in sublicentie geven; niet wijzigen, reverse-engineeren, decompileren of disassembleren, behalve voor zover het toepasselijke recht dit uitdrukkelijk toestaat; en geen auteursrechtvermeldingen of andere vermeldingen uit de Software verwijderen.

# 3. Updates
De Software kan updates zoeken en downloaden om de functies en de beveiliging actueel te houden. Updates vallen onder deze overeenkomst, tenzij ze vergezeld gaan van eigen voorwaarden.

# 4. Privacy
De Software verzendt anonieme technische gegevens, zoals de Windows-versie, de taal van de interface en het resultaat van de installatie, om ons te helpen onze producten te verbeteren. Als u deelneemt aan het programma voor verbetering van de gebruikerservaring, worden ook anonieme gebruiksstatistieken verzonden. Uw persoonlijke bestanden worden nooit verzameld.

# 5. Eigendom
De Software wordt in licentie gegeven, niet verkocht. @MAKER@ en haar licentiegevers behouden alle rechten, eigendomsrechten en belangen in de Software, met inbegrip van alle intellectuele-eigendomsrechten.

# 6. Geen garantie
De Software wordt geleverd "zoals hij is", zonder enige uitdrukkelijke of impliciete garantie, met inbegrip van garanties van verkoopbaarheid, geschiktheid voor een bepaald doel en niet-inbreuk.

# 7. Beperking van aansprakelijkheid
Voor zover wettelijk toegestaan is @MAKER@ niet aansprakelijk voor indirecte, incidentele, bijzondere of gevolgschade, of voor verlies van gegevens of winst, voortvloeiend uit het gebruik of de onmogelijkheid tot gebruik van de Software.

# 8. Beëindiging
Deze overeenkomst blijft van kracht totdat zij wordt beëindigd. Zij eindigt automatisch als u een van de voorwaarden niet naleeft. U moet de Software dan verwijderen en alle kopieën ervan vernietigen.

# 9. Toepasselijk recht
Op deze overeenkomst is het recht van toepassing van het land waar @MAKER@ statutair is gevestigd, zonder toepassing van de regels van internationaal privaatrecht.

\u00a9 @COMPANY@. Alle rechten voorbehouden.
"""
