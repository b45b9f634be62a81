// The run's texts and verdicts that depend only on their inputs.
#include <gtest/gtest.h>

#include "app/InstallRunText.h"
#include "app/TextFormat.h"

namespace {

// Zero has its own text. Any other n falls in the ten-second bucket that ends at the next multiple
// of ten: 7 and 10 both give [1~10s], 11 gives [11~20s], 125 gives [121~130s].
TEST(InstallRunText, DownloadTimesFallInBucketsOfTenSeconds)
{
    const struct {
        std::uint32_t seconds;
        const char* text;
    } cases[] = {{0, "0s"}, {1, "[1~10s]"}, {7, "[1~10s]"}, {10, "[1~10s]"}, {11, "[11~20s]"}, {125, "[121~130s]"}};
    for (const auto& c : cases) EXPECT_EQ(DownloadTimeText(c.seconds), c.text) << c.seconds;
}

TEST(InstallRunText, InstallMinutesAreCutBeforeTheyAreShown)
{
    EXPECT_EQ(InstallMinutesText(0), "0.0");
    // The input is milliseconds: 90000 / 60000 = 1.5 minutes.
    EXPECT_EQ(InstallMinutesText(90000), "1.5");
    // 0.99 minutes, cut to two decimals, then shown with one.
    EXPECT_EQ(InstallMinutesText(59999), "1.0");
}

TEST(InstallRunText, AMarkerVouchesForAPartialDownloadOnlyForItsVersionAndAnExpectedMd5)
{
    // The expected MD5, in lower case; the marker lines mostly carry it in upper case.
    const std::wstring md5 = L"0123456789abcdef0123456789abcdef";
    const std::wstring upper = L"0123456789ABCDEF0123456789ABCDEF";
    const struct {
        const char* name;
        std::wstring line;
        std::wstring version;
        std::wstring md5Extra;
        bool stale;
    } cases[] = {
        {"same version, MD5 in upper case", L"1.0.0.0###" + upper, L"1.0.0.0", L"", false},
        {"another version", L"1.0.0.0###" + upper, L"1.0.0.1", L"", true},
        {"the other expected MD5", L"1.0.0.0###ffff", L"1.0.0.0", L"ffff", false},
        {"an unexpected MD5", L"1.0.0.0###ffff", L"1.0.0.0", L"", true},
        {"no separator", L"1.0.0.0" + md5, L"1.0.0.0", L"", true},
        {"empty", L"", L"1.0.0.0", L"", true},
        {"a line end read with the line", L"1.0.0.0###" + md5 + L"\n", L"1.0.0.0", L"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsStalePartialDownload(c.line, c.version, md5, c.md5Extra), c.stale) << c.name;
}

TEST(InstallRunText, TheExceptionReportNamesTheChecksThatFailed)
{
    // The first flag says whether the MD5 matched and the second whether the hash check passed.
    // Each false one is named in the code, both false give MD5_Hash, and both true give an empty
    // body.
    EXPECT_EQ(ExceptionReportBody(false, false, 141, 1), "pid=141&type=2&exception_code=MD5_Hash_Check_Fail_Cfg1");
    EXPECT_EQ(ExceptionReportBody(false, true, 141, 1), "pid=141&type=2&exception_code=MD5_Check_Fail_Cfg1");
    EXPECT_EQ(ExceptionReportBody(true, false, 141, 2), "pid=141&type=2&exception_code=Hash_Check_Fail_Cfg2");
    EXPECT_EQ(ExceptionReportBody(true, true, 141, 1), "");
}

TEST(InstallRunText, ProductPagesAreLabelsOfTheTwentyLanguagesAndOnlyWebUrlsAreOpened)
{
    // Labels cover indexes 0 to 19; any index outside that range gives nullptr.
    EXPECT_STREQ(ProductPageLabel(0), L"product_url_english");
    EXPECT_STREQ(ProductPageLabel(11), L"product_url_korean");
    EXPECT_STREQ(ProductPageLabel(19), L"product_url_czech");
    EXPECT_EQ(ProductPageLabel(-1), nullptr);
    EXPECT_EQ(ProductPageLabel(20), nullptr);
    // Only http and https count, compared without case; a file URL and a plain path are refused.
    EXPECT_TRUE(IsWebUrl(L"HTTPS://www.example.org/p"));
    EXPECT_TRUE(IsWebUrl(L"http://127.0.0.1/"));
    EXPECT_FALSE(IsWebUrl(L"file:///C:/x.exe"));
    EXPECT_FALSE(IsWebUrl(L"C:\\Windows\\notepad.exe"));
}

TEST(InstallRunText, TheInstallLabelTakesOneFloatAndNothingElse)
{
    EXPECT_EQ(FormatFloat(L"Installing %.1f%%", 93.0), L"Installing 93.0%");
    // A language file is outside input: another conversion is shown, not formatted.
    EXPECT_EQ(FormatFloat(L"Installing %s", 93.0), L"Installing %s");
    // Two conversions are refused as well: only a single float conversion is filled in.
    EXPECT_EQ(FormatFloat(L"%.1f %.1f", 93.0), L"%.1f %.1f");
}

}  // namespace
