// Collects what the run log receives while it lives: every logger writes only its message to a
// file of the test's choosing, and text() gives what was written since construction.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

class RunLogCapture {
public:
    explicit RunLogCapture(const std::string& hostFile);
    ~RunLogCapture();
    RunLogCapture(const RunLogCapture&) = delete;
    RunLogCapture& operator=(const RunLogCapture&) = delete;

    // Lines end in "\n" whatever the file has (the Windows build writes the log in text mode).
    std::string text() const;
    bool contains(const std::string& piece) const { return text().find(piece) != std::string::npos; }

private:
    std::string read() const;

    std::string file_;
    size_t start_ = 0;
    bool console_ = true;
};

}  // namespace testsupport
