// Texts of the language files that carry one number, such as the install page's progress label.
#pragma once

#include <string>

// `format` with `value` in its one float conversion ("%.1f", "%0.f"; "%%" allowed). A text with any
// other conversion comes back as it stands rather than reaching the formatter.
std::wstring FormatWithOneFloat(const std::wstring& format, double value);
