// The MD5 digest and the check of a downloaded file against the descriptor's two values.
#include <string>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "src/DownLoadImpl.h"
#include "DownloadTestWorld.h"
#include "src/MD5.h"
#include "platform/codepage.h"

namespace {

// Digest through the project's MD5 in a single update, as lowercase hex.
std::string md5Hex(const std::string& data)
{
    MD5 md5;
    md5.update(data.data(), data.size());
    return md5.hexFinal();
}

// Reference digest from OpenSSL's one-shot EVP_Digest, spelled out high nibble first in lowercase
// so that it compares directly with hexFinal.
std::string opensslMd5Hex(const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (unsigned i = 0; i < length; ++i) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

std::wstring wide(const std::string& ascii)
{
    // Widens each char to a wchar_t of the same value, which suits the ASCII hex digits it is
    // given here.
    return std::wstring(ascii.begin(), ascii.end());
}

TEST(Md5, GivesTheTestSuiteValuesOfRfc1321)
{
    const std::pair<std::string, std::string> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [message, digest] : suite) EXPECT_EQ(md5Hex(message), digest) << '"' << message << '"';
}

TEST(Md5, EndsTheMessageRightAtEveryBlockEdgeAndInAnyPieces)
{
    std::string data;
    for (int i = 0; i < 300; ++i) data += static_cast<char>(i * 7 + 3);
    // MD5 pads with one byte and an 8-byte length, so 55 bytes is the longest message that ends in
    // a single 64-byte block, and 56 needs a second block. These sizes probe each side of that
    // edge and of the block edges up to 129.
    for (size_t size : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 121u, 127u, 128u, 129u, 300u}) {
        const std::string message = data.substr(0, size);
        EXPECT_EQ(md5Hex(message), opensslMd5Hex(message)) << size << " bytes";
    }
    // Pieces that straddle block edges give the digest of the whole.
    std::string big(1 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
    MD5 pieces;
    // Piece lengths run 1, 4, 13, 40, 121, 364, 72 and so on, always between 1 and 1021, so the
    // pieces end at shifting offsets within blocks. std::min trims the last piece to what remains.
    for (size_t at = 0, step = 1; at < big.size(); at += step, step = step * 3 % 1021 + 1)
        pieces.update(big.data() + at, std::min(step, big.size() - at));
    EXPECT_EQ(pieces.hexFinal(), opensslMd5Hex(big));
}

TEST(CheckMd5, MatchesEitherValueExactlyAndFailsOnWhatItCannotRead)
{
    dltest::Scratch scratch;
    const std::string content = "installer bytes";
    ASSERT_TRUE(scratch.write(L"setup.exe", content));
    ASSERT_TRUE(scratch.write(L"empty.exe", ""));
    const std::wstring digest = wide(opensslMd5Hex(content));
    std::wstring upper = digest;
    for (auto& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    const std::wstring other = L"0123456789abcdef0123456789abcdef";
    CDownLoadImpl impl;

    // checkMD5 returns 1 when the file's digest equals either the first or the second value, and 0
    // otherwise. Uppercase hex fails, so the match is case-sensitive, and an empty file is hashed
    // like any other.
    EXPECT_EQ(impl.checkMD5(scratch.path(L"setup.exe"), digest, other, L""), 1);
    EXPECT_EQ(impl.checkMD5(scratch.path(L"setup.exe"), other, digest, L""), 1);
    EXPECT_EQ(impl.checkMD5(scratch.path(L"setup.exe"), upper, other, L""), 0);
    EXPECT_EQ(impl.checkMD5(scratch.path(L"setup.exe"), other, L"", L""), 0);
    EXPECT_EQ(impl.checkMD5(scratch.path(L"empty.exe"), L"d41d8cd98f00b204e9800998ecf8427e", L"", L""), 1);

    dltest::LogCapture log;
    // A file that cannot be opened gives 0 even when both values are right. The log names its path
    // in the ANSI code page along with error code 2.
    EXPECT_EQ(impl.checkMD5(scratch.path(L"missing.exe"), digest, digest, L""), 0);
    EXPECT_TRUE(log.contains(" [Error] : Error opening file " +
                             platform::wideToMultiByte(scratch.path(L"missing.exe"), platform::CodePageAnsi) +
                             " ErrorCode 2"))
        << log.text();

    // Found by its wide name, but not by its name in the ANSI code page.
    const std::wstring unicodeName = L"\x4e2d\x6587.exe";
    ASSERT_TRUE(scratch.write(unicodeName, content));
    // Both values are the right digest here, so the 0 can only come from the failed open.
    EXPECT_EQ(impl.checkMD5(scratch.path(unicodeName), digest, digest, L""), 0);
}

}  // namespace
