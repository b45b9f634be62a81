#pragma once
// Signs PE files at test time with osslsigncode (Linux tests; the Windows build's tests use fixtures
// signed on the build host, see tools/sign).
#include <string>

#include "TestCa.h"

namespace testsupport {

struct TestSignOptions {
    std::string hash = "sha256";  // sha1 or sha256
    std::string description = "Korvane test program";
    std::string extraCertsPem;  // further certificates to embed, such as the root
};

class TestSigner {
public:
    static bool available();  // osslsigncode is on the PATH
    // Signs `inPath` into `outPath` (host paths) with the certificate's key, embedding its chain.
    // `log` receives osslsigncode's output.
    static bool sign(const std::string& inPath, const std::string& outPath, const TestCertificate& signer,
                     const TestSignOptions& options = {}, std::string* log = nullptr);
};

}  // namespace testsupport
