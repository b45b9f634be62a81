// Gives a test process a Windows-like world of its own (the posix build's KORVANE_ROOT): made
// before any platform service is used, removed when the process ends, inherited by the programs it
// starts (kept when KORVANE_KEEP_TEST_ROOT is set). Nothing happens on Windows, or when a parent
// process already chose a root.
#pragma once

#include <string>

namespace testsupport {

class PrivateRoot {
public:
    explicit PrivateRoot(const char* prefix);
    ~PrivateRoot();
    PrivateRoot(const PrivateRoot&) = delete;
    PrivateRoot& operator=(const PrivateRoot&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace testsupport
