/*
 * Renders short texts into images for later drawing, each style fixing its colours, flags and box.
 * Both functions reset the image before they test the text, so an old picture does not outlive a
 * text that has become empty.
 */
#include "label_styles.h"

#include "settings_globals.h"

#include "common/scale.h"
#include "common/text_render.h"
#include "font/font.h"

namespace {
constexpr COLORREF LABEL_TEXT = 0x050505;
constexpr COLORREF LABEL_GREY = 0xC8C8C8; // RGB 200,200,200
constexpr COLORREF LABEL_BLUE = 0xDC8246; // RGB 70,130,220
constexpr COLORREF LABEL_WHITE = 0xFFFFFF;
} // namespace

void RenderLabel(Image& label, const WCHAR* text, LabelStyle style) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    ResetImage(label, FALSE);
    if (!text || !text[0]) return;
    LONG height = ui.ItemFontHeight;
    switch (style) {
    case LabelGrey:
        RenderText(label, g.display, height, 400, LABEL_TEXT, text, DT_SINGLELINE, 0, 0, 0,
                   LABEL_GREY, FALSE, 0);
        break;
    // The one style whose shadow follows the stored settings, so a change to them shows only after
    // the label is rendered again.
    case LabelBlue:
        RenderText(label, g.display, height, 400, LABEL_WHITE, text, DT_SINGLELINE, 0, 0, 0,
                   LABEL_BLUE, g_store.TextShadowOn, g_store.ShadowOffset);
        break;
    // The wrapping box takes its width from the screen, so this picture is out of date once
    // ScreenWidth changes.
    case LabelPath:
        RenderText(label, g.display, height, 400, LABEL_TEXT, text, DT_CENTER | DT_WORDBREAK,
                   ui.ScreenWidth - ScaleForDpi(8), 2 * ui.RowHeight, 0, LABEL_GREY, FALSE, 0);
        break;
    case LabelSample:
        RenderText(label, g.display, height, 400, LABEL_TEXT, text, DT_CENTER, ui.ScreenWidth,
                   ui.RowHeight, 0, LABEL_GREY, FALSE, 0);
        break;
    }
}

void RenderClockText(Image& clock, const WCHAR* text) {
    ResetImage(clock, FALSE);
    if (!text || !text[0]) return;
    RenderText(clock, g_settings.display, ScaleForDpi(13), 400, LABEL_TEXT, text, DT_SINGLELINE, 0,
               0, 0, LABEL_GREY, FALSE, 0);
}
