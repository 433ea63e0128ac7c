/*
 * Renders label text into images, plain or over a blurred dark halo. ChooseTextRenderer stores a
 * pair of renderers in g.gfx and must run before either pointer is used. The shadowed pair picks a
 * unit length from TextShadow and leaves the rest to RenderWithHalo, which stacks dark copies of
 * the text on a canvas, blurs them, stamps the coloured text on top and crops.
 */
#include "label_render.h"

#include "common/draw.h"
#include "common/image_transform.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "lock_globals.h"
#include "lock_screen_draw.h"

#include <algorithm>

static constexpr COLORREF kFirstLayer = 0x636363;

// The halo's three layers pass through here with the same font, text and box, so they line up when
// stamped; only the colour differs.
static BOOL RenderLayer(Image& out, const Display& display, const HaloText& t, COLORREF colour) {
    return RenderTextWithFont(out, display, t.font, colour, t.text, t.flags, t.box_width,
                              t.box_height, t.extra_width, t.background, FALSE, 0);
}

// A canvas of the background colour without an alpha plane.
static BOOL MakeCanvas(Image& canvas, const Display& display, LONG width, LONG height,
                       COLORREF background) {
    if (!CreateBlankImage(canvas, display, width, height, 0, FALSE, 0)) return 0;
    WORD pixel =
        RgbToPixel(display, GetRValue(background), GetGValue(background), GetBValue(background));
    std::fill(canvas.pixels, canvas.pixels + (size_t)width * height, pixel);
    return 1;
}

static void Stamp(Image& dest, const Display& display, const Image& source, LONG x, LONG y) {
    DrawImageOnImage(dest, display, source, x, y, 0, 0, 0, 0, BlitColorKey, AlphaOpaque);
}

// The result is larger than the plain text, by m each way for the soft style and 4 * m for the
// wide one. Only the final crop writes image, so a failure in an earlier step leaves it as it was.
BOOL RenderWithHalo(Image& image, const Display& display, BYTE style, LONG m, COLORREF second_layer,
                    const HaloText& t, COLORREF colour) {
    m = std::max<LONG>(m, 1); // a blur needs a kernel of at least 1
    Image layer, canvas, blurred;
    if (!RenderLayer(layer, display, t, kFirstLayer)) return 0;
    const LONG w = layer.width, h = layer.height;
    // Where the dark copies go, the halo's alpha, the blur kernel and the crop.
    const bool soft = style == 1;
    const LONG half = m >> 1;
    // Soft with m = 4: the canvas is w + 6 by h + 8, the text lies at 4, 4, and the crop from 2, 2
    // takes w + 4 by h + 4, ending exactly at the right edge. Wide with m = 2: w + 16 by h + 16,
    // text at 8, 8, crop from 4, 4.
    const LONG canvas_w = soft ? m + w + half : 8 * m + w;
    const LONG canvas_h = soft ? 2 * m + h : 8 * m + h;
    const LONG text_at = soft ? m : 4 * m;
    const LONG crop_at = soft ? half : 2 * m;
    const LONG grow = soft ? m : 4 * m;
    if (!MakeCanvas(canvas, display, canvas_w, canvas_h, t.background)) return 0;
    if (soft) {
        Stamp(canvas, display, layer, m - 1, m);
    } else {
        Stamp(canvas, display, layer, 2 * m, 2 * m);
        Stamp(canvas, display, layer, 2 * m, 4 * m);
        Stamp(canvas, display, layer, 4 * m, 2 * m);
    }
    if (!RenderLayer(layer, display, t, second_layer)) return 0;
    Stamp(canvas, display, layer, text_at, text_at);
    MakeAlphaFromColorKey(canvas, soft ? 14 : 16);
    if (!BlurImage(blurred, display, canvas, soft ? m : 2 * m)) return 0;
    if (!RenderLayer(layer, display, t, colour)) return 0;
    // Stamped after the blur so that the text itself stays sharp, and where the second layer lay
    // so that the halo surrounds it.
    Stamp(blurred, display, layer, text_at, text_at);
    return CropImage(image, blurred, w + grow, h + grow, crop_at, crop_at, 0);
}

// ---- The renderers behind RenderLabelText and RenderLabelTextWithFont ----

BOOL RenderTextPlain(Image& image, LONG height, LONG weight, COLORREF colour, LPCWSTR text,
                     UINT flags, LONG box_width, LONG box_height, LONG extra_width,
                     COLORREF background) {
    return RenderText(image, g_lock.display, height, weight, colour, text, flags, box_width,
                      box_height, extra_width, background, FALSE, 0);
}

BOOL RenderTextPlainWithFont(Image& image, HFONT font, COLORREF colour, LPCWSTR text, UINT flags,
                             LONG box_width, LONG box_height, LONG extra_width,
                             COLORREF background) {
    return RenderTextWithFont(image, g_lock.display, font, colour, text, flags, box_width,
                              box_height, extra_width, background, FALSE, 0);
}

BOOL RenderTextShadowed(Image& image, LONG height, LONG weight, COLORREF colour, LPCWSTR text,
                        UINT flags, LONG box_width, LONG box_height, LONG extra_width,
                        COLORREF background) {
    const BYTE style = g_lock.settings.TextShadow;
    HFONT font = CreateTahomaFont(height, weight, FALSE);
    HaloText t{font, text, flags, box_width, box_height, extra_width, background};
    // A height of 24 gives m = 4 for soft and 2 for wide; a small height can divide to 0, which
    // RenderWithHalo raises to 1.
    BOOL ok = RenderWithHalo(image, g_lock.display, style, style == 1 ? height / 6 : height / 12,
                             0x0A0A0A, t, colour);
    // This font was made here, so it goes on success and failure alike; RenderTextShadowedWithFont
    // leaves its caller's font alone.
    DeleteObject(font);
    return ok;
}

BOOL RenderTextShadowedWithFont(Image& image, HFONT font, COLORREF colour, LPCWSTR text, UINT flags,
                                LONG box_width, LONG box_height, LONG extra_width,
                                COLORREF background) {
    const BYTE style = g_lock.settings.TextShadow;
    HaloText t{font, text, flags, box_width, box_height, extra_width, background};
    return RenderWithHalo(image, g_lock.display, style, ScaleForDpi(style == 1 ? 2 : 1), 0x080808,
                          t, colour);
}

// Only zero or nonzero counts here. The shadowed renderers read TextShadow again at each call for
// the halo's style, so a change between zero and nonzero needs another call.
void ChooseTextRenderer(LockGlobals& g) {
    const bool shadow = g.settings.TextShadow != 0;
    g.gfx.RenderLabelText = shadow ? RenderTextShadowed : RenderTextPlain;
    g.gfx.RenderLabelTextWithFont = shadow ? RenderTextShadowedWithFont : RenderTextPlainWithFont;
}
