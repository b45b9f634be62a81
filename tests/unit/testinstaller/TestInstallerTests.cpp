// The command lines the setup builds must reach the test installer as the setup meant them, and a
// line that a stray quotation mark has broken must not install anywhere.
#include <gtest/gtest.h>

#include "InstallerBehaviour.h"
#include "InstallerCommandLine.h"

namespace {

using testinstaller::InstallerForm;

struct LineCase {
    const wchar_t* raw;
    InstallerForm form;
    const wchar_t* folder;
    const wchar_t* language;
    const wchar_t* logFile;
    bool usable;
};

class InstallerCommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(InstallerCommandLineTest, ReadsTheLine)
{
    const LineCase& c = GetParam();
    const testinstaller::InstallerCommandLine line = testinstaller::ParseInstallerCommandLine(c.raw);
    EXPECT_EQ(line.usable(), c.usable);
    EXPECT_EQ(line.form, c.form);
    if (!c.usable) return;
    EXPECT_EQ(line.folder, c.folder);
    EXPECT_EQ(line.language, c.language);
    EXPECT_EQ(line.logFile, c.logFile);
    EXPECT_TRUE(line.silent);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, InstallerCommandLineTest,
    ::testing::Values(
        // The quoted folder ends in a backslash: no escape, the quotation mark closes it.
        LineCase{L" /VERYSILENT /SP- /NORESTART /DIR=\"D:\\Apps\\Product\\\" /LANG=en "
                 L"/LOG=\"C:\\Temp\\Veskarodin Korvane_Setup_20240102030405.log\"",
                 InstallerForm::Inno, L"D:\\Apps\\Product", L"en",
                 L"C:\\Temp\\Veskarodin Korvane_Setup_20240102030405.log", true},
        // With the program's own name first, a folder with blanks, no log.
        LineCase{L"\"C:\\Temp\\setup.exe\" /VERYSILENT /SP- /NORESTART /DIR=\"C:\\My Apps\\Veskarodin Korvane\\\" "
                 L"/LANG=jp",
                 InstallerForm::Inno, L"C:\\My Apps\\Veskarodin Korvane", L"jp", L"", true},
        // NSIS: the folder runs to the end of the line, blanks included.
        LineCase{L" /S /NORESTART /D=C:\\Program Files\\Veskarodin Korvane\\", InstallerForm::Nsis,
                 L"C:\\Program Files\\Veskarodin Korvane", L"", L"", true},
        // A quotation mark inside the folder closes it early: the rest is a word no installer takes.
        LineCase{L" /VERYSILENT /SP- /NORESTART /DIR=\"C:\\a\"b c\\\" /LANG=en", InstallerForm::Inno, L"", L"", L"",
                 false},
        // No folder, or both forms at once.
        LineCase{L" /VERYSILENT /SP- /NORESTART /LANG=en", InstallerForm::Inno, L"", L"", L"", false},
        LineCase{L" /S /VERYSILENT /DIR=\"C:\\x\\\"", InstallerForm::Unknown, L"", L"", L"", false}));

TEST(InstallerBehaviour, ReadsItsItemsAndRefusesUnknownOnes)
{
    testinstaller::InstallerBehaviour b;
    ASSERT_TRUE(testinstaller::ParseInstallerBehaviour("exit=3,sleep=20;name=Mirelda Pellacor;product=Tool.exe\n", &b));
    EXPECT_EQ(b.exitCode, 3);
    EXPECT_EQ(b.sleepSeconds, 20);
    EXPECT_EQ(b.productName, L"Mirelda Pellacor");
    EXPECT_EQ(b.productFile, L"Tool.exe");

    testinstaller::InstallerBehaviour defaults;
    ASSERT_TRUE(testinstaller::ParseInstallerBehaviour("ok", &defaults));
    EXPECT_EQ(defaults.exitCode, 0);
    EXPECT_EQ(defaults.productFile, L"Ravelmoor.exe");

    testinstaller::InstallerBehaviour bad;
    EXPECT_FALSE(testinstaller::ParseInstallerBehaviour("exit=three", &bad));
    EXPECT_FALSE(testinstaller::ParseInstallerBehaviour("crash", &bad));
}

TEST(InstallerBehaviour, TheLastMarkerOfAnImageWins)
{
    // The build's own marker sits in the program's data; a PE's overlay after it overrides it.
    const std::string marker = std::string(testinstaller::MarkerHead) + testinstaller::MarkerTail;
    const std::string image = "MZ..." + marker + "ok|...data..." + marker + "exit=7|" + std::string(3, '\0');
    EXPECT_EQ(testinstaller::FindBehaviourMarker(image), "exit=7");
    EXPECT_EQ(testinstaller::FindBehaviourMarker("MZ no marker"), "");
    EXPECT_EQ(testinstaller::FindBehaviourMarker("MZ" + marker + "exit=1"), "");
}

}  // namespace
