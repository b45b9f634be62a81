#pragma once
// A certificate authority made at test time with OpenSSL: a self-signed root (or an intermediate
// below one) that issues TLS server and code-signing certificates. Everything is PEM text, so a
// test server, a signing tool or a trust store can take it directly. Keys are RSA 2048.
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct TestCertificate {
    std::string certPem;   // the certificate
    std::string keyPem;    // its private key, unencrypted PKCS#8
    std::string chainPem;  // the certificate, then the intermediates above it; never the root

    bool valid() const { return !certPem.empty() && !keyPem.empty(); }
    // Writes <name>.pem (certificate), <name>.key and <name>-chain.pem into an existing folder.
    bool writeFiles(const std::string& folder, const std::string& name) const;
};

struct TestCertificateOptions {
    // Validity in days from now; {-30, -1} gives an expired certificate, {1, 30} one not yet valid.
    int notBeforeDays = -1;
    int notAfterDays = 365;
    // Code-signing certificates: extendedKeyUsage codeSigning, or serverAuth only when false.
    bool codeSigningUsage = true;
    // Code-signing certificates: the subject's organisation (O); empty gives the common name.
    std::string organization;
};

class TestCa {
public:
    explicit TestCa(const std::string& commonName = "Korvane Test Root CA");
    ~TestCa();
    TestCa(TestCa&&) noexcept;
    TestCa& operator=(TestCa&&) noexcept;
    TestCa(const TestCa&) = delete;
    TestCa& operator=(const TestCa&) = delete;

    bool valid() const;  // false when a key or certificate could not be made

    // TLS server certificate: serverAuth, with the given subjectAltName entries; CN is the first name.
    TestCertificate issueServer(const std::vector<std::string>& dnsNames = {"localhost"},
                                const std::vector<std::string>& ipAddresses = {"127.0.0.1"},
                                const TestCertificateOptions& options = {}) const;
    // Code-signing certificate whose subject CN (and O, unless options say otherwise) is the
    // publisher name a verifier reports.
    TestCertificate issueCodeSigning(const std::string& commonName, const TestCertificateOptions& options = {}) const;
    // A CA below this one; its certificates chain through it.
    TestCa issueIntermediate(const std::string& commonName) const;
    // A code-signing certificate that signed itself: no CA above it.
    static TestCertificate selfSignedCodeSigning(const std::string& commonName);

    std::string caPem() const;    // this CA's certificate
    std::string keyPem() const;   // this CA's private key
    std::string rootPem() const;  // the root at the top (caPem() of a root)
    // Writes <name>.pem (this CA's certificate), <name>.key and <name>-root.pem into an existing folder.
    bool writeFiles(const std::string& folder, const std::string& name = "ca") const;

private:
    struct State;
    struct Blank {};
    explicit TestCa(Blank);
    std::unique_ptr<State> state_;
};

}  // namespace testsupport
