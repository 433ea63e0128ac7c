/*
 * Draws the pictures of all sets onto one PNG, each over a checkerboard that shows its
 * transparency, with its name below. It works in three passes: load the pictures and build a cell
 * for each, give the cells their positions, which also yields the sheet's height, then draw. The
 * height is needed to create the sheet, so layout is complete before any drawing starts. One
 * unreadable picture ends the whole run with its error and no sheet.
 */
#include "contact_sheet.h"

#include "image_read.h"
#include "picture_table.h"
#include "write_image.h"

#include <algorithm>
#include <cairo.h>
#include <memory>
#include <vector>

namespace theme {

namespace {

constexpr int kPad = 10;
constexpr int kLabelHeight = 14;
constexpr int kHeadingHeight = 36;
constexpr int kMinSheetWidth = 1600;

// One picture with its label. The position stays 0, 0 until the layout pass fills it in.
struct Cell {
    std::string label;
    cairo_surface_t* picture; // owned by the sheet's picture list
    int x, y;
};

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// Converts straight RGBA bytes to Cairo's premultiplied 32-bit words: a channel of 200 at alpha
// 128 is stored as 200 * 128 / 255 = 100.
SurfacePtr to_surface(const DecodedImage& image) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards, or
    // it may work from stale content.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height; ++y) {
        uint32_t* out = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.pixel(x, y);
            const uint32_t a = p[3];
            auto pre = [a](uint8_t c) { return uint32_t(c) * a / 255; };
            out[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
        }
    }
    cairo_surface_mark_dirty(s);
    return SurfacePtr(s, cairo_surface_destroy);
}

void draw_checkerboard(cairo_t* cr, int x, int y, int w, int h) {
    cairo_save(cr);
    // The clip cuts the last squares when the size is not a multiple of 8; the restore at the end
    // lifts it again.
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    for (int cy = 0; cy < h; cy += 8)
        for (int cx = 0; cx < w; cx += 8) {
            // Neighbouring squares differ in parity: offset (8, 0) gives 1, dark, and (8, 8) gives
            // 2, light.
            bool dark = ((cx + cy) / 8) % 2;
            cairo_set_source_rgb(cr, dark ? 0.55 : 0.7, dark ? 0.55 : 0.7, dark ? 0.58 : 0.73);
            cairo_rectangle(cr, x + cx, y + cy, 8, 8);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

} // namespace

bool write_contact_sheet(const std::string& out_dir, const std::string& sheet_path,
                         std::string& error) {
    const std::vector<PictureFile> files = all_pictures();
    // Owns the surfaces until the function returns. The cells keep raw pointers, which stay valid
    // when this vector grows because only the owners move.
    std::vector<SurfacePtr> pictures;
    std::vector<std::pair<int, std::vector<Cell>>> sections;

    // A scratch context measures the labels.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* measure = cairo_create(scratch);
    cairo_select_font_face(measure, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(measure, 10);

    int widest = 0;
    for (int scale : kScales) {
        std::vector<Cell> cells;
        for (const PictureFile& p : files) {
            DecodedImage image;
            if (!read_picture(out_dir + "/" + scale_folder(scale) + "/" + p.path, image, error)) {
                cairo_destroy(measure);
                cairo_surface_destroy(scratch);
                return false;
            }
            pictures.push_back(to_surface(image));
            widest = std::max(widest, image.width);
            // The label drops the first folder: "icons/a.png" becomes "a.png". Without a slash,
            // find gives npos, which plus 1 wraps to 0 and keeps the whole path.
            cells.push_back({p.path.substr(p.path.find('/') + 1), pictures.back().get(), 0, 0});
        }
        sections.emplace_back(scale, std::move(cells));
    }
    // Wide enough for the widest picture with padding on both sides: 1700 pixels make a sheet of
    // 1720, while anything up to 1580 keeps the minimum.
    const int sheet_width = std::max(kMinSheetWidth, widest + 2 * kPad);

    // Flow layout: cells left to right, a new row when one would not fit.
    int y = 0;
    // Runs parallel to sections, so the drawing pass finds the heading of section s at index s.
    std::vector<int> heading_y;
    for (auto& [scale, cells] : sections) {
        heading_y.push_back(y);
        y += kHeadingHeight;
        int x = kPad, row_height = 0;
        for (Cell& c : cells) {
            cairo_text_extents_t text;
            cairo_text_extents(measure, c.label.c_str(), &text);
            int w = std::max(cairo_image_surface_get_width(c.picture), int(text.x_advance));
            int h = cairo_image_surface_get_height(c.picture) + kLabelHeight;
            // On a 1600 pixel sheet cells must end by 1590, so one 100 wide at x = 1500 moves to a
            // new row. The test on x keeps a cell that is too wide even alone from opening an
            // empty row first.
            if (x + w > sheet_width - kPad && x > kPad) {
                x = kPad;
                y += row_height + kPad;
                row_height = 0;
            }
            c.x = x;
            c.y = y;
            x += w + kPad;
            row_height = std::max(row_height, h);
        }
        // A wrap only adds the height of the row it closes, so the last row is added here. After
        // the last section, y is the sheet's height.
        y += row_height + 2 * kPad;
    }
    cairo_destroy(measure);
    cairo_surface_destroy(scratch);

    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheet_width, y);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.22, 0.23, 0.25);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    for (size_t s = 0; s < sections.size(); ++s) {
        const auto& [scale, cells] = sections[s];
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_font_size(cr, 18);
        std::string heading = scale_folder(scale) + " (scale " + std::to_string(scale) + ")";
        // Cairo places text by its baseline, so the heading sits 24 pixels down in its 36 pixel
        // band.
        cairo_move_to(cr, kPad, heading_y[s] + 24);
        cairo_show_text(cr, heading.c_str());
        cairo_set_font_size(cr, 10);
        for (const Cell& c : cells) {
            int w = cairo_image_surface_get_width(c.picture);
            int h = cairo_image_surface_get_height(c.picture);
            draw_checkerboard(cr, c.x, c.y, w, h);
            cairo_set_source_surface(cr, c.picture, c.x, c.y);
            // Outside the picture the source is transparent, so painting the whole sheet changes
            // only this cell.
            cairo_paint(cr);
            cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
            // The baseline is 3 pixels above the cell's bottom edge, leaving room for descenders.
            cairo_move_to(cr, c.x, c.y + h + kLabelHeight - 3);
            cairo_show_text(cr, c.label.c_str());
        }
    }
    cairo_destroy(cr);
    bool written = write_png(sheet, sheet_path, error);
    cairo_surface_destroy(sheet);
    return written;
}

} // namespace theme
