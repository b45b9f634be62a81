/*
 * A modal message box whose texts, icon and visible buttons depend on its kind. RunMessageBox
 * builds it on the UI thread, ShowModalWnd creates the window and runs the modal loop, InitWindow
 * finds the controls and fills them from the language file in the skin archive, and OnClick turns
 * a click into result 1 (yes) or 2 (no), sometimes first posting a delete-download or quit message
 * to the owner. The object frees itself, in OnFinalMessage or when its window cannot be created,
 * so callers must not touch it after ShowModalWnd returns.
 */
#include "app/MessageBoxWnd.h"

#include <memory>

#include "app/ClosingEvent.h"
#include "platform/exit.h"
#include "src/LanguageIndex.h"
#include "uikit/Control.h"
#include "uikit/DialogBuilder.h"
#include "uikit/MessageQueue.h"

namespace {

constexpr unsigned SkinArchiveId = 138;
constexpr const wchar_t* LanguageFolder = L"language\\";
constexpr const wchar_t* MessagePage = L"message_page";
constexpr const wchar_t* HelpIcon = L"skin\\message_help.png";
constexpr const wchar_t* ExclamationIcon = L"skin\\message_exclamation.png";
// WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU; the layout's
// own size replaces the first one.
constexpr unsigned BoxStyle = 0x96C80000u;
constexpr int BoxWidth = 452;
constexpr int BoxHeight = 190;
// CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS
constexpr unsigned BoxClassStyle = 0x80Bu;
constexpr int YesResult = 1;
constexpr int NoResult = 2;

// One row per kind: the label names in the language file's message page for the description, the
// question and the two buttons, and whether the exclamation icon replaces the help icon. An empty
// name yields an empty text.
struct MessageTexts {
    unsigned kind;
    bool exclamation;
    const wchar_t* description;
    const wchar_t* question;
    const wchar_t* yes;
    const wchar_t* no;
};

// Kinds 1 and 5 have no row: 1 empties the texts, 5 keeps its layout's.
constexpr MessageTexts KindTexts[] = {
    {Replace, false, L"ReplaceDesText", L"ReplaceQueText", L"ReplaceText", L"CancelText"},
    {Cancel, false, L"CancelDesText", L"CancelQueText", L"YesText", L"NoText"},
    {AppExist, false, L"AppExistDesText", L"AppExistQueText", L"OkButtonText", L"NoText"},
    {PathError, true, L"PathErrorDesText", L"", L"OkButtonText", L""},
    {InstallRunTimeOut, true, L"InstallRunTimeOutDesText", L"InstallRunTimeOutQueText", L"ConfirmText", L"CancelText"},
    {MD5Fail, true, L"MD5FailDesText", L"MD5FailQueText", L"ConfirmText", L"CancelText"},
    {UrlFail, true, L"UrlFailDexText", L"UrlFailQueText", L"ConfirmText", L"CancelText"},
    {InternetFail, true, L"InternetFailDesText", L"InternetFailQueText", L"ConfirmText", L"CancelText"},
    {InternetTimeout, true, L"InternetTimeoutDesText", L"InternetTimeoutQueText", L"ConfirmText", L"CancelText"},
    {NoEnoughSpace, true, L"NoEnoughSpaceDesText", L"", L"OkButtonText", L""},
    {ClickShortcutToLaunch, true, L"ClickShortcutToLaunchText", L"", L"ConfirmText", L""},
};

const MessageTexts* TextsOf(unsigned kind)
{
    for (const MessageTexts& row : KindTexts) {
        if (row.kind == kind) {
            return &row;
        }
    }
    return nullptr;
}

// AppExist, PathError and every kind numbered at or above InstallRunTimeOut show only the yes
// button.
bool HidesNoButton(unsigned kind)
{
    return kind == AppExist || kind == PathError || kind >= InstallRunTimeOut;
}

// For these kinds the close button and either answer also drop the downloaded file through the
// owner.
bool DeletesDownload(unsigned kind)
{
    return kind == InstallRunTimeOut || kind == MD5Fail;
}

// Yes on these kinds ends the whole process instead of closing the box.
bool EndsSetupOnYes(unsigned kind)
{
    return kind == MessageBoxPlain || kind == Cancel;
}

bool QuitsOnNo(unsigned kind)
{
    return kind == UrlFail || kind == InternetFail || kind == InternetTimeout;
}

void SetControlText(uikit::Control* control, const std::wstring& text)
{
    if (control != nullptr) {
        control->SetText(text);
    }
}

std::wstring KeyText(uikit::Control* page, const wchar_t* key)
{
    // An empty key needs no lookup; a key with no label also gives an empty text.
    if (*key == L'\0') {
        return std::wstring();
    }
    uikit::Control* label = page->FindControl(key);
    return label != nullptr ? label->GetText() : std::wstring();
}

}  // namespace

UIKIT_BEGIN_NOTIFY_MAP(MessageBoxWnd, uikit::WindowImplBase)
UIKIT_ON_NOTIFY(uikit::notify::Click, &MessageBoxWnd::OnClick)
UIKIT_ON_NOTIFY(uikit::notify::HeaderClick, &MessageBoxWnd::OnHeaderClick)
UIKIT_END_NOTIFY_MAP()

MessageBoxWnd::MessageBoxWnd(unsigned kind, int languageIndex) : kind_(kind), languageIndex_(languageIndex) {}

MessageBoxWnd::~MessageBoxWnd() = default;

int MessageBoxWnd::ShowModalWnd(uikit::WindowHandle owner)
{
    owner_ = owner;
    // Result 0 is neither yes nor no, so a box that could not be created reads as unanswered.
    if (Create(owner, L"DOZIDEdaz", BoxStyle, 0, 0, 0, BoxWidth, BoxHeight) == uikit::NoWindow) {
        // No window, so no final message: nobody else would free the object.
        delete this;
        return 0;
    }
    // Restores the owner if it was minimized before the box is centered and shown.
    uikit::MessageQueue::Get().SendMessage(owner, uikit::msg::SysCommand, uikit::sc::Restore, 0);
    CenterWindow();
    ShowWindow(true, true);
    return ShowModal();
}

void MessageBoxWnd::InitWindow()
{
    uikit::PaintManager& pm = GetPaintManager();
    closeButton_ = pm.FindControl(L"closebtn");
    minButton_ = pm.FindControl(L"minbtn");
    yesButton_ = pm.FindControl(L"btn_yes");
    noButton_ = pm.FindControl(L"btn_no");
    description_ = pm.FindControl(L"msg_describe");
    question_ = pm.FindControl(L"msg_question");
    icon_ = pm.FindControl(L"iconimage");
    // Layout direction follows the language index.
    pm.SetRightToLeft(ReadsRightToLeft(languageIndex_));
    // MessageBoxDown loads its own skin file and keeps the texts that layout carries.
    if (kind_ != MessageBoxDown) {
        LoadMessageTexts();
    }
}

void MessageBoxWnd::LoadMessageTexts()
{
    const wchar_t* fileName = LanguageFileName(languageIndex_);
    const std::shared_ptr<const uikit::Archive>& archive = GetPaintManager().GetArchive();
    // Without a language file or archive, the layout's texts stay as they are.
    if (fileName == nullptr || !archive) {
        return;
    }
    uikit::DialogBuilder builder;
    std::unique_ptr<uikit::Control> root = builder.Create(std::wstring(LanguageFolder) + fileName, archive.get());
    if (!root) {
        return;
    }
    std::wstring description, question, yes, no;
    uikit::Control* page = root->FindControl(MessagePage);
    const MessageTexts* row = TextsOf(kind_);
    // When the page or the kind's row is missing, all four controls still get the empty strings
    // set below.
    if (page != nullptr && row != nullptr) {
        if (icon_ != nullptr) {
            icon_->SetBkImage(row->exclamation ? ExclamationIcon : HelpIcon);
        }
        description = KeyText(page, row->description);
        question = KeyText(page, row->question);
        yes = KeyText(page, row->yes);
        no = KeyText(page, row->no);
        if (HidesNoButton(kind_) && noButton_ != nullptr) {
            noButton_->SetVisible(false);
        }
    }
    SetControlText(yesButton_, yes);
    SetControlText(noButton_, no);
    SetControlText(description_, description);
    SetControlText(question_, question);
}

void MessageBoxWnd::OnClick(uikit::Notification& msg)
{
    uikit::Control* sender = msg.sender;
    if (sender == nullptr) {
        return;
    }
    // Close counts as no, after dropping the download for the kinds that require it.
    if (sender == closeButton_) {
        if (DeletesDownload(kind_)) {
            PostToOwner(WM_DELETE_DOWNLOAD);
        }
        Close(NoResult);
    } else if (sender == minButton_) {
        SendMessage(uikit::msg::SysCommand, uikit::sc::Minimize, 0);
    } else if (sender == yesButton_) {
        // EndSetup exits the process, so no close or result follows.
        if (EndsSetupOnYes(kind_)) {
            EndSetup();
            return;
        }
        if (DeletesDownload(kind_)) {
            PostToOwner(WM_DELETE_DOWNLOAD);
        }
        Close(YesResult);
    } else if (sender == noButton_) {
        if (QuitsOnNo(kind_)) {
            PostToOwner(WM_QUIT_SETUP);
            Close(NoResult);
        } else if (DeletesDownload(kind_)) {
            // The download is dropped either way, and the box answers as for "Confirm".
            PostToOwner(WM_DELETE_DOWNLOAD);
            Close(YesResult);
        } else {
            Close(NoResult);
        }
    }
}

void MessageBoxWnd::Notify(uikit::Notification& msg)
{
    LoopDispatch(msg);
}

// Deletes itself after the base class's final handling; nothing may touch the object after this.
void MessageBoxWnd::OnFinalMessage(uikit::WindowHandle handle)
{
    WindowImplBase::OnFinalMessage(handle);
    delete this;
}

const wchar_t* MessageBoxWnd::GetWindowClassName() const
{
    return L"MESSAGEBOX_UI_Frame";
}

unsigned MessageBoxWnd::GetClassStyle() const
{
    return BoxClassStyle;
}

std::wstring MessageBoxWnd::GetSkinFolder()
{
    return L"skin\\";
}

std::wstring MessageBoxWnd::GetSkinFile()
{
    return kind_ == MessageBoxDown ? L"MessageBox_down.xml" : L"MessageBox.xml";
}

uikit::ResourceType MessageBoxWnd::GetResourceType() const
{
    return uikit::ResourceType::ZipResource;
}

unsigned MessageBoxWnd::GetResourceID() const
{
    return SkinArchiveId;
}

// Header clicks are taken and ignored.
void MessageBoxWnd::OnHeaderClick(uikit::Notification&) {}

void MessageBoxWnd::PostToOwner(unsigned message)
{
    uikit::MessageQueue::Get().PostMessage(owner_, message, 0, 0);
}

// The callback given to SendClosingEvent hides the box and, if its handle still maps to a window,
// the owner; the process then exits with code 0.
void MessageBoxWnd::EndSetup()
{
    SendClosingEvent([this] {
        ShowWindow(false);
        if (uikit::CWindowWnd* owner = uikit::CWindowWnd::FromHandle(owner_)) owner->ShowWindow(false);
    });
    platform::processExit().exit(0);
}

// Runs synchronously, so the caller gets the modal result; it stays 0 when the window cannot be
// created.
int RunMessageBox(uikit::WindowHandle owner, unsigned kind, int languageIndex)
{
    int result = 0;
    // Inline on the UI thread; from any other thread the box lives on the UI thread meanwhile.
    uikit::MessageQueue::Get().InvokeSync(
        [&] { result = (new MessageBoxWnd(kind, languageIndex))->ShowModalWnd(owner); });
    return result;
}
