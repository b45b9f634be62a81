// What sets the two brands apart at run time. Each brand's executable links exactly one
// profile (src/brand for the first brand, second_brand/ for the second).
#pragma once

#include <string>

struct BrandProfile {
    std::wstring brandName;
    std::wstring expectedPublisher;  // the signer a downloaded installer must carry
};

const BrandProfile& CurrentBrand();
