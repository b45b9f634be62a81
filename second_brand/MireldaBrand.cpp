#include "BrandProfile.h"

const BrandProfile& CurrentBrand()
{
    static const BrandProfile profile{L"Mirelda", MIRELDA_BRAND_PUBLISHER};
    return profile;
}
