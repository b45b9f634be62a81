// Shared pieces of the platform tests: a fresh folder in the temporary folder, text files and
// the helper program.
#pragma once

#include <string>

namespace platformtest {

// A new, empty folder in the temporary folder: a Windows path ending with a backslash.
std::wstring freshFolder();
bool writeFile(const std::wstring& path, const std::string& bytes);
std::string readFile(const std::wstring& path);
// The helper program beside the test binary.
std::wstring helperPath();
// Waits (at most 30 s) until the file exists.
bool waitForFile(const std::wstring& path);
// Waits (at most 30 s) until the file can be read and holds something, and returns what it holds.
// A file renamed into place can exist before it can be read: Wine keeps the renamed file open for a
// moment, and refuses a reader that does not share deletion meanwhile.
std::string waitForText(const std::wstring& path);

}  // namespace platformtest
