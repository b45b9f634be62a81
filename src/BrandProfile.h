// What sets the two brands apart at run time. Each brand's executable links exactly one
// profile (src/brand for the first brand, second_brand/ for the second).
#pragma once

#include <string>

struct BrandProfile {
    std::wstring brandName;
    std::wstring expectedPublisher;              // the signer (subject CN) a downloaded installer must carry
    std::wstring expectedPublisherOrganization;  // and that signer's organisation (subject O)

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
    bool hasShortcutHint = true;  // the end page's shortcut hint, and the start button by NeedStart_flag
};

const BrandProfile& CurrentBrand();
