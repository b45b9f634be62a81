// What the install-road tests share: a fake of the one thing the machine cannot give (the free
// bytes of a volume), the message box the window shows (read and closed), and programs written
// into the test's Windows-like root.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ForwardingFileSystem.h"
#include "SetupWorld.h"
#include "platform/files.h"

namespace starttest {

// The real file system but for the free bytes of every volume.
class FreeSpaceFileSystem : public testsupport::ForwardingFileSystem {
public:
    explicit FreeSpaceFileSystem(uint64_t freeBytes);
    ~FreeSpaceFileSystem() override;
    void setFreeBytes(uint64_t bytes) { freeBytes_ = bytes; }
    // The volumes asked about, in order.
    const std::vector<std::wstring>& asked() const { return asked_; }

    bool freeDiskSpace(const std::wstring& path, uint64_t* freeBytes) override;

private:
    uint64_t freeBytes_;
    std::vector<std::wstring> asked_;
    platform::FileSystem* previous_;
};

// Watches for the setup's message box while the window runs its loop: records the box's
// description and closes it with Esc. Arm before the action that may show one.
class BoxWatcher {
public:
    explicit BoxWatcher(uikit::HeadlessHost& host) : host_(host) {}
    void arm();
    // The description texts of the boxes seen, in order.
    const std::vector<std::wstring>& seen() const { return seen_; }

private:
    uikit::HeadlessHost& host_;
    std::vector<std::wstring> seen_;
};

// The message page's text of `key` in English, as the box shows it.
std::wstring MessageText(const wchar_t* key);

// Writes a program at the Windows path `program` that creates the file `marker` (a Windows path)
// when it runs and, with a `stopFile`, then runs until that file exists.
void WriteProgram(const std::wstring& program, const std::wstring& marker, const std::wstring& stopFile = L"");
// Waits (bounded) until the Windows path exists.
bool WaitForFile(const std::wstring& path);

}  // namespace starttest
