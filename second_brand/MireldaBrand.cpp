#include "src/BrandProfile.h"

namespace {

BrandProfile mireldaProfile()
{
    BrandProfile profile{L"Mirelda", MIRELDA_BRAND_PUBLISHER, MIRELDA_BRAND_PUBLISHER_ORGANIZATION};
    profile.probeSendsCdnStatus = false;
    profile.taskCheckTellsLengthChange = true;
    profile.workerLogsEachPass = false;
    profile.siteNameHasOnlineVariant = false;
    profile.urlChoiceByDownloaderType = true;
    profile.downloadAttempts = 1;
    profile.keepsOnlyVouchedDownloads = true;
    profile.clearsDownloadOfEmbeddedDescriptor = true;
    profile.hasShortcutHint = false;
    return profile;
}

}  // namespace

const BrandProfile& CurrentBrand()
{
    static const BrandProfile profile = mireldaProfile();
    return profile;
}
