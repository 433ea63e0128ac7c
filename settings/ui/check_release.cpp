// The pen-up of every page but the keypad: whether the touch was a tap, and what it does.
#include "backgrounds.h"
#include "kinetic_scroll.h"
#include "layout.h"
#include "press_release.h"
#include "settings_globals.h"
#include "settings_shell.h"
#include "transitions.h"
#include "page_operations.h"
#include "value_labels.h"

#include "device_queries.h"
#include "programs.h"
#include "sleep_timer.h"
#include "small_routines.h"
#include "store_reset.h"
#include "store_save.h"

#include "common/log.h"
#include "common/scale.h"
#include "common/text_render.h"
#include "registry/state.h"
#include "text/wprintf.h"
#include "time/time.h"
#include "window/cursor.h"
#include "window/msgbox.h"

namespace {

constexpr LONG TAP_DISTANCE = 15;
constexpr DWORD HAPTIC_MS = 150;
constexpr LPCWSTR NO_LANGUAGE_PACK =
    u"Language Pack (VeyraLanguagePack.zip) does not exist. Please reinstall Veyra.";

SettingsItem& ItemAt(int i) {
    return g_settings.table.items[g_settings.ui.CurrentCategory][i];
}

// The same kinds that PressRow tests for minus and plus and that BuildPageBackground gives a
// narrow label. A new value kind has to be added in all three places.
bool ValueKind(BYTE kind) {
    return (kind >= 2 && kind <= 8) || (kind >= 10 && kind <= 25) || (kind >= 30 && kind <= 35) ||
           (kind >= 50 && kind <= 55);
}

// A subset of the value kinds; the others step once per tap, however long the pen is held.
bool RepeatingKind(BYTE kind) {
    return kind == KindSeconds || kind == KindHundredMs || (kind >= 10 && kind <= 15) ||
           kind == KindNumberZeroAlt || kind == KindWrapNumber;
}

void SetWaitCursor(bool wait) {
    SetCursor(LoadCursorW(0, wait ? IDC_WAIT : IDC_ARROW));
}

// A save that failed has told the user; the question closes and the page stays.
void SaveRestartAndQuit(bool change_language) {
    PageUiState& ui = g_settings.ui;
    SetWaitCursor(true);
    // The language changes before the save, so that SaveSettings already works with the new one.
    if (change_language) ChangeLanguage();
    const bool saved = SaveSettings();
    // The restart waits for a successful save; after a failed one the running program is left
    // alone.
    if (saved) RestartCorvel2();
    SetWaitCursor(false);
    if (saved)
        FinishAndQuit();
    else
        ui.PendingConfirm = ConfirmNone;
}

// Saving, changing the language and exiting return without clearing the question, since they end
// the program; a failed save clears it in SaveRestartAndQuit. Resetting and deleting keep the
// program open, so they go on to the line that closes the question.
void AnswerYes() {
    PageUiState& ui = g_settings.ui;
    switch (ui.PendingConfirm) {
    case ConfirmSave:
        SaveRestartAndQuit(false);
        return;
    case ConfirmLanguage:
        SaveRestartAndQuit(true);
        return;
    case ConfirmExit:
        FinishAndQuit();
        return;
    case ConfirmDefault:
        ResetSettings();
        break;
    case ConfirmDelete:
        DeleteException();
        break;
    }
    ui.PendingConfirm = ConfirmNone;
}

// An answer counts only when the pen went down and came up on the same button. Sliding off drops
// the mark but leaves the question open. On a list page, No also drops the selection that raised
// the question.
void AnswerConfirm(LONG x, LONG y, bool list_page) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    if (ui.ConfirmYesPressed) {
        ui.ConfirmYesPressed = 0;
        if (HitConfirmYes(x, y)) AnswerYes();
    }
    if (ui.ConfirmNoPressed) {
        ui.ConfirmNoPressed = 0;
        if (HitConfirmNo(x, y)) {
            ui.PendingConfirm = ConfirmNone;
            if (list_page) g.images.List.ClearSelection();
        }
    }
}

// "Change to <language>" or "Delete <program>": cut to fit the question's own buffer.
void AskAbout(BYTE question, LPCWSTR verb, LPCWSTR name) {
    SettingsGlobals& g = g_settings;
    WCHAR text[MAX_PATH];
    _snwprintf(text, MAX_PATH, u"%s %s", verb, name);
    // A text that fills the buffer may be left without an end mark by _snwprintf.
    text[MAX_PATH - 1] = 0;
    // The texts are numbered from the first real question, so ConfirmNone must not be passed in
    // here.
    Image& image = g.images.ConfirmTexts[question - 1];
    ResetImage(image, FALSE);
    RenderText(image, g.display, ScaleForDpi(15), 700, 0xFFFFFF, text, 0, 0, 0, 0, 0,
               g_store.TextShadowOn, g_store.ShadowOffset);
    g.ui.PendingConfirm = question;
}

// The menu build keeps no bar length, so it is worked out again from the range.
void RestoreMenuRange() {
    PageUiState& ui = g_settings.ui;
    ui.ScrollMin = ui.MenuScrollMin;
    ui.OverscrollMargin = ui.MenuOverscrollMargin;
    ui.ScrollBarRange = ui.MenuScrollBarRange;
    ui.ScrollBarLength = ScrollBarLengthFor(ui.ScrollBarRange);
}

// Call it while the live values still belong to the settings page. RestorePageRange is the
// counterpart that brings them back after the exception list.
void KeepPageRange() {
    PageUiState& ui = g_settings.ui;
    ui.PageScrollMin = ui.ScrollMin;
    ui.PageOverscrollMargin = ui.OverscrollMargin;
    ui.PageScrollBarRange = ui.ScrollBarRange;
    ui.PageScrollBarLength = ui.ScrollBarLength;
}

void RestorePageRange() {
    PageUiState& ui = g_settings.ui;
    ui.ScrollMin = ui.PageScrollMin;
    ui.OverscrollMargin = ui.PageOverscrollMargin;
    ui.ScrollBarRange = ui.PageScrollBarRange;
    ui.ScrollBarLength = ui.PageScrollBarLength;
}

// The page is noted before PageState changes, since the Theme graphics are released only after the
// slide. The menu's range is back before the slide starts, and ScrollPage runs last, on the offset
// saved by OpenMenuRow.
void BackToMenu() {
    PageUiState& ui = g_settings.ui;
    const bool theme = ui.PageState == State_Theme;
    RestoreMenuRange();
    ui.PageState = State_Menu;
    SlideToMenu();
    if (theme) UnloadThemePageGraphics();
    ui.ScrollOffset = ui.SavedMenuScroll;
    ScrollPage(0);
}

void ClearStoredPath(LPCWSTR name) {
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, name, u"");
}

// A browse row's switch: turning it on asks the browser and stays off until a file comes
// back; turning it off forgets the stored path.
void BrowseSwitch(SettingsItem& item, BrowseRequest request, LPCWSTR name) {
    item.value = 1 - item.value;
    // The flip is taken back while the browser is asked; RefreshChosenItem sets the value to 1
    // once a path is stored. A cancelled choice therefore leaves the switch off.
    if (item.value == 1) {
        item.value = 0;
        RequestBrowser(request);
    } else {
        ClearStoredPath(name);
    }
}

void OpenKeypad() {
    PageUiState& ui = g_settings.ui;
    // The graphics are loaded before the slide that needs them; the sleep-timer and Theme pages
    // keep the same order.
    LoadKeypadGraphics();
    ui.PageState = State_Password;
    SlideToKeypad();
}

void OpenExceptions() {
    PageUiState& ui = g_settings.ui;
    // Must come before BuildExceptionList, because the list brings its own scroll range.
    KeepPageRange();
    const LONG offset = ui.ScrollOffset;
    BuildExceptionList();
    ui.ScrollOffset = offset; // the settings page slides out where it stood
    ui.PageState = State_Exception;
    SlideToExceptionPage();
    ui.ScrollOffset = 0;
}

// With a timer running, the tap cancels it and stays on the page. With none, it opens the
// sleep-timer page.
void SleepTimerRow(SettingsItem& item) {
    PageUiState& ui = g_settings.ui;
    if (item.value != 0) {
        CancelSleepTimer();
        item.value = 0;
        return;
    }
    LoadSleepTimerGraphics();
    ui.PageState = State_SleepTimer;
    SlideToSleepTimerPage();
}

void FlipSwitch(SettingsItem& item) {
    SettingsTable& t = g_settings.table;
    item.value = 1 - item.value;
    SettingsItem* haptic = LocatedItem(t, t.HapticFeedbackItem);
    // A page table without a haptic row gives null here, which no item matches, so the switch just
    // flips.
    if (&item != haptic) return;
    if (SettingsItem* led = LocatedItem(t, t.VibrationLedItem))
        g_values.VibrationLED = (BYTE)led->value;
    // Buzzes when the haptic switch goes off as well as on. The LED choice is copied from its row
    // first, so a change not yet saved is in g_values by then.
    VibrateFor(HAPTIC_MS);
}

// The first row the pen-up lands on does its tap.
void TapRow(LONG x, LONG y) {
    PageUiState& ui = g_settings.ui;
    WalkTouchRows([&](int i, LONG top) {
        SettingsItem& item = ItemAt(i);
        const BYTE kind = item.kind;
        if (kind == KindSwitch) {
            if (!HitSwitch(top, x, y)) return false;
            FlipSwitch(item);
            return true;
        }
        if (ValueKind(kind)) {
            const bool minus = HitMinusButton(ui.ControlX, top, x, y);
            if (!minus && !HitPlusButton(ui.ControlX, top, x, y)) return false;
            // The last argument is false for a single tap; RepeatHeldButton passes true. The
            // setter then runs with the stepped value.
            item.value = StepItemValue(kind, item.value, item.maximum, !minus, false);
            ApplyItemSetter(kind, item.value);
            return true;
        }
        if (kind == KindPassword || kind == KindExceptions ||
            (kind >= KindWallpaper && kind <= KindUnlockRunExe)) {
            if (!HitRowBox(top, x, y)) return false;
            // A pen-up that fails the delay test is still used up by this row: nothing opens, and
            // no later row gets the tap.
            if (!IsPastPressDelay()) return true;
            switch (kind) {
            case KindPassword:
                OpenKeypad();
                break;
            case KindExceptions:
                OpenExceptions();
                break;
            case KindWallpaper:
                RequestBrowser(RequestWallpaper);
                break;
            case KindWallpaperL:
                RequestBrowser(RequestWallpaperL);
                break;
            case KindLockSound:
                BrowseSwitch(item, RequestLockSound, u"LockSound");
                break;
            case KindUnlockSound:
                BrowseSwitch(item, RequestUnlockSound, u"UnlockSound");
                break;
            case KindSleepTimer:
                SleepTimerRow(item);
                break;
            case KindUnlockRunExe:
                BrowseSwitch(item, RequestUnlockRunExe, u"UnlockRunEXE");
                break;
            }
            return true;
        }
        if (kind == KindWebLink && HitWebLink(top, x, y)) {
            OpenProductWebSite();
            return true;
        }
        if (kind == KindDonate && HitDonateButton(top, x, y)) {
            OpenDonationPage();
            return true;
        }
        return false;
    });
}

// The Theme and Language constants count from 1 and the rows from 0, hence the - 1; AboutCategory
// is compared as it is. The menu's offset is saved before it is cleared, and the way back reads it
// again. Clearing the fling keeps the menu's glide from carrying on in the new page.
void OpenMenuRow(int row) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    ui.CurrentCategory = (BYTE)row;
    ui.SavedMenuScroll = ui.ScrollOffset;
    ui.ScrollOffset = 0;
    ui.FlingVelocity = 0;
    ui.FlingTime = 0;
    WriteLog(u"Pressed %s", g.table.categories[row].title);
    if (row == AboutCategory) {
        BuildAboutPage(row);
        ui.PageState = State_Settings;
        SlideToSettingsPage();
    } else if (row == ThemeCategoryNumber - 1) {
        LoadThemePageGraphics();
        ui.PageState = State_Theme;
        SlideToThemePage();
    } else if (row == LanguageCategoryNumber - 1) {
        WCHAR pack[MAX_PATH];
        _snwprintf(pack, MAX_PATH, u"%s\\VeyraLanguagePack.zip", g_store.ProgramFolder);
        pack[MAX_PATH - 1] = 0;
        if (CheckFileExists(pack)) {
            BuildLanguageList();
            ui.PageState = State_Language;
            SlideToLanguagePage();
        } else {
            MessageBoxW(0, NO_LANGUAGE_PACK, u"Veyra", MB_ICONINFORMATION | MB_SETFOREGROUND);
            // Without the pack the menu stays open, so the offset cleared above is put back.
            ui.ScrollOffset = ui.SavedMenuScroll;
        }
    } else {
        BuildPageBackground(row);
        ui.PageState = State_Settings;
        SlideToSettingsPage();
    }
}

// The press marks a whole quarter of the bar, but this release test wants the pen inside the
// button's own picture. The position array has the same order as the button indexes: Back, Save,
// Default, Exit.
bool InsideBarImage(int index, LONG x, LONG y) {
    const PageUiState& ui = g_settings.ui;
    const LONG xs[4] = {ui.BackButtonX, ui.SaveButtonX, ui.DefaultButtonX, ui.ExitButtonX};
    const LONG w = GetImageSize(g_settings.images.BarButtonImages[index]).cx;
    return x >= xs[index] && x < xs[index] + w && y >= ui.BottomBarTop && y < ui.ScreenHeight;
}

// Index 0 is the Back button, which has no question and is handled by the callers before they get
// here.
void AskFromBar(int index) {
    static const BYTE questions[4] = {ConfirmNone, ConfirmSave, ConfirmDefault, ConfirmExit};
    g_settings.ui.PendingConfirm = questions[index];
}

} // namespace

// Handles pen-up for the settings, sleep-timer and Theme pages; the menu and the lists go through
// CheckRelease. An open question takes the release before anything else.
void CheckReleasePage(LONG x, LONG y) {
    PageUiState& ui = g_settings.ui;
    if (ui.PendingConfirm) {
        AnswerConfirm(x, y, false);
        return;
    }
    // The same division as in CheckPress: x below 1 does not count as the bar even at its height.
    if (y < ui.BottomBarTop || x < 1) {
        if (!IsTap(x, y, TAP_DISTANCE)) return;
        if (ui.PageState == State_SleepTimer)
            SleepTimerPenUp(x, y);
        else if (ui.PageState == State_Theme)
            ThemePagePenUp(x, y);
        else if (ui.PageState == State_Settings)
            TapRow(x, y);
        return;
    }
    const LONG quarter = ui.ScreenWidth / 4;
    const int index = quarter > 0 ? (int)(x / quarter) : -1;
    // The release must fall in the quarter that was marked at pen-down, so sliding to another
    // button does nothing.
    if (index < 0 || index > 3 || !ui.BottomButtonPressed[index]) return;
    if (index == 0) {
        // The sleep-timer page was opened from a settings page and goes back there, not to the
        // menu. Its graphics are released after the slide.
        if (ui.PageState == State_SleepTimer) {
            SlideBackFromSleepTimer();
            UnloadSleepTimerGraphics();
            ui.PageState = State_Settings;
        } else {
            BackToMenu();
        }
        return;
    }
    AskFromBar(index);
}

// Handles pen-up for the menu, the Language list and the exception list. Above the bar it acts on
// the page, and on the bar it looks for the marked button.
void CheckRelease(LONG x, LONG y) {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    const bool list_page = ui.PageState == State_Language || ui.PageState == State_Exception;
    if (ui.PendingConfirm) {
        AnswerConfirm(x, y, list_page);
        return;
    }
    if (y < ui.BottomBarTop) {
        WCHAR text[MAX_PATH] = {};
        switch (ui.PageState) {
        case State_Language:
            // PenUp fills text with the entry the pen chose, and that name goes into the question.
            // If it reports no choice, the selection is dropped.
            if (g.images.List.PenUp(x, y, text, MAX_PATH))
                AskAbout(ConfirmLanguage, g.texts.ChangeToText, text);
            else
                g.images.List.ClearSelection();
            return;
        case State_Exception:
            WriteLog(u"CheckRelease: State_Exception");
            if (HitAddButton(x, y)) {
                // The browser answers in TempExceptionEXE, emptied first.
                RequestBrowser(RequestExceptionExe);
                return;
            }
            if (g.images.List.PenUp(x, y, text, MAX_PATH))
                AskAbout(ConfirmDelete, g.texts.DeleteText, text);
            else
                g.images.List.ClearSelection();
            return;
        case State_Menu: {
            // Both tests must pass, so neither a drag nor a pen-up that fails the delay test opens
            // a page.
            if (!IsTap(x, y, TAP_DISTANCE) || !IsPastPressDelay()) return;
            const int row = MenuRowAt(y);
            if (row >= 0 && row < CATEGORY_COUNT) OpenMenuRow(row);
            return;
        }
        }
        return;
    }
    // At most one button is marked, so the loop acts once at most. If the pen left that button's
    // picture, nothing happens.
    for (int index = 0; index < 4; index++) {
        if (!ui.BottomButtonPressed[index] || !InsideBarImage(index, x, y)) continue;
        if (index > 0) {
            AskFromBar(index);
        } else if (list_page) {
            // Done for both lists. The exception list then overwrites the same four values with
            // the page's own range, as it returns to a settings page and not to the menu.
            RestoreMenuRange();
            if (ui.PageState == State_Language) {
                ui.PageState = State_Menu;
                SlideToMenu();
                ui.ScrollOffset = ui.SavedMenuScroll;
            } else {
                // The settings page it came from keeps its own range.
                RestorePageRange();
                ui.PageState = State_Settings;
                SlideBackFromExceptions();
                ui.ScrollOffset = 0;
            }
            ScrollPage(0);
        }
        return;
    }
}

// Tests the point where the pen went down, not where it is now, so a small drift while holding
// does not stop the repeat. Returns true only if a row was stepped.
bool RepeatHeldButton() {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    if (ui.PageState != State_Settings || !IsPastRepeatDelay()) return false;
    const LONG x = ui.PenDownPoint[0], y = ui.PenDownPoint[1];
    bool stepped = false;
    WalkTouchRows([&](int i, LONG top) {
        SettingsItem& item = ItemAt(i);
        // Three conditions let a row repeat: it was marked at pen-down, its kind repeats, and its
        // top is at least 1, so a row scrolled over the upper edge is passed over.
        if (!item.pressedPart || !RepeatingKind(item.kind) || top < 1) return false;
        const bool minus = HitMinusButton(ui.ControlX, top, x, y);
        if (!minus && !HitPlusButton(ui.ControlX, top, x, y)) return false;
        item.value = StepItemValue(item.kind, item.value, item.maximum, !minus, true);
        stepped = true;
        return true;
    });
    if (!stepped) return false;
    // The next repeat comes 50 ms later: in practice on every following tick.
    ui.PenDownTick = GetTickCount() - 200;
    return true;
}
