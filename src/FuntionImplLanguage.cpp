/*
 * Looks up one label text in a language file inside the skin archive. The index is mapped to a
 * file name, the archive resource is opened, a control tree is built from that file, the page
 * control is found and then the key control under it, and its text is copied. out is cleared
 * first, so every failure returns "".
 */
#include <memory>
#include <string>

#include "src/FuntionImpl.h"
#include "src/LanguageIndex.h"
#include "uikit/Control.h"
#include "uikit/DialogBuilder.h"
#include "uikit/ResourceRegistry.h"

namespace {
// The skin archive every window reads: resource "ZIPRES" 138.
constexpr unsigned SkinArchiveId = 138;
constexpr const wchar_t* LanguageFolder = L"language\\";
}  // namespace

// Parsed anew on every call and without shared state, so any thread may ask.
std::wstring FuntionImpl::GetLanguageText(std::wstring& out, const wchar_t* page, const wchar_t* key, int languageIndex)
{
    out.clear();
    const wchar_t* fileName = LanguageFileName(languageIndex);
    if (fileName == nullptr || page == nullptr || key == nullptr) {
        return out;
    }
    std::shared_ptr<const uikit::Archive> archive =
        uikit::ResourceRegistry::OpenArchive(uikit::ResourceRegistry::ZipResourceType, SkinArchiveId);
    if (!archive) {
        return out;
    }
    uikit::DialogBuilder builder;
    // The tree is owned by root and freed on return, so the copied text is the only thing kept.
    std::unique_ptr<uikit::Control> root = builder.Create(std::wstring(LanguageFolder) + fileName, archive.get());
    if (!root) {
        return out;
    }
    uikit::Control* pageControl = root->FindControl(page);
    // The key is searched only under the page control, so a key with the same name on another page
    // is never returned.
    uikit::Control* keyControl = pageControl != nullptr ? pageControl->FindControl(key) : nullptr;
    if (keyControl != nullptr) {
        out = keyControl->GetText();
    }
    return out;
}
