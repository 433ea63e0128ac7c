// The password keypad's pictures: the grid stamped on the page, the prompt band, the
// four boxes with a mark for each digit entered (never the digit) and the pressed key.
#include "settings_globals.h"
#include "special_pages.h"

#include "device_queries.h"
#include "settings_log.h"

#include "common/draw.h"
#include "common/image_load.h"
#include "common/image_transform.h"
#include "common/log.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "font/font.h"
#include "gdi/gdi.h"
#include "password.h"
#include "text/wprintf.h"

#include <algorithm>

namespace {

// Loads and renders the keypad's pictures, stamps the key grid once into the page image, and then
// draws only what changes on top of it. Loading also picks the first stage from whether a password
// record exists. Cells are numbered from the bottom left, three to a row going up, and stamping,
// the pressed tint and both hit tests must agree on this. Sizes come from the loaded pictures, so
// the box, key and prompt images must exist before the layout is worked out.
constexpr COLORREF WHITE = 0xFFFFFF;
constexpr BYTE PROMPT_BAND_ALPHA = 18;
constexpr BYTE ERROR_BAND_ALPHA = 16;
constexpr BYTE KEY_PRESS_ALPHA = 20;

LONG s(LONG n) {
    return ScaleForDpi(n);
}

KeypadPage& Pad() {
    return g_settings.special.keypad;
}

LONG KeyWidth() {
    return Pad().PasswordKeyImage.width;
}

LONG KeyHeight() {
    return Pad().PasswordKeyImage.height;
}

// Centres three keys: a 480 screen with keys 150 wide leaves 30, so the grid starts at 15.
LONG GridLeft() {
    return (g_settings.ui.ScreenWidth - 3 * KeyWidth()) / 2;
}

LONG PromptBarHeight() {
    return 2 * Pad().KeypadSpacing + Pad().PasswordPromptImage.height;
}

void RenderPrompt(LPCWSTR text) {
    SettingsGlobals& g = g_settings;
    RenderText(Pad().PasswordPromptImage, g.display, Pad().PromptFontHeight, 600, WHITE, text, 0, 0,
               0, 0, 0, g_store.TextShadowOn, g_store.ShadowOffset);
}

void Centre(const Image& image, LONG x, LONG y, LONG w, LONG h) {
    DrawImageRect(image, g_settings.display, x + (w - image.width) / 2, y + (h - image.height) / 2,
                  0, 0, 0, 0, BlitColorKey, AlphaOpaque);
}

void RenderKeyImages() {
    SettingsGlobals& g = g_settings;
    KeypadPage& k = Pad();
    // One font serves all ten digits and is deleted after the loop. Its size follows the key's
    // width: 140 gives 40.
    HFONT font = CreateUiFont((LONG)(KeyWidth() / 3.5), 700);
    for (int i = 0; i < 10; i++) {
        WCHAR digit[4];
        _snwprintf(digit, 4, u"%d", i);
        RenderTextWithFont(k.KeyImages[i], g.display, font, WHITE, digit, 0, 0, 0, 0, 0,
                           g_store.TextShadowOn, g_store.ShadowOffset);
    }
    DeleteObject(font);
    LoadPageGfx(k.KeyImages[KEY_MARK], u"pwasterik.png");
    RenderText(k.KeyImages[KEY_CANCEL], g.display, s(13), 700, WHITE, g.texts.CancelText, 0, 0, 0,
               0, 0, FALSE, 0);
    LoadPageGfx(k.KeyImages[KEY_BACK], u"pwback.png");
}

void StampKeyGrid() {
    SettingsGlobals& g = g_settings;
    KeypadPage& k = Pad();
    Image& page = g.images.SpecialPageImage;
    const LONG kw = KeyWidth(), kh = KeyHeight(), x0 = GridLeft();
    LONG y = k.KeypadBottomRowY;
    int j = 0;
    // Rows are stamped from the bottom up while j runs on, so KeyOrder lists the bottom row first.
    for (int row = 0; row < 4; row++, y -= kh) {
        LONG x = x0;
        for (int cell = 0; cell < 3; cell++, j++, x += kw) {
            DrawImageOnImage(page, g.display, k.PasswordKeyImage, x, y, 0, 0, 0, 0, BlitSrcCopy,
                             AlphaOpaque);
            const Image& label = k.KeyImages[KeyOrder[j]];
            DrawImageOnImage(page, g.display, label, x + (kw - label.width) / 2,
                             y + (kh - label.height) / 2, 0, 0, 0, 0, BlitColorKey, AlphaOpaque);
        }
    }
}

} // namespace

void WipePasswordFields(KeypadPage& k) {
    WipePasswordBytes(k.KeypadDigits, sizeof k.KeypadDigits);
    WipePasswordBytes(k.FirstEntry, sizeof k.FirstEntry);
}

// KeypadKey takes a zero slot as empty, so wiping the digits also starts a new entry.
void ClearKeypadDigits() {
    WipePasswordBytes(Pad().KeypadDigits, sizeof Pad().KeypadDigits);
}

LONG KeypadBoxWidth() {
    return Pad().PasswordBoxImage.width;
}

void ReplaceKeypadPrompt(LPCWSTR text) {
    ClearKeypadDigits();
    RenderPrompt(text);
}

int LoadKeypadGraphics() {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    KeypadPage& k = Pad();
    if (DebugLog()) WriteLog(u"PW loading gfx");
    const LONG W = ui.ScreenWidth, H = ui.ScreenHeight;
    LoadPageGfx(k.PasswordBoxImage, u"pwbox.png");
    LoadPageGfx(k.PasswordKeyImage, u"pwkey.png");
    // Needs the key picture loaded above, because the digit font is sized from its width.
    RenderKeyImages();

    k.PromptFontHeight = (BYTE)s(16);
    // Rendered now for its height, which the spacing below needs. If a record exists, the prompt
    // is replaced further down.
    RenderPrompt(g.texts.EnterNewPwText);
    const LONG room = H - 4 * KeyHeight() - k.PasswordPromptImage.height -
                      k.PasswordBoxImage.height - ui.StatusBarHeight;
    // DrawKeypadPage puts four spacings above the boxes, hence the quarter. Unscaled, a room of 40
    // gives 10, a room of 274 gives 68 cut to 12, and a negative room gives 0. PromptBarHeight
    // uses the result, so this must precede the resize.
    k.KeypadSpacing = (BYTE)std::clamp<LONG>(room / 4, 0, s(12));
    std::fill(std::begin(k.KeypadPressed), std::end(k.KeypadPressed), 0);
    ResizeImage(k.PromptBarImage, g.display, g.images.TopBarImage, 1, PromptBarHeight());
    ClearKeypadDigits();

    // Puts the top row at the screen height less four keys, the same top edge that the hit tests
    // use.
    k.KeypadBottomRowY = H - KeyHeight();
    if (!MakeSpecialPageBackground()) return 0;
    StampKeyGrid();

    if (ClassifyPasswordRecord(g_values.SavedPassword, g_values.SavedPasswordSize) !=
        PASSWORD_NONE) {
        k.KeypadStage = 0;
        RenderPrompt(g.texts.EnterOldPwText);
        // A wait that still runs from this run's wrong entries goes on.
        k.ShownWaitSeconds = 0;
        RefreshKeypadWait();
    } else {
        k.KeypadStage = 1;
    }
    WipePasswordBytes(k.FirstEntry, sizeof k.FirstEntry);

    k.KeypadError = 0;
    CopyImageToBackBuffer(g.images.SpecialPageImage, g.display, AlphaOpaque);
    DrawImage(k.PromptBarImage, g.display, 0, ui.StatusBarHeight, 0, W, 0, BlitCopy,
              PROMPT_BAND_ALPHA);
    FlattenSpecialPage();
    return 1;
}

void UnloadKeypadGraphics() {
    SettingsGlobals& g = g_settings;
    KeypadPage& k = Pad();
    // The entries are wiped here, but the count of wrong entries and a running wait are left
    // alone, so leaving the keypad does not end the wait.
    WipePasswordFields(k);
    ResetImage(g.images.SpecialPageImage, TRUE);
    ResetImage(k.PasswordPromptImage, TRUE);
    for (Image& image : k.KeyImages)
        ResetImage(image, TRUE);
    ResetImage(k.PasswordKeyImage, TRUE);
    ResetImage(k.PasswordBoxImage, TRUE);
    ResetImage(k.PromptBarImage, TRUE);
    std::fill(std::begin(k.KeypadPressed), std::end(k.KeypadPressed), 0);
    k.HeldKey = 0;
    if (DebugLog()) WriteLog(u"PW Unloading gfx");
}

// x shifts only the prompt and the boxes with their marks; the page, the error band and the
// pressed keys stay in place.
void DrawKeypadPage(LONG x) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    KeypadPage& k = Pad();
    Display& d = g.display;
    const LONG W = ui.ScreenWidth;
    CopyImageToBackBuffer(g.images.SpecialPageImage, d, AlphaOpaque);
    if (k.KeypadError) {
        Brush* old = SelectBrush(d, &g.brushes.ErrorBrush);
        FillDisplayRect(d, 0, ui.StatusBarHeight, W, ui.StatusBarHeight + PromptBarHeight(),
                        ERROR_BAND_ALPHA);
        if (old) SelectBrush(d, old);
    }
    LONG y = ui.StatusBarHeight + k.KeypadSpacing;
    const Image& prompt = k.PasswordPromptImage;
    DrawImageRect(prompt, d, x + (W - prompt.width) / 2, y, 0, 0, 0, 0, BlitColorKey, AlphaOpaque);
    y += 3 * k.KeypadSpacing + prompt.height;

    const Image& box = k.PasswordBoxImage;
    // Seven gaps: two on each side and three between the boxes. With a width of 480 and boxes of
    // 60, the gap is 34 and the first box starts at 68.
    const LONG gap = (W - 4 * box.width) / 7;
    LONG bx = x + 2 * gap;
    for (int slot = 0; slot < KEYPAD_DIGITS; slot++, bx += box.width + gap) {
        DrawImageRect(box, d, bx, y, 0, 0, 0, 0, BlitCopy, AlphaOpaque);
        if (k.KeypadDigits[slot]) Centre(k.KeyImages[KEY_MARK], bx, y, box.width, box.height);
    }

    const LONG kw = KeyWidth(), kh = KeyHeight(), x0 = GridLeft();
    Brush* old = nullptr;
    for (int i = 0; i < KEYPAD_CELLS; i++) {
        if (!k.KeypadPressed[i]) continue;
        // Turns a cell number into its place: cell 7 is the middle column, two rows above the
        // bottom.
        const LONG kx = x0 + (i % 3) * kw;
        const LONG ky = k.KeypadBottomRowY - (i / 3) * kh;
        Brush* before = SelectBrush(d, &g.brushes.KeyPressBrush);
        // Keeps the brush from before the first pressed key; a later one would only give back
        // KeyPressBrush.
        if (!old) old = before;
        FillDisplayRect(d, kx, ky, kx + kw, ky + kh, KEY_PRESS_ALPHA);
    }
    if (old) SelectBrush(d, old);
}

int KeypadCellAtDown(LONG x, LONG y) {
    const PageUiState& ui = g_settings.ui;
    const LONG kw = KeyWidth(), kh = KeyHeight(), x0 = GridLeft();
    const LONG top = ui.ScreenHeight - 4 * kh;
    // The size test also prevents a division by zero when the key picture is not loaded.
    if (kw <= 0 || kh <= 0 || y < top || x < x0 || x >= x0 + 3 * kw) return -1;
    const LONG column = (x - x0) / kw, row = (y - top) / kh;
    // Catches points below the screen's bottom edge, which would otherwise give negative cells.
    if (row > 3) return -1;
    // Rows count down from the top here, cells up from the bottom. With keys 100 high on an 800
    // screen, y 650 is row 2, and its middle column gives 9 + 1 - 6 = 4.
    return (int)(9 + column - 3 * row);
}

int KeypadCellAtUp(LONG x, LONG y) {
    const PageUiState& ui = g_settings.ui;
    const LONG kw = KeyWidth(), kh = KeyHeight(), x0 = GridLeft();
    const LONG top = ui.ScreenHeight - 4 * kh;
    // Unlike the pen-down test, the grid's top and left edge lines themselves count as outside.
    if (kw <= 0 || kh <= 0 || y <= top || x <= x0 || x >= x0 + 3 * kw) return -1;
    const LONG column = (x - x0) / kw, row = (y - top) / kh;
    if (row > 3) return -1;
    // Gives the same numbering as KeypadCellAtDown, which CheckReleaseKeypad relies on: row 2,
    // column 1 is again 4.
    return (int)((3 - row) * 3 + column);
}
