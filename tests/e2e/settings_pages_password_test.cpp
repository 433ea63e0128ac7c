// The password keypad on the real programs: a PIN set through the General page and saved,
// then unlocking the lock screen's pad; a stored PIN asked for before the lock turns off,
// wrong entries tinting the band red and logging the same lines whatever their digits.
#include "lockscreen_shot.h"
#include "settings_pages_phone.h"

#include "password.h"

using namespace pages;

namespace {

// Red well above green and blue in most of the band just under the status bar.
bool BandIsRed(const Shot& shot) {
    int red = 0;
    for (int y = 0; y < 120; y++) {
        int r, g, b;
        Rgb(shot.at(4, y), r, g, b);
        red += r > g + 60 && r > b + 60;
    }
    return red >= 8;
}

// The prompt's band under the status bar shows the same text.
bool SamePrompt(const Shot& a, const Shot& b) {
    for (int y = 40; y < 110; y++)
        for (int x = W / 5; x < W; x++)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

// The centred prompt's width on the screen: from its leftmost white pixel in the band.
int PromptWidth(const Shot& shot) {
    int left = W / 2;
    for (int y = 36; y < 110; y++)
        for (int x = 0; x < left; x++)
            if (shot.at(x, y) == 0xFFFF) left = x;
    return W - 2 * left;
}

int TextWidth(const std::u16string& text) {
    TextCheck t;
    t.text = text;
    t.height = 32;
    t.weight = 600;
    return TextSize(t).first;
}

bool OpensKeypad(PagesPhone& pp) {
    return pp.Open(CATEGORY_GENERAL) && pp.Hold(pp.RowOfKind(KIND_PASSWORD)) && pp.Settle() &&
           LogHasPrefix(pp.p, "PW loading gfx");
}

std::vector<std::string> LinesFrom(const TestPhone& p, size_t from) {
    std::vector<std::string> lines = SettingsLog(p);
    if (from > lines.size()) return {};
    return std::vector<std::string>(lines.begin() + (long)from, lines.end());
}

bool Verifies(const std::vector<BYTE>& record, const char16_t* pin) {
    return VerifyPassword(record.data(), record.size(), (const WCHAR*)pin);
}

// The lock screen shown by the service, its knob slid to the end and the PIN entered on
// its pad (the clock running, as a person's phone).
void UnlockOnTheLockScreen(PagesPhone& pp, const char* pin) {
    TestPhone& p = pp.p;
    ASSERT_TRUE(pp.Ctl({"clock", "run"}));
    theme::DecodedImage arrows, pwkey;
    std::string error;
    ASSERT_TRUE(theme::read_png(pp.Gfx("arrows.png"), arrows, error)) << error;
    ASSERT_TRUE(theme::read_png(pp.Gfx("pwkey.png"), pwkey, error)) << error;
    // A start with -show locks at once only without a service: the running one ends first.
    ASSERT_EQ(StartService(p, {"-nomsg"}), 0);
    ASSERT_TRUE(
        WaitFor([&] { return !Running(p, "Corvel2.exe") && !Running(p, "veyra.exe"); }, 30000));
    const size_t locks = Posts(p, "veyra.exe", "Corvel2", WM_Locked).size();
    ASSERT_EQ(StartService(p, {"-show"}), 0);
    ASSERT_TRUE(
        WaitFor([&] { return Posts(p, "veyra.exe", "Corvel2", WM_Locked).size() > locks; }, 30000));
    Shot shot;
    Knob knob, last;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (!TakeShot(p, shot)) return false;
            Knob found = FindKnob(shot, arrows);
            const bool same = found.x >= 0 && found.x == last.x && found.y == last.y;
            last = found;
            if (same) knob = found;
            return same;
        },
        30000));
    const int scale = shot.width / 240, y = knob.y + knob.height / 2;
    ASSERT_EQ(
        TestPhoneCtl(p, {"drag", std::to_string(knob.x + knob.width / 2), std::to_string(y),
                         std::to_string(knob.x + 152 * scale + knob.width), std::to_string(y)}),
        0);
    ASSERT_TRUE(WaitFor([&] { return HasLine(VeyraLog(p), "PW Keys loading gfx"); }, 30000));
    ASSERT_LT(PostIndex(p, WM_Unlocked), 0) << "the pad asks first";
    static const int cells[10] = {1, 9, 10, 11, 6, 7, 8, 3, 4, 5};
    const int left = (shot.width - 3 * pwkey.width) / 2, bottom = shot.height - pwkey.height;
    for (const char* c = pin; *c; c++) {
        const int cell = cells[*c - '0'];
        const int kx = left + (cell % 3) * pwkey.width + pwkey.width / 2;
        const int ky = bottom - (cell / 3) * pwkey.height + pwkey.height / 2;
        ASSERT_EQ(TestPhoneCtl(p, {"touch", std::to_string(kx), std::to_string(ky)}), 0);
    }
    ASSERT_TRUE(WaitFor([&] { return PostIndex(p, WM_Unlocked) >= 0; }, 30000));
    ASSERT_TRUE(WaitFor([&] { return !FlagsOf(p, "Veyra").visible; }, 30000));
    ASSERT_TRUE(pp.Ctl({"clock", "freeze"}));
}

} // namespace

TEST(SettingsPassword, APinSetOnTheKeypadIsSavedAndUnlocksThePhone) {
    PagesPhone pp;
    ASSERT_TRUE(pp.ok);
    TestPhone& p = pp.p;
    ASSERT_TRUE(pp.Start());
    ASSERT_TRUE(OpensKeypad(pp));
    Shot shot;
    ASSERT_TRUE(pp.Still(shot));
    for (int row = 0; row < 4; row++)
        for (int column = 0; column < 3; column++)
            EXPECT_GT(
                BlendedShare(shot, pp.Gfx("pwkey.png"), column * KEY_W, KEYPAD_TOP + row * KEY_H),
                0.8)
                << "cell " << column << "," << row;
    const Shot first_prompt = shot;

    ASSERT_TRUE(pp.Enter("1234"));
    ASSERT_TRUE(pp.Still(shot));
    EXPECT_FALSE(SamePrompt(shot, first_prompt)) << "a new prompt";
    EXPECT_FALSE(BandIsRed(shot));
    ASSERT_TRUE(pp.Enter("1234"));
    EXPECT_TRUE(LogHasPrefix(p, "PW Unloading gfx")) << "back on the page";
    ASSERT_TRUE(pp.SaveAndYes());

    std::vector<BYTE> record = RegBytes(u"SavedPassword");
    ASSERT_EQ(record.size(), 49u);
    EXPECT_EQ(record[0], 1);
    EXPECT_TRUE(Verifies(record, u"1234"));
    EXPECT_FALSE(Verifies(record, u"1235"));
    EXPECT_EQ(RegGet(p, "PasswordLock"), "binary 01");

    UnlockOnTheLockScreen(pp, "1234");
}

// With a PIN stored, the keypad asks for it before the lock turns off: wrong entries tint
// the band and log the same lines whatever their digits; the right one clears it.
TEST(SettingsPassword, ThePinIsAskedForAndClearedWhenTheLockIsTurnedOff) {
    PagesPhone pp;
    ASSERT_TRUE(pp.ok);
    TestPhone& p = pp.p;
    BYTE record[PASSWORD_RECORD_BYTES];
    ASSERT_TRUE(MakePasswordRecord((const WCHAR*)u"1234", record));
    HKEY key = 0;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", 0, KEY_ALL_ACCESS, &key),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"SavedPassword", 0, REG_BINARY, record, sizeof record),
              ERROR_SUCCESS);
    RegCloseKey(key);
    PresetSetting(u"PasswordLock", 1);
    ASSERT_TRUE(pp.Start());
    ASSERT_TRUE(OpensKeypad(pp));
    Shot shot;
    ASSERT_TRUE(pp.Still(shot));
    const int width = PromptWidth(shot);
    EXPECT_NEAR(width, TextWidth(u"Enter the Password to turn it off"), 6) << "the turn-off prompt";
    EXPECT_GT(std::abs(width - TextWidth(u"Enter a new Password")), 20);
    size_t from = SettingsLog(p).size();
    ASSERT_TRUE(pp.Enter("1111"));
    std::vector<std::string> first = LinesFrom(p, from);
    ASSERT_TRUE(pp.Still(shot));
    EXPECT_TRUE(BandIsRed(shot));
    from = SettingsLog(p).size();
    ASSERT_TRUE(pp.Enter("9876"));
    EXPECT_EQ(LinesFrom(p, from), first);
    EXPECT_FALSE(first.empty());

    ASSERT_TRUE(pp.Enter("1234"));
    EXPECT_TRUE(LogHasPrefix(p, "PW Unloading gfx")) << "back on the page";
    ASSERT_TRUE(pp.SaveAndYes());
    EXPECT_FALSE(RegHas(u"SavedPassword"));
    EXPECT_EQ(RegGet(p, "PasswordLock"), "binary 00");
}
