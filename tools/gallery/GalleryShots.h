// Headless screenshots of every view (Linux): each view's window is made on the headless host,
// laid out and painted, and written as PNG.
#pragma once

#include <string>
#include <vector>

#include "Gallery.h"

class GalleryShots {
public:
    explicit GalleryShots(Gallery& gallery) : gallery_(gallery) {}
    // Writes <dir>/<NN>-<language>/<view>.png for each language and view (all views when `views`
    // is empty). Returns the number of failures (a window that did not build, a file not written).
    int Write(const std::string& dir, const std::vector<int>& languages, const std::vector<int>& views);

private:
    Gallery& gallery_;
};
