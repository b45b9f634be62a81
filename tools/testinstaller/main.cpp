// korvane-testinstaller: a silent installer for the setup's tests. It takes the Inno Setup or the
// NSIS command line, installs the product it carries into the folder it is given, writes the
// uninstall entry and, when asked, its log, and ends with 0 - unless its behaviour says otherwise
// (InstallerBehaviour.h).
//
// In the Linux build the same program also stands in for Wine: started under the name "wine" with a
// PE file and its arguments, it acts as the installer that PE describes (the behaviour marker in the
// PE). A test that puts it first on PATH as "wine" makes the setup's start of a signed test PE run
// this Linux program.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "InstallerBehaviour.h"
#include "InstallerCommandLine.h"
#include "ProductImage.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/registry.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#ifndef KORVANE_TESTINSTALLER_BEHAVIOUR
#define KORVANE_TESTINSTALLER_BEHAVIOUR "ok"
#endif

// The build's own behaviour, as a marker the image search finds when nothing later overrides it.
extern "C" const char korvaneBuiltBehaviour[] =
    "KORVANE-TESTINSTALLER-"
    "BEHAVIOUR:" KORVANE_TESTINSTALLER_BEHAVIOUR "|";

namespace {

using namespace testinstaller;

constexpr int BadCommandLine = 2;
constexpr int BadBehaviour = 3;
constexpr int InstallFailed = 4;
constexpr wchar_t UninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr wchar_t UninstallKey32[] = L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

std::string Utf8(const std::wstring& text)
{
    return platform::wideToMultiByte(text, platform::CodePageUtf8);
}

std::string ReadHostFile(const std::string& path)
{
    std::string bytes;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return bytes;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
    std::fclose(in);
    return bytes;
}

// The file this installer was started as (the PE when it stands in for Wine), as a host path.
std::string ImagePath(int argc, char** argv)
{
#ifdef _WIN32
    (void)argc;
    (void)argv;
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, static_cast<DWORD>(sizeof path / sizeof path[0]));
    return Utf8(path);
#else
    const std::string self = argv[0];
    const size_t slash = self.rfind('/');
    if ((slash == std::string::npos ? self : self.substr(slash + 1)) == "wine" && argc > 1) return argv[1];
    return "/proc/self/exe";
#endif
}

std::wstring RawCommandLine(int argc, char** argv)
{
#ifdef _WIN32
    (void)argc;
    (void)argv;
    return GetCommandLineW();
#else
    // The platform layer hands the child its Windows command line unchanged.
    if (const char* raw = std::getenv("KORVANE_COMMAND_LINE"))
        return platform::multiByteToWide(raw, platform::CodePageUtf8);
    std::string joined;
    for (int i = 1; i < argc; ++i) joined += std::string(i > 1 ? " " : "") + argv[i];
    return platform::multiByteToWide(joined, platform::CodePageUtf8);
#endif
}

bool ReadBehaviour(const std::string& image, InstallerBehaviour* behaviour)
{
    std::string text = ReadHostFile(image + ".behaviour");
    if (text.empty()) text = FindBehaviourMarker(ReadHostFile(image));
    if (text.empty()) text = FindBehaviourMarker(korvaneBuiltBehaviour);
    return ParseInstallerBehaviour(text, behaviour);
}

class InstallLog {
public:
    explicit InstallLog(const std::wstring& file)
        : out_(file.empty() ? nullptr : platform::fileSystem().openFile(file, "ab"))
    {}
    ~InstallLog()
    {
        if (out_ != nullptr) std::fclose(out_);
    }
    InstallLog(const InstallLog&) = delete;
    InstallLog& operator=(const InstallLog&) = delete;

    void line(const std::string& text)
    {
        if (out_ == nullptr) return;
        const std::string line = text + "\r\n";
        std::fwrite(line.data(), 1, line.size(), out_);
        std::fflush(out_);
    }

private:
    FILE* out_;
};

bool SetText(const std::wstring& key, const wchar_t* name, const std::wstring& text)
{
    platform::RegValue value;
    value.type = platform::RegType::Sz;
    value.data = platform::toUtf16le(text, true);
    return platform::registry().setValue(platform::RegRoot::LocalMachine, key, name, value) == platform::err::Success;
}

// The entry a 32-bit installer leaves on a 64-bit system lies below Wow6432Node.
std::wstring UninstallEntry(const InstallerCommandLine& line, const InstallerBehaviour& behaviour)
{
    const bool wow64 = platform::registry().openKey(platform::RegRoot::LocalMachine, UninstallKey32,
                                                    platform::RegAccess::Read) == platform::err::Success;
    const std::wstring name =
        line.form == InstallerForm::Inno ? L"{" + behaviour.productName + L"}_is1" : behaviour.productName;
    return std::wstring(wow64 ? UninstallKey32 : UninstallKey) + L"\\" + name;
}

bool Install(const InstallerCommandLine& line, const InstallerBehaviour& behaviour, InstallLog& log)
{
    platform::FileSystem& files = platform::fileSystem();
    files.createDirectoryTree(line.folder);
    const std::wstring target = line.folder + L"\\" + behaviour.productFile;
    log.line("Dest filename: " + Utf8(target));
    FILE* out = files.openFile(target, "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(ProductImageData(), 1, ProductImageSize(), out) == ProductImageSize();
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) return false;
#ifndef _WIN32
    chmod(files.hostPath(target).c_str(), 0755);
#endif
    const std::wstring key = UninstallEntry(line, behaviour);
    log.line("Uninstall key: HKLM\\" + Utf8(key));
    return SetText(key, L"DisplayName", behaviour.productName) && SetText(key, L"DisplayVersion", behaviour.version) &&
           SetText(key, L"InstallLocation", line.folder + L"\\") &&
           SetText(key, L"UninstallString", L"\"" + line.folder + L"\\unins000.exe\"");
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string image = ImagePath(argc, argv);
    const std::wstring raw = RawCommandLine(argc, argv);
    const InstallerCommandLine line = ParseInstallerCommandLine(raw);
    InstallLog log(line.logFile);
    log.line("Setup version: korvane test installer");
    log.line("Original Setup EXE: " + image);
    log.line("Setup command line: " + Utf8(raw));

    InstallerBehaviour behaviour;
    if (!ReadBehaviour(image, &behaviour)) {
        log.line("Bad behaviour: " + behaviour.source);
        return BadBehaviour;
    }
    log.line("Behaviour: " + behaviour.source);
    if (!line.usable()) {
        for (const std::wstring& word : line.rejected) log.line("Rejected: " + Utf8(word));
        log.line("Bad command line.");
        return BadCommandLine;
    }
    log.line(std::string("Form: ") + (line.form == InstallerForm::Inno ? "Inno Setup" : "NSIS"));
    log.line("Folder: " + Utf8(line.folder));
    log.line("Language: " + Utf8(line.language));
    if (behaviour.exitCode != 0) {
        log.line("Failing with exit code " + std::to_string(behaviour.exitCode) + ".");
        return behaviour.exitCode;
    }
    if (behaviour.sleepSeconds > 0) std::this_thread::sleep_for(std::chrono::seconds(behaviour.sleepSeconds));
    if (!Install(line, behaviour, log)) {
        log.line("Installation process failed.");
        return InstallFailed;
    }
    log.line("Installation process succeeded.");
    return 0;
}
