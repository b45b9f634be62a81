"""Texts of the 20 interface languages: one module per language, in LanguageIndex order.

Each module holds INSTALL and MESSAGE (key -> text of the pages "install_page" and
"message_page") and LICENSE (the licence agreement: blocks separated by blank lines, a block whose
first line starts with "# " begins with a heading). Brand words are placeholders that the
generator fills in: @PRODUCT@, @NAME@ (the product's own word, without the maker's), @MAKER@,
@COMPANY@ and @ACCENT@.
"""

# (module, language file, licence control) by LanguageIndex.
LANGUAGES = [
    ("en", "language_english.xml", "license_english"),
    ("ja", "language_japanese.xml", "license_japanese"),
    ("zh_hans", "language_chinese.xml", "license_chinese"),
    ("es", "language_spanish.xml", "license_spanish"),
    ("de", "language_german.xml", "license_german"),
    ("fr", "language_french.xml", "license_french"),
    ("ru", "language_russian.xml", "license_russian"),
    ("pt", "language_portuguese.xml", "license_portuguese"),
    ("ar", "language_arabic.xml", "license_arabic"),
    ("it", "language_italiano.xml", "license_italiano"),
    ("zh_hant", "language_chinesetrad.xml", "license_chinesetrad"),
    ("ko", "language_korean.xml", "license_korean"),
    ("nl", "language_nederland.xml", "license_nederlands"),
    ("id", "language_indonesian.xml", "license_indonesian"),
    ("tr", "language_turkish.xml", "license_turkish"),
    ("hi", "language_hindi.xml", "license_hindi"),
    ("th", "language_thai.xml", "license_thai"),
    ("ms", "language_malay.xml", "license_malay"),
    ("sv", "language_swedish.xml", "license_swedish"),
    ("cs", "language_czech.xml", "license_czech"),
]

INSTALL_KEYS = [
    "select_language_text", "install_btn", "install_setting", "license_link", "browser_btn",
    "space_need", "space_free", "install_label", "install_path_text", "install_minbtn",
    "install_closebtn", "finish_label", "start_app", "agree_improvement", "extra_text",
    "text_fail_retry", "retry_btn", "text_fail_advice", "anima_text_1", "anima_text_2",
    "anima_text_3", "anima_text_4", "anima_text_5",
]

MESSAGE_KEYS = [
    "ClickShortcutToLaunchText", "FinshDesText", "FinshQueText", "ReplaceDesText",
    "ReplaceQueText", "CancelDesText", "CancelQueText", "AppExistDesText", "AppExistQueText",
    "PathErrorDesText", "PathErrorQueText", "YesText", "NoText", "ReplaceText", "CancelText",
    "InstallRunTimeOutDesText", "InstallRunTimeOutQueText", "MD5FailDesText", "MD5FailQueText",
    "UrlFailDexText", "UrlFailQueText", "InternetFailDesText", "InternetFailQueText",
    "InternetTimeoutDesText", "InternetTimeoutQueText", "ConfirmText", "NoEnoughSpaceDesText",
    "OkButtonText",
]

# Order of the licence controls in License.xml.
LICENSE_ORDER = [
    "english", "japanese", "russian", "spanish", "french", "german", "chinese", "portuguese",
    "chinesetrad", "italiano", "arabic", "korean", "nederlands", "indonesian", "turkish", "hindi",
    "thai", "malay", "swedish", "czech",
]
