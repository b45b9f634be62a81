// A brand's windows as the kit lays them out: every label and button keeps its text inside its
// rectangle in each of the 20 languages (the main window's pages and the launch window as the gallery
// shows them, the message box of every kind; measured with the canvas that draws them), and the
// install page shows all its slide dots. Built once per brand, each binary with its brand's skin archive and library.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Gallery.h"
#include "GalleryMessageBox.h"
#include "GalleryWorld.h"
#include "uikit/Bitmap.h"
#include "uikit/Button.h"
#include "uikit/Canvas.h"
#include "uikit/HeadlessHost.h"
#include "uikit/Label.h"
#include "uikit/PaintManager.h"
#include "uikit/ResourceRegistry.h"
#include "uikit/Utf.h"
#include "uikit/WindowImplBase.h"
#include "app/WindowMessages.h"

namespace {

constexpr int LanguageCount = 20;
// Room a text leaves free at each side of its control where it is centred, and at its far side
// where it starts at one edge; a button's label keeps clear of its rounded ends.
constexpr int Padding = 3;
constexpr int ButtonPadding = 12;

bool ShownOnScreen(uikit::Control* control)
{
    for (uikit::Control* c = control; c != nullptr; c = c->GetParent())
        if (!c->IsVisible()) return false;
    return !control->GetPos().IsEmpty();
}

std::string Describe(const uikit::Rect& r)
{
    std::ostringstream out;
    out << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    return out.str();
}

// What is wrong with the text of `label` as the kit lays it out; empty when it fits.
std::string Misfit(uikit::Canvas& canvas, uikit::Label& label)
{
    const std::vector<uikit::TextRun> runs = label.BuildRuns(0xFF000000);
    if (runs.empty()) return {};
    const uikit::Rect area = label.GetPos().Deflate(label.GetTextPadding());
    const unsigned style = label.GetTextStyle() & ~(uikit::text::EndEllipsis | uikit::text::WordBreak);
    const bool centred = (style & uikit::text::Center) != 0;
    const int padding = dynamic_cast<uikit::Button*>(&label) != nullptr ? ButtonPadding : Padding;
    const int room = area.Width() - (centred ? 2 * padding : padding);
    // The text on one line, as long as it is: never cut, never ellipsised.
    const uikit::Size line = canvas.MeasureTextRuns(runs, 0, style | uikit::text::SingleLine);
    if (line.cx == 0) return {};
    std::ostringstream out;
    if (!(label.GetTextStyle() & uikit::text::WordBreak) || area.Height() < 2 * line.cy) {
        if (line.cx > room)
            out << "one line " << line.cx << " wide in " << area.Width() << " (" << Describe(area) << ")";
        else if (line.cy > area.Height() + Padding)
            out << "one line " << line.cy << " high in " << area.Height() << " (" << Describe(area) << ")";
        return out.str();
    }
    const uikit::Size wrapped = canvas.MeasureTextRuns(runs, area.Width(), style | uikit::text::WordBreak);
    if (wrapped.cx > area.Width() || wrapped.cy > area.Height())
        out << "wrapped text " << wrapped.cx << "x" << wrapped.cy << " in " << area.Width() << "x" << area.Height()
            << " (" << Describe(area) << ")";
    return out.str();
}

class VIEW_SUITE : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        archive_ = uikit::ResourceRegistry::OpenArchive(uikit::ResourceRegistry::ZipResourceType, 138, &error);
        ASSERT_TRUE(archive_) << error;
        ASSERT_TRUE(GalleryWorld::Start(&error)) << error;
        gallery_.reset(new Gallery(archive_));
    }

    std::shared_ptr<const uikit::Archive> archive_;
    std::unique_ptr<Gallery> gallery_;
};

// The setup's message box of `kind`, created hidden as the setup creates it.
uikit::WindowImplBase* CreateMessageBox(unsigned kind, int language)
{
    auto* box = new GalleryMessageBox(kind, language);
    if (box->Create(uikit::NoWindow, L"DOZIDEdaz", uikit::style::Dialog & ~uikit::style::Visible, 0, 0, 0, 452, 190) ==
        uikit::NoWindow) {
        delete box;
        return nullptr;
    }
    return box;
}

TEST_F(VIEW_SUITE, EveryLabelAndButtonHoldsItsTextInEveryLanguageAndView)
{
    uikit::HeadlessHost host;
    uikit::Bitmap scratch(4, 4);
    std::unique_ptr<uikit::Canvas> canvas = host.CreateBitmapCanvas(scratch);
    ASSERT_TRUE(canvas);
    // The windows: the main window's pages and the launch window as the gallery shows them, and the
    // message box of every kind.
    struct Window {
        std::string name;
        std::function<uikit::WindowImplBase*(int language)> create;
    };
    std::vector<Window> windows;
    for (int view = 0; view < static_cast<int>(Gallery::Views().size()); ++view) {
        const Gallery::View& v = Gallery::Views()[view];
        if (v.window == Gallery::WindowKind::Main || v.window == Gallery::WindowKind::Launch)
            windows.push_back({v.name, [this, view](int language) {
                                   return gallery_->CreateViewWindow(view, language, uikit::NoWindow);
                               }});
    }
    for (unsigned kind = 0; kind <= ClickShortcutToLaunch; ++kind)
        windows.push_back(
            {"message box " + std::to_string(kind), [kind](int language) { return CreateMessageBox(kind, language); }});

    int measured = 0;
    for (int language = 0; language < LanguageCount; ++language) {
        for (const Window& w : windows) {
            const std::string where = Gallery::LanguageFolder(language) + "/" + w.name;
            uikit::WindowImplBase* window = w.create(language);
            ASSERT_TRUE(window) << where;
            window->ShowWindow(true, false);
            host.RunUntilIdle();
            window->GetPaintManager().GetRoot()->ForEach([&](uikit::Control* control) {
                auto* label = dynamic_cast<uikit::Label*>(control);
                if (label == nullptr || label->GetText().empty() || !ShownOnScreen(label)) return;
                ++measured;
                const std::string misfit = Misfit(*canvas, *label);
                EXPECT_EQ(misfit, "") << where << " " << uikit::WideToUtf8(label->GetName()) << " \""
                                      << uikit::WideToUtf8(label->GetText()) << "\"";
            });
            Gallery::DisposeViewWindow(window);
            host.RunUntilIdle();
        }
    }
    // Every window has its texts: the walk measured something in each.
    EXPECT_GT(measured, LanguageCount * static_cast<int>(windows.size()));
}

TEST_F(VIEW_SUITE, EverySlideDotShowsWholeInItsRow)
{
    uikit::HeadlessHost host;
    uikit::WindowImplBase* window = gallery_->CreateViewWindow(Gallery::FindView("installing"), 0, uikit::NoWindow);
    ASSERT_TRUE(window);
    window->ShowWindow(true, false);
    host.RunUntilIdle();
    uikit::PaintManager& manager = window->GetPaintManager();
    const uikit::Rect slides = host.ControlRect(*window, L"image_play");
    uikit::Rect previous;
    for (const wchar_t* name : {L"image_play_option1", L"image_play_option2", L"image_play_option3"}) {
        uikit::Control* dot = manager.FindControl(name);
        ASSERT_TRUE(dot) << uikit::WideToUtf8(name);
        const uikit::Rect r = dot->GetPos(), row = dot->GetParent()->GetPos();
        const std::string where = uikit::WideToUtf8(name) + " at " + Describe(r) + " in " + Describe(row);
        EXPECT_TRUE(ShownOnScreen(dot)) << where;
        EXPECT_GT(r.Width(), 0) << where;
        EXPECT_EQ(r.Width(), dot->GetFixedWidth()) << where;
        EXPECT_EQ(r.Height(), dot->GetFixedHeight()) << where;
        EXPECT_TRUE(r.left >= row.left && r.right <= row.right && r.top >= row.top && r.bottom <= row.bottom) << where;
        EXPECT_TRUE(r.left >= slides.left && r.right <= slides.right && r.bottom <= slides.bottom) << where;
        if (!previous.IsEmpty()) {
            EXPECT_GE(r.left, previous.right + 4) << where;
        }
        previous = r;
    }
    Gallery::DisposeViewWindow(window);
    host.RunUntilIdle();
}

}  // namespace
