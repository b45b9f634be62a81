// A tag that no other test process shares, for names of folders, keys and mutexes that outlive a
// process. The process id alone is not enough: Wine hands the same small ids out again at once.
#pragma once

#include <string>

namespace testsupport {

// Process id and a random part, fixed for the life of the process.
const std::wstring& uniqueTag();
std::string uniqueTagA();

}  // namespace testsupport
