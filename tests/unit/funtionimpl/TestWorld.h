// Where this test binary keeps its files: a scratch folder under the system's temporary folder
// (in the posix build that lies in a private Windows-like root made for the binary).
#pragma once

#include <string>

namespace fitest {

// A fresh empty folder, Windows-style, ending with a backslash; removed by ~ScratchFolder.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& path() const { return path_; }
    // Creates a file (and its missing folders) under this folder; `relative` uses backslashes.
    bool writeFile(const std::wstring& relative, const std::string& bytes) const;
    bool makeFolder(const std::wstring& relative) const;
    std::string hostPath(const std::wstring& relative = L"") const;

private:
    std::wstring path_;
};

// The run log's file for LogCapture.
std::string logFile();

}  // namespace fitest
