// The sleep-timer page: the wheel background, cover and Start button stamped once, the
// two wheels and their unit labels drawn each frame, and Start arming the timer.
#include "backgrounds.h"
#include "settings_globals.h"
#include "settings_shell.h"
#include "special_pages.h"
#include "page_operations.h"
#include "value_labels.h"

#include "device_queries.h"
#include "settings_log.h"
#include "sleep_timer.h"

#include "common/draw.h"
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "registry/registry.h"
#include "time/time.h"
#include "text/wprintf.h"

#include <algorithm>
#include <cstring>

namespace {

// Builds the sleep-timer page on entry, redraws its moving parts each frame and turns a tap on
// Start into an armed timer. LoadSleepTimerGraphics stamps the fixed background into
// SpecialPageImage and works out the layout that drawing and pen handling later read from
// g_settings.special.sleep. A wheel's position is an offset, 0 at value 0 and lower by WheelStep
// for each higher value; drawing splits it into a value and a remainder. The pen-down marks a
// press or begins a drag, and the pen-up decides whether to arm.
constexpr COLORREF DARK_TEXT = 0x050505;
// Digits are rendered on this grey and later blitted with BlitColorKey, so it has to differ from
// DARK_TEXT. Each colour here has three equal bytes, which makes COLORREF's blue-green-red order
// irrelevant.
constexpr COLORREF DIGIT_KEY = 0x828282;
constexpr COLORREF LABEL_BACK = 0xC8C8C8;
constexpr COLORREF WHITE = 0xFFFFFF;

LONG s(LONG n) {
    return ScaleForDpi(n);
}

SleepTimerPage& Page() {
    return g_settings.special.sleep;
}

void Blit(const Image& image, LONG x, LONG y) {
    DrawImageRect(image, g_settings.display, x, y, 0, 0, 0, 0, BlitColorKey, AlphaOpaque);
}

void RenderWithFont(Image& image, HFONT font, LPCWSTR text, COLORREF colour, COLORREF back,
                    UINT flags) {
    RenderTextWithFont(image, g_settings.display, font, colour, text, flags, 0, 0, 0, back, FALSE,
                       0);
}

// The wheel background squeezed into the height left for it (its height when it fits).
LONG StampWheelBackground(LONG available) {
    SettingsGlobals& g = g_settings;
    Image& page = g.images.SpecialPageImage;
    Image& roll = g.images.ScratchImage;
    // Without the picture the band still gets the height left for it, cut off at 0, so the layout
    // can go on.
    if (!LoadPageGfx(roll, u"srroll.png")) return std::max<LONG>(available, 0);
    // A roll of 240 rows with 204 available is scaled to 204; with 300 available, or with none
    // left, it is drawn at its own 240 and that height is returned.
    if (available > 0 && available < roll.height) {
        Image squeezed;
        if (ResizeImage(squeezed, g.display, roll, roll.width, available))
            DrawImageOnImage(page, g.display, squeezed, (g.ui.ScreenWidth - squeezed.width) / 2,
                             Page().WheelTop, 0, 0, 0, 0, BlitCopy, AlphaOpaque);
    } else {
        DrawImageOnImage(page, g.display, roll, (g.ui.ScreenWidth - roll.width) / 2,
                         Page().WheelTop, 0, 0, 0, 0, BlitCopy, AlphaOpaque);
        available = roll.height;
    }
    // ScratchImage is shared with MakeSpecialPageBackground, so it is emptied once the roll is on
    // the page.
    ResetImage(roll, TRUE);
    return available;
}

// Renders digits and labels once and takes the wheel's measures from them. One cell width, the
// widest digit plus a gap, serves for all ten, so numbers keep their column while they scroll.
void RenderWheelTexts() {
    SettingsGlobals& g = g_settings;
    SleepTimerPage& p = Page();
    HFONT font = CreateUiFont(s(18), 700);
    LONG widest = 0;
    for (int i = 0; i < 10; i++) {
        WCHAR digit[4];
        _snwprintf(digit, 4, u"%d", i);
        RenderWithFont(p.WheelDigitImages[i], font, digit, DARK_TEXT, DIGIT_KEY, 0);
        widest = std::max(widest, p.WheelDigitImages[i].width);
    }
    p.DigitCellWidth = widest + s(2);
    // Digits 21 high with ScaledPixel 1 give a step of (21 - 1) * 2 = 40. Drawing and snapping
    // divide by the step and return early when it is 0 or less.
    p.WheelStep = (p.WheelDigitImages[0].height - g.ui.ScaledPixel) * 2;
    const UiTexts& t = g.texts;
    RenderWithFont(p.HourLabelImage, font, t.HourText, DARK_TEXT, LABEL_BACK, DT_SINGLELINE);
    RenderWithFont(p.HoursLabelImage, font, t.HoursText, DARK_TEXT, LABEL_BACK, DT_SINGLELINE);
    RenderWithFont(p.MinLabelImage, font, t.MinText, DARK_TEXT, LABEL_BACK, DT_SINGLELINE);
    RenderWithFont(p.MinsLabelImage, font, t.MinsText, DARK_TEXT, LABEL_BACK, DT_SINGLELINE);
    RenderWithFont(p.StartTextImage, font, t.SleepStartText, WHITE, 0, 0);
    DeleteObject(font);
}

// ButtonHalfWidth is the button's full width on screen, because its picture holds two looks side
// by side. The left and top edges count as inside, the right and bottom ones do not.
bool InStartButton(LONG x, LONG y) {
    const SleepTimerPage& p = Page();
    return x >= p.StartButtonX && x < p.StartButtonX + g_settings.ui.ButtonHalfWidth &&
           y >= p.StartButtonY && y < p.StartButtonY + p.SleepButtonImage.height;
}

// What the registry holds, so the row never shows a timer that was not stored.
void ReadBackStoredTimer() {
    BYTE stored[SLEEP_TIMER_BYTES] = {};
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD type = 0, size = sizeof stored;
        // A missing value, another type or another length all count as no timer. The bytes are
        // cleared again because the query can have filled them before the type or length is
        // rejected.
        if (RegQueryValueExW(key, u"SleepTimer", nullptr, &type, stored, &size) != ERROR_SUCCESS ||
            type != REG_BINARY || size != sizeof stored)
            memset(stored, 0, sizeof stored);
        RegCloseKey(key);
    }
    memcpy(g_values.SleepTimer, stored, sizeof stored);
}

void LeaveSleepTimerPage() {
    // The slide runs before the unload, which empties SpecialPageImage and the wheel pictures, so
    // they are still loaded during it.
    SlideBackFromSleepTimer();
    UnloadSleepTimerGraphics();
    g_settings.ui.PageState = State_Settings;
}

} // namespace

// Returns 0 when no background could be made; a missing picture further on does not stop the load.
// The order matters: the button's height limits the wheel, WheelTop must be set before
// StampWheelBackground reads it, and the Start text must be rendered before it can be centred.
int LoadSleepTimerGraphics() {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    SleepTimerPage& p = Page();
    if (DebugLog()) WriteLog(u"Timer loading gfx");
    const LONG W = ui.ScreenWidth;
    if (!MakeSpecialPageBackground()) return 0;
    StampTitle(g.images.SpecialPageImage, g.texts.SleepTimerTitle, s(16), 0, false);

    LoadPageGfx(p.SleepButtonImage, u"buttonLG.png");
    ui.ButtonHalfWidth = p.SleepButtonImage.width / 2;
    const LONG button_height = p.SleepButtonImage.height;
    p.WheelTop = s(40);
    // Leaves room for the button and two gaps. With s(n) equal to n, BottomBarTop 300 and a button
    // 40 high, 300 - 40 - 40 - 16 gives 204 rows: the band ends at 244 and the button starts at
    // 252.
    const LONG wheel = StampWheelBackground(ui.BottomBarTop - p.WheelTop - button_height - s(16));
    p.WheelBottom = p.WheelTop + wheel;

    LoadPageGfx(p.WheelCoverImage, u"srcover.png");
    p.WheelCoverY = p.WheelTop + (wheel - p.WheelCoverImage.height) / 2;
    RenderWheelTexts();

    p.StartButtonX = (W - ui.ButtonHalfWidth) / 2;
    p.StartButtonY = ui.BottomBarTop - button_height - s(8);
    p.StartTextX = (W - p.StartTextImage.width) / 2;
    p.StartTextY = (button_height - p.StartTextImage.height) / 2 + p.StartButtonY;
    p.HourOffset = p.MinuteOffset = 0;
    p.StartPressed = 0;

    // The finished page goes to the back buffer first, since FlattenSpecialPage takes its picture
    // from there.
    CopyImageToBackBuffer(g.images.SpecialPageImage, g.display, AlphaOpaque);
    FlattenSpecialPage();
    return 1;
}

void UnloadSleepTimerGraphics() {
    SettingsGlobals& g = g_settings;
    SleepTimerPage& p = Page();
    ResetImage(g.images.SpecialPageImage, TRUE);
    for (Image& digit : p.WheelDigitImages)
        ResetImage(digit, TRUE);
    for (Image* image : {&p.HourLabelImage, &p.HoursLabelImage, &p.MinLabelImage, &p.MinsLabelImage,
                         &p.StartTextImage, &p.WheelCoverImage})
        ResetImage(*image, TRUE);
    p.StartPressed = 0;
    if (DebugLog()) WriteLog(u"Timer Unloading gfx");
}

void DrawSleepTimerPage() {
    SettingsGlobals& g = g_settings;
    const PageUiState& ui = g.ui;
    SleepTimerPage& p = Page();
    // Restoring the whole page wipes the wheels' last position before they are drawn at the new
    // one.
    CopyImageToBackBuffer(g.images.SpecialPageImage, g.display, AlphaOpaque);
    if (p.WheelStep <= 0) return;
    const LONG W = ui.ScreenWidth;
    const LONG x0 = (W - p.WheelCoverImage.width) / 2;
    const LONG label_y = p.WheelCoverY + (p.WheelCoverImage.height - p.MinLabelImage.height) / 2;

    // Offset -90 with a step of 40 gives hour 2 and remainder -10: the 2 is drawn 10 rows above
    // the label line, the 3 follows 30 below it. Offset 10, past the upper end, gives hour 0 drawn
    // 10 rows lower, since integer division cuts toward zero.
    const int hours = -p.HourOffset / p.WheelStep;
    DrawWheelColumn(x0 + p.DigitCellWidth, label_y + p.HourOffset % p.WheelStep, hours, 24);
    Blit(hours < 2 ? p.HourLabelImage : p.HoursLabelImage, x0 + 3 * p.DigitCellWidth + s(2),
         label_y);

    const int minutes = -p.MinuteOffset / p.WheelStep;
    DrawWheelColumn(W / 2 + p.DigitCellWidth, label_y + p.MinuteOffset % p.WheelStep, minutes, 60);
    Blit(minutes > 1 ? p.MinsLabelImage : p.MinLabelImage, W / 2 + 3 * p.DigitCellWidth + s(2),
         label_y);

    // The cover lies over digits and labels, so it has to follow them.
    Blit(p.WheelCoverImage, x0, p.WheelCoverY);
    const LONG half = ui.ButtonHalfWidth;
    DrawImageRect(p.SleepButtonImage, g.display, p.StartButtonX, p.StartButtonY, half, 0, 0, 0,
                  BlitColorKey, AlphaOpaque);
    Blit(p.StartTextImage, p.StartTextX, p.StartTextY);
    // The right half of the button picture is the pressed look, laid over the normal one at the
    // same place.
    if (p.StartPressed)
        DrawImageRect(p.SleepButtonImage, g.display, p.StartButtonX, p.StartButtonY, half, 0, half,
                      0, BlitColorKey, AlphaOpaque);
}

// Both edges are outside: a band from 40 to 244 accepts rows 41 to 243.
bool InsideWheelBand(LONG y) {
    const SleepTimerPage& p = Page();
    return y > p.WheelTop && y < p.WheelBottom;
}

void SleepTimerPenDown(LONG x, LONG y) {
    PageUiState& ui = g_settings.ui;
    SleepTimerPage& p = Page();
    if (y >= ui.BottomBarTop) return;
    p.StartPressed = InStartButton(x, y) ? 1 : 0;
    if (p.StartPressed) {
        ui.RedrawPending = 1;
    } else if (y >= p.WheelTop && y < p.WheelBottom) {
        // Taking hold of a wheel ends a running fling; the pen's row and the tick are the starting
        // point for measuring the drag.
        ui.Dragging = 1;
        ui.LastPenY = y;
        ui.LastMoveTick = GetTickCount();
        ui.FlingVelocity = 0;
        ui.FlingTime = 0;
    } else {
        ui.HighlightedRow = NO_ROW;
    }
}

void SleepTimerPenUp(LONG x, LONG y) {
    SleepTimerPage& p = Page();
    // Press and release must both hit the button, so sliding off before letting go cancels the
    // start.
    const bool start = p.StartPressed && InStartButton(x, y);
    p.StartPressed = 0;
    if (!start) return;
    if (ArmSleepTimer(p.HourOffset, p.MinuteOffset, p.WheelStep)) {
        UpdateSleepTimerLabel();
        FinishAndQuit();
        return;
    }
    // When arming fails, g_values is refreshed from the registry before the label is updated, and
    // the program stays open on the settings page.
    ReadBackStoredTimer();
    UpdateSleepTimerLabel();
    LeaveSleepTimerPage();
}
