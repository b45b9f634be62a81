// What sets the two brands apart at run time. Each brand's executable links exactly one
// profile (src/brand for the first brand, second_brand/ for the second).
#pragma once

#include <string>

struct BrandProfile {
    std::wstring brandName;
    std::wstring expectedPublisher;              // the signer (subject CN) a downloaded installer must carry
    std::wstring expectedPublisherOrganization;  // and that signer's organisation (subject O)
    std::wstring windowTitle;                    // the main window's title
    std::wstring makerFolder;                    // under Program Files: the default install folder, and after browsing

    // The end row follows the descriptor's NeedStart_flag: Start or the shortcut hint
    // (text_startshortcut). Without it the row always offers Start and has no hint.
    bool endRowByNeedStartFlag = true;
    bool hidesWindowBeforeQuit = true;  // closing on the end page hides the window before the quit

    // The download engine.
    bool probeSendsCdnStatus = true;          // the length probe reports the CDN's status headers
    bool taskCheckTellsLengthChange = false;  // a changed server length is its own task-file verdict
    bool workerLogsEachPass = true;
    bool siteNameHasOnlineVariant = true;

    // The install thread.
    bool urlChoiceByDownloaderType = false;  // else the first candidate off a CDN
    int downloadAttempts = 4;
    bool keepsOnlyVouchedDownloads = false;  // a download without a resume marker starts over
    bool clearsDownloadOfEmbeddedDescriptor = false;
};

const BrandProfile& CurrentBrand();
