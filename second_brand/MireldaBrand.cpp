#include "src/BrandProfile.h"

const BrandProfile& CurrentBrand()
{
    static const BrandProfile profile{L"Mirelda",
                                      MIRELDA_BRAND_PUBLISHER,
                                      MIRELDA_BRAND_PUBLISHER_ORGANIZATION,
                                      L"Mirelda Pellacor",
                                      L"Mirelda",
                                      false,
                                      false};
    return profile;
}
