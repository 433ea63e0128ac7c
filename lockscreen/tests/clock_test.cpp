// The clock from the theme's images on the phone's clock: which letter each position loads,
// the centring, the analog hands and their quarter turns, the alarm countdown and the date.
#include "lock_content.h"
#include "lock_screen_draw.h"
#include "lock_show.h"
#include "registry/registry.h"
#include "time/time.h"
#include "phone_theme.h"
#include "picture_files.h"

#include <string>

namespace {

// Digit and letter images whose widths tell them apart.
const std::pair<char, unsigned> kLetters[] = {
    {'0', 10}, {'1', 11}, {'2', 12}, {'3', 13}, {'4', 14}, {'5', 15}, {'6', 16},
    {'7', 17}, {'8', 18}, {'9', 19}, {'C', 5},  {'S', 6},  {'A', 7},  {'M', 8},
    {'P', 9},  {'B', 3},  {'D', 4},  {'a', 7},  {'p', 9},
};

// Builds three clock styles as image folders and checks which image lands in each position by its
// width. t1 has plain letters, t2 adds a background and ta holds an analog face with its hands. A
// test picks a style with Style, sets the phone's clock with SetTime and calls UpdateClock, then
// reads the images and the layout from the globals.
struct ClockTest : PhoneTheme {
    static void SetUpTestSuite() {
        PhoneTheme::SetUpTestSuite();
        std::filesystem::create_directories(Gfx("t1"));
        std::filesystem::create_directories(Gfx("t2"));
        std::filesystem::create_directories(Gfx("ta"));
        for (auto [c, w] : kLetters) {
            if (c == 'M') continue; // t1 has no M: a missing letter
            WriteBytes(Gfx(std::string("t1/") + c + ".png"),
                       PngBytes(SolidPicture(w, 30, 0xFFFFFFFF), true));
        }
        for (auto [c, w] : kLetters)
            WriteBytes(Gfx(std::string("t2/") + c + ".png"),
                       PngBytes(SolidPicture(w, 30, 0xFFFFFFFF), true));
        // This file is what sets t2 apart from t1: the tests expect ClockKind 2 with it and 1
        // without.
        WriteBytes(Gfx("t2/bg.png"), PngBytes(SolidPicture(200, 50, 0xFF202020), true));
        WriteBytes(Gfx("ta/cc.png"), PngBytes(SolidPicture(100, 100, 0xFF202020), true));
        WriteBytes(Gfx("ta/ca.png"), PngBytes(SolidPicture(20, 10, 0xFF0000FF), true));
        WriteBytes(Gfx("ta/cp.png"), PngBytes(SolidPicture(21, 10, 0xFF0000FF), true));
        // Hands 10 + n wide and 40 high, marked red at their top-left pixel.
        for (const char* hand : {"ch", "cm", "cs"})
            for (unsigned n = 0; n < 15; n++) {
                // The widths 10 to 24 identify the hand image, and the red pixel shows how far it
                // was turned.
                if (std::string(hand) == "cs" && n == 7) continue; // a missing second hand
                TestPicture p = SolidPicture(10 + n, 40, 0xFF00FF00);
                p.argb[0] = 0xFFFF0000;
                WriteBytes(Gfx(std::string("ta/") + hand + std::to_string(n) + ".png"),
                           PngBytes(p, true));
            }
    }

    // Freezing comes first so that no second passes between setting the time and drawing it. A
    // failed ASSERT here leaves only this function; the test itself goes on.
    static void SetTime(const char* when) {
        ASSERT_EQ(TestPhoneCtl(phone->phone, {"clock", "freeze"}), 0);
        ASSERT_EQ(TestPhoneCtl(phone->phone, {"clock", "set", when}), 0);
    }

    // Folder and format have to be set before LoadClock, which chooses the clock kind from them
    // and may rewrite the format, as the background and analog tests show.
    LockGlobals& Style(const char16_t* prefix, const char16_t* format) {
        LockGlobals& g = Start();
        std::u16string p = prefix, f = format;
        std::copy(p.begin(), p.end() + 1, g.settings.ClockPath);
        std::copy(f.begin(), f.end() + 1, g.settings.TimeFormat);
        LoadClock(g);
        return g;
    }
};

unsigned WidthOf(char c) {
    for (auto [l, w] : kLetters)
        if (l == c) return w;
    // An unlisted letter gets 0, the same width an empty image has.
    return 0;
}

TEST_F(ClockTest, DigitImagesByLetter) {
    // B stands in for a blanked leading zero and D for the separator after it: 09:05 gives B9D05,
    // while 10:00 has two digits and goes back to C. In 9C05SA- the space is S and the M that t1
    // lacks leaves an empty image.
    struct Row {
        const char* name;
        const char16_t* style;
        const char16_t* format;
        // Applied in order with only the last one checked, so an earlier time leaves images that
        // the update has to replace. With format h, going from 12 to 13 hours shrinks the text
        // from 12 to 1 and the count from 2 to 1.
        std::vector<const char*> times;
        const char* letters; // the images after the last time; '-' an empty one
        BYTE kind;
    } rows[] = {
        {"a blank leading zero on a background",
         u"t2\\",
         u"hh':'mm",
         {"2026-03-13T09:05:00"},
         "B9D05",
         2},
        {"a 12-hour time with its marker",
         u"t1\\",
         u"h':'mm tt",
         {"2026-03-13T09:05:00"},
         "9C05SA-",
         1},
        {"the separator follows the blanked hour",
         u"t2\\",
         u"hh':'mm",
         {"2026-03-13T09:59:00", "2026-03-13T10:00:00"},
         "10C00",
         2},
        {"back to a blank hour",
         u"t2\\",
         u"hh':'mm",
         {"2026-03-13T12:59:00", "2026-03-13T13:00:00"},
         "B1D00",
         2},
        {"a shorter text is a change",
         u"t1\\",
         u"h",
         {"2026-03-13T12:00:00", "2026-03-13T13:00:00"},
         "1",
         1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LockGlobals& g = Style(r.style, r.format);
        ASSERT_EQ(g.gfx.ClockKind, r.kind);
        for (const char* t : r.times) {
            SetTime(t);
            UpdateClock(g, true);
        }
        const std::string want = r.letters;
        ASSERT_EQ(g.gfx.ClockImageCount, want.size());
        LONG total = 0;
        for (size_t i = 0; i < want.size(); i++) {
            const unsigned w = want[i] == '-' ? 0 : WidthOf(want[i]);
            EXPECT_EQ(g.gfx.ClockImages[i].width, (LONG)w) << "position " << i;
            // Each image that is there brings its width and one gap; the S(3) added below takes
            // the last gap off again. For B9D05 the widths make 51, so the clock starts at (480 -
            // 51 - 4 * S(3)) / 2.
            if (w) total += w + S(3);
        }
        EXPECT_EQ(g.layout.ClockX, (480 + S(3) - total) / 2) << "missing images not counted";
    }
}

TEST_F(ClockTest, BackgroundStyleTakesItsOwnFormatAndMarker) {
    LockGlobals& g = Style(u"t2\\", u"h':'mm");
    // A background style doubles the hour letter, h to hh and H to HH, whatever the caller asked
    // for. Only the 12-hour form shows the marker.
    EXPECT_EQ(std::u16string(g.settings.TimeFormat), u"hh':'mm");
    EXPECT_EQ(g.gfx.AmPmShown, 1);
    SetTime("2026-03-13T15:05:00");
    UpdateClock(g, true);
    EXPECT_EQ(g.gfx.AmPmImage.width, 9) << "the p image";
    LockGlobals& h = Style(u"t2\\", u"H':'mm");
    EXPECT_EQ(std::u16string(h.settings.TimeFormat), u"HH':'mm");
    EXPECT_EQ(h.gfx.AmPmShown, 0);
    EXPECT_TRUE(HasClockImages(h, u"ta\\"));
    EXPECT_FALSE(HasClockImages(h, u"none\\"));
}

TEST_F(ClockTest, MappedLetters) {
    // Digits and letters with an image map to themselves and the colon to C; a space, a dot or a
    // letter such as x falls back to S.
    const std::pair<WCHAR, WCHAR> rows[] = {{u'7', u'7'}, {u':', u'C'}, {u' ', u'S'}, {u'.', u'S'},
                                            {u'A', u'A'}, {u'p', u'p'}, {u'x', u'S'}, {u'b', u'b'}};
    for (auto [in, out] : rows)
        EXPECT_EQ(MapClockChar(in), out) << (char)in;
}

// Where the red top-left marker of a hand went: 0 top-left, 1 top-right, 2 bottom-right,
// 3 bottom-left.
int Corner(const Image& im) {
    const LONG w = im.width, h = im.height;
    // Pixels are 16-bit with 5 red, 6 green and 5 blue bits, so the marker 0xFFFF0000 arrives as
    // 0xF800.
    const WORD red = 0xF800;
    if (im.pixels[0] == red) return 0;
    if (im.pixels[w - 1] == red) return 1;
    if (im.pixels[(h - 1) * w + w - 1] == red) return 2;
    if (im.pixels[(h - 1) * w] == red) return 3;
    // No marker in any corner, which matches none of the expected turns.
    return -1;
}

TEST_F(ClockTest, AnalogHandsTurnedByQuarters) {
    // Fifteen images cover a quarter of the dial and turning gives the rest: index % 15 picks the
    // file and index / 15 the quarter turns. At 03:40 the hour index is 3 * 5 + 40 / 12 = 18, so
    // file 3 turned once; minute 40 is file 10 turned twice. Slots 2, 3 and 4 hold the hour,
    // minute and second hands.
    struct Hand {
        int slot;
        unsigned file; // the hand image 10 + file wide
        int corner;    // 0 unturned, 1 a quarter, 2 a half, 3 three quarters
    };
    struct Row {
        const char* time;
        std::vector<Hand> hands;
    } rows[] = {
        {"2026-03-13T03:40:00", {{2, 3, 1}, {3, 10, 2}}}, // hour index 18, minute 40
        {"2026-03-13T11:59:00", {{2, 14, 3}, {3, 14, 3}}},
        {"2026-03-13T00:00:00", {{2, 0, 0}, {3, 0, 0}, {4, 0, 0}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.time);
        LockGlobals& g = Style(u"ta\\", u"H':'mm");
        ASSERT_EQ(g.gfx.ClockKind, 0);
        EXPECT_EQ(std::u16string(g.settings.TimeFormat), u"Hmmss");
        SetTime(r.time);
        UpdateClock(g, true);
        for (const Hand& h : r.hands) {
            const Image& im = g.gfx.ClockImages[h.slot];
            // One or three quarter turns swap the sides, so the file's width is then found in the
            // height.
            const bool across = h.corner == 1 || h.corner == 3;
            EXPECT_EQ(across ? im.height : im.width, (LONG)(10 + h.file)) << "slot " << h.slot;
            EXPECT_EQ(Corner(im), h.corner) << "slot " << h.slot;
            // Centred by the width after turning: 40 for a hand lying across gives 220, the
            // unturned 10 gives 235.
            EXPECT_EQ(g.layout.HourHandX, (480 - g.gfx.ClockImages[2].width) / 2);
        }
    }
    SetTime("2026-03-13T00:00:07"); // cs7 is missing
    // Taken without Style on purpose: a reload would lose the images of the last row, and this
    // check needs its cs0 still in slot 4. cs7 would have been 17 wide.
    LockGlobals& g = g_lock;
    UpdateClock(g, true);
    EXPECT_EQ(g.gfx.ClockImages[4].width, 10) << "the second hand as it was";
}

TEST_F(ClockTest, AlarmCountdownTexts) {
    LockGlobals& g = Start();
    LangTexts& t = g.gfx.texts;
    // The texts are set by hand so that the expected lines do not depend on the installed
    // language.
    auto set = [](WCHAR* field, const char16_t* text) {
        std::u16string s = text;
        std::copy(s.begin(), s.end() + 1, field);
    };
    set(t.In, u"dans");
    set(t.Day, u"jour");
    set(t.Days, u"jours");
    set(t.Hour, u"heure");
    set(t.Hours, u"heures");
    set(t.Minute, u"minute");
    set(t.Minutes, u"minutes");
    // Time is counted in units of 100 ns, ten million to the second.
    const LONGLONG second = 10000000, minute = 60 * second, hour = 60 * minute;
    // Parts that are zero are left out and 1 takes the singular: 25 hours is 1 jour 1 heure, 48
    // hours just 2 jours. Less than a minute or a time already past gives an empty text.
    const std::pair<LONGLONG, const char16_t*> rows[] = {
        {25 * hour, u" (dans 1 jour 1 heure)"},
        {48 * hour, u" (dans 2 jours)"},
        {hour + minute, u" (dans 1 heure 1 minute)"},
        {2 * minute, u" (dans 2 minutes)"},
        {3 * hour, u" (dans 3 heures)"},
        {59 * second, u""},
        {-5 * hour, u""},
    };
    for (auto [delta, want] : rows) {
        WCHAR out[ALARM_LINE_CHARS];
        AlarmCountdownText(g, delta, out, ALARM_LINE_CHARS);
        EXPECT_EQ(std::u16string(out), want) << delta / minute << " minutes";
    }
    // Room for 11 characters and the terminating zero.
    WCHAR small[12];
    AlarmCountdownText(g, 25 * hour, small, 12);
    EXPECT_EQ(std::u16string(small), u" (dans 1 jo") << "cut at the buffer";
}

void WriteAlarm(ULONGLONG ticks) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"System\\State\\Shell\\Alarms", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The value is stored as eight bytes with the lowest first, whatever the byte order of the
    // machine running the test.
    BYTE bytes[8];
    for (int i = 0; i < 8; i++)
        bytes[i] = (BYTE)(ticks >> (8 * i));
    RegSetValueExW(key, u"Next", 0, REG_BINARY, bytes, 8);
    RegCloseKey(key);
}

TEST_F(ClockTest, NextAlarmFromTheRegistry) {
    SetTime("2026-03-13T09:05:00");
    LockGlobals& g = Start();
    LoadLangStrings(g);
    SYSTEMTIME st{};
    st.wYear = 2026;
    st.wMonth = 3;
    st.wDay = 14;
    st.wHour = 10;
    st.wMinute = 5;
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    // The two 32-bit halves of the FILETIME are joined into one tick count. The alarm lies 25
    // hours after the frozen clock.
    WriteAlarm(((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime);
    UpdateNextAlarm(g);
    EXPECT_EQ(std::u16string(g.clock.AlarmTimeText), u"10:05A");
    EXPECT_GT(g.gfx.AlarmImage.width, 0);
    EXPECT_EQ(g.layout.AlarmX, (480 - g.gfx.AlarmImage.width) / 2);
    // With the key gone the next update has to clear both the text and the image of the alarm it
    // showed before. It also leaves no alarm behind for later tests.
    RegDeleteKeyW(HKEY_CURRENT_USER, u"System\\State\\Shell\\Alarms");
    UpdateNextAlarm(g);
    EXPECT_EQ(g.clock.AlarmTimeText[0], 0);
    EXPECT_EQ(g.gfx.AlarmImage.width, 0) << "no alarm, no line";
}

TEST_F(ClockTest, LocalSecondsFollowThePhonesClock) {
    SetTime("2026-03-13T09:05:00");
    SYSTEMTIME st{};
    st.wYear = 2026;
    st.wMonth = 3;
    st.wDay = 13;
    st.wHour = 9;
    st.wMinute = 5;
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    const ULONGLONG ticks = ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    // FILETIME counts 100 ns ticks from 1601, and dividing by ten million gives whole seconds. The
    // expected value uses the same wall time as the phone's clock, so a time zone shift would show
    // as a difference.
    EXPECT_EQ(GetLocalSeconds(), (LONGLONG)(ticks / 10000000));
}

} // namespace
