// The bands, bars, buttons, menus and choice bars drawn over every frame, and the marks.
#include "browser/bars_menu.h"

#include "browser/browser_globals.h"
#include "browser/browser_skin.h"

#include "common/display.h"
#include "common/draw.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "font/font.h"
#include "text/wprintf.h"

namespace {

// Both colours have equal red, green and blue, so they are greys, and COLORREF's blue-first order
// makes no difference.
constexpr COLORREF ROW_TEXT = 0x0A0A0A;
constexpr COLORREF ROW_BACK = 0xC8C8C8;

LONG s(LONG n) {
    return ScaleForDpi(n);
}

SIZE SizeOf(const Image& image) {
    return GetImageSize(image);
}

void Draw(const Image& image, LONG x, LONG y, DWORD mode, BYTE alpha) {
    DrawImageRect(image, g_browser.display, x, y, 0, 0, 0, 0, mode, alpha);
}

// A one-pixel-wide band drawn across the screen.
void DrawBand(const Image& band, LONG y, BYTE alpha) {
    DrawImage(band, g_browser.display, 0, y, 0, g_browser.ScreenWidth, 0, BlitCopy, alpha);
}

// Centres a caption in a box: one 60 wide in a box of 100 starts 20 in. A larger caption gets a
// negative offset and hangs over both sides. The alpha is fixed at 32, the top value of BarsAlpha,
// so captions do not follow the fade of the box beneath.
void DrawCentredOn(const Image& caption, LONG x, LONG y, LONG w, LONG h) {
    SIZE c = SizeOf(caption);
    Draw(caption, x + (w - c.cx) / 2, y + (h - c.cy) / 2, BlitColorKey, 32);
}

// The row image holds two pictures side by side: the normal one at source x 0 and the pressed one
// at MenuRowWidth. The pressed one is drawn last, over the caption.
void DrawMenuRow(LONG x, LONG y, const Image& caption, BYTE pressed, BYTE a) {
    BrowserGlobals& g = g_browser;
    const Image& row = g.images.MenuRowImage;
    DrawImageRect(row, g.display, x, y, g.MenuRowWidth, g.MenuRowHeight, 0, 0, BlitColorKey, a);
    DrawCentredOn(caption, x, y, g.MenuRowWidth, g.MenuRowHeight);
    if (pressed)
        DrawImageRect(row, g.display, x, y, g.MenuRowWidth, g.MenuRowHeight, g.MenuRowWidth, 0,
                      BlitColorKey, a);
}

// Draws the menu at its present MenuTop, then moves it one step for the next frame, so the slide
// advances only as frames are drawn. With rows 50 high, a rest top of 800 and an open top of 500,
// opening draws at 800, 700, 600 and 500.
void DrawPopupMenu(BYTE a) {
    BrowserGlobals& g = g_browser;
    DrawBand(g.images.MenuBackgroundImage, g.MenuTop, a);
    LONG x = (g.ScreenWidth - g.MenuRowWidth) / 2;
    LONG y = g.MenuTop + s(4);
    // The second test holds the index below MENU_ROWS even if MenuRowCount is larger.
    for (int row = 0; row < g.MenuRowCount && row < MENU_ROWS; row++) {
        DrawMenuRow(x, y, g.images.MenuRowTexts[row], g.press.MenuRows[row], a);
        y += g.MenuRowHeight + s(4);
    }
    // This comes on top of the gap already added by the loop, setting Cancel apart from the other
    // rows.
    y += s(6);
    DrawMenuRow(x, y, g.images.CancelCaptionImage, g.press.MenuCancel, a);
    if (g.MenuOpen) {
        g.MenuTop -= 2 * g.MenuRowHeight;
        if (g.MenuTop < g.MenuOpenTop) g.MenuTop = g.MenuOpenTop;
    } else {
        g.MenuTop += 2 * g.MenuRowHeight;
        // MenuState is cleared only once the menu has slid all the way down, so until then the
        // closing menu keeps its state.
        if (g.MenuTop >= g.MenuRestTop) {
            g.MenuTop = g.MenuRestTop;
            g.MenuState = MenuNone;
        }
    }
}

// A bottom-bar or viewer button laid on the back button's height, with its pressed mark.
void DrawBarButton(const Image& image, LONG x, LONG top, BYTE pressed, BYTE alpha) {
    BrowserGlobals& g = g_browser;
    LONG back_h = SizeOf(g.images.BackButtonImage).cy;
    SIZE own = SizeOf(image);
    // A button 40 high beside a back button 60 high is laid 10 lower, so their middles line up.
    LONG y = top + (back_h - own.cy) / 2;
    Draw(image, x, y, BlitColorKey, alpha);
    DrawPressedMark(pressed, x, y, own.cx, own.cy, alpha);
}

// One half of a two-button strip.
void DrawHalfButton(const Image& image, LONG half, LONG x, LONG y, BYTE pressed, BYTE alpha) {
    BrowserGlobals& g = g_browser;
    SIZE size = SizeOf(image);
    // The source starts at half times half the width: 0 picks the left picture, 1 the right.
    DrawImageRect(image, g.display, x, y, size.cx / 2, size.cy, half * (size.cx / 2), 0,
                  BlitColorKey, alpha);
    DrawPressedMark(pressed, x, y, size.cx / 2, size.cy, alpha);
}

// Bands take the capped alpha a, while the buttons take BarsAlpha itself and go on to 32.
void DrawViewerBars(BYTE a) {
    BrowserGlobals& g = g_browser;
    const BrowserLayout& l = g.layout;
    DrawBand(g.images.BarBandImage, g.StatusBarHeight, a);
    DrawBarButton(g.images.BackButtonImage, l.BackButtonX, l.TopButtonsY, g.press.Back,
                  g.BarsAlpha);
    DrawBarButton(g.images.MenuButtonImage, l.MenuButtonX, l.TopButtonsY, g.press.MenuButton,
                  g.BarsAlpha);
    DrawBarButton(g.images.CloseCaptionImage, l.CloseButtonX, l.TopButtonsY, g.press.Close,
                  g.BarsAlpha);
    DrawBand(g.images.BarBandImage, l.BottomBarTop, a);
    LONG zoom_h = SizeOf(g.images.ZoomButtonsImage).cy;
    // The zoom strip is centred in the bottom band, and the arrows are then centred on the zoom
    // strip, so strips of different heights share one middle line.
    LONG y = l.BottomBarTop + (g.HeaderBandHeight - zoom_h) / 2;
    DrawHalfButton(g.images.ZoomButtonsImage, 1, l.ZoomOutX, y, g.press.ZoomOut, g.BarsAlpha);
    DrawHalfButton(g.images.ZoomButtonsImage, 0, l.ZoomInX, y, g.press.ZoomIn, g.BarsAlpha);
    LONG arrow_y = y + (zoom_h - SizeOf(g.images.ArrowButtonsImage).cy) / 2;
    DrawHalfButton(g.images.ArrowButtonsImage, 0, l.PreviousX, arrow_y, g.press.Previous,
                   g.BarsAlpha);
    DrawHalfButton(g.images.ArrowButtonsImage, 1, l.NextX, arrow_y, g.press.Next, g.BarsAlpha);
}

void DrawListBars(BYTE a) {
    BrowserGlobals& g = g_browser;
    const BrowserLayout& l = g.layout;
    DrawBand(g.images.BarBandImage, l.BottomBarTop, a);
    DrawBarButton(g.images.BackButtonImage, l.BackButtonX, l.BottomButtonsY, g.press.Back,
                  g.BarsAlpha);
    // In the folder and file lists the menu button stays at 8, a quarter of the full 32, whatever
    // the fade of the other buttons.
    BYTE menu_alpha = (g.ViewMode == ViewFolders || g.ViewMode == ViewFiles) ? 8 : g.BarsAlpha;
    DrawBarButton(g.images.MenuButtonImage, l.MenuButtonX, l.BottomButtonsY, g.press.MenuButton,
                  menu_alpha);
    DrawBarButton(g.images.CloseCaptionImage, l.CloseButtonX, l.BottomButtonsY, g.press.Close,
                  g.BarsAlpha);
}

// As with the menu rows, ButtonImage holds the normal picture on the left and the pressed one
// ButtonWidth further right.
void DrawChoiceButton(LONG x, const Image& caption, BYTE pressed, BYTE a) {
    BrowserGlobals& g = g_browser;
    LONG y = g.layout.ChoiceButtonTop;
    DrawImageRect(g.images.ButtonImage, g.display, x, y, g.ButtonWidth, g.ButtonHeight, 0, 0,
                  BlitColorKey, a);
    DrawCentredOn(caption, x, y, g.ButtonWidth, g.ButtonHeight);
    if (pressed)
        DrawImageRect(g.images.ButtonImage, g.display, x, y, g.ButtonWidth, g.ButtonHeight,
                      g.ButtonWidth, 0, BlitColorKey, a);
}

void DrawQuestion() {
    BrowserGlobals& g = g_browser;
    SIZE title = SizeOf(g.images.MenuTitleImage), mark = SizeOf(g.images.QuestionMarkImage);
    // Title and question mark are centred as one line: 200 and 20 wide on a screen of 480, they
    // start at 130 and 330.
    LONG x = (g.ScreenWidth - title.cx - mark.cx) / 2;
    LONG y = g.layout.ChoiceBarTop - s(15);
    Draw(g.images.MenuTitleImage, x, y, BlitColorKey, 32);
    Draw(g.images.QuestionMarkImage, x + title.cx, y, BlitColorKey, 32);
}

void DrawTitle() {
    BrowserGlobals& g = g_browser;
    SIZE t = SizeOf(g.images.TitleTextImage);
    // A title wider than the screen is aligned to the right edge, so its end stays visible: 600 on
    // 480 starts at -120.
    LONG x = t.cx > g.ScreenWidth ? g.ScreenWidth - t.cx : (g.ScreenWidth - t.cx) / 2;
    Draw(g.images.TitleTextImage, x, g.ScreenHeight - t.cy, BlitColorKey, g.BarsAlpha);
}

void DrawChoiceBand(BYTE a) {
    BrowserGlobals& g = g_browser;
    // The band starts s(20) above ChoiceBarTop and the question s(15) above it, so the text lies
    // just inside the band.
    DrawBand(g.images.MenuBackgroundImage, g.layout.ChoiceBarTop - s(20), a);
}

} // namespace

// Centres the mark on the given button area; a mark larger than the button reaches past it evenly
// on both sides.
void DrawPressedMark(BYTE pressed, LONG x, LONG y, LONG w, LONG h, BYTE alpha) {
    if (!pressed) return;
    SIZE p = SizeOf(g_browser.images.PressedImage);
    Draw(g_browser.images.PressedImage, x + (w - p.cx) / 2, y + (h - p.cy) / 2, BlitColorKey,
         alpha);
}

// Draws one frame of either the popup menu, a choice bar or the normal bars, and then advances the
// bars' fade. Both the slide and the fade are counted in calls, not in time.
void DrawBarsAndMenu() {
    BrowserGlobals& g = g_browser;
    if (!g.BarsShown && g.BarsAlpha == 0 && !g.MenuOpen && g.MenuTop == g.MenuOpenTop) return;
    // Bands and button backs stop at 28 while BarsAlpha itself climbs to 32.
    BYTE a = g.BarsAlpha < 28 ? g.BarsAlpha : 28;
    // The second test keeps a closing menu on screen until it reaches its rest top. The return
    // also skips the fade step, so BarsAlpha holds its value while the menu shows.
    if (g.MenuOpen || g.MenuTop < g.MenuRestTop) {
        DrawPopupMenu(a);
        return;
    }
    // The dimming must come before the drawing below, or the choice bar would be darkened along
    // with the page.
    if (g.MenuState != MenuNone) DimBackBuffer(g.display, 16);
    const BrowserLayout& l = g.layout;
    bool viewer = g.ViewMode == ViewPicture || g.ViewMode == ViewZoom;
    switch (g.MenuState) {
    case MenuNone:
        if (viewer) {
            DrawViewerBars(a);
            DrawTitle();
        } else {
            DrawListBars(a);
        }
        break;
    // These three states offer three choices, the last of them Cancel; the default case below has
    // only OK and Cancel.
    case MenuPictureOrientation:
    case MenuFolderOrientation:
    case MenuSoundTarget:
        DrawChoiceBand(a);
        DrawChoiceButton(l.ChoiceLeftX, g.images.ChoiceLeftCaptionImage, g.press.ChoiceLeft, a);
        DrawChoiceButton(l.ChoiceMiddleX, g.images.ChoiceMiddleCaptionImage, g.press.ChoiceMiddle,
                         a);
        DrawChoiceButton(l.ChoiceRightX, g.images.CancelCaptionImage, g.press.ChoiceRight, a);
        DrawQuestion();
        if (g.MenuState != MenuFolderOrientation) DrawTitle();
        break;
    default:
        DrawChoiceBand(a);
        DrawChoiceButton(l.OkButtonX, g.images.OkCaptionImage, g.press.Ok, a);
        DrawChoiceButton(l.CancelButtonX, g.images.CancelCaptionImage, g.press.CancelChoice, a);
        DrawQuestion();
        if (viewer || g.ViewMode == ViewFiles) DrawTitle();
        break;
    }
    // Steps of 8 take the bars from 0 to 32 in four frames. The sums are made as int and clamped
    // before the cast, so the BYTE cannot wrap round at either end.
    if (g.BarsShown)
        g.BarsAlpha = (BYTE)(g.BarsAlpha + 8 > 32 ? 32 : g.BarsAlpha + 8);
    else
        g.BarsAlpha = (BYTE)(g.BarsAlpha < 8 ? 0 : g.BarsAlpha - 8);
}

namespace {

// The mark appears quickly and goes slowly: up 4 a frame to 16, which takes four frames, then down
// 1 a frame over sixteen.
void FadeScrollMark(bool moving) {
    BrowserGlobals& g = g_browser;
    if (g.PenDown || moving)
        g.ScrollMarkAlpha = (BYTE)(g.ScrollMarkAlpha + 4 > 16 ? 16 : g.ScrollMarkAlpha + 4);
    else if (g.ScrollMarkAlpha)
        g.ScrollMarkAlpha--;
}

} // namespace

void DrawListScrollMarks() {
    BrowserGlobals& g = g_browser;
    if (g.ScrollLimit == 0) return;
    FadeScrollMark(g.KineticDistY != 0);
    // Tested after the fade so that the fade still advances, and before the division by
    // ScrollMarkRange below.
    if (g.ScrollMarkRange == 0) return;
    LONG span = g.layout.BottomBarTop - s(32) - g.StatusBarHeight;
    // Multiplying before dividing keeps the fraction from being lost in whole numbers. With a
    // status bar of 30, a bottom bar at 740 and a scale of 1, span is 678; offset 100 of range
    // 1000 gives 62 + 67 = 129.
    LONG top = g.StatusBarHeight + s(32) + g.ScrollOffset * span / g.ScrollMarkRange;
    SelectBrush(g.display, &g.AccentBrush);
    FillDisplayRect(g.display, g.layout.ScrollMarkX, top, g.ScreenWidth - s(1),
                    top + g.ScrollMarkLength, g.ScrollMarkAlpha);
}

// Draws a mark for each axis that has a length; both share one alpha, so movement on either axis
// brings up both.
void DrawZoomScrollMarks() {
    BrowserGlobals& g = g_browser;
    if (g.ScrollMarkLength == 0 && g.ZoomMarkLengthX == 0) return;
    FadeScrollMark(g.KineticDistX != 0 || g.KineticDistY != 0);
    SIZE zoom = SizeOf(g.images.ZoomBuffer);
    LONG W = g.ScreenWidth, H = g.ScreenHeight;
    SelectBrush(g.display, &g.AccentBrush);
    if (g.ScrollMarkLength && zoom.cy) {
        // The minus turns a negative pan into a position down the screen: PanY -300 in a picture
        // 1600 high on a screen of 800 gives 150. The test of zoom.cy above prevents a division by
        // zero.
        LONG top = -(H * g.PanY / zoom.cy);
        FillDisplayRect(g.display, g.layout.ScrollMarkX, top, W - s(2), top + g.ScrollMarkLength,
                        g.ScrollMarkAlpha);
    }
    if (g.ZoomMarkLengthX && zoom.cx) {
        LONG left = -(g.PanX * W / zoom.cx);
        FillDisplayRect(g.display, left, g.layout.ZoomMarkY, left + g.ZoomMarkLengthX, H - s(2),
                        g.ScrollMarkAlpha);
    }
}

namespace {

// The row images are shared by all the menus, so each is reset before new text is rendered into
// it.
void RenderRow(int row, LPCWSTR text) {
    BrowserGlobals& g = g_browser;
    Image& image = g.images.MenuRowTexts[row];
    ResetImage(image, FALSE);
    RenderText(image, g.display, g.TextHeight, 700, ROW_TEXT, text, DT_SINGLELINE, 0, 0, 0,
               ROW_BACK, FALSE, 0);
}

} // namespace

// Name stays in row 1 and time in row 2; only the direction symbol moves, to the order in use.
// Sorting by time upwards leaves row 1 plain and ends row 2 with AscendSymbol.
void BuildSortMenuTexts() {
    BrowserGlobals& g = g_browser;
    LPCWSTR symbol = g.SortAscending ? g.texts.AscendSymbol : g.texts.DescendSymbol;
    WCHAR text[80];
    if (g.SortByTime) {
        RenderRow(1, g.texts.SortByName);
        _snwprintf(text, 80, u"%s  %s", g.texts.SortByTime, symbol);
        RenderRow(2, text);
    } else {
        _snwprintf(text, 80, u"%s  %s", g.texts.SortByName, symbol);
        RenderRow(1, text);
        RenderRow(2, g.texts.SortByTime);
    }
}

// Fills the rows for the present MenuState, so that must be set first. Other states leave the row
// images and MenuRowCount as they were.
void BuildMenuRows() {
    BrowserGlobals& g = g_browser;
    switch (g.MenuState) {
    case MenuPicture:
        RenderRow(0, g.texts.Wallpaper);
        RenderRow(1, g.texts.Delete);
        g.MenuRowCount = 2;
        break;
    case MenuFolder:
        RenderRow(0, g.texts.WallpaperFolder);
        // This fills rows 1 and 2, which is why Refresh goes into row 3.
        BuildSortMenuTexts();
        RenderRow(3, g.texts.Refresh);
        g.MenuRowCount = 4;
        break;
    case MenuSound:
        RenderRow(0, g.texts.Sound);
        RenderRow(1, g.texts.Play);
        RenderRow(2, g.texts.Stop);
        g.MenuRowCount = 3;
        break;
    default:
        break;
    }
    // Set after the switch, when MenuRowCount already belongs to the new menu.
    g.MenuOpenTop = ComputeMenuOpenTop();
}
