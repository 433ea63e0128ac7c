// What the keypad's keys do: digits, backspace and Cancel, the finished entry that sets
// or clears the password record, and the wait after repeated wrong entries. The record is
// made and checked only by the password module; no digit is logged or kept after use.
#include "settings_globals.h"
#include "special_pages.h"
#include "page_operations.h"

#include "settings_log.h"
#include "store_save.h"

#include "common/log.h"
#include "password.h"
#include "time/time.h"
#include "text/wprintf.h"

#include <algorithm>

namespace {

// Collects digits from touch and hardware keys into fixed slots and acts when the last slot is
// filled. Both kinds of key act on release and end in KeypadKey, which passes a full entry to
// FinishEntry. The stage decides what that entry means: 0 is the old password, 1 a new one and 2
// its repetition. Wrong old passwords lead to a timed wait, which is checked against the tick
// count whenever it is refreshed.
constexpr DWORD BACKSPACE_HOLD_MS = 250;
// The hardware keys the page takes (virtual-key codes).
constexpr WPARAM KEY_CODE_CANCEL = 0x03, KEY_CODE_BACK = 0x08, KEY_CODE_CLEAR = 0x0C;
constexpr WPARAM KEY_CODE_0 = 0x30, KEY_CODE_9 = 0x39, KEY_CODE_PAD0 = 0x60, KEY_CODE_PAD9 = 0x69;

KeypadPage& Pad() {
    return g_settings.special.keypad;
}

// Compares every slot and gathers the differences instead of stopping at the first, so the time
// taken does not show where two entries part.
bool SameEntry(const WCHAR* a, const WCHAR* b) {
    WCHAR diff = 0;
    for (int i = 0; i < KEYPAD_DIGITS; i++)
        diff |= (WCHAR)(a[i] ^ b[i]);
    return diff == 0;
}

void LeaveKeypad() {
    // The slide comes first, while the keypad's pictures are still loaded.
    SlideBackFromKeypad();
    UnloadKeypadGraphics();
    g_settings.ui.PageState = State_Settings;
}

void SetPasswordLockItem(int value) {
    SettingsTable& t = g_settings.table;
    if (SettingsItem* item = LocatedItem(t, t.PasswordLockItem)) item->value = value;
}

void ClearStoredRecord() {
    WipePasswordBytes(g_values.SavedPassword, sizeof g_values.SavedPassword);
    g_values.SavedPasswordSize = 0;
    g_store.PasswordChanged = true;
}

void WaitText(int seconds, WCHAR* out, size_t chars) {
    _snwprintf(out, chars, g_settings.texts.PwWaitText, seconds);
}

// A wrong old password: counted, and from the fifth in a row each starts a longer wait.
void WrongEntry() {
    KeypadPage& k = Pad();
    k.WrongEntries++;
    k.KeypadError = 1;
    // Undoes the advance made by FinishEntry, so the old password is asked for again.
    k.KeypadStage = 0;
    if (k.WrongEntries <= KEYPAD_FREE_TRIES) {
        ShowKeypadMessage(g_settings.texts.WrongPwText);
        return;
    }
    // The first entry past the free tries waits KEYPAD_FIRST_WAIT_MS, the next twice that, then
    // four times, up to the longest wait. The cap of 16 keeps the shift count bounded however many
    // entries fail.
    const int doublings = std::min(k.WrongEntries - KEYPAD_FREE_TRIES - 1, 16);
    k.WaitLength = std::min<DWORD>(KEYPAD_FIRST_WAIT_MS << doublings, KEYPAD_LONGEST_WAIT_MS);
    k.Waiting = 1;
    k.ShownWaitSeconds = (int)(k.WaitLength / 1000);
    WCHAR text[64];
    WaitText(k.ShownWaitSeconds, text, 64);
    ShowKeypadMessage(text);
    // The wait runs from when its message stands.
    k.WaitStart = GetTickCount();
}

void FinishEntry() {
    SettingsGlobals& g = g_settings;
    KeypadPage& k = Pad();
    const BYTE stage = k.KeypadStage;
    k.KeypadStage = (BYTE)(stage + 1);
    // -1 stays on the keypad; 0 and 1 leave it and become the lock item's value, off or on.
    int result = -1;
    switch (stage) {
    case 0:
        if (VerifyPassword(g_values.SavedPassword, g_values.SavedPasswordSize, k.KeypadDigits)) {
            k.WrongEntries = 0;
            ClearStoredRecord();
            result = 0;
        } else {
            WrongEntry();
        }
        break;
    case 1:
        std::copy(std::begin(k.KeypadDigits), std::end(k.KeypadDigits), k.FirstEntry);
        ShowKeypadMessage(g.texts.ReenterPwText);
        k.KeypadError = 0;
        break;
    case 2:
        // The new password is stored only if both entries match. A mismatch or a failed store goes
        // back to stage 1, so both entries must be made again.
        if (SameEntry(k.KeypadDigits, k.FirstEntry) && StoreNewPassword(k.KeypadDigits)) {
            result = 1;
        } else {
            ShowKeypadMessage(g.texts.EnterNewPwText);
            k.KeypadError = 0;
            k.KeypadStage = 1;
        }
        break;
    default:
        break;
    }
    // The digits are no longer needed, whatever the outcome; the first entry only while
    // its second entry is awaited.
    ClearKeypadDigits();
    if (k.KeypadStage != 2) WipePasswordBytes(k.FirstEntry, sizeof k.FirstEntry);
    if (result < 0) return;
    LeaveKeypad();
    SetPasswordLockItem(result);
}

} // namespace

int KeypadWaitSecondsLeft() {
    const KeypadPage& k = Pad();
    if (!k.Waiting) return 0;
    // Unsigned subtraction stays right when the tick count wraps to 0 during the wait.
    const DWORD spent = GetTickCount() - k.WaitStart;
    if (spent >= k.WaitLength) return 0;
    // Rounds up, so the count does not show 0 while time is left: 999 ms gives 1 and 1001 ms gives
    // 2.
    return (int)((k.WaitLength - spent + 999) / 1000);
}

void RefreshKeypadWait() {
    KeypadPage& k = Pad();
    if (!k.Waiting) return;
    const int left = KeypadWaitSecondsLeft();
    if (left == 0) {
        k.Waiting = 0;
        k.ShownWaitSeconds = 0;
        ReplaceKeypadPrompt(g_settings.texts.EnterOldPwText);
    } else if (left != k.ShownWaitSeconds) {
        k.ShownWaitSeconds = left;
        WCHAR text[64];
        WaitText(left, text, 64);
        ReplaceKeypadPrompt(text);
    }
    g_settings.ui.RedrawPending = 1;
}

void KeypadKey(BYTE value) {
    KeypadPage& k = Pad();
    if (value == KEY_BACK) {
        if (GetTickCount() - g_settings.ui.PenDownTick > BACKSPACE_HOLD_MS) {
            ClearKeypadDigits();
        } else {
            // Removes the rightmost filled slot. A zero marks an empty slot; the digit 0 is stored
            // as the character u'0', which is not zero.
            for (int i = KEYPAD_DIGITS - 1; i >= 0; i--)
                if (k.KeypadDigits[i]) {
                    k.KeypadDigits[i] = 0;
                    break;
                }
        }
        return;
    }
    if (value == KEY_CANCEL) {
        LeaveKeypad();
        return;
    }
    if (value > 9) return;
    // Refreshed before the test, so that a digit pressed just after the wait has run out is
    // accepted. Backspace and Cancel return earlier and work during a wait.
    RefreshKeypadWait();
    if (k.Waiting && k.KeypadStage == 0) return;
    for (int i = 0; i < KEYPAD_DIGITS; i++) {
        if (k.KeypadDigits[i]) continue;
        k.KeypadDigits[i] = (WCHAR)(u'0' + value);
        // Logs the slot's index, not the digit.
        if (DebugLog()) WriteLog(u"PW Pressed %d", i);
        if (i == KEYPAD_DIGITS - 1) {
            std::fill(std::begin(k.KeypadPressed), std::end(k.KeypadPressed), 0);
            FinishEntry();
        }
        return;
    }
}

void KeypadPenDown(LONG x, LONG y) {
    KeypadPage& k = Pad();
    const int cell = KeypadCellAtDown(x, y);
    if (cell < 0) return;
    std::fill(std::begin(k.KeypadPressed), std::end(k.KeypadPressed), 0);
    k.KeypadPressed[cell] = 1;
    g_settings.ui.RedrawPending = 1;
}

void CheckReleaseKeypad(LONG x, LONG y) {
    KeypadPage& k = Pad();
    const int cell = KeypadCellAtUp(x, y);
    // A key counts only if the pen lifts on the cell it went down on. This must be read before the
    // marks are cleared.
    const bool pressed = cell >= 0 && k.KeypadPressed[cell];
    std::fill(std::begin(k.KeypadPressed), std::end(k.KeypadPressed), 0);
    g_settings.ui.RedrawPending = 1;
    if (!pressed) return;
    if (DebugLog()) WriteLog(u"PW Released");
    KeypadKey(KeyOrder[cell]);
}

void ReleaseKeypadKey(WPARAM key) {
    KeypadPage& k = Pad();
    if (DebugLog()) WriteLog(u"PW Released Key");
    // Cleared even for keys the page ignores, so the next press of the same key is seen as new.
    k.HeldKey = 0;
    // -1 means no key, because 0 is a digit. Both number ranges give the same values: 0x35 and
    // 0x65 are both 5.
    int value = -1;
    if (key == KEY_CODE_CANCEL)
        value = KEY_CANCEL;
    else if (key == KEY_CODE_BACK || key == KEY_CODE_CLEAR)
        value = KEY_BACK;
    else if (key >= KEY_CODE_0 && key <= KEY_CODE_9)
        value = (int)(key - KEY_CODE_0);
    else if (key >= KEY_CODE_PAD0 && key <= KEY_CODE_PAD9)
        value = (int)(key - KEY_CODE_PAD0);
    if (value < 0) return;
    KeypadKey((BYTE)value);
    g_settings.ui.RedrawPending = 1;
}
