#include "PrivateRoot.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace testsupport {

namespace {

// Names the root a test process made, so that the helper programs it starts keep that root.
constexpr const char* OwnRootVariable = "KORVANE_TEST_OWN_ROOT";

}  // namespace

PrivateRoot::PrivateRoot(const char* prefix, CallersRoot callers)
{
#ifndef _WIN32
    const char* chosen = std::getenv("KORVANE_ROOT");
    const char* made = std::getenv(OwnRootVariable);
    if (chosen != nullptr && (callers == CallersRoot::Keep || (made != nullptr && std::string(chosen) == made))) return;
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        // Going on would run the tests in the user's own world.
        std::perror(pattern.c_str());
        std::abort();
    }
    path_ = pattern;
    ::setenv("KORVANE_ROOT", path_.c_str(), 1);
    ::setenv(OwnRootVariable, path_.c_str(), 1);
#else
    (void)prefix;
    (void)callers;
#endif
}

PrivateRoot::~PrivateRoot()
{
    // remove_all removes links without following them (drive Z: is a link to /).
    std::error_code ignored;
    if (!path_.empty() && std::getenv("KORVANE_KEEP_TEST_ROOT") == nullptr) std::filesystem::remove_all(path_, ignored);
}

}  // namespace testsupport
