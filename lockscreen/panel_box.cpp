// The panel box: ptbox.png grown to the content, the texts and pictures stamped on it,
// and where the finished panel and its kind's icon go.
#include "detail_panels.h"
#include "panel_box.h"

#include "common/draw.h"
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "lock_content.h"
#include "lock_globals.h"
#include "lock_timers.h"
#include "slider_forms.h"
#include "text/wprintf.h"

#include <algorithm>
#include <cstring>

bool LoadPanelBox(LockGlobals& g) {
    WCHAR path[MAX_PATH];
    Image& box = g.gfx.PanelBoxImage;
    if (swprintf(path, MAX_PATH, u"%s\\gfx\\ptbox.png", g.InstallDir) < 0 ||
        !LoadImageFile(box, g.display, path, FitNone, 0, 0, FALSE)) {
        ResetImage(box, TRUE);
        WriteLog(u"ptbox.png not loaded");
        return false;
    }
    return true;
}

LONG PanelInnerWidth(const LockGlobals& g) {
    // Kept at 1 or more, because a box that did not load has width 0 and a text width of 0 means
    // no limit.
    return std::max<LONG>(g.gfx.PanelBoxImage.width - ScaleForDpi(16), 1);
}

void BuildPanelBox(LockGlobals& g, LONG height) {
    Image& box = g.gfx.PanelBoxImage;
    const LONG w = box.width, h = box.height;
    if (w <= 0 || h <= 0 || height <= h) return;
    Image grown;
    if (!CreateBlankImage(grown, g.display, w, height, 0, TRUE, AlphaOpaque)) return;
    // The box grows by repeating its middle row, which leaves the top and bottom edges
    // undistorted. From 40 to 100 rows, m is 20 and stretch 60: rows 0 to 19 stay, row 20 fills 20
    // to 79, and rows 20 to 39 land on 80 to 99.
    const LONG m = h / 2, stretch = height - h;
    const bool has_alpha = box.alpha_bytes > 0;
    auto copy_row = [&](LONG from, LONG to) {
        // A pixel takes two bytes and an alpha value one, hence w * 2 here and plain w for the
        // plane.
        memcpy(grown.pixels + (size_t)to * w, box.pixels + (size_t)from * w, (size_t)w * 2);
        if (has_alpha) memcpy(grown.alpha + (size_t)to * w, box.alpha + (size_t)from * w, w);
    };
    LONG to = 0;
    for (LONG r = 0; r < m; r++)
        copy_row(r, to++);
    for (LONG r = 0; r < stretch; r++)
        copy_row(m, to++);
    for (LONG r = m; r < h; r++)
        copy_row(r, to++);
    // Without a plane of its own the box is keyed on its corner colour, as an ungrown one.
    if (!has_alpha) MakeAlphaFromColorKey(grown, AlphaOpaque);
    CropImage(box, grown, 0, 0, 0, 0, 0);
}

void RenderPanelText(LockGlobals& g, Image& out, HFONT font, const std::u16string& text, UINT flags,
                     LONG width, LONG limit) {
    const LockSettings& s = g.settings;
    // The panels reuse one image for several texts, so an empty text has to clear the one before
    // it.
    if (text.empty()) {
        ResetImage(out, TRUE);
        return;
    }
    RenderTextWithFont(out, g.display, font, s.TextColour, text.c_str(), flags, width, limit, 0,
                       s.TextBackground, s.ShadowFlag, s.ShadowOffset);
}

void StampPanelText(LockGlobals& g, const Image& text, LONG x, LONG y) {
    if (text.width > 0)
        DrawImageOnImage(g.gfx.PanelBoxImage, g.display, text, x, y, 0, 0, 0, 0, BlitColorKey,
                         AlphaOpaque);
}

void StampPanelPicture(LockGlobals& g, const Image& picture, LONG x, LONG y, LONG side) {
    if (picture.width <= 0 || picture.height <= 0 || side <= 0) return;
    // A picture larger than the square is cropped around its middle, a smaller one is centred. For
    // side 32 and a picture of 48 by 24, w is 32, h is 24, sx is 8, sy is 0, and it is drawn 4
    // below y.
    const LONG w = std::min(side, picture.width), h = std::min(side, picture.height);
    const LONG sy = std::max<LONG>(0, (picture.height - side) / 2);
    const LONG sx = std::max<LONG>(0, (picture.width - side) / 2);
    DrawImageOnImage(g.gfx.PanelBoxImage, g.display, picture, x + (side - w) / 2,
                     y + (side - h) / 2, w, h, sx, sy, BlitSrcCopy, AlphaOpaque);
}

void PlacePanel(LockGlobals& g, BYTE state, BYTE kind) {
    const Image& box = g.gfx.PanelBoxImage;
    LockLayout& l = g.layout;
    l.PanelX = (g.ScreenWidth - box.width) / 2;
    l.PanelY = (g.ScreenHeight - box.height) / 2;
    // The panel must not cover the slider's track. On a screen 320 high a box of 200 starts at 60
    // and ends at 260; with TrackY at 250 it moves up to 50. The icon is placed from PanelY, so it
    // has to be worked out after this.
    if (l.PanelY + box.height > l.TrackY) l.PanelY = l.TrackY - box.height;
    g.modes.ScreenState = state;
    g.modes.SlideTarget = state; // each preview state's target has its number
    g.modes.PanelFade = 2;
    SetOffLCD(g, g.settings.OffLCD, g.settings.ACOffLCD);
    g.content.ShimmerSweeps = 1;
    const LONG frame = g.gfx.NoticeFrameWidth;
    // The icon straddles the top right corner: with frames 30 wide it starts 20 inside the right
    // edge and sticks out by 10. NoticeImage holds the icons side by side, so kind 2 is read from
    // 60.
    l.PanelIconX = l.PanelX + box.width - (2 * frame) / 3;
    l.PanelIconY = l.PanelY - g.gfx.NoticeImage.height / 2;
    l.PanelIconSourceX = kind * frame;
}

void FreePanel(LockGlobals& g, bool reset_knob) {
    ResetImage(g.gfx.PanelBoxImage, TRUE);
    SetSliderLabel(g, g.gfx.texts.UnlockText);
    if (reset_knob) ResetSliderKnob(g);
    ResetBadgeFades(g);
}
