// A file larger than 4 GiB: positions, seeks, sizes and the digest are 64-bit all the way.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "src/DownLoadImpl.h"
#include "DownloadTestWorld.h"
#include "TestHttpServer.h"

namespace {

// The digest as OpenSSL computes it, to hold the engine's own against.
std::wstring opensslMd5OfFile(const std::string& hostFile)
{
    // The file is read in 8 MiB pieces, each fed to MD5. gcount covers the short final read, and
    // the zero-count read at end of file adds nothing.
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    std::ifstream in(hostFile, std::ios::binary);
    std::vector<char> buffer(8 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        EVP_DigestUpdate(ctx, buffer.data(), static_cast<size_t>(in.gcount()));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    // Each digest byte becomes two lowercase hex digits, high nibble first.
    static const wchar_t* digits = L"0123456789abcdef";
    std::wstring text;
    for (unsigned i = 0; i < length; ++i) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

TEST(LargeFile, OverFourGibibytesDownloadsAndChecks)
{
    // 4 GiB + 3 MiB + 5 lies past the 32-bit limit, so any position, seek or size kept in 32 bits
    // would wrap.
    constexpr uint64_t Size = (4ull << 30) + (3ull << 20) + 5;
    constexpr uint64_t Seed = 44;
    testsupport::TestHttpServer server;
    ASSERT_TRUE(server.start());
    server.addGenerated("/big.bin", Size, Seed);
    dltest::Scratch scratch;

    CDownLoadImpl impl;
    const std::string url = server.url("/big.bin");
    ASSERT_EQ(
        impl.SuperDownloadFile(std::wstring(url.begin(), url.end()).c_str(), scratch.path(L"big.bin").c_str(), L""),
        DownloadComplete);
    ASSERT_EQ(dltest::differenceFromGenerated(scratch.host(L"big.bin"), Seed, Size), "");
    // The engine's checkMD5 must return 1 when given OpenSSL's digest of the same bytes.
    EXPECT_EQ(impl.checkMD5(scratch.path(L"big.bin"), opensslMd5OfFile(scratch.host(L"big.bin")), L"", L""), 1);
}

}  // namespace
