/*
 * Computes where things stand on the screen and fits the box pictures to it. ComputeSettingsLayout
 * first settles the screen's sides, then derives the bars, buttons and controls from them and from
 * the loaded pictures' sizes, storing all in the shared PageUiState that the drawing code reads.
 * SetPageScrollState adds the scroll limits of one page. The stretching functions build their
 * result in the shared ScratchImage and copy it back, so two of them must not run at the same
 * time.
 */
#include "layout.h"

#include "settings_globals.h"
#include "settings_paths.h"
#include "status_bar.h"
#include "value_labels.h"

#include "common/image_load.h"
#include "common/scale.h"

#include <algorithm>
#include <cstring>

namespace {

LONG s(LONG n) {
    return ScaleForDpi(n);
}

// 90 and 270 degrees (codes 1 and 4) are the landscape class.
bool IsLandscapeCode(BYTE orientation) {
    return orientation == 1 || orientation == 4;
}

SIZE SizeOf(const Image& image) {
    return GetImageSize(image);
}

// The picture widened (or narrowed) to width by repeating its middle column; the same
// split column for the three boxes, so their edges line up.
void StretchAcross(Image& image, LONG width, LONG split) {
    SettingsGlobals& g = g_settings;
    Image& scratch = g.images.ScratchImage;
    const LONG w = image.width, h = image.height;
    if (w <= 0 || h <= 0 || width <= 0) return;
    // Keeps the repeated column inside the picture, whatever split the caller worked out from
    // another box.
    split = std::clamp<LONG>(split, 0, w - 1);
    const LONG strip = std::max<LONG>(width - w, 0);
    if (!CreateBlankImage(scratch, g.display, width, h, 0, TRUE, 0)) return;
    // A picture may come without a full alpha plane; its pixels then count as opaque.
    const bool plane = image.alpha && image.alpha_bytes >= (DWORD)(w * h);
    for (LONG y = 0; y < h; y++) {
        for (LONG x = 0; x < width; x++) {
            // With w 100, width 240 and split 50 the strip is 140: columns 0 to 49 copy straight,
            // 50 to 189 repeat column 50, and 190 to 239 take 50 to 99.
            LONG from = x < split ? x : (x < split + strip ? split : x - strip);
            from = std::min(from, w - 1);
            scratch.pixels[y * width + x] = image.pixels[y * w + from];
            scratch.alpha[y * width + x] = plane ? image.alpha[y * w + from] : AlphaOpaque;
        }
    }
    // The source is replaced only now, when the whole result stands in scratch, because recreating
    // it gives up the old pixels.
    if (CreateBlankImage(image, g.display, width, h, 0, TRUE, 0)) {
        memcpy(image.pixels, scratch.pixels, scratch.pixel_bytes);
        memcpy(image.alpha, scratch.alpha, (size_t)width * h);
    }
    ResetImage(scratch, TRUE);
}

void ReloadBox(Image& image, LPCWSTR name) {
    WCHAR path[MAX_PATH];
    // Reset first, so a name without a path does not leave the previously stretched picture in
    // place.
    ResetImage(image, FALSE);
    if (GfxPath(name, path)) LoadImageFile(image, g_settings.display, path, FitNone, 0, 0, FALSE);
}

} // namespace

LONG ScrollBarLengthFor(LONG range) {
    const PageUiState& ui = g_settings.ui;
    if (range >= 0) return 0; // a range of 0 belongs to a page that does not scroll
    LONG v = ui.BottomBarTop - ui.StatusBarHeight;
    // The track's length squared over the range: a track of 700 and a range of -1400 give 350,
    // while -500 would give 980 and is cut to 700. The square is taken in 64 bits.
    return std::min<LONG>((LONG)(-((int64_t)v * v) / range), v);
}

LONG SetPageScrollState(LONG content_height, LONG fit_limit, LONG bottom_margin) {
    PageUiState& ui = g_settings.ui;
    const LONG h = ui.ScreenHeight;
    // The extra quarter screen lets the page's end rise clear of the bottom. Height 800, content
    // 1500 and margin 40 give 800 - 1500 - 200 - 40 = -940, and a bar range of -1140.
    LONG scroll_min = h - content_height - h / 4 - bottom_margin;
    // A page shorter than the limit does not scroll; nor does one whose lowest offset
    // would lie below the top (a short screen), which would count every offset as
    // overscrolled.
    if (content_height < fit_limit || scroll_min >= 0) {
        ui.ScrollMin = 0;
        ui.ScrollBarLength = 0;
        // A short page still needs a background that fills the screen.
        return std::max(content_height, h);
    }
    ui.ScrollMin = scroll_min;
    ui.OverscrollMargin = h / 4;
    ui.ScrollBarRange = ui.ScrollMin - ui.OverscrollMargin;
    ui.ScrollBarLength = ScrollBarLengthFor(ui.ScrollBarRange);
    return content_height;
}

void ComputeSettingsLayout() {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    // LayoutOrientation remembers which orientation the sides were last set for, so a repeated
    // call does not swap them back. Code 1 to 4 stays landscape and keeps the sides; 0 to 1 swaps
    // 480 x 800 into 800 x 480.
    if (ui.LayoutOrientation != ui.ScreenOrientation) {
        if (IsLandscapeCode(ui.LayoutOrientation) != IsLandscapeCode(ui.ScreenOrientation))
            std::swap(ui.ScreenWidth, ui.ScreenHeight);
        ui.LayoutOrientation = ui.ScreenOrientation;
    }
    const LONG W = ui.ScreenWidth, H = ui.ScreenHeight;
    ComputeStatusBarLayout(); // the clock centre and the battery
    ui.ButtonBarTop = H - s(50);
    ui.HalfScreenHeight = H / 2;
    ui.TickerY = H - s(13);
    ui.ConfirmButtonY = ui.ButtonBarTop + s(6);
    ui.BottomBarTop = H - s(40);

    // The four cells start 10 units left of the screen and end 10 right of it. Unscaled, a width
    // of 480 gives cells of 125 starting at -10, 115, 240 and 365, with each picture centred in
    // its cell.
    const LONG cell = (W + s(20)) / 4;
    SIZE b[4];
    for (int i = 0; i < 4; i++)
        b[i] = SizeOf(g.images.BarButtonImages[i]);
    auto bar_y = [&](int i) { return (s(40) - b[i].cy) / 2 + ui.BottomBarTop; };
    ui.BackButtonX = (cell - b[0].cx) / 2 - s(10);
    ui.BackButtonY = bar_y(0);
    ui.SaveButtonX = cell + (cell - b[1].cx) / 2 - s(10);
    ui.SaveButtonY = bar_y(1);
    ui.DefaultButtonX = 2 * cell + (cell - b[2].cx) / 2 - s(10);
    ui.DefaultButtonY = bar_y(2);
    // Measured from the right edge, so the remainder of the division by 4 does not shift the last
    // button.
    ui.ExitButtonX = W + s(10) - cell + (cell - b[3].cx) / 2;
    ui.ExitButtonY = bar_y(3);

    ui.YesButtonX = s(30);
    ui.NoButtonX = W - ui.ButtonWidth - s(30);
    SIZE yes = SizeOf(g.images.YesImage), no = SizeOf(g.images.NoImage);
    ui.YesTextX = (ui.ButtonWidth - yes.cx) / 2 + ui.YesButtonX;
    ui.YesTextY = (ui.ButtonHeight - yes.cy) / 2 + ui.ConfirmButtonY;
    ui.NoTextX = (ui.ButtonWidth - no.cx) / 2 + ui.NoButtonX;
    ui.NoTextY = (ui.ButtonHeight - no.cy) / 2 + ui.ConfirmButtonY;

    ui.ScrollBarX = W - s(5);
    ui.ScrollBarRight = W - ui.ScaledPixel;
    // The track length has just changed, so the thumb is sized again. The range still belongs to
    // the current page; SetPageScrollState must run to adapt it to a new height.
    ui.ScrollBarLength = ScrollBarLengthFor(ui.ScrollBarRange);
    ui.OnOffX = W - ui.OnOffHalfWidth - ui.SideMargin;
    ui.ControlX = W - ui.ControlHalfWidth - ui.SideMargin;

    RefreshWallpaperLabel();
    RefreshWallpaperLLabel();
    RefreshLockSoundItem();
    RefreshUnlockSoundItem();
    RefreshUnlockRunExeItem();
}

void StretchBoxImage(LONG width) {
    PageImages& im = g_settings.images;
    if (im.BoxImage.width == width) return;
    // Starts from the files again, because a box stretched earlier has lost its original width and
    // middle column.
    ReloadBox(im.BoxImage, u"stbox.png");
    ReloadBox(im.FirstBoxImage, u"stfirstbox.png");
    ReloadBox(im.LastBoxImage, u"stlastbox.png");
    // Taken before the first stretch, which changes BoxImage.width.
    const LONG split = im.BoxImage.width / 2;
    StretchAcross(im.BoxImage, width, split);
    StretchAcross(im.FirstBoxImage, width, split);
    StretchAcross(im.LastBoxImage, width, split);
}

void StretchPanelBox(LONG height) {
    SettingsGlobals& g = g_settings;
    Image& panel = g.images.PanelImage;
    Image& scratch = g.images.ScratchImage;
    const LONG w = panel.width, h = panel.height;
    if (w <= 0 || h <= 0 || height <= 0 || height == h) return;
    const LONG middle = h / 2;
    const LONG strip = std::max<LONG>(height - h, 0);
    if (!CreateBlankImage(scratch, g.display, w, height, 0, TRUE, 0)) return;
    const bool plane = panel.alpha && panel.alpha_bytes >= (DWORD)(w * h);
    for (LONG y = 0; y < height; y++) {
        // The same mapping as in StretchAcross, by rows: from 100 to 160 high, rows 50 to 109
        // repeat row 50 and rows 110 to 159 take 50 to 99.
        LONG from = y < middle ? y : (y < middle + strip ? middle : y - strip);
        from = std::min(from, h - 1);
        // A pixel takes two bytes and an alpha value one, hence the different row sizes.
        memcpy(scratch.pixels + (size_t)y * w, panel.pixels + (size_t)from * w, (size_t)w * 2);
        if (plane)
            memcpy(scratch.alpha + (size_t)y * w, panel.alpha + (size_t)from * w, (size_t)w);
        else
            memset(scratch.alpha + (size_t)y * w, AlphaOpaque, (size_t)w);
    }
    if (CreateBlankImage(panel, g.display, w, height, 0, TRUE, 0)) {
        memcpy(panel.pixels, scratch.pixels, scratch.pixel_bytes);
        memcpy(panel.alpha, scratch.alpha, (size_t)w * height);
    }
    ResetImage(scratch, TRUE);
}
