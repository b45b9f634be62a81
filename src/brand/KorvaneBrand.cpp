#include "BrandProfile.h"

const BrandProfile& CurrentBrand()
{
    static const BrandProfile profile{L"Korvane", KORVANE_BRAND_PUBLISHER};
    return profile;
}
