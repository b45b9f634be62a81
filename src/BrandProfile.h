// What sets the two brands apart at run time. Each brand's executable links exactly one
// profile (src/brand for the first brand, second_brand/ for the second).
#pragma once

#include <string>

struct BrandProfile {
    std::wstring brandName;
    std::wstring expectedPublisher;              // the signer (subject CN) a downloaded installer must carry
    std::wstring expectedPublisherOrganization;  // and that signer's organisation (subject O)
};

const BrandProfile& CurrentBrand();
