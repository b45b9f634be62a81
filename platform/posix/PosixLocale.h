// The user's interface language as a Windows LANGID, from the POSIX locale settings.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class PosixLocale {
public:
    // "de_DE.UTF-8", "zh_CN", "pt", "C"... to a LANGID: the country's own identifier when the
    // table has it, else the language's main one; C, POSIX, empty and unknown languages give
    // English (United States), 0x0409.
    static uint16_t langIdOf(const std::string& locale);
    // LC_ALL, else LC_MESSAGES, else LANG (the first one set and not empty).
    static uint16_t userLangId();
};

}  // namespace platform
