// The shared page pictures, the brushes, the credit ticker, and the first words with the
// service.
#include "settings_globals.h"
#include "settings_paths.h"
#include "settings_shell.h"
#include "status_bar.h"

#include "programs.h"

#include "common/draw.h"
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "font/font.h"
#include "protocol/suite_texts.h"
#include "text/wprintf.h"

namespace {

constexpr LPCWSTR CREDIT_TEXT = u"veyra v2.30 by Kestrin - ";

// A picture of the gfx folder, or an empty Image when it cannot be loaded.
void LoadGfx(Image& image, LPCWSTR name) {
    // Resetting before the load makes a missing path leave an empty picture instead of the
    // previous one.
    WCHAR path[MAX_PATH];
    ResetImage(image, FALSE);
    if (GfxPath(name, path)) LoadImageFile(image, g_settings.display, path, FitNone, 0, 0, FALSE);
}

LONG Width(const Image& image) {
    return GetImageSize(image).cx;
}

void RenderTicker(SettingsGlobals& g, LPCWSTR text) {
    RenderText(g.images.TickerImage, g.display, ScaleForDpi(13), 400, 0xC8C8C8, text, DT_SINGLELINE,
               0, 0, 0, 0, g_store.TextShadowOn, g_store.ShadowOffset);
}

} // namespace

void LoadPageGraphics() {
    SettingsGlobals& g = g_settings;
    PageImages& im = g.images;
    PageUiState& ui = g.ui;
    if (DebugLog()) WriteLog(u"Start loading gfx");

    // The ticker picture is rendered twice on purpose: first with the address alone, only to
    // measure it for TickerStopWidth, then with the whole credit line, which replaces it. Swapping
    // the two would leave the short text on screen.
    RenderTicker(g, PRODUCT_WEB_ADDRESS);
    ui.TickerStopWidth = Width(im.TickerImage);
    // CREDIT_TEXT takes 25 of the 128 characters, so the address may have up to 102 and still
    // leave room for the terminator.
    WCHAR credit[128];
    _snwprintf(credit, 128, u"%s%s", CREDIT_TEXT, PRODUCT_WEB_ADDRESS);
    RenderTicker(g, credit);

    LoadGfx(im.ArrowImage, u"starrow.png");
    LoadGfx(im.TopBarImage, u"sttopbar.png");
    LoadGfx(im.OnOffImage, u"stonoff.png");
    // The picture holds two states side by side, so one is half its width. The result must fit a
    // BYTE: a picture of up to 511 pixels gives at most 255.
    ui.OnOffHalfWidth = (BYTE)(Width(im.OnOffImage) / 2);
    LoadGfx(im.ValueControlImage, u"stlrL.png");
    ui.ControlHalfWidth = (BYTE)(Width(im.ValueControlImage) / 2);
    LoadGfx(im.PressedPartImage, u"stlrs.png");
    ui.PressedPartWidth = (BYTE)(Width(im.PressedPartImage) / 2);
    LoadGfx(im.ConfirmButtonImage, u"stbutton.png");
    ui.ButtonWidth = Width(im.ConfirmButtonImage) / 3;
    ui.ButtonHeight = GetImageSize(im.ConfirmButtonImage).cy;
    LoadGfx(im.StatusIconStrip, u"stsystem.png");
    LoadGfx(im.DataClassIcons, u"stconicon.png");
    ui.DataClassIconWidth = (BYTE)(Width(im.DataClassIcons) / 7);
    LoadGfx(im.ChargeMark, u"stcharge.png");
    ui.ChargeMarkHalfWidth = (BYTE)(Width(im.ChargeMark) / 2);
    LoadGfx(im.BarButtonImages[0], u"sback.png");
    LoadGfx(im.BarButtonImages[3], u"exit.png");
    LoadGfx(im.PressedButtonImage, u"ppressed.png");
    LoadGfx(im.BoxImage, u"stbox.png");
    // Rows stand one pixel closer than the box picture is high, so neighbouring boxes overlap by
    // one line: a box of 46 gives rows of 45. Without the test an empty picture would give -1,
    // which a BYTE stores as 255; MenuRowAt relies on 0 meaning no height.
    LONG box_height = GetImageSize(im.BoxImage).cy;
    ui.RowHeight = (BYTE)(box_height > 0 ? box_height - 1 : 0);

    SettingsBrushes& b = g.brushes;
    InitBrush(b.DisabledBrush, RgbToPixel(g.display, 240, 240, 240));
    InitBrush(b.SelectionBrush, RgbToPixel(g.display, 82, 112, 246));
    InitBrush(b.KeyPressBrush, RgbToPixel(g.display, 0, 50, 240));
    InitBrush(b.ErrorBrush, RgbToPixel(g.display, 255, 0, 0));
    b.StatusLineColour = RgbToPixel(g.display, 170, 170, 170);

    UpdateSignal((BYTE)(QuerySignalStrength() & 0xFF));
    PostToServiceWindow(WM_GetBattery, (WPARAM)g_store.SettingsWindow);
    // Registers this window with the service; ExitSettings posts WM_RemoveClient with the same
    // handle to undo it.
    PostToServiceWindow(WM_AddClient, (WPARAM)g_store.SettingsWindow);
    // The strip is made from TopBarImage, so this has to follow that picture's load.
    ResizeImage(im.BottomBarStrip, g.display, im.TopBarImage, 1, ScaleForDpi(70));
    if (DebugLog()) WriteLog(u"gfx loaded");
}
