/*
 * Loads an SVG with librsvg, checks its declared size and draws it onto a new Cairo surface. The
 * caller owns that surface and must destroy it. A failure at any step releases what was made so
 * far and puts the file's name and the reason in error.
 */
#include "render_svg.h"

#include <cmath>
#include <librsvg/rsvg.h>

namespace theme {

cairo_surface_t* render_svg(const std::string& file, int width, int height, int scale, bool opaque,
                            std::string& error) {
    GError* gerror = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &gerror);
    if (!handle) {
        error = file + ": " + (gerror ? gerror->message : "cannot be read");
        if (gerror) g_error_free(gerror);
        return nullptr;
    }
    double svg_width = 0, svg_height = 0;
    // Sizes are compared after rounding: a canvas of 47.6 passes for 48, one of 47.4 does not.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &svg_width, &svg_height) ||
        std::lround(svg_width) != width || std::lround(svg_height) != height) {
        error = file + ": the canvas must be " + std::to_string(width) + " x " +
                std::to_string(height) + " px";
        g_object_unref(handle);
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(
        opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width * scale, height * scale);
    cairo_t* cr = cairo_create(surface);
    // The drawing itself is scaled, not its pixels: 48 x 48 at scale 2 is drawn directly at 96 x
    // 96.
    RsvgRectangle viewport{0, 0, double(width * scale), double(height * scale)};
    bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!drawn) {
        error = file + ": " + (gerror ? gerror->message : "cannot be rendered");
        if (gerror) g_error_free(gerror);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Finishes pending drawing, so the image writers can read the pixels directly.
    cairo_surface_flush(surface);
    return surface;
}

} // namespace theme
