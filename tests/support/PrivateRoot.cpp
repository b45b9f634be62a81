#include "PrivateRoot.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace testsupport {

PrivateRoot::PrivateRoot(const char* prefix)
{
#ifndef _WIN32
    if (std::getenv("KORVANE_ROOT") != nullptr) return;
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        // Going on would run the tests in the user's own world.
        std::perror(pattern.c_str());
        std::abort();
    }
    path_ = pattern;
    ::setenv("KORVANE_ROOT", path_.c_str(), 1);
#else
    (void)prefix;
#endif
}

PrivateRoot::~PrivateRoot()
{
    // remove_all removes links without following them (drive Z: is a link to /).
    std::error_code ignored;
    if (!path_.empty() && std::getenv("KORVANE_KEEP_TEST_ROOT") == nullptr) std::filesystem::remove_all(path_, ignored);
}

}  // namespace testsupport
