// Text rendered once into an Image and then drawn like any picture, usually colour-keyed
// on the background colour baked into it (its first pixel).
#pragma once

#include "common/display.h"
#include "common/image.h"

// A Tahoma of height (a cell height in pixels) and weight; the caller deletes it.
HFONT CreateTahomaFont(LONG height, LONG weight, BOOL italic);

// Renders text with a Tahoma of font_height and weight in colour (0x00BBGGRR). box_width
// 0 measures the text on one line (the Image is its extent plus one each way); otherwise
// the box is box_width + extra_width wide and box_height high and the text is laid out in
// it by draw_flags (DT_NOPREFIX is always added). With shadow, a dark copy of the text is
// drawn first, shadow_offset right and down, and the Image grows by the offset. The
// Image's height is the height DrawTextW reports plus shadow_offset. 1, or 0 when a GDI
// object cannot be made.
BOOL RenderText(Image& image, const Display& display, LONG font_height, LONG weight,
                COLORREF colour, LPCWSTR text, UINT draw_flags, LONG box_width, LONG box_height,
                LONG extra_width, COLORREF background, BOOL shadow, LONG shadow_offset);
// The same with the caller's font, selected for the call and left to the caller.
BOOL RenderTextWithFont(Image& image, const Display& display, HFONT font, COLORREF colour,
                        LPCWSTR text, UINT draw_flags, LONG box_width, LONG box_height,
                        LONG extra_width, COLORREF background, BOOL shadow, LONG shadow_offset);
