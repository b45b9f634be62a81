#include "src/BrandProfile.h"

const BrandProfile& CurrentBrand()
{
    static const BrandProfile profile{L"Korvane",
                                      KORVANE_BRAND_PUBLISHER,
                                      KORVANE_BRAND_PUBLISHER_ORGANIZATION,
                                      L"Veskarodin Korvane",
                                      L"Veskarodin",
                                      true,
                                      true};
    return profile;
}
