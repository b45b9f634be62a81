// The download descriptor: what the setup downloads and how it checks it. Filled once during the
// main window's set-up, from the log service's reply or else from the embedded configure.xml, and
// only read afterwards (the install thread appends the fallback link to downloadUrls).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IWebLog;

namespace uikit {
class PaintManager;
}  // namespace uikit

class CConfigure {
public:
    enum ConfigState { NotLoaded = 1, Loaded = 2 };
    enum ConfigSource { Nothing = 0, Xml = 1, File = 2 };

    // `embedded` (the main window's paint manager, optional) lends the embedded descriptor's names
    // to a reply whose names cannot be used as file names.
    CConfigure(int downloaderId, int languageId, int siteId, uikit::PaintManager* embedded = nullptr);
    // The set-up keeps its descriptor until the process ends; deleting one frees its client too.
    ~CConfigure();
    CConfigure(const CConfigure&) = delete;
    CConfigure& operator=(const CConfigure&) = delete;

    int Reset();
    // One descriptor query with its two trace lines; replyText is null when it failed. Always 1.
    int GetDownloaderInfo();
    // 1 when replyText held a descriptor, 0 when not.
    int LoadFromXml();
    // Fills the descriptor from the embedded labels found through the main window's manager. Always 1.
    int LoadFromFile(uikit::PaintManager* manager);
    static std::wstring AnsiToWide(const char* text);
    int printContent();

    // Software_name as one file-name component: the product's folders, its uninstall key and the
    // installer's log-file name use this; Software_name itself is what the user sees and events carry.
    // An unusable name gives the embedded one.
    std::wstring SafeSoftwareName() const;

    int loadState = NotLoaded;
    int loadSource = Nothing;
    int64_t Filesize = 0;
    int Downloader_id = 0;
    int Software_id = 0;
    int Site_id = 0;
    int Language_id = 0;
    int Downloader_type = 3;
    std::wstring Software_name;  // as given, at most 259 UTF-16 units
    std::wstring Software_version;
    std::wstring Download_url;  // http or https, or empty
    std::wstring Md5;
    std::wstring Process_name;  // one safe file-name component, or empty
    std::wstring Install_url;
    std::wstring Banner_url;
    std::wstring Licensefile_url;
    std::wstring Extra_download_url;  // http or https, or empty
    std::vector<std::wstring> downloadUrls;
    std::wstring Md5_extra;
    std::wstring Cnet_download_url;  // http or https, or empty
    IWebLog* webLog = nullptr;
    // Points into webLog's reply buffer: valid until its next QueryDownloader, never freed here.
    char* replyText = nullptr;

private:
    void readEmbeddedNames(uikit::PaintManager* manager);
    void takeSoftwareName(const std::wstring& name);
    void takeProcessName(const std::wstring& name);
    static void takeUrl(std::wstring& field, const std::wstring& url);
    void buildDownloadUrls();

    std::wstring embeddedSoftwareName_;
    std::wstring embeddedProcessName_;
};
