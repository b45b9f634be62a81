// Zip archives from the fuzzer: open, read every entry, build the layouts and decode the pictures.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "uikit/uikit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto archive = uikit::Archive::OpenCopy(std::vector<std::uint8_t>(data, data + size));
    if (!archive) return 0;
    for (const std::string& name : archive->EntryNames()) {
        std::wstring wide = uikit::Utf8ToWide(name);
        std::vector<std::uint8_t> bytes;
        // An entry that fails to read is skipped, and the remaining entries are still tried.
        if (!archive->Read(wide, bytes)) continue;
        std::string lower = uikit::Archive::NormalizeName(name);
        // Names ending in .xml after NormalizeName go to the layout builder, which reads them
        // through the archive by name; every other entry goes to the picture decoder. Return
        // values are ignored.
        if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".xml") == 0) {
            uikit::DialogBuilder builder;
            builder.Create(wide, archive.get());
        } else {
            uikit::Bitmap bitmap;
            uikit::Bitmap::Decode(bytes.data(), bytes.size(), bitmap);
        }
    }
    return 0;
}
