/*
 * Maps POSIX locale names to Windows LANGIDs through a fixed table searched in order. langIdOf
 * cuts off codeset and modifier, tries the full language_territory key, then the bare language,
 * and falls back to English (United States). userLangId picks the first non-empty locale variable
 * and hands it to langIdOf.
 */
#include "PosixLocale.h"

#include <cstdlib>

namespace platform {

namespace {

// One table entry; the locale text is matched exactly and with case, so "de_de" finds no row.
struct Row {
    const char* locale;  // "ll" (the language's main identifier) or "ll_CC"
    uint16_t langId;
};

// The language's main identifier comes first of its rows.
constexpr Row Table[] = {
    {"ar", 0x0401},    {"ar_SA", 0x0401}, {"ar_IQ", 0x0801}, {"ar_EG", 0x0C01}, {"ar_LY", 0x1001}, {"ar_DZ", 0x1401},
    {"ar_MA", 0x1801}, {"ar_TN", 0x1C01}, {"ar_OM", 0x2001}, {"ar_YE", 0x2401}, {"ar_SY", 0x2801}, {"ar_JO", 0x2C01},
    {"ar_LB", 0x3001}, {"ar_KW", 0x3401}, {"ar_AE", 0x3801}, {"ar_BH", 0x3C01}, {"ar_QA", 0x4001}, {"bg", 0x0402},
    {"ca", 0x0403},    {"cs", 0x0405},    {"da", 0x0406},    {"de", 0x0407},    {"de_DE", 0x0407}, {"de_CH", 0x0807},
    {"de_AT", 0x0C07}, {"de_LU", 0x1007}, {"de_LI", 0x1407}, {"el", 0x0408},    {"en", 0x0409},    {"en_US", 0x0409},
    {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409}, {"en_IE", 0x1809}, {"en_ZA", 0x1C09},
    {"en_JM", 0x2009}, {"en_BZ", 0x2809}, {"en_TT", 0x2C09}, {"en_ZW", 0x3009}, {"en_PH", 0x3409}, {"en_IN", 0x4009},
    {"en_SG", 0x4809}, {"es", 0x0C0A},    {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_GT", 0x100A}, {"es_CR", 0x140A},
    {"es_PA", 0x180A}, {"es_DO", 0x1C0A}, {"es_VE", 0x200A}, {"es_CO", 0x240A}, {"es_PE", 0x280A}, {"es_AR", 0x2C0A},
    {"es_EC", 0x300A}, {"es_CL", 0x340A}, {"es_UY", 0x380A}, {"es_PY", 0x3C0A}, {"es_BO", 0x400A}, {"es_SV", 0x440A},
    {"es_HN", 0x480A}, {"es_NI", 0x4C0A}, {"es_PR", 0x500A}, {"es_US", 0x540A}, {"et", 0x0425},    {"eu", 0x042D},
    {"fa", 0x0429},    {"fi", 0x040B},    {"fr", 0x040C},    {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C},
    {"fr_CH", 0x100C}, {"fr_LU", 0x140C}, {"fr_MC", 0x180C}, {"gl", 0x0456},    {"he", 0x040D},    {"hi", 0x0439},
    {"hr", 0x041A},    {"hu", 0x040E},    {"hy", 0x042B},    {"id", 0x0421},    {"is", 0x040F},    {"it", 0x0410},
    {"it_IT", 0x0410}, {"it_CH", 0x0810}, {"ja", 0x0411},    {"ka", 0x0437},    {"kk", 0x043F},    {"ko", 0x0412},
    {"lt", 0x0427},    {"lv", 0x0426},    {"mk", 0x042F},    {"ms", 0x043E},    {"ms_MY", 0x043E}, {"ms_BN", 0x083E},
    {"nb", 0x0414},    {"no", 0x0414},    {"nn", 0x0814},    {"nl", 0x0413},    {"nl_NL", 0x0413}, {"nl_BE", 0x0813},
    {"pl", 0x0415},    {"pt", 0x0416},    {"pt_BR", 0x0416}, {"pt_PT", 0x0816}, {"ro", 0x0418},    {"ru", 0x0419},
    {"sk", 0x041B},    {"sl", 0x0424},    {"sq", 0x041C},    {"sr", 0x0C1A},    {"sv", 0x041D},    {"sv_SE", 0x041D},
    {"sv_FI", 0x081D}, {"sw", 0x0441},    {"ta", 0x0449},    {"te", 0x044A},    {"th", 0x041E},    {"tr", 0x041F},
    {"uk", 0x0422},    {"ur", 0x0420},    {"uz", 0x0443},    {"vi", 0x042A},    {"zh", 0x0804},    {"zh_CN", 0x0804},
    {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004}, {"zh_MO", 0x1404},
};

// The fallback for C, POSIX, empty and unknown locales.
constexpr uint16_t EnglishUnitedStates = 0x0409;

// Linear scan that returns the first row whose locale equals key; 0 means no match, so a row with
// id 0 would read as a miss.
uint16_t lookUp(const std::string& key)
{
    for (const Row& row : Table) {
        if (key == row.locale) {
            return row.langId;
        }
    }
    return 0;
}

}  // namespace

uint16_t PosixLocale::langIdOf(const std::string& locale)
{
    // language[_territory][.codeset][@modifier]
    const std::string name = locale.substr(0, locale.find_first_of(".@"));
    // "de_CH.UTF-8@euro" gives name "de_CH", underscore 2 and language "de".
    const size_t underscore = name.find('_');
    const std::string language = name.substr(0, underscore);
    // Only a name with a territory tries the full key: "de_CH" finds 0x0807, while "de_XX" misses
    // and falls through to the "de" row, 0x0407.
    if (underscore != std::string::npos) {
        if (const uint16_t id = lookUp(name)) {
            return id;
        }
    }
    // "C", "POSIX" and "" have no row, so they fall through to the default.
    if (const uint16_t id = lookUp(language)) {
        return id;
    }
    return EnglishUnitedStates;
}

uint16_t PosixLocale::userLangId()
{
    // The first non-empty variable decides, even when its language is unknown: LC_ALL=xx gives
    // 0x0409 without LANG being read.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            return langIdOf(value);
        }
    }
    return EnglishUnitedStates;
}

}  // namespace platform
