// The skin archive linked into the test binary (resource "ZIPRES" 138, as in the program) and
// small helpers over it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "uikit/Archive.h"
#include "uikit/Control.h"

namespace uikit {
class PaintManager;
}  // namespace uikit

namespace skin_test {

std::shared_ptr<const uikit::Archive> SkinArchive();

// Builds a layout of the archive; nullptr on failure, with the builder's reason in `error`.
std::unique_ptr<uikit::Control> Build(const std::wstring& file, uikit::PaintManager* manager = nullptr,
                                      std::wstring* error = nullptr, std::vector<std::wstring>* warnings = nullptr);

// The raw bytes of an entry ("" when missing).
std::string ReadEntry(const std::wstring& path);

// A zip of stored entries (name, content), for archives a test makes up.
std::vector<std::uint8_t> MakeZip(const std::vector<std::pair<std::string, std::string>>& entries);

// Is `control` inside `ancestor` (or the same)?
bool IsInside(const uikit::Control* control, const uikit::Control* ancestor);

std::wstring Widen(const std::string& ascii);

// The 20 language files and licence controls in LanguageIndex order, and the keys of the two pages.
extern const std::vector<std::wstring> LanguageFiles;
extern const std::vector<std::wstring> LicenseControls;
extern const std::vector<std::wstring> InstallPageKeys;
extern const std::vector<std::wstring> MessagePageKeys;

}  // namespace skin_test
