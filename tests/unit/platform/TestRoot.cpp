// Every run of the platform tests gets a fresh root of its own; the helper programs it starts
// inherit it.
#ifndef _WIN32
#include "PrivateRoot.h"

namespace {

const testsupport::PrivateRoot root{"korvane-root-"};

}  // namespace

// glibc keeps the converter of a ",ccs=" stream after fclose (a plain C program shows the same).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:__gconv_lookup_cache\n";
}
#endif
