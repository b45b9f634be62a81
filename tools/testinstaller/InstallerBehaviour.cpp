/*
 * Turns a behaviour text into InstallerBehaviour fields and pulls that text out of an installer
 * image. ParseInstallerBehaviour sets only the keys it finds, so fields left out keep whatever the
 * caller's struct held. FindBehaviourMarker returns the text between the last full marker and the
 * next '|'.
 */
#include "InstallerBehaviour.h"

#include <cstdlib>

namespace testinstaller {
namespace {

std::wstring Widen(const std::string& text)
{
    // Behaviour texts are ASCII.
    return std::wstring(text.begin(), text.end());
}

bool ToInt(const std::string& text, int* value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0') return false;
    *value = static_cast<int>(parsed);
    return true;
}

}  // namespace

bool ParseInstallerBehaviour(const std::string& text, InstallerBehaviour* behaviour)
{
    behaviour->source = text;
    size_t start = 0;
    // The <= lets the piece after a trailing separator be read too; once start passes the end the
    // loop stops, and empty pieces such as those from ",," are skipped.
    while (start <= text.size()) {
        size_t end = text.find_first_of(",;", start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        while (!item.empty() && (item.back() == '\n' || item.back() == '\r' || item.back() == ' ')) item.pop_back();
        while (!item.empty() && item.front() == ' ') item.erase(0, 1);
        start = end + 1;
        // A bare "ok" item is allowed and changes nothing.
        if (item.empty() || item == "ok") continue;
        const size_t equals = item.find('=');
        if (equals == std::string::npos) return false;
        const std::string key = item.substr(0, equals);
        const std::string value = item.substr(equals + 1);
        bool ok = true;
        if (key == "exit") {
            ok = ToInt(value, &behaviour->exitCode);
        } else if (key == "sleep") {
            ok = ToInt(value, &behaviour->sleepSeconds);
        } else if (key == "name") {
            behaviour->productName = Widen(value);
        } else if (key == "product") {
            behaviour->productFile = Widen(value);
        } else if (key == "version") {
            behaviour->version = Widen(value);
        } else {
            return false;
        }
        if (!ok) return false;
    }
    return true;
}

std::string FindBehaviourMarker(const std::string& image)
{
    const std::string marker = std::string(MarkerHead) + MarkerTail;
    // rfind picks the last marker, so of several markers only the last one's text is used; with no
    // '|' after it the result is "", as if there were none.
    const size_t at = image.rfind(marker);
    if (at == std::string::npos) return std::string();
    const size_t begin = at + marker.size();
    const size_t end = image.find(MarkerEnd, begin);
    return end == std::string::npos ? std::string() : image.substr(begin, end - begin);
}

}  // namespace testinstaller
