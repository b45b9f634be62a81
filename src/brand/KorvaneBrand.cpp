/*
 * Supplies the brand profile, with the name and publisher fields set over its defaults, built
 * once.
 */
#include "src/BrandProfile.h"

namespace {

// The first brand keeps every default of the profile.
BrandProfile korvaneProfile()
{
    BrandProfile profile;
    profile.brandName = L"Korvane";
    profile.expectedPublisher = KORVANE_BRAND_PUBLISHER;
    profile.expectedPublisherOrganization = KORVANE_BRAND_PUBLISHER_ORGANIZATION;
    profile.windowTitle = L"Veskarodin Korvane";
    profile.makerFolder = L"Veskarodin";
    return profile;
}

}  // namespace

const BrandProfile& CurrentBrand()
{
    // Initialised on the first call only (thread-safe since C++11); every caller gets this same
    // object.
    static const BrandProfile profile = korvaneProfile();
    return profile;
}
