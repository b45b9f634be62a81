// Every picture a layout names is in the archive and decodes; the animation frames are complete.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "SkinTestArchive.h"
#include "uikit/PaintManager.h"

using namespace skin_test;

namespace {

// Opens the skin archive before each test and lets a PaintManager load pictures from it. The
// ASSERT in SetUp stops the test when no archive is linked in.
class SkinPictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        archive_ = SkinArchive();
        ASSERT_NE(archive_, nullptr);
        manager_.SetArchive(archive_);
    }
    // Returns nullptr both when the manager has no image for the path and when it has one without
    // a bitmap, so callers test a single pointer.
    const uikit::Bitmap* Picture(const std::wstring& path)
    {
        const uikit::ImageInfo* info = manager_.GetImage(path);
        return info && info->bitmap ? info->bitmap.get() : nullptr;
    }

    std::shared_ptr<const uikit::Archive> archive_;
    uikit::PaintManager manager_;
};

}  // namespace

TEST_F(SkinPictures, EveryPictureALayoutNamesIsThereAndDecodes)
{
    // Image attributes are a file name or "file='...' source=... corner=...".
    const std::regex picture(R"re(["']((?:skin/)?[A-Za-z0-9_/]+\.(?:png|bmp))["'])re");
    std::set<std::string> names;
    for (const std::string& entry : archive_->EntryNames()) {
        // Only entries ending in .xml are scanned. Names shorter than 4 bytes are skipped before
        // compare, which would otherwise start at a negative offset.
        if (entry.size() < 4 || entry.compare(entry.size() - 4, 4, ".xml") != 0) continue;
        const std::string xml = ReadEntry(Widen(entry));
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), picture); it != std::sregex_iterator(); ++it) {
            names.insert((*it)[1].str());
        }
    }
    EXPECT_GT(names.size(), 40u);  // the scan itself found the layouts' pictures
    EXPECT_EQ(names.count("scrollbar.bmp"), 1u);
    for (const std::string& name : names) {
        const uikit::Bitmap* bitmap = Picture(Widen(name));
        ASSERT_NE(bitmap, nullptr) << name;
        EXPECT_FALSE(bitmap->IsEmpty()) << name;
    }
}

TEST_F(SkinPictures, PicturesTheProgramNamesInCode)
{
    const struct {
        const wchar_t* path;
        int width;
        int height;
    } pictures[] = {
        {L"skin/anima/1.png", 650, 300},    {L"skin/anima/2.png", 650, 300},
        {L"skin/anima/3.png", 650, 300},    {L"skin/backgroud_complete.png", 650, 360},
        {L"skin/message_help.png", 40, 40}, {L"skin/message_exclamation.png", 40, 40},
        {L"skin/waiting.png", 320, 320},    {L"skin/logo_running.png", 64, 64},
    };
    // Each picture must match these exact pixel dimensions.
    for (const auto& p : pictures) {
        const uikit::Bitmap* bitmap = Picture(p.path);
        ASSERT_NE(bitmap, nullptr) << std::string(p.path, p.path + std::wstring(p.path).size());
        EXPECT_EQ(bitmap->Width(), p.width);
        EXPECT_EQ(bitmap->Height(), p.height);
    }
    // Three slides: the frame count stops at the first picture that does not load.
    EXPECT_FALSE(archive_->Contains(L"skin\\anima\\4.png"));
}

TEST_F(SkinPictures, LaunchAnimationHasTwentyOneFramesOfOneSize)
{
    for (int k = 0; k < 21; ++k) {
        // Frame names are zero-padded to two digits, so k=7 gives bg07.png and k=12 gives
        // bg12.png. Together with bg21.png being absent, this fixes the animation at 21 frames.
        const std::wstring name = L"skin/gif/bg" + std::wstring(k < 10 ? L"0" : L"") + std::to_wstring(k) + L".png";
        const uikit::Bitmap* frame = Picture(name);
        ASSERT_NE(frame, nullptr) << k;
        EXPECT_EQ(frame->Width(), 320) << k;
        EXPECT_EQ(frame->Height(), 320) << k;
    }
    EXPECT_FALSE(archive_->Contains(L"skin/gif/bg21.png"));
}
