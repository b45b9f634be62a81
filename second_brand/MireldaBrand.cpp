/*
 * Fills in the second brand's profile, overriding the defaults where this brand differs, and
 * serves it as the one CurrentBrand of the process.
 */
#include "src/BrandProfile.h"

namespace {

BrandProfile mireldaProfile()
{
    BrandProfile profile;
    profile.brandName = L"Mirelda";
    profile.expectedPublisher = MIRELDA_BRAND_PUBLISHER;
    profile.expectedPublisherOrganization = MIRELDA_BRAND_PUBLISHER_ORGANIZATION;
    profile.windowTitle = L"Mirelda Pellacor";
    profile.makerFolder = L"Mirelda";
    profile.endRowByNeedStartFlag = false;
    profile.hidesWindowBeforeQuit = false;
    profile.probeSendsCdnStatus = false;
    profile.taskCheckTellsLengthChange = true;
    profile.workerLogsEachPass = false;
    profile.siteNameHasOnlineVariant = false;
    profile.urlChoiceByDownloaderType = true;
    // A single attempt, where the default allows four.
    profile.downloadAttempts = 1;
    profile.keepsOnlyVouchedDownloads = true;
    profile.clearsDownloadOfEmbeddedDescriptor = true;
    return profile;
}

}  // namespace

const BrandProfile& CurrentBrand()
{
    // Built once, on the first call; function-local statics are initialised only once even with
    // concurrent callers.
    static const BrandProfile profile = mireldaProfile();
    return profile;
}
