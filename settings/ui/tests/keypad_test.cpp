// The password keypad in-process: sequences of touches and keys against the stages,
// prompts, the red bar and the record the password module makes; the backspace's press
// time with a frozen clock; the wait after wrong entries; the grid's cells at its edges;
// and the page's pictures at 480 x 800 and on a short screen.
#include "draw_fixture.h"

#include "keep_awake.h"
#include "special_pages.h"

#include "password.h"
#include "settings_log.h"
#include "store_values.h"

#include "common/text_render.h"
#include "settings_paths.h"
#include "time/time.h"

#include <cstring>
#include <fstream>

namespace {

// Drives the keypad's press and release functions and reads the result from the shared keypad
// state, the saved record and the page's pictures. A test stores a record if it needs one, calls
// Open, then gives Play a string of steps, each a press and release at the centre of a cell. The
// record has to be there before Open, because the first stage and prompt depend on it. Time is
// made to pass by moving stored start ticks back. The drawing test builds its own expected page
// and compares pixels.
class KeypadTest : public DrawTest {
  protected:
    KeypadPage& k = g_settings.special.keypad;
    // Time passing for the keypad: its press and wait start further back, so the clock
    // can run (the slides between entries take their frames on it).
    void Advance(int ms) {
        // The unsigned subtraction may wrap below 0; the difference from the current tick still
        // comes out as ms more.
        g_settings.ui.PenDownTick -= (DWORD)ms;
        k.WaitStart -= (DWORD)ms;
    }
    // The old kind of record is just the four characters, with no terminator, and is known by its
    // size of 4.
    void SetLegacy(const char* pin) {
        memcpy(g_values.SavedPassword, pin, 4);
        g_values.SavedPasswordSize = 4;
    }
    // The size is set only once the record is made; a failure leaves this helper before that.
    void SetHashed(const WCHAR* pin) {
        ASSERT_TRUE(MakePasswordRecord(pin, g_values.SavedPassword));
        g_values.SavedPasswordSize = PASSWORD_RECORD_BYTES;
    }
    // After this the stage is 1 when no password is stored and 0 when one is, which the tests rely
    // on.
    void Open() {
        ASSERT_TRUE(LoadKeypadGraphics());
        g_settings.ui.PageState = State_Password;
    }
    LONG KeyW() { return k.PasswordKeyImage.width; }
    LONG KeyH() { return k.PasswordKeyImage.height; }
    // Half of the width the three columns leave over: 0 where 3 keys of 160 px fill 480.
    LONG X0() { return (g_settings.ui.ScreenWidth - 3 * KeyW()) / 2; }
    // The centre of grid cell i (bottom row first).
    POINT Centre(int cell) {
        // Cell 4, for example, is column 1 in the second row from the bottom, so y is one and a
        // half keys above the screen's lower edge.
        return {X0() + (cell % 3) * KeyW() + KeyW() / 2,
                g_settings.ui.ScreenHeight - (cell / 3) * KeyH() - KeyH() / 2};
    }
    // Turns KeyOrder round, from a key's value to its cell. Values not in the table give -1, which
    // is no cell Centre can place.
    static int CellOf(BYTE value) {
        for (int i = 0; i < KEYPAD_CELLS; i++)
            if (KeyOrder[i] == value) return i;
        return -1;
    }
    // A tap on the key of value, held for ms.
    void Touch(BYTE value, int ms = 0) {
        POINT p = Centre(CellOf(value));
        // The press is dated back by ms, so the release sees a long hold without any waiting.
        g_settings.ui.PenDownTick = GetTickCount() - (DWORD)ms;
        KeypadPenDown(p.x, p.y);
        CheckReleaseKeypad(p.x, p.y);
    }
    // '0'..'9' digits, 'b' a short backspace, 'B' one held 300 ms, 'c' Cancel.
    void Play(const char* steps) {
        // Other characters are skipped without a word, so a mistyped step makes a test do less
        // than it seems to.
        for (const char* c = steps; *c; c++) {
            if (*c >= '0' && *c <= '9') Touch((BYTE)(*c - '0'));
            if (*c == 'b') Touch(KEY_BACK);
            if (*c == 'B') Touch(KEY_BACK, 300);
            if (*c == 'c') Touch(KEY_CANCEL);
        }
    }
    // An empty slot holds 0 and is shown as an underscore: after 1 and 2 the result is "12__".
    std::string Digits() {
        std::string out;
        for (WCHAR c : k.KeypadDigits)
            out += c ? (char)c : '_';
        return out;
    }
    bool AllZero(const WCHAR* p) {
        for (int i = 0; i < KEYPAD_DIGITS; i++)
            if (p[i]) return false;
        return true;
    }
    // The prompt shows text: the same pixels as a fresh rendering.
    bool PromptIs(const WCHAR* text) {
        Image expected;
        // The height, width limit and shadow must be the ones the page uses, or equal texts would
        // still give different pixels.
        RenderText(expected, g_settings.display, k.PromptFontHeight, 600, 0xFFFFFF, text, 0, 0, 0,
                   0, 0, g_store.TextShadowOn, g_store.ShadowOffset);
        const Image& shown = k.PasswordPromptImage;
        // The sizes are compared first, so memcmp never reads past a smaller picture.
        return shown.width == expected.width && shown.height == expected.height &&
               memcmp(shown.pixels, expected.pixels, expected.pixel_bytes) == 0;
    }
    // Gives -1 when the table has no such row, which no stored setting of 0 or 1 can be mistaken
    // for.
    int LockItem() {
        SettingsTable& t = g_settings.table;
        SettingsItem* item = LocatedItem(t, t.PasswordLockItem);
        return item ? item->value : -1;
    }
};

TEST_F(KeypadTest, SequencesSetClearOrRefuseThePassword) {
    const UiTexts& t = g_settings.texts;
    enum Stored { None, Legacy, Hashed };
    struct Case {
        Stored stored;
        const char* steps;
        // The stage is 0 while the old password is asked for, 1 for a new one and 2 for its
        // repetition.
        BYTE page, stage, error;
        const WCHAR* prompt; // while still on the page
        PasswordRecordKind record;
        int item; // -1: untouched
    };
    // Without a record, "12341234" enters and repeats the same digits, so a record is made and the
    // item becomes 1; "12345678" repeats wrongly and falls back to stage 1 with nothing stored.
    // With a record, the right digits remove it and set the item to 0, while wrong ones leave both
    // alone and raise the error.
    const Case cases[] = {
        {None, "12341234", State_Settings, 0, 0, nullptr, PASSWORD_HASHED, 1},
        {None, "12345678", State_Password, 1, 0, t.EnterNewPwText, PASSWORD_NONE, -1},
        {None, "1234", State_Password, 2, 0, t.ReenterPwText, PASSWORD_NONE, -1},
        {Legacy, "1234", State_Settings, 0, 0, nullptr, PASSWORD_NONE, 0},
        {Legacy, "1111", State_Password, 0, 1, t.WrongPwText, PASSWORD_LEGACY, -1},
        {Hashed, "1234", State_Settings, 0, 0, nullptr, PASSWORD_NONE, 0},
        {Hashed, "5555", State_Password, 0, 1, t.WrongPwText, PASSWORD_HASHED, -1},
        {Hashed, "c", State_Settings, 0, 0, nullptr, PASSWORD_HASHED, -1},
        {None, "12c", State_Settings, 1, 0, nullptr, PASSWORD_NONE, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.steps) + " stored " + std::to_string(c.stored));
        // The whole buffer is wiped, not only its size, so no bytes of the previous case stay
        // behind.
        WipePasswordBytes(g_values.SavedPassword, sizeof g_values.SavedPassword);
        g_values.SavedPasswordSize = 0;
        if (c.stored == Legacy) SetLegacy("1234");
        if (c.stored == Hashed) SetHashed(u"1234");
        SettingsTable& tb = g_settings.table;
        // The item starts in step with the record, so a change made by the keypad shows.
        LocatedItem(tb, tb.PasswordLockItem)->value = c.stored == None ? 0 : 1;
        const int item_before = LockItem();
        Open();
        EXPECT_EQ(k.KeypadStage, c.stored == None ? 1 : 0);
        EXPECT_TRUE(PromptIs(c.stored == None ? t.EnterNewPwText : t.EnterOldPwText));
        Play(c.steps);
        EXPECT_EQ(g_settings.ui.PageState, c.page);
        EXPECT_EQ(ClassifyPasswordRecord(g_values.SavedPassword, g_values.SavedPasswordSize),
                  c.record);
        EXPECT_EQ(LockItem(), c.item < 0 ? item_before : c.item);
        if (c.page == State_Password) {
            EXPECT_EQ(k.KeypadStage, c.stage);
            EXPECT_EQ(k.KeypadError, c.error);
            EXPECT_TRUE(PromptIs(c.prompt));
        } else {
            EXPECT_EQ(g_settings.images.SpecialPageImage.width, 0) << "unloaded";
        }
        // Only the case that has just made a record: it must accept its own digits and refuse a
        // neighbour that differs in the last one.
        if (c.record == PASSWORD_HASHED && c.stored == None) {
            EXPECT_EQ(g_values.SavedPasswordSize, 49u);
            EXPECT_EQ(g_values.SavedPassword[0], 1);
            EXPECT_TRUE(VerifyPassword(g_values.SavedPassword, 49, u"1234"));
            EXPECT_FALSE(VerifyPassword(g_values.SavedPassword, 49, u"1235"));
            EXPECT_TRUE(g_store.PasswordChanged);
        }
        EXPECT_TRUE(AllZero(k.KeypadDigits));
        // The first entry may be held only while its repetition is awaited; in the other stages it
        // must already be wiped.
        if (k.KeypadStage != 2) {
            EXPECT_TRUE(AllZero(k.FirstEntry));
        }
        // For the cases that left the page this is a second unloading, so it has to bear being
        // called twice.
        UnloadKeypadGraphics();
        EXPECT_TRUE(AllZero(k.FirstEntry));
    }
}

TEST_F(KeypadTest, TheEntryTakesFourDigitsAndTheBackspaceShortOrHeld) {
    Open();
    Play("123");
    EXPECT_EQ(Digits(), "123_");
    Play("b");
    EXPECT_EQ(Digits(), "12__");
    // The 3 refills the entry to three digits, so clearing all of them differs from taking one
    // back.
    Play("3B");
    EXPECT_EQ(Digits(), "____") << "held more than 250 ms clears all";
    Play("b");
    EXPECT_EQ(Digits(), "____");
    // Four full slots take no further digit.
    for (int i = 0; i < 4; i++)
        k.KeypadDigits[i] = u'7';
    // Filled by hand because a fourth digit typed normally completes the entry and empties the
    // slots.
    KeypadKey(5);
    EXPECT_EQ(Digits(), "7777");
    ClearKeypadDigits();
    // Down on 5, up on 6: nothing, and no key stays pressed.
    POINT five = Centre(CellOf(5)), six = Centre(CellOf(6));
    KeypadPenDown(five.x, five.y);
    EXPECT_EQ(k.KeypadPressed[CellOf(5)], 1);
    // The release is over another key, yet it must clear the mark of the one pressed, so all the
    // cells are looked at below.
    CheckReleaseKeypad(six.x, six.y);
    EXPECT_EQ(Digits(), "____");
    for (BYTE pressed : k.KeypadPressed)
        EXPECT_EQ(pressed, 0);
}

TEST_F(KeypadTest, HardwareKeysGiveDigitsBackspaceAndCancel) {
    struct Case {
        WPARAM key;
        const char* digits;
    };
    // Backspace and Clear each take one digit back; the letter A and Enter change nothing.
    std::vector<Case> cases = {{0x08, "12__"}, {0x0C, "12__"}, {0x41, "123_"}, {0x0D, "123_"}};
    // Digits come from the top row (0x30 on) and the number pad (0x60 on); a null text marks them
    // as digits for the loop below.
    for (int d = 0; d <= 9; d++) {
        cases.push_back({(WPARAM)(0x30 + d), nullptr});
        cases.push_back({(WPARAM)(0x60 + d), nullptr});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Open();
        Play("123");
        PressKeypadKey(c.key);
        ReleaseKeypadKey(c.key);
        if (c.digits) {
            EXPECT_EQ(Digits(), c.digits);
        } else {
            // The fourth digit finishes the first entry.
            EXPECT_EQ(k.KeypadStage, 2);
            // The low four bits are the digit for both ranges: 0x37 and 0x67 both give 7.
            const WCHAR want = (WCHAR)(u'0' + (c.key & 0x0F));
            EXPECT_EQ(k.FirstEntry[3], want);
        }
        UnloadKeypadGraphics();
    }
    Open();
    // The Cancel key code leaves the page, as the grid's own Cancel does.
    PressKeypadKey(0x03);
    ReleaseKeypadKey(0x03);
    EXPECT_EQ(g_settings.ui.PageState, State_Settings);
}

TEST_F(KeypadTest, AHeldHardwareBackspaceKeepsItsFirstPressTime) {
    Open();
    Play("123");
    PressKeypadKey(0x08);
    Advance(150);
    // If the repeat started the time again, only 150 ms would count at the release and one digit
    // would go, leaving "12__". Kept from the first press it is 300 ms, over the limit of 250, so
    // all go.
    PressKeypadKey(0x08); // the key's repeat
    Advance(150);
    ReleaseKeypadKey(0x08);
    EXPECT_EQ(Digits(), "____");
    // A new press after the release starts its own time.
    Play("12");
    PressKeypadKey(0x08);
    Advance(100);
    // 100 ms is a short press; had the old start been kept, both digits would be gone.
    ReleaseKeypadKey(0x08);
    EXPECT_EQ(Digits(), "1___");
}

TEST_F(KeypadTest, WrongEntriesFromTheFifthOnMakeTheKeypadWait) {
    const UiTexts& t = g_settings.texts;
    SetHashed(u"1234");
    Open();
    // Four wrong entries are free; the fifth below starts the first wait.
    for (int i = 0; i < 4; i++)
        Play("1111");
    EXPECT_EQ(KeypadWaitSecondsLeft(), 0);
    EXPECT_TRUE(PromptIs(t.WrongPwText));
    Play("1111");
    EXPECT_EQ(KeypadWaitSecondsLeft(), 30);
    EXPECT_TRUE(PromptIs(u"Try again in 30 s"));
    // Even the right password is ignored during the wait, so it cannot end the wait early.
    Play("1234");
    EXPECT_EQ(Digits(), "____") << "digits fill nothing while it waits";
    EXPECT_EQ(g_settings.ui.PageState, State_Password);
    Advance(12000);
    RefreshKeypadWait();
    EXPECT_TRUE(PromptIs(u"Try again in 18 s"));
    // 29.5 of the 30 s are now over. The half second left must still count as a wait, not be
    // rounded down to 0.
    Advance(17500);
    RefreshKeypadWait();
    EXPECT_GT(KeypadWaitSecondsLeft(), 0);
    Advance(1000);
    RefreshKeypadWait();
    EXPECT_EQ(KeypadWaitSecondsLeft(), 0);
    EXPECT_TRUE(PromptIs(t.EnterOldPwText));
    Play("1111");
    EXPECT_EQ(KeypadWaitSecondsLeft(), 60) << "a sixth wrong entry doubles it";
    // No refresh is called here, so the first digit after the wait must be taken without one.
    Advance(60000);
    Play("1234");
    EXPECT_EQ(g_settings.ui.PageState, State_Settings);
    EXPECT_EQ(LockItem(), 0);
    // A right entry resets the count: the next wrong one does not wait.
    SetHashed(u"1234");
    Open();
    Play("1111");
    EXPECT_EQ(KeypadWaitSecondsLeft(), 0);
}

TEST_F(KeypadTest, TheGridReadsOneToNineThenCancelZeroBackAtItsEdges) {
    Open();
    const PageUiState& ui = g_settings.ui;
    // The rows here are read from the top down, while cells are numbered from the bottom up;
    // KeyOrder joins the two.
    const LONG x0 = X0(), top = ui.ScreenHeight - 4 * KeyH(), w = KeyW(), h = KeyH();
    const BYTE rows[4][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {KEY_CANCEL, 0, KEY_BACK}};
    for (int row = 0; row < 4; row++)
        for (int col = 0; col < 3; col++) {
            SCOPED_TRACE(std::to_string(row) + "," + std::to_string(col));
            const LONG left = x0 + col * w, up = top + row * h;
            const int down = KeypadCellAtDown(left, up);
            // Stops before a -1 could be used as an index into KeyOrder.
            ASSERT_GE(down, 0);
            EXPECT_EQ(KeyOrder[down], rows[row][col]) << "the cell's top-left corner";
            // The last pixel inside the cell belongs to it; the next one right or down would be a
            // neighbour's or outside.
            EXPECT_EQ(KeypadCellAtDown(left + w - 1, up + h - 1), down);
            EXPECT_EQ(KeypadCellAtUp(left + 1, up + 1), down);
        }
    // One pixel beyond the left, right and upper edges is no cell.
    EXPECT_EQ(KeypadCellAtDown(x0 - 1, top), -1);
    EXPECT_EQ(KeypadCellAtDown(x0 + 3 * w, top), -1);
    EXPECT_EQ(KeypadCellAtDown(x0, top - 1), -1);
    EXPECT_EQ(KeypadCellAtUp(x0, top + 1), -1) << "the pen-up test is strict";
    EXPECT_EQ(KeypadCellAtUp(x0 + 1, top), -1);
    if (ScaleForDpi(1) == 1) {
        EXPECT_EQ(w * 3, ui.ScreenWidth) << "pwkey.png fills the width";
    }
}

TEST_F(KeypadTest, ThePageShowsKeysMarksTheRedBarAndThePressedKey) {
    const PageUiState& ui = g_settings.ui;
    Open();
    const Image& key = k.PasswordKeyImage;
    const Image& page = g_settings.images.SpecialPageImage;
    // pwkey.png stamped on stbg.png in every cell: its top rows, above the labels, as the
    // library blends them.
    Image bg, stbg;
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(GfxPath(u"stbg.png", path));
    ASSERT_TRUE(LoadImageFile(stbg, g_settings.display, path, FitNone, 0, 0, FALSE));
    ASSERT_TRUE(ResizeImage(bg, g_settings.display, stbg, ui.ScreenWidth, ui.ScreenHeight));
    for (int i = 0; i < KEYPAD_CELLS; i++) {
        const LONG x = X0() + (i % 3) * KeyW(), y = ui.ScreenHeight - (i / 3 + 1) * KeyH();
        // Stamped with the same call and alpha as a page would use, so any rounding in the blend
        // is the same on both sides.
        DrawImageOnImage(bg, g_settings.display, key, x, y, 0, 0, 0, 0, BlitSrcCopy, AlphaOpaque);
        int same = 0, differs = 0;
        // Only the top fifth of each key is compared, since the labels further down are not
        // stamped here.
        for (LONG j = 0; j < key.height / 5; j++)
            for (LONG c = 0; c < key.width; c++) {
                const size_t at = (size_t)(y + j) * ui.ScreenWidth + x + c;
                same += page.pixels[at] == bg.pixels[at];
                // Guards against keys that leave no trace: equal pages would prove nothing if both
                // showed the bare background.
                differs += page.pixels[at] != stbg.pixels[0];
            }
        EXPECT_EQ(same, key.width * (key.height / 5)) << i;
        EXPECT_GT(differs, 0) << i;
    }
    Play("12");
    DrawKeypadPage(0);
    const Image& box = k.PasswordBoxImage;
    const Image& mark = k.KeyImages[KEY_MARK];
    // Seven gaps share what the four boxes leave: two on each side and three between the boxes.
    // That is why the first box starts at 2 * gap.
    const LONG gap = (ui.ScreenWidth - 4 * box.width) / 7;
    const LONG box_y = ui.StatusBarHeight + 4 * k.KeypadSpacing + k.PasswordPromptImage.height;
    auto mark_shown = [&](int slot) {
        const LONG bx = 2 * gap + slot * (box.width + gap);
        const LONG mx = bx + (box.width - mark.width) / 2,
                   my = box_y + (box.height - mark.height) / 2;
        int same = 0, drawn = 0;
        for (LONG j = 0; j < mark.height; j++)
            for (LONG i = 0; i < mark.width; i++) {
                const size_t at = (size_t)j * mark.width + i;
                WORD p = mark.pixels[at];
                // Skips what the mark does not cover fully, by alpha or by the colour of its first
                // pixel.
                if (p == mark.pixels[0] || (mark.alpha && mark.alpha[at] != AlphaOpaque)) continue;
                drawn++;
                same += Px(mx + i, my + j) == p;
            }
        // Needs at least one drawn pixel, or an empty mark would pass as shown in every slot.
        return drawn > 0 && same == drawn;
    };
    EXPECT_TRUE(mark_shown(0));
    EXPECT_TRUE(mark_shown(1));
    EXPECT_FALSE(mark_shown(2));
    // The red bar of a wrong entry, under the status bar.
    const LONG band_y = ui.StatusBarHeight + 2;
    int r, g, b;
    FieldsOf(Px(2, band_y), r, g, b);
    // The band's red before the error, as the background may have some red of its own.
    const int plain_r = r;
    k.KeypadError = 1;
    DrawKeypadPage(0);
    FieldsOf(Px(2, band_y), r, g, b);
    EXPECT_GT(r, plain_r);
    // Green has 6 bits and red 5, so red is doubled to compare them on one scale.
    EXPECT_GT(r * 2, g + 8);
    // A pressed key is tinted blue.
    POINT five = Centre(CellOf(5));
    // Two pixels inside the key's corner, where the tint is seen without the label.
    const WORD before = Px(five.x - KeyW() / 2 + 2, five.y - KeyH() / 2 + 2);
    KeypadPenDown(five.x, five.y);
    DrawKeypadPage(0);
    const WORD after = Px(five.x - KeyW() / 2 + 2, five.y - KeyH() / 2 + 2);
    // Nearer the brush (0, 50, 240) than before.
    auto distance = [](WORD p) {
        int r, g, b;
        FieldsOf(p, r, g, b);
        // The fields are brought to 8-bit scale first: red and blue times 8, green times 4. The
        // brush has no red, so red's own square is its share.
        return r * 8 * r * 8 + (g * 4 - 50) * (g * 4 - 50) + (b * 8 - 240) * (b * 8 - 240);
    };
    EXPECT_LT(distance(after), distance(before));
}

// With debug logging on, what the keypad logs does not depend on the digits entered.
TEST_F(KeypadTest, TheLogIsTheSameWhateverTheDigits) {
    SetHashed(u"1234");
    g_values.DebugOn = 1;
    // Enters the steps twice, by touch and by hardware key, so both ways into the log are covered.
    // Neither sequence matches the stored password, and the two runs make four wrong entries
    // together, one short of starting a wait that would change the log.
    auto logged = [&](const char* steps) {
        OpenSettingsLogFile(g_settings_log, u"keypad.log");
        InstallSettingsLog();
        Open();
        Play(steps);
        for (const char* c = steps; *c; c++) {
            PressKeypadKey((WPARAM)*c);
            ReleaseKeypadKey((WPARAM)*c);
        }
        UnloadKeypadGraphics();
        // Closed before it is read, so that all lines are in the file.
        CloseLogFile(g_settings_log);
        std::ifstream in(InstallFolder(phone.phone) + "/keypad.log", std::ios::binary);
        std::string line, out;
        while (std::getline(in, line)) {
            // What stands before the first tab is left out of the comparison.
            const size_t tab = line.find('\t');
            for (char c : tab == std::string::npos ? line : line.substr(tab + 1))
                if (c != 0) out += c; // the text whatever its encoding
            out += "\n";
        }
        return out;
    };
    const std::string a = logged("1111"), b = logged("9876");
    // Two empty logs would be equal too, so some keypad line must be there.
    EXPECT_NE(a.find("PW Pressed"), std::string::npos) << a;
    EXPECT_EQ(a, b);
    // The first run enters no 9, and the second log is equal to it, so the 9 typed in the second
    // run was not written either.
    EXPECT_EQ(a.find('9'), std::string::npos) << a;
    g_values.DebugOn = 0;
}

TEST(KeypadHighDpi, AShortScreenShrinksTheSpacing) {
    EXPECT_TRUE(RunAtHighDpi("KeypadHighDpiCopy.*"));
}

class KeypadHighDpiCopy : public KeypadTest {
    void SetUp() override {
        REQUIRE_HIGH_DPI_COPY();
        KeypadTest::SetUp();
    }
};

TEST_F(KeypadHighDpiCopy, AShortScreenShrinksTheSpacingSoNothingOverlaps) {
    PageUiState& ui = g_settings.ui;
    // The display is turned and the layout's sizes are set to match by hand, before Open places
    // anything.
    Turn(800, 480, 1);
    ui.ScreenWidth = 800;
    ui.ScreenHeight = 480;
    ui.HalfScreenHeight = 240;
    Open();
    // 12 is the spacing this screen has no room for, so it must have been reduced.
    EXPECT_LT(k.KeypadSpacing, ScaleForDpi(12));
    const LONG boxes_bottom = ui.StatusBarHeight + 4 * k.KeypadSpacing +
                              k.PasswordPromptImage.height + k.PasswordBoxImage.height;
    const LONG grid_top = ui.ScreenHeight - 4 * k.PasswordKeyImage.height;
    EXPECT_LE(boxes_bottom, grid_top);
    // Four rows must fit the 480 px height, so no key may be higher than 120.
    EXPECT_GE(grid_top, 0);
}

} // namespace
