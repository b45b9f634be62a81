/*
 * Helpers that read what a setup run left behind. Screenshot paths are made fresh, English texts
 * are pulled from the brand's language file by pattern, and the install folder is taken from the
 * run log. The simulator's "collect" records become "category / action / label" lines, which are
 * checked as an ordered subsequence. The test product's record of its starts is read from the
 * folder above the desktop.
 */
#include "RoadRun.h"

#include <regex>

#include "RoadWorld.h"
#include "platform/folders.h"

namespace roadtest {

std::string Shot(const std::string& name)
{
    std::filesystem::create_directories(ROAD_SCREENSHOTS);
    const std::string file = std::string(ROAD_SCREENSHOTS) + "/" + name;
    // An older file of the same name is removed, so a screenshot left by an earlier run cannot
    // pass for this one.
    std::filesystem::remove(file);
    return file;
}

std::string EnglishText(const std::string& key)
{
    const std::string file = ReadHostFile(std::string(ROAD_LANGUAGE_DIR) + "/language_english.xml");
    std::smatch match;
    // The key goes into the pattern as it stands; a key not found comes back as "<key>" rather
    // than as an empty text.
    if (!std::regex_search(file, match, std::regex("name=\"" + key + "\" text=\"([^\"]*)\""))) return "<" + key + ">";
    return match[1];
}

std::wstring InstallFolder(const std::string& log)
{
    std::smatch match;
    // The closing backslash stays outside the capture, so /DIR="C:\Apps\Tool\" gives C:\Apps\Tool.
    if (!std::regex_search(log, match, std::regex("/DIR=\"([^\"]*)\\\\\""))) return L"<none>";
    const std::string folder = match[1];
    // Each byte is widened on its own, which keeps only ASCII paths intact.
    return std::wstring(folder.begin(), folder.end());
}

std::vector<std::string> Events(const simulator::MakerSimulator& services)
{
    std::vector<std::string> events;
    for (const auto& r : services.recordsFor("collect"))
        events.push_back(r.field("ec") + " / " + r.field("ea") + " / " + r.field("el"));
    return events;
}

std::string MissingInOrder(const std::vector<std::string>& events, const std::vector<std::string>& expected)
{
    size_t at = 0;
    // The scan never goes back: each expected entry takes the first match at or after `at`. With
    // events A, B, A, the list B, A is found, but B, B reports the second B.
    for (const std::string& e : expected) {
        // Only a trailing "*" counts. "x / y / *" matches any event beginning with "x / y / ".
        const bool anyLabel = !e.empty() && e.back() == '*';
        const std::string head = anyLabel ? e.substr(0, e.size() - 1) : e;
        while (at < events.size() && (anyLabel ? events[at].compare(0, head.size(), head) != 0 : events[at] != e)) ++at;
        if (at == events.size()) return e;
        ++at;
    }
    return std::string();
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
}

std::string ProductStarts()
{
    std::wstring desktop = platform::knownFolders().desktop();
    while (!desktop.empty() && desktop.back() == L'\\') desktop.pop_back();
    return ReadHostFile(HostPath(desktop.substr(0, desktop.rfind(L'\\') + 1) + L"korvane-testproduct-starts.txt"));
}

}  // namespace roadtest
