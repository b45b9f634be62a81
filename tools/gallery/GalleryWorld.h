// What the setup's main window asks for, given to the gallery without the network: the maker's
// services from the simulator on 127.0.0.1, and (Linux) a Windows-like world of the gallery's own
// for the files and the registry the window reads and writes, removed when the gallery ends.
#pragma once

#include <string>

class GalleryWorld {
public:
    // Starts the simulator once per process and points new service clients at it; false with a
    // reason when it cannot listen. Call before the first main window is made.
    static bool Start(std::string* error = nullptr);
};
