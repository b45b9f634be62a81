INSTALL = {
    "select_language_text": "选择语言：",
    "install_btn": "立即安装",
    "install_setting": "安装设置",
    "license_link": "{f 1}{c #000000}我已阅读并同意{/c}{/f} {f 1}{a}{u}{c @ACCENT@}@MAKER@ 许可协议{/c}{/u}{/a}{/f}",
    "browser_btn": "浏览",
    "space_need": "所需空间：2.3M",
    "space_free": "可用空间：%.1fGB",
    "install_label": "{f 4}{c #000000}正在安装，请稍候...{/c} {/f}{f 0}{c @ACCENT@}%0.f%%{/c}{/f}{f 4}{c #000000} 已完成{/c}{/f}",
    "install_path_text": "安装位置：",
    "install_minbtn": "隐藏",
    "install_closebtn": "关闭",
    "finish_label": "@PRODUCT@ 已成功安装到您的电脑！",
    "start_app": "立即体验",
    "agree_improvement": "加入用户体验改进计划",
    "extra_text": "安装过程中将下载最新版本的 @PRODUCT@。",
    "text_fail_retry": "{f 18}安装失败，请重试。{/f}",
    "retry_btn": "重试",
    "text_fail_advice": "{f 19}{c #555555}程序安装失败，您可以尝试重新安装，或直接下载{/c}{/f}{f 19}{a}{u}{c @ACCENT@}安装包文件{/c}{/u}{/a}{/f}{f 19}{c #555555}进行安装。{/c}{/f}",
    "anima_text_1": "一键释放磁盘空间：@NAME@ 安全查找垃圾文件、缓存和重复文件。",
    "anima_text_2": "智能管理开机启动项，让您的电脑持续流畅运行。",
    "anima_text_3": "安全清除浏览痕迹和活动记录，保护您的隐私。",
    "anima_text_4": "",
    "anima_text_5": "",
}

MESSAGE = {
    "ClickShortcutToLaunchText": "程序安装完成后，请点击桌面上的 @PRODUCT@ 快捷方式启动程序。",
    "FinshDesText": "",
    "FinshQueText": "",
    "ReplaceDesText": "{f 1}您的电脑上已经安装了 @PRODUCT@。{/c}{/f}",
    "ReplaceQueText": "是否要替换它？",
    "CancelDesText": "{f 1}确定要取消安装 @PRODUCT@ 吗？{/c}{/f}",
    "CancelQueText": "",
    "AppExistDesText": "{f 1}@PRODUCT@ 正在运行。如需重新安装，请先关闭该程序！{/c}{/f}",
    "AppExistQueText": "",
    "PathErrorDesText": "{f 1}无法创建安装文件夹，请选择其他文件夹。{/c}{/f}",
    "PathErrorQueText": "",
    "YesText": "是",
    "NoText": "否",
    "ReplaceText": "替换",
    "CancelText": "取消",
    "InstallRunTimeOutDesText": "{f 1}安装时间过长，请重新安装。{/c}{/f}",
    "InstallRunTimeOutQueText": "",
    "MD5FailDesText": "{f 1}MD5 校验失败，请重新安装{/c}{/f}",
    "MD5FailQueText": "",
    "UrlFailDexText": "{f 1}连接服务器失败，请重新安装{/c}{/f}",
    "UrlFailQueText": "",
    "InternetFailDesText": "{f 1}网络未连接，请检查网络后重新安装。{/c}{/f}",
    "InternetFailQueText": "",
    "InternetTimeoutDesText": "{f 1}下载已中断，请检查网络是否连接正常。{/c}{/f}",
    "InternetTimeoutQueText": "",
    "ConfirmText": "确定",
    "NoEnoughSpaceDesText": "{f 1}磁盘空间不足！请更改存储路径。{/c}{/f}",
    "OkButtonText": "确定",
}

LICENSE = """\
# @PRODUCT@ 最终用户许可协议

在安装或使用 @PRODUCT@（以下简称“本软件”）之前，请仔细阅读本协议。安装或使用本软件即表示您同意受本协议的约束。如果您不同意，请不要安装或使用本软件。

# 1. 许可授予
@COMPANY@（以下简称“@MAKER@”）根据本协议的条款，授予您一项个人的、非独占的、不可转让的许可，允许您在您拥有或控制的电脑上安装和使用本软件。

# 2. 限制
您不得出售、出租、租赁或再许可本软件；除非适用法律明确允许，不得修改、反向工程、反编译或反汇编本软件；也不得删除本软件中的任何版权声明或其他声明。

# 3. 更新
本软件可能会检查并下载更新，以使其功能和防护保持最新。除非更新附带单独的条款，否则更新同样受本协议约束。

# 4. 隐私
为帮助我们改进产品，本软件会发送匿名的技术信息，例如 Windows 版本、界面语言和安装结果。如果您加入用户体验改进计划，还会发送匿名的使用统计信息。我们绝不会收集您的个人文件。

# 5. 所有权
本软件是许可使用，而非出售。@MAKER@ 及其许可方保留本软件的全部权利、所有权和利益，包括所有知识产权。

# 6. 不提供担保
本软件按“现状”提供，不附带任何明示或默示的担保，包括但不限于适销性、特定用途适用性和不侵权的担保。

# 7. 责任限制
在法律允许的最大范围内，对于因使用或无法使用本软件而产生的任何间接、附带、特殊或后果性损害，或任何数据或利润损失，@MAKER@ 概不负责。

# 8. 终止
本协议在终止前始终有效。如果您违反本协议的任何条款，本协议将自动终止。届时，您必须卸载本软件并销毁其所有副本。

# 9. 适用法律
本协议受 @MAKER@ 注册办事处所在国家/地区的法律管辖，但不适用其法律冲突规则。

\u00a9 @COMPANY@. 保留所有权利。
"""
