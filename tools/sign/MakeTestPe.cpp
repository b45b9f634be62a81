// Writes a small test PE image, for fixtures made at build time.
//   korvane-make-test-pe OUT [--pe32plus] [--gui] [--version A.B.C.D] [--exit-code N] [--overlay TEXT] [--payload BYTES]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TestPe.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s OUT [--pe32plus] [--gui] [--version A.B.C.D] [--exit-code N] [--overlay TEXT] "
                     "[--payload BYTES]\n",
                     argv[0]);
        return 2;
    }
    testsupport::TestPeOptions options;
    // An option takes its value only when one follows. Otherwise a valued option falls through to
    // the unknown-argument branch and exits with 2.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pe32plus") {
            options.pe32plus = true;
        } else if (arg == "--gui") {
            options.gui = true;
        } else if (arg == "--version" && i + 1 < argc) {
            unsigned v[4] = {};
            // All four numbers must parse, or the tool exits with 2 and no message. Each is cast
            // to 16 bits, so 70000 becomes 4464.
            if (std::sscanf(argv[++i], "%u.%u.%u.%u", &v[0], &v[1], &v[2], &v[3]) != 4) return 2;
            options.withVersion = true;
            for (int k = 0; k < 4; ++k) options.fileVersion[k] = static_cast<uint16_t>(v[k]);
        } else if (arg == "--exit-code" && i + 1 < argc) {
            // Base 0 lets strtoul read decimal, 0x hex or leading-0 octal, so 0x10 gives 16.
            // Unparsable text gives 0.
            options.exitCode = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 0));
        } else if (arg == "--payload" && i + 1 < argc) {
            options.payloadSize = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 0));
        } else if (arg == "--overlay" && i + 1 < argc) {
            options.overlay = argv[++i];
        } else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    // The output path is argv[1] and is never parsed as an option, so it must come first.
    if (!testsupport::TestPe::write(argv[1], options)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
