// korvane-testproduct: the program the test installer installs. Each start appends one line to
// korvane-testproduct-starts.txt in the user's folder (its own path and its raw command line) and
// exits 0, so a test can tell that the setup started the installed product and how.
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/folders.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace {

constexpr wchar_t StartsFile[] = L"korvane-testproduct-starts.txt";

std::wstring userFolder()
{
    // The desktop lies directly in the user's folder in both builds.
    std::wstring desktop = platform::knownFolders().desktop();
    while (!desktop.empty() && desktop.back() == L'\\') desktop.pop_back();
    const size_t slash = desktop.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : desktop.substr(0, slash + 1);
}

std::string utf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        const unsigned long u = static_cast<unsigned long>(c);
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string rawCommandLine()
{
#ifdef _WIN32
    return utf8(GetCommandLineW());
#else
    const char* raw = std::getenv("KORVANE_COMMAND_LINE");
    return raw != nullptr ? raw : "";
#endif
}

}  // namespace

int main()
{
    const std::wstring folder = userFolder();
    if (folder.empty()) return 1;
    FILE* out = platform::fileSystem().openFile(folder + StartsFile, "ab");
    if (out == nullptr) return 1;
    const std::string line = "started " + utf8(platform::knownFolders().modulePath()) + " | " + rawCommandLine() + "\n";
    std::fwrite(line.data(), 1, line.size(), out);
    std::fclose(out);
    return 0;
}
