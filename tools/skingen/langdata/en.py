INSTALL = {
    "select_language_text": "Select Language : ",
    "install_btn": "Install",
    "install_setting": "Install Settings",
    "license_link": "{f 1}{c #000000}I've read and agreed{/c}{/f} {f 1}{a}{u}{c @ACCENT@}@MAKER@ License Agreement{/c}{/u}{/a}{/f}",
    "browser_btn": "Browse",
    "space_need": "Space required : 2.3M",
    "space_free": "Space available : %.1fGB",
    "install_label": "{f 4}{c #000000}Installing, please wait...{/c} {/f}{f 0}{c @ACCENT@}%0.f%%{/c}{/f}{f 4}{c #000000} completed.{/c}{/f}",
    "install_path_text": "Install to : ",
    "install_minbtn": "Hide",
    "install_closebtn": "Close",
    "finish_label": "@PRODUCT@ has been installed successfully on your computer!",
    "start_app": "Start",
    "agree_improvement": "Join the User Experience Improvement Program",
    "extra_text": "The latest version of @PRODUCT@ will be downloaded during the installation.",
    "text_fail_retry": "{f 18}Installation failed, please try again.{/f}",
    "retry_btn": "Try again",
    "text_fail_advice": "{f 19}{c #555555}The program installation failed, you can try to reinstall it again. Or directly download the {/c}{/f}{f 19}{a}{u}{c @ACCENT@}installation package file{/c}{/u}{/a}{/f}{f 19}{c #555555} and install it.{/c}{/f}",
    "anima_text_1": "Free up disk space in one click: @NAME@ safely finds junk files, caches and duplicates.",
    "anima_text_2": "Speed up your PC by taming startup programs and keeping Windows running smoothly.",
    "anima_text_3": "Protect your privacy by clearing browsing traces and activity history securely.",
    "anima_text_4": "",
    "anima_text_5": "",
}

MESSAGE = {
    "ClickShortcutToLaunchText": "After the program is installed, please click the @PRODUCT@ shortcut on the desktop to launch the program.",
    "FinshDesText": "",
    "FinshQueText": "",
    "ReplaceDesText": "{f 1}You have already installed @PRODUCT@ on your computer.{/c}{/f}",
    "ReplaceQueText": "Do you want to replace it?",
    "CancelDesText": "{f 1}Are you sure you want to cancel the installation of @PRODUCT@?{/c}{/f}",
    "CancelQueText": "",
    "AppExistDesText": "{f 1}@PRODUCT@ is running now. If you want to re-install it\uff0c please close it firstly!{/c}{/f}",
    "AppExistQueText": "",
    "PathErrorDesText": "{f 1}The installation folder cannot be created. Please choose another folder.{/c}{/f}",
    "PathErrorQueText": "",
    "YesText": "Yes",
    "NoText": "No",
    "ReplaceText": "Replace",
    "CancelText": "Cancel",
    "InstallRunTimeOutDesText": "{f 1}The installation is taking too long. Please try to install it again.{/c}{/f}",
    "InstallRunTimeOutQueText": "",
    "MD5FailDesText": "{f 1}Failed to verify MD5, please install it again{/c}{/f}",
    "MD5FailQueText": "",
    "UrlFailDexText": "{f 1}Failed to connect to the server, please install it again{/c}{/f}",
    "UrlFailQueText": "",
    "InternetFailDesText": "{f 1}No network connection. Please check your network and install it again.{/c}{/f}",
    "InternetFailQueText": "",
    "InternetTimeoutDesText": "{f 1}Your download has been interrupted. Please check to see if the network is connected properly. {/c}{/f}",
    "InternetTimeoutQueText": "",
    "ConfirmText": "Confirm",
    "NoEnoughSpaceDesText": "{f 1}Insufficient disk space! Please change the storage path.{/c}{/f}",
    "OkButtonText": "OK",
}

LICENSE = """\
# @PRODUCT@ End-User License Agreement

Please read this agreement carefully before you install or use @PRODUCT@ (the "Software"). By installing or using the Software you agree to be bound by this agreement. If you do not agree, do not install or use the Software.

# 1. License grant
@COMPANY@ ("@MAKER@") grants you a personal, non-exclusive and non-transferable license to install and use the Software on computers that you own or control, subject to the terms of this agreement.

# 2. Restrictions
You may not sell, rent, lease or sublicense the Software; modify, reverse engineer, decompile or disassemble it, except where applicable law expressly permits this; or remove any copyright or other notices from it.

# 3. Updates
The Software may check for and download updates to keep its features and protection current. Updates are covered by this agreement unless they come with their own terms.

# 4. Privacy
The Software sends anonymous technical information, such as the version of Windows, the interface language and the result of the installation, to help us improve our products. If you join the User Experience Improvement Program, anonymous usage statistics are sent as well. Your personal files are never collected.

# 5. Ownership
The Software is licensed, not sold. @MAKER@ and its licensors keep all rights, title and interest in the Software, including all intellectual property rights.

# 6. No warranty
The Software is provided "as is", without warranty of any kind, express or implied, including the warranties of merchantability, fitness for a particular purpose and non-infringement.

# 7. Limitation of liability
To the maximum extent permitted by law, @MAKER@ is not liable for any indirect, incidental, special or consequential damages, or for any loss of data or profits, arising from the use of or the inability to use the Software.

# 8. Termination
This agreement is effective until it is terminated. It ends automatically if you fail to comply with any of its terms. You must then uninstall the Software and destroy all copies of it.

# 9. Governing law
This agreement is governed by the laws of the country in which @MAKER@ has its registered office, without regard to its conflict of law provisions.

\u00a9 @COMPANY@. All rights reserved.
"""
