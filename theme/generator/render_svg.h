// Rasterising one SVG source at a scale of its design size.
#pragma once

#include <cairo.h>
#include <string>

namespace theme {

// Renders the SVG at width x height design pixels times scale. The SVG must declare exactly
// that design size, so a resized canvas is caught here rather than on the phone. Opaque
// pictures are rendered onto black without alpha. Returns null with a reason on failure.
cairo_surface_t* render_svg(const std::string& file, int width, int height, int scale, bool opaque,
                            std::string& error);

} // namespace theme
