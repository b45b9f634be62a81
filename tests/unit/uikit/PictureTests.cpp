/*
 * Drives the toolkit's picture and text paths end to end on the headless host. Each PictureTest
 * builds a skin archive holding one layout and three generated images, opens a window from it and
 * checks pixels of the captured result. The other tests use either the bare UikitTest fixture, to
 * check which image lookups log warnings, or a CairoCanvas over a plain Bitmap, to check font
 * coverage, word wrap, link areas and the mapping between caret and index.
 */
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include "UikitTestWorld.h"
#include "uikit/CairoCanvas.h"
#include "uikit/HeadlessWindow.h"

using namespace uikit;
using namespace uikit_test;

namespace {

// Lays out a 200x120 window whose background colour shows wherever no child paints. It floats one
// child per image source: an archive path written with a backslash, a nine-slice corner spec, a
// colour-key mask, and a name that only exists once added at run time. A white caption sits below
// them.
std::string PictureLayout()
{
    return WindowXml("size=\"200,120\"", R"(
  <VerticalLayout bkcolor="#FF3366AA">
    <Control name="from_archive" float="true" pos="10,10,40,40" bkimage="skin\red.png"/>
    <Control name="nine" float="true" pos="50,10,110,40" bkimage="file='skin/frame.png' corner='2,2,2,2'"/>
    <Control name="keyed" float="true" pos="120,10,140,30" bkimage="file='skin/key.bmp' mask='#FFFF00FF'"/>
    <Control name="runtime" float="true" pos="150,10,190,40" bkimage="Merge"/>
    <Label name="caption" float="true" pos="10,60,190,100" text="{c #FFFFFF}Installing{/c}" font="0"/>
  </VerticalLayout>)");
}

// Counts the pixels of b inside r that are not the colour `from`, leaving out the right and bottom
// edges; for the caption rectangle that means 180 x 40 = 7200 pixels are checked.
int DifferentPixels(const Bitmap& b, const Rect& r, Color from)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += b.ColorAt(x, y) != from;
    return n;
}

class PictureTest : public UikitTest {
protected:
    // Declared before window, so the archive is registered under TestResourceId before the window
    // loads picture.xml, and it is destroyed after the window. key.bmp gets a 2x2 block of
    // 0xFF00FF at its top left, the colour the keyed control's mask names.
    TestSkin skin{{{"picture.xml", PictureLayout()},
                   {"skin/red.png", MakePng(30, 30, 0xFFFF0000)},
                   {"skin/frame.png", MakePng(8, 8, 0xFF00FF00)},
                   {"skin/key.bmp", MakeBmp(20, 20, 0xFFFF00, 0xFF00FF)}}};
    TestWindow window{L"picture.xml"};
};

}  // namespace

TEST_F(PictureTest, ScreenshotShowsTheBackgroundImagesAndText)
{
    // Creating the window loads picture.xml through the registered skin.
    ASSERT_NE(window.Create(NoWindow, L"picture", style::Popup | style::Visible, 0), NoWindow);
    // A picture made at run time joins the cache under its name.
    auto made = std::make_shared<Bitmap>(40, 30, true);
    // Fills all 40 x 30 pixels with opaque blue in 0xAARRGGBB form, the value the runtime control
    // is sampled for below.
    std::fill(made->Pixels(), made->Pixels() + 40 * 30, 0xFF0000FFu);
    made->Touch();
    // The name matches bkimage="Merge" in the layout, which was loaded before this image existed;
    // RunUntilIdle lets the next paint pick it up.
    window.GetPaintManager().AddImage(L"Merge", made, false);
    host.RunUntilIdle();

    const std::string png = (std::filesystem::temp_directory_path() / "uikit_picture_test.png").string();
    // Deleting any leftover file first means the read below can only succeed on what this
    // Screenshot call wrote.
    std::remove(png.c_str());
    ASSERT_TRUE(host.Screenshot(window, png));
    cairo_surface_t* read = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    // The PNG has the size that the layout's size attribute gives the window.
    EXPECT_EQ(cairo_image_surface_get_width(read), 200);
    EXPECT_EQ(cairo_image_surface_get_height(read), 120);
    cairo_surface_destroy(read);
    std::remove(png.c_str());

    // Each sample point lies inside one control: (25,25) in from_archive's 10..40 square, (80,25)
    // in nine's 60x30 box stretched from an 8x8 image, (130,25) in keyed away from its 2x2 corner,
    // (120,10) on that corner, (170,25) in runtime.
    Bitmap shot = host.Capture(window);
    EXPECT_EQ(shot.ColorAt(5, 5), 0xFF3366AAu);                            // background
    // The layout names skin\red.png with a backslash while the archive entry uses a slash, so this
    // check also expects the lookup to accept either separator.
    EXPECT_EQ(shot.ColorAt(25, 25), 0xFFFF0000u);                          // PNG from the archive
    EXPECT_EQ(shot.ColorAt(80, 25), 0xFF00FF00u);                          // nine-slice, stretched
    EXPECT_EQ(shot.ColorAt(130, 25), 0xFFFFFF00u);                         // BMP ...
    EXPECT_EQ(shot.ColorAt(120, 10), 0xFF3366AAu);                         // ... whose key colour is see-through
    EXPECT_EQ(shot.ColorAt(170, 25), 0xFF0000FFu);                         // the run-time image
    EXPECT_GT(DifferentPixels(shot, {10, 60, 190, 100}, 0xFF3366AA), 30);  // the caption's glyphs
}

TEST_F(PictureTest, DrawNowPaintsAtOnceUntilTheNextOrdinaryPaint)
{
    ASSERT_NE(window.Create(NoWindow, L"picture", style::Popup | style::Visible, 0), NoWindow);
    host.RunUntilIdle();
    // DrawNow paints the callback onto the window surface at once; the 5x5 green square covers
    // pixel 0,0, which the layout otherwise leaves in the background colour.
    window.GetPaintManager().DrawNow([](Canvas& c) { c.FillRect({0, 0, 5, 5}, 0xFF00FF00); });
    HeadlessWindow* native = host.NativeOf(window);
    ASSERT_TRUE(native);
    {
        // Read the surface as it is, without a repaint.
        cairo_surface_t* s = native->Surface();
        // The first 32-bit word of the image data is pixel 0,0; Cairo's ARGB32 keeps each pixel as
        // a native-endian 32-bit value, so it compares directly with 0xAARRGGBB constants.
        const unsigned char* data = cairo_image_surface_get_data(s);
        EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(data), 0xFF00FF00u);
    }
    // An ordinary repaint redraws from the layout and wipes the DrawNow square, so the background
    // colour is back at 0,0.
    window.GetPaintManager().Invalidate();
    host.RunUntilIdle();
    EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(native->Surface())), 0xFF3366AAu);
}

// A probe for a picture that may be absent says nothing; a lookup that needs one reports it, once,
// and a picture that is there but broken is reported either way.
TEST_F(UikitTest, AProbeOfAnAbsentPictureIsSilentAndANeededOneIsReported)
{
    // Only these two entries exist: 1.png decodes, 2.png holds bytes that are not an image, and
    // 3.png and none.png are absent.
    TestSkin skin{{{"skin/anima/1.png", MakePng(4, 4, 0xFF00FF00)}, {"skin/anima/2.png", "not a picture"}}};
    PaintManager manager;
    manager.SetArchive(skin.archive);
    std::vector<std::wstring> warnings;
    // Declared after warnings, so it is destroyed first and clears the sink, whose lambda holds
    // warnings by reference, before the vector goes away, even when an ASSERT leaves early.
    struct SinkReset {
        ~SinkReset() { SetLogSink(nullptr); }
    } reset;
    SetLogSink([&](LogLevel, const std::wstring& line) { warnings.push_back(line); });

    EXPECT_NE(manager.ProbeImage(L"skin\\anima\\1.png"), nullptr);
    EXPECT_EQ(manager.ProbeImage(L"skin\\anima\\3.png"), nullptr);
    EXPECT_EQ(manager.ProbeImage(L"skin\\anima\\3.png"), nullptr);
    // The streamed message is only evaluated when the check fails, that is when warnings has an
    // element for front().
    EXPECT_TRUE(warnings.empty()) << WideToUtf8(warnings.front());

    EXPECT_EQ(manager.ProbeImage(L"skin\\anima\\2.png"), nullptr);
    EXPECT_EQ(manager.GetImage(L"skin\\anima\\3.png"), nullptr);
    EXPECT_EQ(manager.GetImage(L"skin\\anima\\3.png"), nullptr);
    EXPECT_EQ(manager.GetImage(L"skin\\none.png"), nullptr);
    // One warning for probing the broken 2.png, one for the two GetImage calls on 3.png together,
    // and one for none.png; the earlier probes of 3.png add none.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings[0].find(L"skin\\anima\\2.png"), std::wstring::npos);
    EXPECT_NE(warnings[1].find(L"skin\\anima\\3.png: no entry"), std::wstring::npos);
    EXPECT_NE(warnings[2].find(L"skin\\none.png: no entry"), std::wstring::npos);
}

// Every script of the interface languages shapes with installed fonts: no missing glyphs, in the
// families the layouts name.
TEST(CairoCanvas, EveryInterfaceScriptHasGlyphs)
{
    // Each sample is a UTF-8 byte string. The last one is split into adjacent literals because a
    // \x escape takes every hex digit that follows it, so an escape directly followed by 'e' would
    // swallow that letter.
    const char* samples[] = {"Install",
                             "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
                             "\xE7\xAE\x80\xE4\xBD\x93\xE4\xB8\xAD\xE6\x96\x87",
                             "\xE7\xB9\x81\xE9\xAB\x94\xE4\xB8\xAD\xE6\x96\x87",
                             "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9",
                             "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9",
                             "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4",
                             "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82\xE0\xA4\xA6\xE0\xA5\x80",
                             "\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2",
                             "T\xC3\xBCrk\xC3\xA7"
                             "e \xC4\x8C"
                             "e\xC5\xA1tina Espa\xC3\xB1ol"};
    Bitmap target(300, 40);
    // The canvas gives Pango a Cairo context to shape against; the 300x40 bitmap's pixels are
    // never read.
    auto canvas = CairoCanvas::ForBitmap(target);
    ASSERT_TRUE(canvas);
    for (const wchar_t* family : {L"Tahoma", L"Microsoft YaHei", L"Times New Roman"}) {
        for (const char* sample : samples) {
            SCOPED_TRACE(std::string(sample));
            PangoLayout* layout = pango_cairo_create_layout(canvas->GetContext());
            // Each family goes through MapFontFamily first, so the check covers the installed
            // family that the layout's name resolves to.
            PangoFontDescription* fd = pango_font_description_from_string(CairoCanvas::MapFontFamily(family).c_str());
            // PANGO_SCALE converts 14 device units into Pango units; an absolute size is not
            // scaled by resolution.
            pango_font_description_set_absolute_size(fd, 14 * PANGO_SCALE);
            pango_layout_set_font_description(layout, fd);
            pango_layout_set_text(layout, sample, -1);
            // Counts every glyph that neither the resolved font nor a fallback could supply.
            EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0);
            // The description and the layout are made per sample, so both are released before the
            // next one.
            pango_font_description_free(fd);
            g_object_unref(layout);

            FontSpec font{family, 14};
            // The same sample measured through the canvas's own run API must give a box larger
            // than 10 in each direction.
            Size size = canvas->MeasureTextRuns({TextRun{Utf8ToWide(sample), font, 0xFF000000, false, -1}}, 0,
                                                text::SingleLine);
            EXPECT_GT(size.cx, 10);
            EXPECT_GT(size.cy, 10);
        }
    }
}

TEST(CairoCanvas, WrapsTextAndReportsWhereLinksLanded)
{
    Bitmap target(200, 200);
    auto canvas = CairoCanvas::ForBitmap(target);
    FontSpec font{L"Tahoma", 12};
    // Only the second run carries 0 in its last field, the value every reported link area is
    // expected to have.
    std::vector<TextRun> runs = {{L"Read the ", font, 0xFF000000, false, -1},
                                 {L"licence agreement of the product", font, 0xFF0B6CDE, true, 0}};
    TextLayoutInfo info;
    // At a width of 120 with WordBreak, the link text cannot fit on one line, so info gets one
    // link rectangle per line it spans, listed top to bottom.
    canvas->DrawTextRuns({0, 0, 120, 200}, runs, text::WordBreak, &info);
    EXPECT_LE(info.size.cx, 120);
    EXPECT_GT(info.size.cy, 20);       // more than one line
    ASSERT_GE(info.links.size(), 2u);  // the link wraps: one area per line
    for (const auto& link : info.links) EXPECT_EQ(link.link, 0);
    EXPECT_LT(info.links[0].rect.top, info.links[1].rect.top);

    // Caret positions grow along the text and hit-testing finds them again.
    std::wstring text = L"C:\\Program Files\\Veskarodin";
    int last = -1;
    // i runs up to text.size() inclusive, because the caret can also sit after the last character;
    // each caret x must be greater than the one before, and hit-testing that x must give back i.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        int x = canvas->TextCaretX(text, font, i);
        EXPECT_GT(x, last);
        last = x;
        EXPECT_EQ(canvas->TextHitIndex(text, font, x), i);
    }
}
