// The About page: the banner, the licence and the disclaimer on one white background.
#include "layout.h"
#include "settings_globals.h"
#include "settings_paths.h"
#include "settings_table.h"

#include "device_queries.h"

#include "common/draw.h"
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"

namespace {

constexpr LPCWSTR ABOUT_BANNER = u"Veyra v2.30 by Kestrin";
constexpr LPCWSTR LICENCE_TEXT =
    u"Veyra is freeware. You may install it on any number of phones and pass on unchanged "
    u"copies of the complete package to anyone, free of charge. You may not sell it, bundle "
    u"it with a product you sell, or ask any fee for copying or distributing it. Themes and "
    u"language packs made for it are yours to share under the same terms. All other rights "
    u"are reserved by the author.";
constexpr LPCWSTR DISCLAIMER_TEXT =
    u"This software is provided as is, without warranty of any kind, express or implied, "
    u"including but not limited to the warranties of merchantability, fitness for a "
    u"particular purpose and non-infringement. In no event shall the author be liable for "
    u"any claim, damage, loss of data or other liability arising from the use of the "
    u"software, whether in an action of contract, tort or otherwise. You install and use it "
    u"entirely at your own risk; keep a backup of your phone's data before you do.";

// The text is wrapped to the screen width less 20 scaled pixels, and the image comes out as tall
// as the wrapped text needs. BuildAboutPage reads that height, so both paragraphs must be rendered
// before the page is laid out.
bool RenderParagraph(Image& image, HFONT font, LPCWSTR text) {
    SettingsGlobals& g = g_settings;
    return RenderTextWithFont(image, g.display, font, 0x050505, text, DT_WORDBREAK,
                              g.ui.ScreenWidth - ScaleForDpi(20), g.ui.ScreenHeight, 0, 0xFFFFFF,
                              FALSE, 0) != 0;
}

// Draws onto PageBackground, so the blank page must exist before the first call. The white around
// the letters falls on a white page.
void Stamp(const Image& text, LONG x, LONG y) {
    SettingsGlobals& g = g_settings;
    SIZE size = GetImageSize(text);
    DrawImageOnImage(g.images.PageBackground, g.display, text, x, y, size.cx, size.cy, 0, 0,
                     BlitColorKey, 32);
}

} // namespace

// The argument is ignored, since this page does not come from the settings table. The result is 0
// only when the page image cannot be created; a missing donate picture still gives 1.
int BuildAboutPage(int) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    HFONT regular = CreateUiFont(ui.ItemFontHeight, 400);
    HFONT bold = CreateUiFont(ui.ItemFontHeight, 700);
    Image licence, disclaimer;
    RenderParagraph(licence, regular, LICENCE_TEXT);
    RenderParagraph(disclaimer, regular, DISCLAIMER_TEXT);
    LONG licence_height = GetImageSize(licence).cy;
    // With a font height of 20, a row height of 40 and paragraphs 150 and 200 high, this is 60 +
    // 150 + 200 + 80 = 490.
    LONG content =
        3 * ui.ItemFontHeight + licence_height + GetImageSize(disclaimer).cy + 2 * ui.RowHeight;
    // The height returned here sizes the image below, which gets a further screen height on top of
    // it.
    LONG page_height =
        SetPageScrollState(content, ui.ButtonBarTop - ScaleForDpi(40), ScaleForDpi(50));
    if (!CreateBlankImage(g.images.PageBackground, g.display, ui.ScreenWidth,
                          page_height + ui.ScreenHeight, 0xFF, FALSE, 0)) {
        // The fonts are freed by hand on this way out as well; the two paragraph images are locals
        // and need no such step.
        DeleteObject(regular);
        DeleteObject(bold);
        return 0;
    }
    if (DebugLog()) WriteLog(u"BG height %d", content);

    Image banner;
    RenderText(banner, g.display, ScaleForDpi(16), 700, 0xB88840, ABOUT_BANNER, DT_SINGLELINE, 0, 0,
               0, 0xFFFFFF, FALSE, 0);
    // HitWebLink centres its touch box with this same width, so the link under the pen matches the
    // banner drawn here.
    ui.AboutBannerWidth = GetImageSize(banner).cx;
    Stamp(banner, (ui.ScreenWidth - ui.AboutBannerWidth) / 2,
          ui.HalfScreenHeight + ScaleForDpi(25));

    // Two row heights are left free between the banner area and the licence; content counts the
    // same two rows.
    LONG y = ScaleForDpi(50) + ui.HalfScreenHeight + 2 * ui.RowHeight;
    LONG x = ScaleForDpi(8);
    Stamp(licence, x, y);
    // One font height separates the two paragraphs.
    Stamp(disclaimer, x, y + licence_height + ui.ItemFontHeight);

    DeleteObject(regular);
    DeleteObject(bold);
    WCHAR path[MAX_PATH];
    // Emptied before the path is looked up, so a failed lookup does not leave the picture of an
    // earlier visit in place.
    ResetImage(g.images.DonateButtonImage, FALSE);
    if (GfxPath(u"buttonG.png", path))
        LoadImageFile(g.images.DonateButtonImage, g.display, path, FitNone, 0, 0, FALSE);
    // Half the picture's width: 200 pixels give 100. HitDonateButton takes this half as the full
    // width of its centred touch box.
    ui.ButtonHalfWidth = GetImageSize(g.images.DonateButtonImage).cx / 2;
    return 1;
}
