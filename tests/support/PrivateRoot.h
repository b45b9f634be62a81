// Gives a test process a Windows-like world of its own (the posix build's KORVANE_ROOT): made
// before any platform service is used, removed when the process ends, inherited by the programs it
// starts (kept when KORVANE_KEEP_TEST_ROOT is set). A test does not share a KORVANE_ROOT from the
// environment: only a root that a parent test process made for its children is kept. A tool may
// take the caller's root instead. Nothing happens on Windows.
#pragma once

#include <string>

namespace testsupport {

class PrivateRoot {
public:
    enum class CallersRoot { Replace, Keep };
    explicit PrivateRoot(const char* prefix, CallersRoot callers = CallersRoot::Replace);
    ~PrivateRoot();
    PrivateRoot(const PrivateRoot&) = delete;
    PrivateRoot& operator=(const PrivateRoot&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace testsupport
