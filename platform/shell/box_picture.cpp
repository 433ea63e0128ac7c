/*
 * Paints the phone's open message boxes over a copy of its screen and sends button presses back.
 * ShellScreenPicture takes the snapshot, fetches the boxes with ShellOpenBoxes and hands both to
 * ShellDrawBoxes, which dims the pixels, lays each box out with BoxLay and paints it. The returned
 * layouts keep each box's id, so a caller can pass them to BoxHit and give the box and button it
 * finds to ShellAnswerBox. Layout and painting must use the same fonts and metrics, or text would
 * not sit where it was measured.
 */
#include "shell/box_picture.h"

#include "base/errors.h"
#include "font/font_engine.h"
#include "ipc/link.h"
#include "screen/screen.h"
#include "screen/screen_page.h"
#include "window/window_ops.h"

#include <algorithm>

namespace {

// Drops the low bits of each channel to pack 5, 6 and 5 bits: (16, 72, 160) gives 2, 18 and 20,
// packed as 0x1254.
constexpr uint16_t Rgb565(int r, int g, int b) {
    return (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

constexpr uint16_t kWhite = Rgb565(255, 255, 255), kBlack = Rgb565(0, 0, 0),
                   kBorder = Rgb565(64, 64, 64), kCaption = Rgb565(16, 72, 160),
                   kButton = Rgb565(214, 211, 206);

struct Fonts {
    std::shared_ptr<FontData> caption, text;
};

std::shared_ptr<FontData> MakeFont(int height, int weight) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    const char16_t face[] = u"Tahoma";
    // The array's size counts its terminator, so the copied name is closed.
    std::copy(face, face + sizeof face / sizeof face[0], lf.lfFaceName);
    return FontCreate(lf);
}

// Without a face a text still takes room, so the layout does not collapse.
AdvanceFn AdvancesOf(const std::shared_ptr<FontData>& font, int fallback) {
    // The lambda holds its own reference to the font, so the measuring function may outlive the
    // caller's pointer.
    return [font, fallback](std::u16string_view s) {
        std::vector<int> adv(s.size(), fallback);
        if (!font) return adv;
        auto glyphs = FontGlyphs(*font, s.data(), s.size());
        // A missing glyph counts as 0 wide because Text skips it without moving on; measured and
        // drawn widths stay equal.
        for (size_t i = 0; i < glyphs.size() && i < adv.size(); i++)
            adv[i] = glyphs[i] ? glyphs[i]->advance : 0;
        return adv;
    };
}

// Clips to the picture: with x = -3 and cx = 10, columns 0 to 6 are filled.
void Fill(ScreenPicture& p, const BoxRect& r, uint16_t colour) {
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    int x1 = std::min(r.x + r.cx, p.width), y1 = std::min(r.y + r.cy, p.height);
    for (int y = y0; y < y1; y++)
        std::fill(p.pixels.begin() + (size_t)y * p.width + x0,
                  p.pixels.begin() + (size_t)y * p.width + x1, colour);
}

void Frame(ScreenPicture& p, const BoxRect& r, uint16_t colour) {
    Fill(p, BoxRect{r.x, r.y, r.cx, 1}, colour);
    Fill(p, BoxRect{r.x, r.y + r.cy - 1, r.cx, 1}, colour);
    Fill(p, BoxRect{r.x, r.y, 1, r.cy}, colour);
    Fill(p, BoxRect{r.x + r.cx - 1, r.y, 1, r.cy}, colour);
}

// Takes y as the top of the line's cell, like BoxLine. With y 10, ascent 12 and a glyph top of 9,
// the glyph's first row lands on 13. Set bits are painted solid, without blending.
void Text(ScreenPicture& p, FontData* font, const std::u16string& s, int x, int y,
          uint16_t colour) {
    if (!font) return;
    int baseline = y + FontMetricsOf(*font).ascent;
    for (const auto& g : FontGlyphs(*font, s.data(), s.size())) {
        if (!g) continue;
        for (int gy = 0; gy < g->height; gy++) {
            int py = baseline - g->top + gy;
            if (py < 0 || py >= p.height) continue;
            for (int gx = 0; gx < g->width; gx++) {
                int px = x + g->left + gx;
                if (px >= 0 && px < p.width && g->bits[(size_t)gy * g->width + gx])
                    p.pixels[(size_t)py * p.width + px] = colour;
            }
        }
        x += g->advance;
    }
}

int TextWidth(const AdvanceFn& advances, const std::u16string& s) {
    int w = 0;
    for (int a : advances(s))
        w += a;
    return w;
}

// Later fills cover earlier ones, so the border comes after the caption bar, which would otherwise
// paint over its edge.
void DrawBox(ScreenPicture& p, const BoxMetrics& m, const Fonts& fonts, const BoxLayout& box) {
    Fill(p, box.frame, kWhite);
    Fill(p, box.caption_bar, kCaption);
    Frame(p, box.frame, kBorder);
    Text(p, fonts.caption.get(), box.caption.text, box.caption.x, box.caption.y, kWhite);
    for (const BoxLine& l : box.lines)
        Text(p, fonts.text.get(), l.text, l.x, l.y, kBlack);
    AdvanceFn advances = AdvancesOf(fonts.text, m.line_height / 2);
    for (const BoxButton& b : box.buttons) {
        Fill(p, b.rect, kButton);
        Frame(p, b.rect, kBorder);
        // Centres the label: 24 pixels of text in an 80 pixel button start 28 in.
        int x = b.rect.x + (b.rect.cx - TextWidth(advances, b.label)) / 2;
        int y = b.rect.y + (b.rect.cy - m.line_height) / 2;
        Text(p, fonts.text.get(), b.label, x, y, kBlack);
    }
}

} // namespace

bool ShellOpenBoxes(std::vector<OpenBox>* boxes) {
    std::vector<uint8_t> reply;
    if (!boxes || !LinkCall(OP_WIN_MSGBOX_LIST, WireWriter{}, reply)) return false;
    WireReader r = WireReaderOf(reply);
    uint32_t n = WireGetU32(r);
    boxes->clear();
    // Testing r.ok stops the loop at the first failed read, whatever count the reply claims. A
    // half-read record is dropped, but the boxes before it stay in the list although the result is
    // false.
    for (uint32_t i = 0; i < n && r.ok; i++) {
        OpenBox b;
        b.id = WireGetU32(r);
        b.hwnd = WireGetU32(r);
        b.pid = WireGetU32(r);
        b.type = WireGetU32(r);
        b.caption = WireGetStr16(r);
        b.text = WireGetStr16(r);
        if (r.ok) boxes->push_back(b);
    }
    return r.ok;
}

std::vector<BoxLayout> ShellDrawBoxes(ScreenPicture& picture, int dpi,
                                      const std::vector<OpenBox>& boxes) {
    std::vector<BoxLayout> shown;
    if (boxes.empty()) return shown;
    // Done once before the loop, so an older box is not dimmed by a newer one. The mask clears
    // bits 15, 10 and 4, where the shift would leak one channel's lowest bit into the next
    // channel's top.
    for (uint16_t& px : picture.pixels)
        px = (uint16_t)((px >> 1) & 0x7BEF); // every channel at half
    BoxMetrics m = BoxMetricsFor(dpi);
    Fonts fonts{MakeFont(m.line_height, FW_BOLD), MakeFont(m.line_height, FW_NORMAL)};
    AdvanceFn caption = AdvancesOf(fonts.caption, m.line_height / 2);
    AdvanceFn text = AdvancesOf(fonts.text, m.line_height / 2);
    for (const OpenBox& b : boxes) {
        BoxLayout box =
            BoxLay(m, picture.width, picture.height, b.caption, b.text, b.type, caption, text);
        box.id = b.id;
        DrawBox(picture, m, fonts, box);
        shown.push_back(box);
    }
    return shown;
}

bool ShellScreenPicture(ScreenPicture* picture, std::vector<BoxLayout>* shown) {
    if (!ScreenUserSnapshot(picture)) return false;
    std::vector<OpenBox> boxes;
    ScreenPage* page = ScreenMap();
    int dpi = page ? (int)page->dpi : 96;
    std::vector<BoxLayout> layouts;
    // A failed box list still leaves a usable picture: the plain screen is returned with true and
    // no layouts.
    if (ShellOpenBoxes(&boxes)) layouts = ShellDrawBoxes(*picture, dpi, boxes);
    if (shown) *shown = std::move(layouts);
    return true;
}

uint32_t ShellAnswerBox(uint32_t id, int32_t button) {
    WireWriter w;
    WirePutU32(w, id);
    WirePutI32(w, button);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_WIN_MSGBOX_ANSWER, w, reply)) return ERROR_DEVICE_NOT_CONNECTED;
    WireReader r = WireReaderOf(reply);
    uint32_t error = WireGetU32(r);
    return r.ok ? error : ERROR_DEVICE_NOT_CONNECTED;
}
