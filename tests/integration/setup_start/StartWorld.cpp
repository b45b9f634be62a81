/*
 * Fakes and helpers for the install-start tests: a file system that forwards everything but
 * reports fixed free bytes and records each path asked, a watcher that reads and closes message
 * boxes when the host is idle, the English text a box should show, and a shell script acting as a
 * running product with a file handshake.
 */
#include "StartWorld.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/MessageBoxWnd.h"
#include "src/FuntionImpl.h"
#include "uikit/Control.h"
#include "uikit/HeadlessHost.h"
#include "uikit/HeadlessWindow.h"

namespace starttest {

// Swaps in at construction and back in the destructor; nested instances must end in reverse order
// for previous_ to be right.
FreeSpaceFileSystem::FreeSpaceFileSystem(uint64_t freeBytes)
    : freeBytes_(freeBytes),
      previous_(platform::Service<platform::FileSystem>::replace(this))
{}

FreeSpaceFileSystem::~FreeSpaceFileSystem()
{
    platform::Service<platform::FileSystem>::replace(previous_);
}

// Every path gets the same amount and success.
bool FreeSpaceFileSystem::freeDiskSpace(const std::wstring& path, uint64_t* freeBytes)
{
    asked_.push_back(path);
    *freeBytes = freeBytes_;
    return true;
}

void BoxWatcher::arm()
{
    // Each call closes at most one box; destroyed windows are skipped so a closed box is not
    // counted twice, and a missing description is kept as "?" so the box still counts.
    host_.WhenIdle([this] {
        for (uikit::HeadlessWindow* w : host_.Windows()) {
            if (w->ClassName() != L"MESSAGEBOX_UI_Frame" || w->IsDestroyed()) continue;
            auto* box = dynamic_cast<MessageBoxWnd*>(&w->Sink());
            if (box == nullptr) continue;
            uikit::Control* description = box->GetPaintManager().FindControl(L"msg_describe");
            seen_.push_back(description != nullptr ? description->GetText() : L"?");
            host_.PressKey(*box, uikit::key::Escape);
            return;
        }
    });
}

std::wstring MessageText(const wchar_t* key)
{
    std::wstring text;
    return FuntionImpl::GetLanguageText(text, L"message_page", key, 0);
}

void WriteProgram(const std::wstring& program, const std::wstring& marker, const std::wstring& stopFile)
{
    const std::wstring folder = program.substr(0, program.rfind(L'\\'));
    platform::fileSystem().createDirectoryTree(folder);
    const std::string host = platform::fileSystem().hostPath(program);
    {
        std::ofstream out(host, std::ios::binary);
        // The script creates marker at once, then with a stop file polls every 0.05 s until it
        // exists.
        out << "#!/bin/sh\n: > '" << platform::fileSystem().hostPath(marker) << "'\n";
        if (!stopFile.empty())
            out << "while [ ! -e '" << platform::fileSystem().hostPath(stopFile) << "' ]; do sleep 0.05; done\n";
    }
    chmod(host.c_str(), 0755);
}

bool WaitForFile(const std::wstring& path)
{
    // Polls every 20 ms until setuptest::Patience runs out.
    const auto until = std::chrono::steady_clock::now() + setuptest::Patience;
    while (std::chrono::steady_clock::now() < until) {
        if (platform::fileSystem().exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace starttest
