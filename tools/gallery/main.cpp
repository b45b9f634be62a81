// korvane-gallery: shows the windows of the skin archive.
//
//   korvane-gallery [--archive skin.zip] [--view NAME] [--language N] [--quit-after MS]
//       real windows (GTK on Linux, Win32 on Windows); F2/F3 step through views and languages
//   korvane-gallery --screenshot DIR [--language N|all] [--views a,b,...] [--archive skin.zip]
//       headless PNGs of the views (Linux)
//   korvane-gallery --grab-root FILE.png     the X screen as PNG; fails on a screen of one colour (Linux)
//   korvane-gallery --wait-window MS         waits for a window to be drawn on the X screen (Linux)
//   korvane-gallery --list                   the views
//
// Without --archive the archive linked into the program (resource ZIPRES 138) is used.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Gallery.h"
#include "InteractiveGallery.h"
#include "GalleryWorld.h"
#include "PrivateRoot.h"
#include "src/LanguageIndex.h"
#include "uikit/Archive.h"
#include "uikit/ResourceRegistry.h"

#ifdef _WIN32
#include "uikit/Win32Host.h"
#else
#include "GalleryShots.h"
#include "RootGrab.h"
#include "uikit/GtkHost.h"
#endif

namespace {

// Before any platform service runs; a KORVANE_ROOT chosen by the caller is kept.
const testsupport::PrivateRoot root{"korvane-gallery-", testsupport::PrivateRoot::CallersRoot::Keep};

// Command-line settings. An empty string means the option was not given; view and language have
// defaults for when their options are absent.
struct Options {
    std::string archive;
    std::string view = "setting";
    std::string language = "0";
    std::string screenshotDir;
    std::string views;
    std::string grabRoot;
    long long quitAfterMs = 0;
    // A negative value means --wait-window was not given, and a negative number passed on the
    // command line is treated the same way.
    long long waitWindowMs = -1;
    bool list = false;
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: korvane-gallery [--archive skin.zip] [--view NAME] [--language N] [--quit-after MS]\n"
                 "       korvane-gallery --screenshot DIR [--language N|all] [--views a,b] [--archive skin.zip]\n"
                 "       korvane-gallery --grab-root FILE.png\n"
                 "       korvane-gallery --wait-window MS\n"
                 "       korvane-gallery --list\n");
    return 2;
}

bool ParseArgs(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value. A missing value fails the whole parse,
        // and main answers that with the usage text.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string number;
        if (a == "--archive") {
            if (!value(o.archive)) return false;
        } else if (a == "--view") {
            if (!value(o.view)) return false;
        } else if (a == "--language") {
            if (!value(o.language)) return false;
        } else if (a == "--screenshot") {
            if (!value(o.screenshotDir)) return false;
        } else if (a == "--views") {
            if (!value(o.views)) return false;
        } else if (a == "--grab-root") {
            if (!value(o.grabRoot)) return false;
        } else if (a == "--quit-after") {
            if (!value(number)) return false;
            // std::atoll yields 0 for text that is not a number, so --quit-after abc leaves
            // quitAfterMs at 0.
            o.quitAfterMs = std::atoll(number.c_str());
        } else if (a == "--wait-window") {
            if (!value(number)) return false;
            o.waitWindowMs = std::atoll(number.c_str());
        } else if (a == "--list") {
            o.list = true;
        } else {
            // Any unknown argument, including a stray positional one, fails the parse.
            return false;
        }
    }
    return true;
}

std::shared_ptr<const uikit::Archive> OpenArchive(const std::string& file)
{
    std::string error;
    if (file.empty()) {
        auto archive = uikit::ResourceRegistry::OpenArchive(uikit::ResourceRegistry::ZipResourceType, 138, &error);
        if (!archive) std::fprintf(stderr, "no skin archive in the program (%s); pass --archive\n", error.c_str());
        return archive;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing file fails to open without reaching end of file, so it lands here. Reading to the
    // end sets eof, which is the normal finish.
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "%s: cannot read\n", file.c_str());
        return nullptr;
    }
    auto archive = uikit::Archive::OpenCopy(std::move(bytes), &error);
    if (!archive) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
        return nullptr;
    }
    // The windows take their skin from resource ZIPRES 138, whatever it holds.
    uikit::ResourceRegistry::Override(uikit::ResourceRegistry::ZipResourceType, 138, archive);
    return archive;
}

// "all", "3" or "1,8,16".
bool ParseLanguages(const std::string& text, std::vector<int>& out)
{
    // For "all", every index from 0 up to below LanguageCount is added, in order.
    if (text == "all") {
        for (int i = 0; i < LanguageCount; ++i) out.push_back(i);
        return true;
    }
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        char* end = nullptr;
        long n = std::strtol(item.c_str(), &end, 10);
        // Each comma-separated item must be a whole decimal number in range: "1,,3" fails on the
        // empty item, and "2x" fails on the character left at end.
        if (item.empty() || *end || n < 0 || n >= LanguageCount) return false;
        out.push_back(static_cast<int>(n));
    }
    // An empty string yields no items and so fails, which means a successful list parse leaves at
    // least one entry for languages.front() in main.
    return !out.empty();
}

bool ParseViews(const std::string& text, std::vector<int>& out)
{
    std::stringstream in(text);
    std::string item;
    // An empty --views string gives no items and an empty list, which still succeeds.
    while (std::getline(in, item, ',')) {
        int view = Gallery::FindView(item);
        if (view < 0) {
            std::fprintf(stderr, "unknown view %s (--list)\n", item.c_str());
            return false;
        }
        out.push_back(view);
    }
    return true;
}

}  // namespace

// Modes are checked in a fixed order. --list comes first, then on Linux --grab-root and
// --wait-window, which return before the language, views and archive options are parsed. After
// those comes --screenshot, and finally the interactive gallery.
int main(int argc, char** argv)
{
#ifdef _WIN32
    uikit::Win32Host::InstallResourceLookup();
#endif
    Options options;
    if (!ParseArgs(argc, argv, options)) return Usage();
    if (options.list) {
        for (const auto& v : Gallery::Views()) std::printf("%s\n", v.name.c_str());
        return 0;
    }
#ifndef _WIN32
    if (!options.grabRoot.empty()) return GrabRootWindow(options.grabRoot) ? 0 : 1;
    if (options.waitWindowMs >= 0) return WaitForWindow(options.waitWindowMs) ? 0 : 1;
#endif
    std::vector<int> languages;
    if (!ParseLanguages(options.language, languages)) {
        std::fprintf(stderr, "--language takes 0 to 19, a list or all\n");
        return 2;
    }
    std::vector<int> views;
    if (!ParseViews(options.views, views)) return 2;
    // The archive is opened, and for a file registered as resource 138, before the simulator
    // starts and the Gallery is built.
    auto archive = OpenArchive(options.archive);
    if (!archive) return 1;
    std::string error;
    if (!GalleryWorld::Start(&error)) {
        std::fprintf(stderr, "the services' simulator did not start: %s\n", error.c_str());
        return 1;
    }
    Gallery gallery(archive);

    // Screenshot mode returns before --view is looked up, so an unknown --view does not stop it.
    if (!options.screenshotDir.empty()) {
#ifdef _WIN32
        std::fprintf(stderr, "--screenshot is the Linux build's (headless host)\n");
        return 2;
#else
        // The exit code is 1 whenever Write reports anything other than 0.
        return GalleryShots(gallery).Write(options.screenshotDir, languages, views) == 0 ? 0 : 1;
#endif
    }

    int view = Gallery::FindView(options.view);
    if (view < 0) {
        std::fprintf(stderr, "unknown view %s (--list)\n", options.view.c_str());
        return 2;
    }
#ifdef _WIN32
    auto host = uikit::Win32Host::Create();
#else
    auto host = uikit::GtkHost::Create();
#endif
    // A null host is reported as no display on either platform, and the gallery is not run without
    // one.
    if (!host) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    // Only the first listed language is passed on, so --language 3,5 starts in language 3.
    return InteractiveGallery(gallery, view, languages.front()).Run(options.quitAfterMs);
}
