#include "RootGrab.h"

#include <cstdio>

#include <gtk/gtk.h>

bool GrabRootWindow(const std::string& pngPath)
{
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "no display\n");
        return false;
    }
    GdkWindow* root = gdk_get_default_root_window();
    const int width = gdk_window_get_width(root), height = gdk_window_get_height(root);
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(root, 0, 0, width, height);
    if (!picture) {
        std::fprintf(stderr, "cannot read the screen\n");
        return false;
    }
    GError* error = nullptr;
    bool saved = gdk_pixbuf_save(picture, pngPath.c_str(), "png", &error, nullptr);
    if (!saved) {
        std::fprintf(stderr, "%s: %s\n", pngPath.c_str(), error ? error->message : "not written");
        g_clear_error(&error);
    }
    g_object_unref(picture);
    return saved;
}
