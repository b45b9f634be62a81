/*
 * Writes one PNG per language and view on a headless host. Each window is built, shown, run until
 * the host is idle and captured, then disposed, with the host run idle again before the next view.
 * A failed window or file is counted and skipped, but a folder that cannot be made stops the run.
 */
#include "GalleryShots.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "uikit/WindowImplBase.h"
#include "uikit/HeadlessHost.h"

namespace {

// mkdir -p
bool MakeFolder(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // The is_directory check confirms that the path is a folder, since a path that already exists
    // reports no error.
    return !error && std::filesystem::is_directory(path, error);
}

}  // namespace

int GalleryShots::Write(const std::string& dir, const std::vector<int>& languages, const std::vector<int>& views)
{
    std::vector<int> chosen = views;
    if (chosen.empty())
        for (std::size_t i = 0; i < Gallery::Views().size(); ++i) chosen.push_back(static_cast<int>(i));
    int failures = 0;
    // A base folder that cannot be made returns a single failure before any window is built.
    if (!MakeFolder(dir)) {
        std::fprintf(stderr, "cannot create %s\n", dir.c_str());
        return 1;
    }
    uikit::HeadlessHost host;
    for (int language : languages) {
        const std::string folder = dir + "/" + Gallery::LanguageFolder(language);
        if (!MakeFolder(folder)) {
            std::fprintf(stderr, "cannot create %s\n", folder.c_str());
            // A language folder that cannot be made ends every language, adding one to the
            // failures so far.
            return failures + 1;
        }
        for (int view : chosen) {
            const std::string& name = Gallery::Views()[static_cast<std::size_t>(view)].name;
            uikit::WindowImplBase* window = gallery_.CreateViewWindow(view, language, uikit::NoWindow);
            if (!window) {
                std::fprintf(stderr, "%s: the window did not build\n", name.c_str());
                ++failures;
                continue;
            }
            window->ShowWindow(true, false);
            host.RunUntilIdle();
            const std::string file = folder + "/" + name + ".png";
            if (!host.Screenshot(*window, file)) {
                std::fprintf(stderr, "%s: not written\n", file.c_str());
                ++failures;
            }
            Gallery::DisposeViewWindow(window);
            host.RunUntilIdle();
        }
    }
    return failures;
}
