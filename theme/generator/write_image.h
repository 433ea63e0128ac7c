// Writing rendered pictures. Each file is written beside its final name and renamed into
// place, so an interrupted build never leaves a half-written picture behind.
#pragma once

#include <cairo.h>
#include <string>

namespace theme {

// An ARGB32 surface is written as RGBA even when every pixel is opaque: a PNG without alpha
// is drawn colour-keyed on the phone. An RGB24 surface is written as RGB.
bool write_png(cairo_surface_t* surface, const std::string& path, std::string& error);
bool write_jpeg(cairo_surface_t* surface, const std::string& path, int quality, std::string& error);

} // namespace theme
