/*
 * Captures the root window of the default X display as a GdkPixbuf, then either saves it as PNG or
 * polls it until something other than a single colour appears. Both public functions grab through
 * GrabScreen, which initialises GTK on every call, and judge the picture with AllOneColour. Each
 * picture is released with g_object_unref.
 */
#include "RootGrab.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <gtk/gtk.h>

namespace {

GdkPixbuf* GrabScreen()
{
    // gtk_init_check returns false when no display can be opened, so both callers fail with "no
    // display" rather than aborting.
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "no display\n");
        return nullptr;
    }
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* picture =
        gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    if (!picture) std::fprintf(stderr, "cannot read the screen\n");
    return picture;
}

bool AllOneColour(GdkPixbuf* picture)
{
    const int width = gdk_pixbuf_get_width(picture), height = gdk_pixbuf_get_height(picture);
    const int channels = gdk_pixbuf_get_n_channels(picture), stride = gdk_pixbuf_get_rowstride(picture);
    const guchar* pixels = gdk_pixbuf_read_pixels(picture);
    // Only the first three bytes of each pixel are compared with the top-left pixel, so an alpha
    // channel is ignored. Rows are addressed through the row stride because they may be padded.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (std::memcmp(pixels + y * stride + x * channels, pixels, 3) != 0) return false;
    return true;
}

}  // namespace

bool GrabRootWindow(const std::string& pngPath)
{
    GdkPixbuf* picture = GrabScreen();
    if (!picture) return false;
    GError* error = nullptr;
    bool saved = gdk_pixbuf_save(picture, pngPath.c_str(), "png", &error, nullptr);
    if (!saved) {
        std::fprintf(stderr, "%s: %s\n", pngPath.c_str(), error ? error->message : "not written");
        g_clear_error(&error);
    } else if (AllOneColour(picture)) {
        std::fprintf(stderr, "%s: the screen is all one colour, no window is drawn on it\n", pngPath.c_str());
        saved = false;
    }
    g_object_unref(picture);
    return saved;
}

bool WaitForWindow(long long timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        GdkPixbuf* picture = GrabScreen();
        if (!picture) return false;
        const bool empty = AllOneColour(picture);
        g_object_unref(picture);
        if (!empty) return true;
        if (std::chrono::steady_clock::now() >= end) {
            std::fprintf(stderr, "no window drawn on the screen within %lld ms\n", timeoutMs);
            return false;
        }
        // Polls every 100 ms. The deadline is checked only after a grab, so a timeout of 0 still
        // takes one picture.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}
