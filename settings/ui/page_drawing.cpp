/*
 * Paints the settings program's frames from prepared images and the shared PageUiState.
 * DrawSettingsFrame builds a normal frame: the current page, the status bar, an optional dimming,
 * the button bar, the overlay and the ticker, then presents it. DrawFadeInFrame builds one step of
 * a page rising into view with the same page and bar functions. Drawing also moves state on: the
 * scroll bar's fade and the ticker advance with their draw calls, so those should run once per
 * frame.
 */
#include "page_drawing.h"

#include "row_controls.h"
#include "settings_globals.h"
#include "status_bar.h"
#include "page_operations.h"

#include "theme_job.h"

#include "common/draw.h"
#include "common/scale.h"
#include "kernel/thread.h"
#include "time/time.h"

#include <algorithm>

namespace {

constexpr BYTE DIM_LEVEL = 16;
constexpr BYTE VEIL_ALPHA_MAX = 20;
constexpr BYTE SCROLL_BAR_ALPHA_MAX = 20;
constexpr BYTE SCROLL_BAR_ALPHA_STEP = 4;
constexpr BYTE PRESSED_FRAME_ALPHA_MAX = 28;
constexpr BYTE TICKER_ALPHA = 28;
constexpr DWORD TICKER_GAP_MS = 61;
// A fade-in frame lasts at least this long, so there are at most 20 of them in a second.
constexpr DWORD MIN_SLIDE_FRAME_MS = 50;

LONG s(LONG n) {
    return ScaleForDpi(n);
}

bool Between(BYTE kind, BYTE low, BYTE high) {
    return kind >= low && kind <= high;
}

void Blit(const Image& image, LONG x, LONG y, DWORD mode, BYTE alpha) {
    DrawImageRect(image, g_settings.display, x, y, 0, 0, 0, 0, mode, alpha);
}

// A one-pixel-wide strip stretched across the screen, height rows of it.
void DrawStrip(const Image& strip, LONG x, LONG y, LONG height, BYTE alpha) {
    DrawImage(strip, g_settings.display, x, y, 0, g_settings.ui.ScreenWidth, height, BlitCopy,
              alpha);
}

// The title band of the list pages.
void DrawListBand() {
    SettingsGlobals& g = g_settings;
    DrawStrip(g.images.BottomBarStrip, 0, g.ui.StatusBarHeight, s(40), AlphaOpaque);
}

// Labels count from 1. An index outside the range gives an empty image, so a stored value that is
// too large cannot read past the array; the image is static because a reference to it is returned.
const Image& OptionLabel(int32_t index) {
    static const Image none;
    if (index < 1 || index > OPTION_LABEL_COUNT) return none;
    return g_settings.images.OptionLabelImages[index];
}

// The index is not checked, so callers must pass a StateTextIndex value.
const Image& StateText(int index) {
    return g_settings.images.StateTextImages[index];
}

// The values are slots in StateTextImages: renumbering one also means moving its picture.
enum StateTextIndex {
    TextFullScreen = 0,
    TextThumbnail = 1,
    TextFramed = 2,
    TextLock = 3,
    TextUnlock = 4,
    TextNormal = 5,
    TextGlow = 6,
    TextFloat = 7,
    TextActive = 8,
    TextDueToday = 9,
    TextCharging = 10,
    TextPavo = 11,
    TextPavoBT = 12,
    TextOnlyLocked = 13,
    TextAlways = 14,
    TextBTOnly = 15,
};

struct TwoStates {
    BYTE kind;
    int value1, value2;
};
// DrawItem searches this table before its switch, so a kind listed here never reaches a case
// there. A new kind with two fixed texts needs just a row here and a height in Advance.
constexpr TwoStates kTwoStates[] = {
    {KindSlideAnswer, TextOnlyLocked, TextAlways}, {KindShowBattery, TextCharging, TextAlways},
    {KindActionOnAc, TextUnlock, TextLock},        {KindPavoClose, TextPavo, TextPavoBT},
    {KindTextShadow, TextNormal, TextGlow},        {KindTaskCount, TextActive, TextDueToday},
    {KindTopCurtain, TextNormal, TextFloat},       {KindInCallLock, TextAlways, TextBTOnly},
};

// One row of a settings page; Y is the control top of its first row, x the page's shift.
void DrawItem(int i, const SettingsItem& item, LONG x, LONG Y, LONG h, LONG o, BYTE alpha) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    PageImages& im = g.images;
    const LONG W = ui.ScreenWidth;
    const LONG cx = x + ui.ControlX;
    const BYTE kind = item.kind;
    const LONG row2 = Y + ui.RowHeight;
    // The label pictures are kept by category and row, in step with the table's items; i must be
    // the row's index in the current category.
    const Image& label = im.ItemLabels[ui.CurrentCategory][i];
    const int32_t v = item.value;

    for (const TwoStates& t : kTwoStates) {
        if (t.kind == kind) {
            DrawTwoStateItem(i, cx, Y, h, StateText(t.value2), StateText(t.value1), alpha);
            return;
        }
    }
    switch (kind) {
    case KindSwitch:
        // The picture holds two halves side by side: the left one is shown for a value other than
        // 0, the right one for 0.
        DrawImageRect(im.OnOffImage, g.display, x + ui.OnOffX, Y, ui.OnOffHalfWidth, 0,
                      v ? 0 : ui.OnOffHalfWidth, 0, BlitCopy, alpha);
        return;
    case KindSeconds:
    case KindSecondsMax:
    case KindHundredMs:
    case KindMinutes:
    case KindNumber:
    case KindNumberAlt:
    case KindDays:
        // For these kinds 0 means off and gets its own look; the kinds with Zero in their names
        // and KindWrapNumber print 0 as a number.
        if (v == 0) {
            DrawOffItem(i, cx, Y, alpha);
        } else {
            LPCWSTR format = u"%d";
            if (kind == KindSeconds || kind == KindSecondsMax) format = u"%d s";
            if (kind == KindMinutes) format = u"%d m";
            // The value counts tenths of a second but is shown in milliseconds: 5 appears as 500.
            DrawNumberItem(i, cx, Y, h, format, kind == KindHundredMs ? v * 100 : v, alpha);
        }
        return;
    case KindNumberZero:
    case KindNumberZeroAlt:
    case KindWrapNumber:
        DrawNumberItem(i, cx, Y, h, u"%d", v, alpha);
        return;
    case KindCallerId:
        DrawThreeStateItem(i, cx, Y, h, StateText(TextFullScreen), StateText(TextThumbnail),
                           StateText(TextFramed), alpha);
        return;
    case KindDisplayMode:
    case KindAlign:
    case KindTextSize:
    case KindSliderAlign:
        DrawValueLabelItem(i, cx, Y, h, label, alpha);
        return;
    case KindPassword:
        DrawArrowItem(i, x, x + W - s(6), Y, h, o, alpha);
        return;
    case KindExceptions:
        // Y is the control's top; taking off o, the gap above the control, gives the top of the
        // row.
        DrawSelectionBar((BYTE)i, x, Y - o, alpha);
        return;
    case KindWeather:
        if (v == 0) {
            DrawOffItem(i, cx, Y, alpha);
            return;
        }
        // Value 0 was handled as off, so value 1 is the first label and needs no shift, unlike the
        // kinds drawn after the switch.
        DrawValueLabelItem(i, cx, Y, h, OptionLabel(v), alpha);
        DrawCentredLabel(label, x, row2, h, alpha);
        return;
    case KindWallpaper:
    case KindWallpaperL:
        DrawSelectionBar((BYTE)i, x, Y - o, alpha);
        DrawWideLabel(label, x, row2, h, alpha);
        return;
    case KindLockSound:
    case KindUnlockSound:
    case KindUnlockRunExe:
        DrawArrowItem(i, x, x + W - s(6), Y, h, o, alpha);
        DrawWideLabel(label, x, row2, h, alpha);
        return;
    case KindSleepTimer:
        DrawArrowItem(i, x, x + W - s(6), Y, h, o, alpha);
        DrawCentredLabel(label, x, row2, h, alpha);
        return;
    case KindWebLink:
        // Just the underline of a pressed link is drawn here; at rest the row adds nothing to the
        // background.
        if (item.pressedPart) {
            LONG left = x + (W - ui.AboutBannerWidth) / 2;
            SelectBrush(g.display, &g.brushes.SelectionBrush);
            FillDisplayRect(g.display, left, Y - s(5), left + ui.AboutBannerWidth, Y - s(5) + s(2),
                            AlphaOpaque);
        }
        return;
    case KindDonate: {
        const Image& button = im.DonateButtonImage;
        const LONG half = ui.ButtonHalfWidth;
        const LONG bx = x + (W - half) / 2, by = Y + s(15);
        // The left half is the button at rest. When pressed, the right half is drawn over both it
        // and its text.
        DrawImageRect(button, g.display, bx, by, half, 0, 0, 0, BlitColorKey, alpha);
        SIZE t = GetImageSize(im.DonateTextImage);
        Blit(im.DonateTextImage, bx + (half - t.cx) / 2, by + (button.height - t.cy) / 2,
             BlitColorKey, alpha);
        if (item.pressedPart)
            DrawImageRect(button, g.display, bx, by, half, 0, half, 0, BlitColorKey, alpha);
        return;
    }
    }
    // These kinds are told apart by number, so a change to the kind values must keep the ranges
    // here and in Advance in step. Their values count from 0 and the labels from 1, hence v + 1.
    if (Between(kind, 30, 35) || Between(kind, 51, 55)) {
        DrawValueLabelItem(i, cx, Y, h, OptionLabel(v + 1), alpha);
        if (Between(kind, 30, 35)) {
            if (kind != 33) DrawCentredLabel(label, x, row2, h, alpha);
        } else if (row2 > 0) {
            if (kind == KindPasswordTime)
                DrawCentredLabel(label, x, row2, h, alpha);
            else
                DrawWideLabel(label, x, row2, h, alpha);
        }
    }
}

// How far a row moves the next one down.
LONG Advance(BYTE kind) {
    // Must agree with what DrawItem paints: a kind with a second line under its control needs two
    // row heights, or the next row would cover it. A kind matching no test takes no height.
    const PageUiState& ui = g_settings.ui;
    if (kind == KindHeader) return ui.HeaderRowHeight;
    if (Between(kind, 1, 25) || kind == KindExceptions) return ui.RowHeight;
    if (Between(kind, 30, 35) || Between(kind, 50, 55) || Between(kind, 61, 66))
        return 2 * ui.RowHeight;
    return 0;
}

void DrawPressedOn(const Image& under, LONG x, LONG y, BYTE alpha) {
    const Image& pressed = g_settings.images.PressedButtonImage;
    SIZE u = GetImageSize(under), p = GetImageSize(pressed);
    // Centres the pressed picture on the button, whatever their sizes; if it is the larger one,
    // the offset turns negative and it reaches out on both sides.
    Blit(pressed, x + (u.cx - p.cx) / 2, y + (u.cy - p.cy) / 2, BlitColorKey, alpha);
}

void DrawConfirmButton(LONG x, LONG text_x, LONG text_y, const Image& text, bool pressed,
                       BYTE alpha) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    const Image& button = g.images.ConfirmButtonImage;
    DrawImageRect(button, g.display, x, ui.ConfirmButtonY, ui.ButtonWidth, ui.ButtonHeight, 0, 0,
                  BlitColorKey, alpha);
    Blit(text, text_x, text_y, BlitColorKey, alpha);
    // Drawn last and faintly, so the text stays readable through it. The smaller alpha wins, so
    // during a fade-in the pressed look is never stronger than the button.
    if (pressed)
        DrawImageRect(button, g.display, x, ui.ConfirmButtonY, ui.ButtonWidth, ui.ButtonHeight,
                      ui.ButtonWidth, 0, BlitColorKey,
                      std::min<BYTE>(alpha, PRESSED_FRAME_ALPHA_MAX));
}

} // namespace

void DrawMenu(LONG x, BYTE alpha) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    // The background starts half a screen above the page's top. Pulling the page down past its end
    // therefore uncovers more background instead of an empty band.
    Blit(g.images.MenuBackground, x, ui.ScrollOffset - ui.HalfScreenHeight, BlitCopy, alpha);
    if (ui.HighlightedRow == NO_ROW) return;
    for (int i = 0; i < CATEGORY_COUNT; i++)
        DrawSelectionBar((BYTE)i, x, ui.ScrollOffset + s(40) + i * ui.RowHeight, alpha);
}

void DrawSettingsPage(LONG x, BYTE alpha) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    Blit(g.images.PageBackground, x, ui.ScrollOffset - ui.HalfScreenHeight, BlitCopy, alpha);
    // Checked before the category is used as an index into the table and the label pictures.
    if (ui.CurrentCategory >= CATEGORY_COUNT) return;
    const LONG h = GetImageSize(g.images.OnOffImage).cy;
    // The on/off picture's height stands for all controls. With rows of 40 and a picture of 24 the
    // gap is 8, so the first control starts 48 below the scroll offset at scale 1.
    const LONG o = (ui.RowHeight - h) / 2;
    LONG y = ui.ScrollOffset + s(40) + o;
    const SettingsCategory& c = g.table.categories[ui.CurrentCategory];
    for (int i = 0; i < c.count && i < ITEMS_PER_CATEGORY; i++) {
        const SettingsItem& item = g.table.items[ui.CurrentCategory][i];
        const LONG Y = y;
        const LONG advance = Advance(item.kind);
        const LONG rows = advance > ui.RowHeight ? 2 : 1;
        // Skips rows that lie wholly above the screen: with rows of 40, a single one at -40 ends
        // at 0 and is left out, one at -39 is drawn. Its height still counts, or the rows below
        // would slide up.
        if (Y + rows * ui.RowHeight >= 1) DrawItem(i, item, x, Y, h, o, alpha);
        y += advance;
        // A row that takes no height (the About page's link and button) has no veil.
        if (IsItemDisabled(i) && y - s(7) > Y - s(4)) {
            // Laid over the finished row, so a disabled item stays visible under the veil. The cap
            // keeps it thin at full alpha, and a fade-in can only make it thinner.
            SelectBrush(g.display, &g.brushes.DisabledBrush);
            FillDisplayRect(g.display, x + s(10), Y - s(4), x + ui.ScreenWidth - s(10), y - s(7),
                            std::min<BYTE>(alpha, VEIL_ALPHA_MAX));
        }
        // The rows run downwards, so once one starts below the screen the rest do too.
        if (y > ui.ScreenHeight) break;
    }
}

void DrawLanguagePage() {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    ClearBackBuffer(g.display, 255);
    // The list comes before the band, which hides rows scrolled up under the title.
    g.images.List.Draw(ui.ScrollOffset, ui.FlingVelocity);
    DrawListBand();
    SIZE t = GetImageSize(g.images.PanelImage);
    Blit(g.images.PanelImage, (ui.ScreenWidth - t.cx) / 2, ui.StatusBarHeight + (s(40) - t.cy) / 2,
         BlitColorKey, AlphaOpaque);
}

void DrawExceptionPage() {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    PageImages& im = g.images;
    ClearBackBuffer(g.display, 255);
    im.List.Draw(ui.ScrollOffset, ui.FlingVelocity);
    DrawListBand();
    SIZE title = GetImageSize(im.PanelImage), hint = GetImageSize(im.HintImage);
    // Title and hint are centred as one block. At scale 1, heights of 16 and 10 in the band of 40
    // leave 7 above, less one ScaledPixel; the hint follows 2 below the title.
    LONG y = ui.StatusBarHeight + (s(40) - title.cy - hint.cy) / 2 - ui.ScaledPixel;
    Blit(im.PanelImage, (ui.ScreenWidth - title.cx) / 2, y, BlitColorKey, AlphaOpaque);
    Blit(im.HintImage, (ui.ScreenWidth - hint.cx) / 2, y + title.cy + s(2), BlitColorKey,
         AlphaOpaque);
    SIZE add = GetImageSize(im.AddButtonImage);
    LONG add_x = ui.ScaledPixel, add_y = ui.StatusBarHeight + (s(40) - add.cy) / 2;
    Blit(im.AddButtonImage, add_x, add_y, BlitColorKey, AlphaOpaque);
    if (ui.AddButtonPressed) DrawPressedOn(im.AddButtonImage, add_x, add_y, AlphaOpaque);
}

void DrawScrollBar(LONG x) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    // A page that fits has no bar, and a page shifted sideways does not show one.
    if (ui.ScrollMin == 0 || x != 0) return;
    if (ui.ScrollBarAlpha && ui.ScrollBarRange != 0) {
        // Offset and range are both negative, so p is positive: offset -415 of range -830 on a
        // screen 800 high gives 415 * 750 / 830 = 375. The product is taken in 64 bits.
        LONG p = (LONG)((int64_t)ui.ScrollOffset * (ui.ScreenHeight - s(50)) / ui.ScrollBarRange);
        LONG top = p + ui.StatusBarHeight - ui.ScrollBarLength / 4;
        SelectBrush(g.display, &g.brushes.SelectionBrush);
        FillDisplayRect(g.display, ui.ScrollBarX, top, ui.ScrollBarRight, top + ui.ScrollBarLength,
                        ui.ScrollBarAlpha);
    }
    // Changes the alpha for the next frame: 4 more per frame while the page moves, full after
    // five, then 1 less per frame at rest, gone after twenty.
    if (ui.Dragging || ui.FlingVelocity != 0.0)
        ui.ScrollBarAlpha =
            (BYTE)std::min<int>(ui.ScrollBarAlpha + SCROLL_BAR_ALPHA_STEP, SCROLL_BAR_ALPHA_MAX);
    else if (ui.ScrollBarAlpha > 0)
        ui.ScrollBarAlpha--;
}

void DrawButtonBar(LONG x, BYTE alpha) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    PageImages& im = g.images;
    // A pending question takes the place of the four buttons, and the early returns keep them from
    // being drawn.
    if (ui.PendingConfirm) {
        DrawStrip(im.BottomBarStrip, x, ui.ButtonBarTop - s(20), 0, alpha);
        // Yes also looks pressed while the program quits, after the pen has been lifted.
        DrawConfirmButton(x + ui.YesButtonX, x + ui.YesTextX, ui.YesTextY, im.YesImage,
                          ui.ConfirmYesPressed || ui.Quitting, alpha);
        DrawConfirmButton(x + ui.NoButtonX, x + ui.NoTextX, ui.NoTextY, im.NoImage,
                          ui.ConfirmNoPressed, alpha);
        // PendingConfirm counts from 1, since 0 means no question. A number without a text still
        // gets its Yes and No buttons.
        int index = ui.PendingConfirm - 1;
        if (index >= (int)(sizeof im.ConfirmTexts / sizeof im.ConfirmTexts[0])) return;
        const Image& q = im.ConfirmTexts[index];
        SIZE qs = GetImageSize(q), ok = GetImageSize(im.OkQuestionImage);
        // Both pictures are centred as one line, the second directly after the first.
        LONG qx = x + (ui.ScreenWidth - qs.cx - ok.cx) / 2;
        Blit(q, qx, ui.ButtonBarTop - s(15), BlitColorKey, alpha);
        Blit(im.OkQuestionImage, qx + qs.cx, ui.ButtonBarTop - s(15), BlitColorKey, alpha);
        return;
    }
    // Opaque even while the page fades in, so just the buttons on the bar take the alpha.
    DrawStrip(im.BottomBarStrip, x, ui.BottomBarTop, 0, AlphaOpaque);
    // Dimming changes the look alone: an alpha of 200 becomes 50. Whether a press has an effect is
    // not decided here.
    const bool back_dim = ui.PageState == State_Menu || g_theme_job.ThemeJobState != ThemeIdle;
    const bool edit_dim = ui.PageState == State_SleepTimer || ui.PageState == State_Theme;
    // The order back, save, default, exit is also that of BarButtonImages and BottomButtonPressed;
    // all of these must change together.
    const LONG xs[4] = {ui.BackButtonX, ui.SaveButtonX, ui.DefaultButtonX, ui.ExitButtonX};
    const LONG ys[4] = {ui.BackButtonY, ui.SaveButtonY, ui.DefaultButtonY, ui.ExitButtonY};
    const BYTE alphas[4] = {back_dim ? (BYTE)(alpha / 4) : alpha,
                            edit_dim ? (BYTE)(alpha / 4) : alpha,
                            edit_dim ? (BYTE)(alpha / 4) : alpha, alpha};
    for (int i = 0; i < 4; i++)
        Blit(im.BarButtonImages[i], x + xs[i], ys[i], BlitColorKey, alphas[i]);
    for (int i = 0; i < 4; i++)
        if (ui.BottomButtonPressed[i])
            DrawPressedOn(im.BarButtonImages[i], x + xs[i], ys[i], alpha);
}

void AnimateScroll() {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    const Image& ticker = g.images.TickerImage;
    // A position above 0 is drawn at 0, so a positive start value acts as a delay during which the
    // text stands still.
    Blit(ticker, (LONG)std::min(ui.TickerPosition, 0.0), ui.TickerY, BlitColorKey, TICKER_ALPHA);
    // Stops when the text's end reaches TickerStopWidth: with a width of 480 and a picture of 900,
    // at -420.
    if (ui.TickerPosition <= ui.TickerStopWidth - GetImageSize(ticker).cx) return;
    DWORD now = GetTickCount();
    DWORD e = now - ui.TickerLastTick;
    // The step follows the elapsed time, 60 ms at a ScaledPixel of 2 giving one pixel. After a
    // longer gap it is a fixed half ScaledPixel, so the text does not jump after a pause.
    double step = e < TICKER_GAP_MS ? e / 120.0 * ui.ScaledPixel : (double)(ui.ScaledPixel / 2);
    ui.TickerPosition -= step;
    ui.TickerLastTick = now;
}

void DrawCurrentPage(LONG x, BYTE alpha) {
    // Only the menu and settings pages use both shift and alpha; the keypad takes the shift, and
    // the others draw at their fixed place in full strength.
    switch (g_settings.ui.PageState) {
    case State_Menu:
        DrawMenu(x, alpha);
        DrawScrollBar(x);
        break;
    case State_Settings:
        DrawSettingsPage(x, alpha);
        DrawScrollBar(x);
        break;
    case State_Password:
        DrawKeypadPage(x);
        break;
    case State_SleepTimer:
        DrawSleepTimerPage();
        break;
    case State_Theme:
        DrawThemePage();
        break;
    case State_Language:
        DrawLanguagePage();
        break;
    case State_Exception:
        DrawExceptionPage();
        break;
    }
}

void DrawSettingsFrame() {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    BeginFrame(g.display);
    DrawCurrentPage(0, AlphaOpaque);
    DrawSettingsStatusBar();
    // Dims what is drawn so far. The button bar and the progress overlay come later and stay
    // bright, which makes the question or the running job stand out.
    if (ui.PendingConfirm || g_theme_job.ThemeJobState != ThemeIdle)
        DimBackBuffer(g.display, DIM_LEVEL);
    // The keypad page has no button bar.
    if (ui.PageState != State_Password) DrawButtonBar(0, AlphaOpaque);
    DrawProgressOverlay();
    AnimateScroll();
    EndFrame(g.display);
    PresentFrame(g.display);
}

void DrawFadeInFrame(LONG dy, BYTE alpha) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    DWORD start = GetTickCount();
    // Moves the real scroll offset, so the dy of all frames together must lead exactly to the
    // offset where the page is to rest.
    ui.ScrollOffset += dy;
    // The band above the rising page: the top of the background of the page shown.
    const Image& page =
        ui.PageState == State_Menu ? g.images.MenuBackground : g.images.PageBackground;
    // Painted opaque before the page, it covers what the last frame left there; the faded page is
    // then blended on top.
    DrawImageRect(page, g.display, 0, 0, GetImageSize(page).cx, ui.HalfScreenHeight, 0, 0,
                  BlitSrcCopy, AlphaOpaque);
    DrawCurrentPage(0, alpha);
    DrawButtonBar(0, alpha);
    AnimateScroll();
    // Drawn after the page, which may reach up under the status bar while it rises.
    DrawSettingsStatusBar();
    PresentFrame(g.display);
    DWORD used = GetTickCount() - start;
    // Sleeps for what is left of the frame: 20 ms of drawing leave 30. The test keeps the unsigned
    // difference from wrapping when drawing took longer.
    if (used < MIN_SLIDE_FRAME_MS) Sleep(MIN_SLIDE_FRAME_MS - used);
}
