// The log service's descriptor reply: any root element, one child element per field.
#include <cstdint>
#include <cstring>
#include <tinyxml2.h>

#include "app/CConfigure.h"
#include "app/DescriptorText.h"
#include "platform/codepage.h"

namespace {

// How an element's text becomes its field: Int32 and Int64 go through ReadDecimal with that type's
// range, Utf8Name decodes UTF-8, the Ansi kinds decode the ANSI code page, and the ProcessName and
// Url kinds then pass through takeProcessName and takeUrl.
enum class Conversion { Int32, Int64, Utf8Name, Ansi, AnsiProcessName, AnsiUrl };

// Only the member pointer matching the conversion is set; Utf8Name and AnsiProcessName entries
// still name their field, but their take functions are what write it.
struct ReplyElement {
    const char* name;
    Conversion conversion;
    int CConfigure::*number;
    int64_t CConfigure::*number64;
    std::wstring CConfigure::*text;
};

const ReplyElement ReplyElements[] = {
    {"Downloader_id", Conversion::Int32, &CConfigure::Downloader_id, nullptr, nullptr},
    {"Software_id", Conversion::Int32, &CConfigure::Software_id, nullptr, nullptr},
    {"Site_id", Conversion::Int32, &CConfigure::Site_id, nullptr, nullptr},
    {"Software_name", Conversion::Utf8Name, nullptr, nullptr, &CConfigure::Software_name},
    {"Software_version", Conversion::Ansi, nullptr, nullptr, &CConfigure::Software_version},
    {"Process_name", Conversion::AnsiProcessName, nullptr, nullptr, &CConfigure::Process_name},
    {"Install_url", Conversion::Ansi, nullptr, nullptr, &CConfigure::Install_url},
    {"Download_url", Conversion::AnsiUrl, nullptr, nullptr, &CConfigure::Download_url},
    {"Banner_url", Conversion::Ansi, nullptr, nullptr, &CConfigure::Banner_url},
    {"Licensefile_url", Conversion::Ansi, nullptr, nullptr, &CConfigure::Licensefile_url},
    {"Md5", Conversion::Ansi, nullptr, nullptr, &CConfigure::Md5},
    {"Filesize", Conversion::Int64, nullptr, &CConfigure::Filesize, nullptr},
    {"Extra_download_url", Conversion::AnsiUrl, nullptr, nullptr, &CConfigure::Extra_download_url},
    {"Cnet_download_url", Conversion::AnsiUrl, nullptr, nullptr, &CConfigure::Cnet_download_url},
    {"Md5_extra", Conversion::Ansi, nullptr, nullptr, &CConfigure::Md5_extra},
    {"Downloader_type", Conversion::Int32, &CConfigure::Downloader_type, nullptr, nullptr},
};

// Linear, case-sensitive search; an element whose name is not in the table gives null and is
// skipped by the caller.
const ReplyElement* findElement(const char* name)
{
    for (const ReplyElement& element : ReplyElements)
        if (std::strcmp(element.name, name) == 0) return &element;
    return nullptr;
}

}  // namespace

// No Reset here: a field with no element in the reply keeps what it held before.
int CConfigure::LoadFromXml()
{
    if (!replyText) {
        loadState = NotLoaded;
        return 0;
    }
    // Entities are processed and whitespace is kept as written, so text such as " 42" reaches
    // ReadDecimal with its space.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLElement* root =
        document.Parse(replyText) == tinyxml2::XML_SUCCESS ? document.RootElement() : nullptr;
    if (!root) {
        loadState = NotLoaded;
        return 0;
    }

    // Comments and text between the elements are nodes too; only elements are looked up by name.
    for (const tinyxml2::XMLElement* node = root->FirstChildElement(); node; node = node->NextSiblingElement()) {
        const ReplyElement* element = findElement(node->Name());
        if (!element) continue;
        // An empty element counts as the empty string: text fields are cleared, and for numbers
        // ReadDecimal decides.
        const std::string text = node->GetText() ? node->GetText() : "";
        int64_t value = 0;
        switch (element->conversion) {
        case Conversion::Int32:
            // When ReadDecimal refuses the text, for instance a value above INT32_MAX, the field
            // keeps its earlier value.
            if (ReadDecimal(text, INT32_MIN, INT32_MAX, &value)) this->*element->number = static_cast<int>(value);
            break;
        case Conversion::Int64:
            if (ReadDecimal(text, INT64_MIN, INT64_MAX, &value)) this->*element->number64 = value;
            break;
        // Only the product name is read as UTF-8; every other text uses the ANSI code page.
        case Conversion::Utf8Name: takeSoftwareName(platform::multiByteToWide(text, platform::CodePageUtf8)); break;
        case Conversion::Ansi: this->*element->text = AnsiToWide(text.c_str()); break;
        case Conversion::AnsiProcessName: takeProcessName(AnsiToWide(text.c_str())); break;
        case Conversion::AnsiUrl: takeUrl(this->*element->text, AnsiToWide(text.c_str())); break;
        }
    }

    // A root with no known child element still counts as loaded.
    loadState = Loaded;
    loadSource = Xml;
    buildDownloadUrls();
    return 1;
}
