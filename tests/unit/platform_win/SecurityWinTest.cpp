// Firewall and Authenticode. Under Wine the firewall is a stub (a profile, firewall off, no
// authorised-application list) and any signature chains to "trusted": only what Windows and Wine
// answer alike is asserted.
#include <objbase.h>  // COM for the firewall test: the firewall service leaves initialising it to its caller

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

#include "platform/firewall.h"
#include "platform/trust.h"
#include "TempFolder.h"
#include "TestPe.h"

using namespace platform;

namespace {

class ComScope {
public:
    ComScope() : hr_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope()
    {
        if (SUCCEEDED(hr_)) ::CoUninitialize();
    }
    bool ok() const { return SUCCEEDED(hr_); }

private:
    HRESULT hr_;
};

// A self-signed CA certificate in PEM whose key is thrown away at once: nothing can ever be signed
// with it, so trusting it gives nothing away.
std::string throwawayRootPem()
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert) return {};
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Korvane Throwaway Root"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    X509_set_pubkey(cert.get(), key.get());
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return {};
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(bio.get(), cert.get());
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

}  // namespace

TEST(FirewallWin, ProfileOpensAndAnUnknownProgramIsNotAuthorised)
{
    ComScope com;
    ASSERT_TRUE(com.ok());
    int step = -1;
    ASSERT_EQ(hr::Ok, firewall().openProfile(&step));
    bool enabled = true;
    EXPECT_EQ(hr::Ok, firewall().firewallEnabled(&enabled));

    bool authorized = true;
    FirewallStep failed = FirewallStep::None;
    firewall().isApplicationAuthorized(L"C:\\korvane\\no-such-program.exe", &authorized, &failed);
    EXPECT_FALSE(authorized);
}

TEST(FirewallWin, WithoutComTheManagerCannotBeMade)
{
    int step = -1;
    EXPECT_NE(hr::Ok, firewall().openProfile(&step));
    EXPECT_EQ(0, step);
}

TEST(TrustWin, UnsignedProgramHasNoSignature)
{
    TempFolder temp;
    const std::wstring path = temp / L"unsigned.exe";
    ASSERT_TRUE(testsupport::TestPe::write(fileSystem().hostPath(path), {}));
    const TrustVerdict verdict = trust().verifyFile(path);
    EXPECT_EQ(hr::TrustNoSignature, verdict.result);
    EXPECT_EQ(static_cast<Win32Error>(hr::TrustNoSignature), verdict.lastError) << "what tells 'not signed' apart";
    EXPECT_TRUE(verdict.signerName.empty());
}

TEST(TrustWin, RootCertificatesAreAddedFromPemAndBadInputIsRefused)
{
    const std::string pem = throwawayRootPem();
    ASSERT_FALSE(pem.empty());
    EXPECT_TRUE(trust().addTrustedRoot(pem));
    EXPECT_FALSE(trust().addTrustedRoot("-----BEGIN CERTIFICATE-----\nnot base64 at all\n-----END CERTIFICATE-----\n"));
    EXPECT_FALSE(trust().addTrustedRoot(""));
}
