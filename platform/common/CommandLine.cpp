// Command lines split and quoted by the rules the system's own splitter follows.
#include "platform/process.h"

namespace platform {

namespace {

bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

}  // namespace

std::vector<std::wstring> splitCommandLine(const std::wstring& commandLine)
{
    std::vector<std::wstring> words;
    if (commandLine.empty()) {
        return words;
    }
    const size_t n = commandLine.size();
    size_t i = 0;

    // The program name: quotes only group, backslashes are plain characters.
    std::wstring program;
    if (commandLine[0] == L'"') {
        i = 1;
        while (i < n && commandLine[i] != L'"') {
            program.push_back(commandLine[i++]);
        }
        if (i < n) {
            ++i;
        }
    } else {
        while (i < n && !isBlank(commandLine[i])) {
            program.push_back(commandLine[i++]);
        }
    }
    words.push_back(program);

    while (i < n && isBlank(commandLine[i])) {
        ++i;
    }
    if (i >= n) {
        return words;
    }

    std::wstring word;
    bool inQuotes = false;
    size_t backslashes = 0;
    while (i < n) {
        const wchar_t c = commandLine[i];
        if (c == L'\\') {
            ++backslashes;
            ++i;
            continue;
        }
        if (c == L'"') {
            // 2n backslashes before a quote are n backslashes and a quote that groups;
            // 2n+1 are n backslashes and a literal quote.
            word.append(backslashes / 2, L'\\');
            const bool escaped = backslashes % 2 == 1;
            backslashes = 0;
            ++i;
            if (escaped) {
                word.push_back(L'"');
            } else if (inQuotes && i < n && commandLine[i] == L'"') {
                // A doubled quote inside quotes is a literal quote and closes the quotes.
                word.push_back(L'"');
                inQuotes = false;
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
            continue;
        }
        word.append(backslashes, L'\\');
        backslashes = 0;
        if (isBlank(c) && !inQuotes) {
            words.push_back(word);
            word.clear();
            while (i < n && isBlank(commandLine[i])) {
                ++i;
            }
            if (i >= n) {
                return words;
            }
            continue;
        }
        word.push_back(c);
        ++i;
    }
    word.append(backslashes, L'\\');
    words.push_back(word);
    return words;
}

std::wstring quoteArgument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted.push_back(c);
    }
    // Backslashes before the closing quote are doubled so that it stays a closing quote.
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

}  // namespace platform
