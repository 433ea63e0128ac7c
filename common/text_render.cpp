/*
 * Draws text through GDI into a 16-bit bitmap, then copies it to a section and converts that into
 * an Image's pixels. The two steps exist because the final height is known only after DrawTextW
 * has run, while the box must be sized before it. One entry point makes a font for a single call
 * and passes it on; the other works with a font it neither makes nor deletes. Each GDI object is
 * selected out before it is deleted, and the result turns 1 only after the conversion has run.
 */
#include "common/text_render.h"

#include "common/dib_convert.h"
#include "font/font.h"
#include "gdi/gdi.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr COLORREF kShadowBackground = RGB(90, 90, 90);
constexpr COLORREF kShadowText = RGB(10, 10, 10);

void Fill(HDC dc, LONG width, LONG height, COLORREF colour) {
    RECT all{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return;
    FillRect(dc, &all, brush);
    DeleteObject(brush);
}

// A measured box as wide as the text: texts come from outside (messages, names,
// weather), so the width is held to a few screens.
LONG MaxMeasuredWidth(const Display& display) {
    // The longer side counts, so turning the screen does not change the limit: 480 by 800 allows
    // 3200 pixels. The fixed 4096 stands in when no side is positive.
    SIZE screen = GetScreenSize(display);
    LONG side = std::max(screen.cx, screen.cy);
    return side > 0 ? 4 * side : 4096;
}

} // namespace

HFONT CreateTahomaFont(LONG height, LONG weight, BOOL italic) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_RASTER_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    static const WCHAR kFace[] = u"Tahoma";
    // sizeof takes the terminating zero along.
    memcpy(lf.lfFaceName, kFace, sizeof kFace);
    return CreateFontIndirectW(&lf);
}

BOOL RenderText(Image& image, const Display& display, LONG font_height, LONG weight,
                COLORREF colour, LPCWSTR text, UINT draw_flags, LONG box_width, LONG box_height,
                LONG extra_width, COLORREF background, BOOL shadow, LONG shadow_offset) {
    HFONT font = CreateTahomaFont(font_height, weight, FALSE);
    if (!font) return 0;
    BOOL ok = RenderTextWithFont(image, display, font, colour, text, draw_flags, box_width,
                                 box_height, extra_width, background, shadow, shadow_offset);
    DeleteObject(font);
    return ok;
}

BOOL RenderTextWithFont(Image& image, const Display& display, HFONT font, COLORREF colour,
                        LPCWSTR text, UINT draw_flags, LONG box_width, LONG box_height,
                        LONG extra_width, COLORREF background, BOOL shadow, LONG shadow_offset) {
    if (!text) return 0;
    // Without DT_NOPREFIX an ampersand in the text would vanish and underline the next character.
    UINT flags = draw_flags | DT_NOPREFIX;
    HDC dc = CreateCompatibleDC(0);
    if (!dc) return 0;
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old_font = SelectObject(dc, font);

    LONG width, height;
    if (box_width == 0) {
        SIZE extent{};
        int length = (int)std::char_traits<WCHAR>::length(text);
        // With no pointer for the fitting count, the -1 limit is ignored and extent covers the
        // whole string on one line.
        GetTextExtentExPointW(dc, text, length, -1, nullptr, nullptr, &extent);
        // The extra pixel makes room for the left margin of 1 that the drawing rectangles below
        // start with.
        width = std::min(extent.cx + 1, MaxMeasuredWidth(display));
        height = extent.cy + 1;
    } else {
        width = box_width + extra_width;
        height = box_height;
    }
    // A box of 51 by 21 with offset 2 becomes 53 by 23: the dark copy starts at 3, 2 and the
    // coloured one at 1, 0.
    if (shadow) {
        width += shadow_offset;
        height += shadow_offset;
    }

    BOOL result = 0;
    HBITMAP bitmap = width > 0 && height > 0 ? CreateBitmap(width, height, 1, 16, nullptr) : 0;
    HGDIOBJ old_bitmap = bitmap ? SelectObject(dc, bitmap) : 0;
    if (bitmap) {
        // A shadowed text stands on the fixed grey, and background is then not used.
        COLORREF ground = shadow ? kShadowBackground : background;
        Fill(dc, width, height, ground);
        if (shadow) {
            SetTextColor(dc, kShadowText);
            RECT r{shadow_offset + 1, shadow_offset, width, height};
            DrawTextW(dc, text, -1, &r, flags);
        }
        SetTextColor(dc, colour);
        RECT r{1, 0, width, height};
        // The height comes from the drawn text, so the Image can be lower or higher than the box.
        LONG text_height = DrawTextW(dc, text, -1, &r, flags);
        LONG image_height = text_height + shadow_offset;
        SectionDc section;
        size_t bytes = ImagePixelBytes(width, image_height);
        if (text_height > 0 && bytes && CreateSectionDc(width, image_height, &section)) {
            // Wrapped text can report more rows than the box has: they show the background.
            Fill(section.dc, width, image_height, ground);
            // Only rows that the bitmap has are copied; any beyond them keep the fill from the
            // line above.
            BitBlt(section.dc, 0, 0, width, std::min(image_height, height), dc, 0, 0, SRCCOPY);
            if (ReserveImagePixels(image, bytes)) {
                image.width = width;
                image.height = image_height;
                image.pixel_bytes = (DWORD)bytes;
                image.alpha_bytes = 0;
                ConvertSectionToImage(section.bits, width, image_height, image, 0, display);
                result = 1;
            }
            DeleteSectionDc(section);
        }
        // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
        SelectObject(dc, old_bitmap);
        DeleteObject(bitmap);
    }
    SelectObject(dc, old_font);
    DeleteDC(dc);
    return result;
}
