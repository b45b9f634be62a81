/*
 * Fills the download descriptor and logs it. GetDownloaderInfo asks the web-log client for a reply
 * and keeps its text for LoadFromXml; LoadFromFile instead reads the descriptor from labels found
 * by name through a paint manager. Both sources pass names and links through takeSoftwareName,
 * takeProcessName and takeUrl, and takeProcessName falls back on the embedded process name, so
 * readEmbeddedNames runs first: in the constructor, and again at the top of LoadFromFile. Each
 * load ends with buildDownloadUrls, and printContent writes every field to the run log.
 */
#include "app/CConfigure.h"

#include <cstdint>
#include <cstdio>
#include "app/RunLog.h"

#include "app/DescriptorText.h"
#include "app/SafeNames.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "src/FuntionImpl.h"
#include "uikit/Control.h"
#include "uikit/PaintManager.h"
#include "weblog/IWebLog.h"

namespace {

// Opened for appending in the temp folder on every query, so traces from earlier runs stay in the
// file.
constexpr wchar_t TraceFileName[] = L"VK_GetDownloaderInfo.log";
constexpr int EmbeddedDownloaderType = 3;

// Lines end in CR LF in both builds, so the file is written in binary mode.
void writeTraceLine(FILE* file, const char* message)
{
    const platform::LocalTime now = platform::clock().localTime();
    std::fprintf(file, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d %s\r\n", now.year, now.month, now.day, now.hour, now.minute,
                 now.second, message);
    // Flushed after each line so the trace holds what was written even if the process ends before
    // the file is closed.
    std::fflush(file);
}

// A missing label is left to the caller: the field keeps what Reset gave it.
bool labelText(uikit::PaintManager* manager, const wchar_t* name, std::wstring* text)
{
    // A null manager counts the same as a missing label.
    uikit::Control* label = manager ? manager->FindControl(name) : nullptr;
    if (!label) return false;
    *text = label->GetText();
    return true;
}

// atoi and _atoi64 of the label's text narrowed with the ANSI code page: no number gives 0.
int64_t labelNumber(const std::wstring& text, int64_t minimum, int64_t maximum)
{
    int64_t value = 0;
    // ReadDecimal gets the narrowed text and the allowed range; when it refuses the text, 0 comes
    // back rather than the field's earlier value, so a label reading "abc" sets the field to 0.
    return ReadDecimal(platform::wideToMultiByte(text, platform::CodePageAnsi), minimum, maximum, &value) ? value : 0;
}

int labelInt(const std::wstring& text)
{
    // The range passed keeps the cast exact: only values that fit an int can come back.
    return static_cast<int>(labelNumber(text, INT32_MIN, INT32_MAX));
}

std::string narrow(const std::wstring& text)
{
    return FuntionImpl::WideToAnsi(text.c_str());
}

}  // namespace

CConfigure::CConfigure(int downloaderId, int languageId, int siteId, uikit::PaintManager* embedded)
    : Downloader_id(downloaderId),
      Site_id(siteId),
      Language_id(languageId),
      webLog(CreateExportObj())
{
    // The embedded names are read now, so a reply loaded before any LoadFromFile already has its
    // fallbacks.
    readEmbeddedNames(embedded);
}

CConfigure::~CConfigure()
{
    DestroyExportObj(webLog);
}

std::wstring CConfigure::SafeSoftwareName() const
{
    return SafeFileNameComponent(Software_name, embeddedSoftwareName_);
}

void CConfigure::readEmbeddedNames(uikit::PaintManager* manager)
{
    std::wstring name;
    if (labelText(manager, L"Software_name", &name)) {
        // Cut to the same limit as a given name, so the fallback SafeSoftwareName may return obeys
        // the field's length rule.
        embeddedSoftwareName_ = CutToUtf16Units(name, MaxSoftwareNameUnits);
    }
    // Kept as written; takeProcessName only uses it when a given name cannot be used as one
    // file-name component.
    if (labelText(manager, L"Process_name", &name)) embeddedProcessName_ = name;
}

void CConfigure::takeSoftwareName(const std::wstring& name)
{
    Software_name = CutToUtf16Units(name, MaxSoftwareNameUnits);
}

void CConfigure::takeProcessName(const std::wstring& name)
{
    Process_name = SafeFileNameComponent(name, embeddedProcessName_);
}

void CConfigure::takeUrl(std::wstring& field, const std::wstring& url)
{
    // Anything IsHttpUrl rejects clears the field instead of leaving the earlier link in place.
    field = IsHttpUrl(url) ? url : std::wstring();
}

void CConfigure::buildDownloadUrls()
{
    // Primary link first, then the extra one; empty links are skipped, and the list is only
    // appended to, so only Reset empties it.
    if (!Download_url.empty()) downloadUrls.push_back(Download_url);
    if (!Extra_download_url.empty()) downloadUrls.push_back(Extra_download_url);
}

int CConfigure::Reset()
{
    // The ids, Downloader_type, Extra_download_url, Md5_extra and Cnet_download_url are not
    // cleared here and keep their values.
    loadState = NotLoaded;
    loadSource = Nothing;
    Filesize = 0;
    Software_id = 0;
    Software_name.clear();
    Software_version.clear();
    Download_url.clear();
    Md5.clear();
    Process_name.clear();
    Install_url.clear();
    Banner_url.clear();
    Licensefile_url.clear();
    downloadUrls.clear();
    return 1;
}

int CConfigure::GetDownloaderInfo()
{
    // If the trace file cannot be opened the query still runs, only untraced.
    const std::wstring tracePath = platform::knownFolders().temp() + TraceFileName;
    platform::UniqueFile trace(platform::fileSystem().openFile(tracePath, "ab"));
    if (trace) writeTraceLine(trace.get(), "GetDownloaderInfo...");

    char* reply = nullptr;
    // Without a client the result is -1 and reply stays null.
    const int result = webLog ? webLog->QueryDownloader(&reply, Downloader_id, Language_id, Site_id) : -1;

    if (trace) {
        char message[64];
        std::snprintf(message, sizeof message, "GetDownloaderInfo return %d", result);
        writeTraceLine(trace.get(), message);
    }
    // Kept whatever the result; LoadFromXml treats a null reply as no descriptor. The return is 1
    // even when the query failed, so success is judged by LoadFromXml.
    replyText = reply;
    return 1;
}

int CConfigure::LoadFromFile(uikit::PaintManager* manager)
{
    // Reset first so fields whose label is missing end empty or zero, then the embedded names are
    // read again from this manager so the fallbacks match it.
    Reset();
    readEmbeddedNames(manager);

    std::wstring text;
    if (labelText(manager, L"Downloader_id", &text)) Downloader_id = labelInt(text);
    if (labelText(manager, L"Software_id", &text)) Software_id = labelInt(text);
    if (labelText(manager, L"Site_id", &text)) Site_id = labelInt(text);
    if (labelText(manager, L"Language_id", &text)) Language_id = labelInt(text);
    // Filesize alone takes the full 64-bit range; the id labels are held to int.
    if (labelText(manager, L"Filesize", &text)) Filesize = labelNumber(text, INT64_MIN, INT64_MAX);
    if (labelText(manager, L"Software_name", &text)) takeSoftwareName(text);
    if (labelText(manager, L"Software_version", &text)) Software_version = text;
    if (labelText(manager, L"Process_name", &text)) takeProcessName(text);
    if (labelText(manager, L"Install_url", &text)) Install_url = text;
    if (labelText(manager, L"Download_url", &text)) takeUrl(Download_url, text);
    if (labelText(manager, L"Extra_download_url", &text)) takeUrl(Extra_download_url, text);
    if (labelText(manager, L"Banner_url", &text)) Banner_url = text;
    if (labelText(manager, L"Licensefile_url", &text)) Licensefile_url = text;
    if (labelText(manager, L"Md5", &text)) Md5 = text;
    if (labelText(manager, L"Md5_extra", &text)) Md5_extra = text;
    if (labelText(manager, L"Cnet_download_url", &text)) takeUrl(Cnet_download_url, text);

    // Marked loaded even when no label was found at all.
    loadState = Loaded;
    loadSource = File;
    // A descriptor read from labels always takes the embedded type, whatever an earlier reply set.
    Downloader_type = EmbeddedDownloaderType;
    buildDownloadUrls();
    return 1;
}

std::wstring CConfigure::AnsiToWide(const char* text)
{
    return text ? platform::multiByteToWide(text, platform::CodePageAnsi) : std::wstring();
}

int CConfigure::printContent()
{
    // Any source other than File and Xml, Nothing included, is logged as Nothing.
    if (loadSource == File) {
        LOG(INFO) << " Configure Load From File! ";
    } else if (loadSource == Xml) {
        LOG(INFO) << " Configure Load From XML! ";
    } else {
        LOG(INFO) << " Configure Load From Nothing! ";
    }
    LOG(INFO) << " [File ContentLength]: " << Filesize;
    LOG(INFO) << " [Downloader Id]: " << Downloader_id;
    LOG(INFO) << " [SoftWare Id]: " << Software_id;
    LOG(INFO) << " [Site Id]: " << Site_id;
    LOG(INFO) << " [Language Id]: " << Language_id;
    LOG(INFO) << " [Software Name]: " << narrow(Software_name);
    LOG(INFO) << " [Software Version]: " << narrow(Software_version);
    LOG(INFO) << " [Remote Path]: " << narrow(Download_url);
    LOG(INFO) << " [MD5 String]: " << narrow(Md5);
    LOG(INFO) << " [Process Name]: " << narrow(Process_name);
    LOG(INFO) << " [Install Url]: " << narrow(Install_url);
    LOG(INFO) << " [Banner Url]: " << narrow(Banner_url);
    LOG(INFO) << " [Licensefile Url]: " << narrow(Licensefile_url);
    LOG(INFO) << " [Extra Download Url]: " << narrow(Extra_download_url);
    LOG(INFO) << " [Cnet Download Url]: " << narrow(Cnet_download_url);
    LOG(INFO) << " [MD5 Extra String]: " << narrow(Md5_extra);
    return 1;
}
