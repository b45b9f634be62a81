// Where archives come from by resource type and id (the skin archive is "ZIPRES" 138).
//
// - Linux: the CMake function uikit_embed_archive(<target> <zip>) links the zip into the target as
//   a blob that registers itself here before main (Register).
// - Windows: the Win32 host installs a lookup over the executable's resources (SetLookup); the same
//   CMake function adds the zip to the target's resources.
// - Tests: Override replaces what a type and id give, for the rest of the process or until cleared.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "uikit/Archive.h"

namespace uikit {

struct ResourceBytes {
    const void* data = nullptr;
    std::size_t size = 0;
};

// Native resource lookup: the bytes of resource (type, id) of the running executable, or empty.
using ResourceLookup = ResourceBytes (*)(const wchar_t* type, unsigned id);

class ResourceRegistry {
public:
    // Bytes that live as long as the process (a linked blob). Returns true so that it can
    // initialise a static. A later registration of the same type and id replaces an earlier one.
    static bool Register(const wchar_t* type, unsigned id, const void* data, std::size_t size);
    static void SetLookup(ResourceLookup lookup);
    // nullptr clears the override.
    static void Override(const wchar_t* type, unsigned id, std::shared_ptr<const Archive> archive);

    // The archive of (type, id): the override, else registered bytes, else the lookup. Opened once
    // and shared afterwards. nullptr with a reason when there is none or it is not a readable zip.
    static std::shared_ptr<const Archive> OpenArchive(const wchar_t* type, unsigned id, std::string* error = nullptr);
    // An archive registered by name (ResourceType::Zip; the window's GetZIPFileName).
    static void RegisterNamed(const std::wstring& name, std::shared_ptr<const Archive> archive);
    static std::shared_ptr<const Archive> OpenNamed(const std::wstring& name);

    static constexpr const wchar_t* ZipResourceType = L"ZIPRES";
};

}  // namespace uikit
