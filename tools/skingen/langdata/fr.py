INSTALL = {
    "select_language_text": "Choisir la langue : ",
    "install_btn": "Installer",
    "install_setting": "Options d'installation",
    "license_link": "{f 1}{c #000000}J'ai lu et j'accepte le{/c}{/f} {f 1}{a}{u}{c @ACCENT@}Contrat de licence @MAKER@{/c}{/u}{/a}{/f}",
    "browser_btn": "Parcourir",
    "space_need": "Espace requis : 2.3M",
    "space_free": "Espace disponible : %.1fGB",
    "install_label": "{f 4}{c #000000}Installation en cours, veuillez patienter...{/c} {/f}{f 0}{c @ACCENT@}%0.f%%{/c}{/f}{f 4}{c #000000} terminé.{/c}{/f}",
    "install_path_text": "Installer dans : ",
    "install_minbtn": "Masquer",
    "install_closebtn": "Fermer",
    "finish_label": "@PRODUCT@ a été installé avec succès sur votre ordinateur !",
    "start_app": "Démarrer",
    "agree_improvement": "Participer au programme d'amélioration de l'expérience utilisateur",
    "extra_text": "La dernière version de @PRODUCT@ sera téléchargée pendant l'installation.",
    "text_fail_retry": "{f 18}L'installation a échoué, veuillez réessayer.{/f}",
    "retry_btn": "Réessayer",
    "text_fail_advice": "{f 19}{c #555555}L'installation du programme a échoué. Vous pouvez relancer l'installation ou télécharger directement le {/c}{/f}{f 19}{a}{u}{c @ACCENT@}fichier d'installation{/c}{/u}{/a}{/f}{f 19}{c #555555} et l'installer.{/c}{/f}",
    "anima_text_1": "Libérez de l'espace disque en un clic : @NAME@ repère en toute sécurité les fichiers inutiles, les caches et les doublons.",
    "anima_text_2": "Accélérez votre PC en maîtrisant les programmes de démarrage pour un Windows toujours fluide.",
    "anima_text_3": "Protégez votre vie privée en effaçant en toute sécurité les traces de navigation et l'historique d'activité.",
    "anima_text_4": "",
    "anima_text_5": "",
}

MESSAGE = {
    "ClickShortcutToLaunchText": "Une fois le programme installé, cliquez sur le raccourci @PRODUCT@ du bureau pour le lancer.",
    "FinshDesText": "",
    "FinshQueText": "",
    "ReplaceDesText": "{f 1}@PRODUCT@ est déjà installé sur votre ordinateur.{/c}{/f}",
    "ReplaceQueText": "Voulez-vous le remplacer ?",
    "CancelDesText": "{f 1}Voulez-vous vraiment annuler l'installation de @PRODUCT@ ?{/c}{/f}",
    "CancelQueText": "",
    "AppExistDesText": "{f 1}@PRODUCT@ est en cours d'exécution. Pour le réinstaller, veuillez d'abord le fermer !{/c}{/f}",
    "AppExistQueText": "",
    "PathErrorDesText": "{f 1}Impossible de créer le dossier d'installation. Veuillez choisir un autre dossier.{/c}{/f}",
    "PathErrorQueText": "",
    "YesText": "Oui",
    "NoText": "Non",
    "ReplaceText": "Remplacer",
    "CancelText": "Annuler",
    "InstallRunTimeOutDesText": "{f 1}L'installation prend trop de temps. Veuillez relancer l'installation.{/c}{/f}",
    "InstallRunTimeOutQueText": "",
    "MD5FailDesText": "{f 1}Échec de la vérification MD5, veuillez relancer l'installation{/c}{/f}",
    "MD5FailQueText": "",
    "UrlFailDexText": "{f 1}Impossible de se connecter au serveur, veuillez relancer l'installation{/c}{/f}",
    "UrlFailQueText": "",
    "InternetFailDesText": "{f 1}Aucune connexion réseau. Vérifiez votre réseau et relancez l'installation.{/c}{/f}",
    "InternetFailQueText": "",
    "InternetTimeoutDesText": "{f 1}Votre téléchargement a été interrompu. Vérifiez que le réseau est correctement connecté.{/c}{/f}",
    "InternetTimeoutQueText": "",
    "ConfirmText": "Confirmer",
    "NoEnoughSpaceDesText": "{f 1}Espace disque insuffisant ! Veuillez changer l'emplacement de stockage.{/c}{/f}",
    "OkButtonText": "OK",
}

LICENSE = """\
# Contrat de licence utilisateur final de @PRODUCT@

Veuillez lire attentivement ce contrat avant d'installer ou d'utiliser @PRODUCT@ (le « Logiciel »). En installant ou en utilisant le Logiciel, vous acceptez d'être lié par ce contrat. Si vous ne l'acceptez pas, n'installez pas et n'utilisez pas le Logiciel.

# 1. Concession de licence
@COMPANY@ (« @MAKER@ ») vous concède une licence personnelle, non exclusive et non cessible pour installer et utiliser le Logiciel sur les ordinateurs dont vous êtes propriétaire ou que vous contrôlez, conformément aux conditions de ce contrat.

# 2. Restrictions
Vous ne pouvez pas vendre, louer, donner en crédit-bail ni concéder en sous-licence le Logiciel ; le modifier, en faire l'ingénierie inverse, le décompiler ou le désassembler, sauf dans la mesure où la loi applicable l'autorise expressément ; ni en retirer les mentions de droits d'auteur ou autres mentions.

# 3. Mises à jour
Le Logiciel peut rechercher et télécharger des mises à jour afin de maintenir ses fonctions et sa protection à jour. Les mises à jour sont régies par ce contrat, sauf si elles sont accompagnées de leurs propres conditions.

# 4. Confidentialité
Le Logiciel envoie des informations techniques anonymes, telles que la version de Windows, la langue de l'interface et le résultat de l'installation, afin de nous aider à améliorer nos produits. Si vous participez au programme d'amélioration de l'expérience utilisateur, des statistiques d'utilisation anonymes sont également envoyées. Vos fichiers personnels ne sont jamais collectés.

# 5. Propriété
Le Logiciel est concédé sous licence et non vendu. @MAKER@ et ses concédants conservent l'ensemble des droits, titres et intérêts relatifs au Logiciel, y compris tous les droits de propriété intellectuelle.

# 6. Absence de garantie
Le Logiciel est fourni « en l'état », sans garantie d'aucune sorte, expresse ou implicite, y compris les garanties de qualité marchande, d'adéquation à un usage particulier et d'absence de contrefaçon.

# 7. Limitation de responsabilité
Dans toute la mesure permise par la loi, @MAKER@ ne saurait être tenu responsable des dommages indirects, accessoires, spéciaux ou consécutifs, ni de toute perte de données ou de bénéfices, résultant de l'utilisation ou de l'impossibilité d'utiliser le Logiciel.

# 8. Résiliation
Ce contrat reste en vigueur jusqu'à sa résiliation. Il prend fin automatiquement si vous ne respectez pas l'une de ses conditions. Vous devez alors désinstaller le Logiciel et en détruire toutes les copies.

# 9. Droit applicable
Ce contrat est régi par le droit du pays dans lequel @MAKER@ a son siège social, sans égard à ses règles de conflit de lois.

\u00a9 @COMPANY@. Tous droits réservés.
"""
