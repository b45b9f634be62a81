INSTALL = {
    "select_language_text": "選擇語言：",
    "install_btn": "立即安裝",
    "install_setting": "安裝設定",
    "license_link": "{f 1}{c #000000}我已閱讀並同意{/c}{/f} {f 1}{a}{u}{c @ACCENT@}@MAKER@ 授權合約{/c}{/u}{/a}{/f}",
    "browser_btn": "瀏覽",
    "space_need": "所需空間：2.3M",
    "space_free": "可用空間：%.1fGB",
    "install_label": "{f 4}{c #000000}正在安裝，請稍候...{/c} {/f}{f 0}{c @ACCENT@}%0.f%%{/c}{/f}{f 4}{c #000000} 已完成{/c}{/f}",
    "install_path_text": "安裝位置：",
    "install_minbtn": "隱藏",
    "install_closebtn": "關閉",
    "finish_label": "@PRODUCT@ 已成功安裝到您的電腦！",
    "start_app": "立即體驗",
    "agree_improvement": "加入使用者體驗改善計畫",
    "extra_text": "安裝過程中將下載最新版本的 @PRODUCT@。",
    "text_fail_retry": "{f 18}安裝失敗，請重試。{/f}",
    "retry_btn": "重試",
    "text_fail_advice": "{f 19}{c #555555}程式安裝失敗，您可以嘗試重新安裝，或直接下載{/c}{/f}{f 19}{a}{u}{c @ACCENT@}安裝套件檔案{/c}{/u}{/a}{/f}{f 19}{c #555555}進行安裝。{/c}{/f}",
    "anima_text_1": "一鍵釋放磁碟空間：@NAME@ 安全地找出垃圾檔案、快取和重複檔案。",
    "anima_text_2": "智慧管理開機啟動程式，讓您的電腦持續順暢運作。",
    "anima_text_3": "安全清除瀏覽痕跡和活動記錄，保護您的隱私。",
    "anima_text_4": "",
    "anima_text_5": "",
}

MESSAGE = {
    "ClickShortcutToLaunchText": "程式安裝完成後，請按一下桌面上的 @PRODUCT@ 捷徑來啟動程式。",
    "FinshDesText": "",
    "FinshQueText": "",
    "ReplaceDesText": "{f 1}您的電腦上已經安裝了 @PRODUCT@。{/c}{/f}",
    "ReplaceQueText": "是否要取代它？",
    "CancelDesText": "{f 1}確定要取消安裝 @PRODUCT@ 嗎？{/c}{/f}",
    "CancelQueText": "",
    "AppExistDesText": "{f 1}@PRODUCT@ 正在執行中。如需重新安裝，請先關閉該程式！{/c}{/f}",
    "AppExistQueText": "",
    "PathErrorDesText": "{f 1}無法建立安裝資料夾，請選擇其他資料夾。{/c}{/f}",
    "PathErrorQueText": "",
    "YesText": "是",
    "NoText": "否",
    "ReplaceText": "取代",
    "CancelText": "取消",
    "InstallRunTimeOutDesText": "{f 1}安裝時間過長，請重新安裝。{/c}{/f}",
    "InstallRunTimeOutQueText": "",
    "MD5FailDesText": "{f 1}MD5 驗證失敗，請重新安裝{/c}{/f}",
    "MD5FailQueText": "",
    "UrlFailDexText": "{f 1}無法連線到伺服器，請重新安裝{/c}{/f}",
    "UrlFailQueText": "",
    "InternetFailDesText": "{f 1}網路未連線，請檢查網路後重新安裝。{/c}{/f}",
    "InternetFailQueText": "",
    "InternetTimeoutDesText": "{f 1}下載已中斷，請檢查網路連線是否正常。{/c}{/f}",
    "InternetTimeoutQueText": "",
    "ConfirmText": "確定",
    "NoEnoughSpaceDesText": "{f 1}磁碟空間不足！請變更儲存路徑。{/c}{/f}",
    "OkButtonText": "確定",
}

LICENSE = """\
# @PRODUCT@ 終端使用者授權合約

在安裝或使用 @PRODUCT@（以下簡稱「本軟體」）之前，請仔細閱讀本合約。安裝或使用本軟體即表示您同意受本合約的約束。如果您不同意，請勿安裝或使用本軟體。

# 1. 授權
@COMPANY@（以下簡稱「@MAKER@」）依據本合約的條款，授予您一項個人、非專屬且不可轉讓的授權，允許您在您擁有或控制的電腦上安裝及使用本軟體。

# 2. 限制
您不得出售、出租、租賃或再授權本軟體；除適用法律明確允許者外，不得修改、還原工程、反編譯或反組譯本軟體；亦不得移除本軟體中的任何著作權聲明或其他聲明。

# 3. 更新
本軟體可能會檢查並下載更新，以使其功能與防護保持在最新狀態。除非更新附有個別條款，否則更新亦受本合約約束。

# 4. 隱私權
為協助我們改善產品，本軟體會傳送匿名的技術資訊，例如 Windows 版本、介面語言及安裝結果。若您加入使用者體驗改善計畫，亦會傳送匿名的使用統計資料。我們絕不會蒐集您的個人檔案。

# 5. 所有權
本軟體係授權使用，而非出售。@MAKER@ 及其授權人保留本軟體的一切權利、所有權及利益，包括所有智慧財產權。

# 6. 不提供擔保
本軟體係依「現狀」提供，不附帶任何明示或默示的擔保，包括但不限於適售性、特定用途適用性及未侵權的擔保。

# 7. 責任限制
在法律允許的最大範圍內，對於因使用或無法使用本軟體所產生的任何間接、附帶、特殊或衍生性損害，或任何資料或利潤損失，@MAKER@ 概不負責。

# 8. 終止
本合約在終止前持續有效。若您違反本合約的任何條款，本合約將自動終止。屆時，您必須解除安裝本軟體並銷毀其所有複本。

# 9. 準據法
本合約受 @MAKER@ 登記辦事處所在國家/地區的法律管轄，但不適用其法律衝突規則。

\u00a9 @COMPANY@. 保留所有權利。
"""
