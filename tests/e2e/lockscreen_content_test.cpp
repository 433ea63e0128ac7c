// What the lock screen shows around the slider on the default phone, with its clock frozen
// and stepped: the clock from its digit images, the date line, the next alarm, the status
// bar, a badge, the slide show and the charging screen.
#include "lockscreen_phone.h"
#include "picture_files.h"
#include "screen_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One colour serves both sides of the checks: the constructor paints it into plain.png as 32-bit
// ARGB, and plain holds its 16-bit form for comparing with screenshots. It is too dark for Light
// and has too little red for Red.
constexpr uint8_t kPlain[3] = {40, 80, 120};

// Stores a string value under the same key in HKEY_CURRENT_USER for each call. ASSERT_EQ leaves
// just this helper when the key cannot be opened: the failure is recorded, but the calling test
// goes on.
void PresetText(LPCWSTR name, const std::u16string& value) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // REG_SZ data is counted in bytes and includes the terminating zero, so a 10-character value
    // is written as (10 + 1) * 2 = 22 bytes.
    RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)value.c_str(),
                   (DWORD)((value.size() + 1) * 2));
    RegCloseKey(key);
}

using CtlSteps = std::vector<std::vector<std::string>>;

// The default phone with a one-colour wallpaper, no top curtain, the display kept on and
// the clock frozen at Friday 13 March 2026, 9:05.
struct ContentPhone {
    // lock must stay declared ahead of p, because members are initialised in declaration order and
    // p refers to a part of lock.
    LockPhone lock;
    TestPhone& p = lock.phone;
    std::string gfx;
    uint16_t plain = Rgb565(kPlain[0], kPlain[1], kPlain[2]);
    // Sync passes this number on and then raises it, so no two marks from one ContentPhone are
    // alike.
    unsigned mark = 100;

    // Prepares the phone without starting the service, so a test can still write picture files and
    // preset more settings before it calls Start. The steps in before run last and therefore win
    // over the defaults set here. Failures use EXPECT because a constructor cannot contain the
    // return that ASSERT needs.
    explicit ContentPhone(const std::vector<std::vector<std::string>>& before = {},
                          const std::u16string& wallpaper = u"\\My Documents\\plain.png") {
        EXPECT_TRUE(lock.ok());
        gfx = InstallDir(p) + "/gfx/";
        // An opaque pixel in ARGB order: 40, 80 and 120 are hex 28, 50 and 78, which gives
        // 0xFF285078.
        const uint32_t argb = 0xFF000000u | (kPlain[0] << 16) | (kPlain[1] << 8) | kPlain[2];
        std::filesystem::create_directories(p.folder + "/fs/My Documents");
        WriteBytes(p.folder + "/fs/My Documents/plain.png",
                   PngBytes(SolidPicture(480, 800, argb), false));
        PresetText(u"Wallpaper", wallpaper);
        PresetSetting(u"TopCurtain", 0);
        PresetSetting(u"ShowAppointment", 1);
        PresetSetting(u"OffLCD", 0);
        PresetSetting(u"ACOffLCD", 0);
        EXPECT_EQ(TestPhoneCtl(p, {"clock", "freeze"}), 0);
        EXPECT_EQ(TestPhoneCtl(p, {"clock", "set", "2026-03-13T09:05:00"}), 0);
        for (const auto& args : before)
            EXPECT_EQ(TestPhoneCtl(p, args), 0);
    }
    bool Start() {
        // The calls are chained with early exits, so the clock is put back to 9:05 only after the
        // phone has locked. A clock time given in the constructor's before steps would be
        // overwritten here.
        if (StartService(p, {"-show"}) != 0) return false;
        // The curtains close on the frozen clock; then the time is the test's again.
        return AdvanceUntilLocked(p) &&
               TestPhoneCtl(p, {"clock", "set", "2026-03-13T09:05:00"}) == 0;
    }
    void Sync() { SyncWithVeyra(p, mark++); }
    // Steps frames until the screenshot satisfies cond.
    bool Until(const std::function<bool(const Shot&)>& cond, Shot& shot, int frames = 60) {
        // A failed TakeShot counts as "not yet" and cond is not run on it. The picture goes into
        // the caller's shot, which lets a test go on measuring the screen that met the condition,
        // and lets a failed wait be explained by what cond last noted.
        return StepFramesUntil(
            p, [&] { return TakeShot(p, shot) && cond(shot); }, frames, [&] { Sync(); });
    }
    bool Ctl(const std::vector<std::string>& args) { return TestPhoneCtl(p, args) == 0; }
    // Describes a picture from the gfx folder placed at a screen position over the plain
    // wallpaper. Callers change the result when this does not fit, for example for one cell of a
    // strip or for a picture lying on the status band.
    PictureCheck Picture(const std::string& name, int x, int y) const {
        PictureCheck c;
        c.png = gfx + name;
        c.x = x;
        c.y = y;
        c.background = plain;
        return c;
    }
};

// A clock tick: one second on and the frames stepped until the screen shows cond.
TEST(LockScreenContent, ClockFromDigitImagesAndOnlyTheChangedDigit) {
    ContentPhone cp;
    ASSERT_TRUE(cp.Start());
    Shot shot;
    struct Digit {
        const char* file;
        int x;
    };
    // The four pictures that make up 9:05 from left to right, with C between the hour and the
    // minutes; the numbers are left edges in screen pixels.
    const Digit at905[] = {
        {"clock/9.png", 95}, {"clock/C.png", 181}, {"clock/0.png", 219}, {"clock/5.png", 305}};
    std::string why;
    // Builds a condition for Until. The list is copied into the returned lambda, which outlives
    // this call, while why is shared by reference so that the assertion can print the first
    // picture that did not match.
    auto shows = [&](const std::vector<Digit>& digits) {
        return [&, digits](const Shot& s) {
            for (const Digit& d : digits) {
                why = CheckPicture(s, cp.Picture(d.file, d.x, 46));
                if (!why.empty()) return false;
            }
            return true;
        };
    };
    // The two pointers are the begin and end of a range, so the vector gets the four digits of
    // at905.
    ASSERT_TRUE(cp.Until(shows({at905, at905 + 4}), shot)) << why;
    // Until overwrites shot, so the 9:05 screen has to be copied before the clock moves on.
    const Shot before = shot;
    ASSERT_TRUE(cp.Ctl({"clock", "set", "2026-03-13T09:06:00"}));
    ASSERT_TRUE(cp.Until(shows({{"clock/6.png", 305}}), shot, 30)) << why;
    EXPECT_EQ(CheckPicture(shot, cp.Picture("clock/9.png", 95, 46)), "");
    // The scan covers rows 46 to 149 and stops at x 299, just short of the last digit at x 305,
    // the one place where 5 turning into 6 may change pixels.
    for (int y = 0; y < 800; y++)
        for (int x = 0; x < 300; x++)
            if (y >= 46 && y < 150 && before.at(x, y) != shot.at(x, y))
                FAIL() << "only the last digit changes: " << x << "," << y;
    EXPECT_TRUE(HasLine(VeyraLog(cp.p), "Update Time"));
}

TEST(LockScreenContent, DateLineAndTheNewDay) {
    ContentPhone cp;
    ASSERT_TRUE(cp.Start());
    Shot shot;
    std::string why;
    // Returns a condition that holds once the date line reads text. The pointer is captured by
    // value because the parameter is gone when the condition runs.
    auto date = [&](const char16_t* text) {
        return [&, text](const Shot& s) {
            TextCheck t;
            t.text = text;
            t.height = 28;
            t.weight = 500;
            t.y = 184;
            t.background = cp.plain;
            why = CheckText(s, t);
            return why.empty();
        };
    };
    ASSERT_TRUE(cp.Until(date(u"Friday, 13 March"), shot)) << why;
    // Counted before midnight as the base for the later check: with 1 post here, the new day has
    // to bring the count to 2.
    const int posts = (int)Posts(cp.p, "veyra.exe", "Corvel2", PIM_ITEM_CHANGED_REMOTE).size();
    EXPECT_EQ(posts, 1) << "start-up asks once for the day's appointments";
    // The clock is set one second short of midnight and then advanced by 1000 ms, so the day
    // changes through running time and not through a jump of the clock.
    ASSERT_TRUE(cp.Ctl({"clock", "set", "2026-03-13T23:59:59"}));
    ASSERT_TRUE(cp.Ctl({"clock", "advance", "1000"}));
    ASSERT_TRUE(cp.Until(date(u"Saturday, 14 March"), shot, 30)) << why;
    // The log line and the post are waited for separately, since seeing the new date on the screen
    // does not prove that either has arrived yet.
    EXPECT_TRUE(
        WaitFor([&] { return HasLine(VeyraLog(cp.p), "Update Date: Saturday, 14 March"); }));
    EXPECT_TRUE(WaitFor([&] {
        return (int)Posts(cp.p, "veyra.exe", "Corvel2", PIM_ITEM_CHANGED_REMOTE).size() ==
               posts + 1;
    })) << "the service asked once for the new day's appointments";
}

TEST(LockScreenContent, NextAlarmWithItsCountdown) {
    ContentPhone cp;
    ASSERT_TRUE(cp.Start());
    Shot shot;
    std::string why;
    // The alarm line under the date, 3 design pixels apart, drawn 6 design pixels right
    // of its centre.
    TextCheck dateline;
    dateline.text = u"Friday, 13 March";
    dateline.height = 28;
    dateline.weight = 500;
    // Design pixels are doubled on this screen, so the gap of 3 becomes 6. If the date text were
    // 33 pixels high, the alarm line would start at 184 + 33 + 6 = 223.
    const int alarm_y = 184 + TextSize(dateline).second + 6;
    auto alarm = [&](const char16_t* text) {
        return [&, text](const Shot& s) {
            TextCheck t;
            t.text = text;
            t.height = 28;
            t.weight = 400;
            t.y = alarm_y;
            // The 6 design pixels to the right, doubled to screen pixels.
            t.x_offset = 12;
            t.background = cp.plain;
            why = CheckText(s, t);
            if (!why.empty()) return false;
            // The bell: the strip's cell left of the line, drawn over the wallpaper.
            const int bell_x = (480 - TextSize(t).first) / 2 - 12;
            // For a text 300 pixels wide the cell starts at (480 - 300) / 2 - 12 = 78 and ends at
            // x 99, while the shifted text begins at 90 + 12 = 102. One pixel that differs from
            // the wallpaper is enough; the bell's shape is not compared.
            for (int x = bell_x; x < bell_x + 22; x++)
                for (int y = alarm_y; y < alarm_y + 30; y++)
                    if (s.at(x, y) != cp.plain) return true;
            why = "no bell";
            return false;
        };
    };
    // From 13 March 9:05 to 14 March 10:05 is 25 hours, which the line must show as 1 day 1 hour.
    ASSERT_TRUE(cp.Ctl({"alarm", "set", "2026-03-14T10:05:00"}));
    EXPECT_EQ(CtlLines(cp.p, {"alarm"}), std::vector<std::string>{"2026-03-14T10:05:00"});
    // The refused command must also leave the earlier alarm in place, since the next wait still
    // expects 10:05 on the following day.
    EXPECT_FALSE(cp.Ctl({"alarm", "set", "2026-02-30T10:05"})) << "no such day";
    ASSERT_TRUE(cp.Until(alarm(u"10:05A (in 1 day 1 hour)"), shot, 40)) << why;
    // Half a minute early: the countdown is read a few frames after the clock is set.
    ASSERT_TRUE(cp.Ctl({"clock", "set", "2026-03-13T10:04:30"}));
    // At 10:04:30 there are 24 hours and 30 seconds left. Setting the clock to 10:05 exactly would
    // let the first frames push the rest below a full day.
    ASSERT_TRUE(cp.Until(alarm(u"10:05A (in 1 day)"), shot, 40)) << why;
    ASSERT_TRUE(cp.Ctl({"alarm", "clear"}));
    EXPECT_EQ(CtlLines(cp.p, {"alarm"}), std::vector<std::string>{"none"});
    ASSERT_TRUE(cp.Until(
        [&](const Shot& s) {
            // The 40 rows reach past the 30 in which the bell was looked for, and the full screen
            // width takes in the text as well.
            for (int y = alarm_y; y < alarm_y + 40; y++)
                for (int x = 0; x < 480; x++)
                    if (s.at(x, y) != cp.plain) return false;
            return true;
        },
        shot, 40))
        << "neither bell nor line";
}

// The status band's own colour: black at alpha 12 over the wallpaper, left of the name.
uint16_t Band(const Shot& s) {
    // Column 42 lies between the fifth signal bar, which ends at x 39, and the name, which starts
    // at x 44. Taking the colour from the same shot saves computing the blend.
    return s.at(42, 16);
}

bool Red(uint16_t p) {
    // Splits a 5-6-5 pixel: red runs to 31 and green to 63. Pure red, 0xF800, gives 31 and 0 and
    // passes; blue is not looked at.
    return (p >> 11) > 20 && ((p >> 5) & 63) < 10;
}
bool Light(uint16_t p) {
    // Each channel must be above roughly two thirds of its range, 31 for red and blue and 63 for
    // green, so greys near white pass and strong colours do not.
    return (p >> 11) > 20 && ((p >> 5) & 63) > 40 && (p & 31) > 20;
}

TEST(LockScreenContent, StatusBar) {
    ContentPhone cp(CtlSteps{{"battery", "15"}, {"ac", "off"}});
    ASSERT_TRUE(cp.Start());
    Shot shot;
    std::string why;
    auto name = [&](const Shot& s) {
        TextCheck t;
        t.text = u"Emulated M...";
        t.height = 26;
        t.x = 44;
        // Centres the text in the 32-pixel status band: a text 30 pixels high starts at y 1. The
        // background is the band's colour, because the wallpaper is darkened there.
        t.y = (32 - TextSize(t).second) / 2;
        t.background = Band(s);
        why = CheckText(s, t);
        return why.empty();
    };
    ASSERT_TRUE(cp.Until(name, shot)) << why;
    // The battery: red at 15 %, 14 × 15 / 50 design pixels from x 444.
    for (int y = 10; y < 22; y++) {
        // 14 × 15 / 50 is 4.2, cut to 4 whole pixels, so x 444 to 447 are red and x 448 onwards
        // must not be.
        for (int x = 444; x < 448; x++)
            EXPECT_TRUE(Red(shot.at(x, y))) << x << "," << y;
        for (int x = 448; x < 466; x++)
            EXPECT_FALSE(Red(shot.at(x, y))) << x << "," << y;
    }
    // The fifth bar (x 34 to 39): a 2-pixel stub at 94, the whole bar from 95.
    const std::pair<const char*, int> signals[] = {{"94", 22}, {"95", 4}};
    // The second number is the bar's top row. Row 22 leaves the two-pixel stub and row 4 the whole
    // bar.
    for (auto [raw, top] : signals) {
        ASSERT_TRUE(cp.Ctl({"state", "set", "signal", raw}));
        ASSERT_TRUE(cp.Until(
            [&](const Shot& s) {
                // Finds the top edge over the bar's full width: coloured in row top and bare band
                // in the row above. Column 40 must be bare too, which fixes the right edge at x
                // 39.
                for (int x = 34; x < 40; x++)
                    if (s.at(x, top) == Band(s) || s.at(x, top - 1) != Band(s)) return false;
                return s.at(40, top) == Band(s);
            },
            shot, 20))
            << "signal " << raw;
    }
    // Kept for comparison, because the ringer check asks merely whether something changed in its
    // 36 × 32 cell.
    const Shot before = shot;
    ASSERT_TRUE(cp.Ctl({"state", "set", "ringer", "1"}));
    ASSERT_TRUE(cp.Until(
        [&](const Shot& s) {
            for (int y = 0; y < 32; y++)
                for (int x = 398; x < 398 + 36; x++)
                    if (s.at(x, y) != before.at(x, y)) return true;
            return false;
        },
        shot, 20))
        << "the vibrate cell at x 398";
    ASSERT_TRUE(cp.Ctl({"state", "set", "phone-status", "16"}));
    PictureCheck flight = cp.Picture("flight.png", 2, 4);
    ASSERT_TRUE(cp.Until(
        [&](const Shot& s) {
            // Picture filled in the wallpaper colour, but this icon lies on the band, so the
            // background is taken anew from each shot.
            flight.background = Band(s);
            why = CheckPicture(s, flight);
            return why.empty();
        },
        shot, 20))
        << why;
    // Row 23 belongs to the stub as well as to the whole bar, so bare band here means that not
    // even the stub is left.
    for (int x = 34; x < 40; x++)
        EXPECT_EQ(shot.at(x, 23), Band(shot)) << "no bars";
}

TEST(LockScreenContent, BatteryBarAt80) {
    ContentPhone cp(CtlSteps{{"battery", "80"}, {"ac", "off"}});
    ASSERT_TRUE(cp.Start());
    Shot shot;
    ASSERT_TRUE(cp.Until(
        [&](const Shot& s) {
            // 14 × 80 / 50 is 22.4, cut to 22 pixels: x 444 to 465 must be light and x 466 must
            // not.
            for (int x = 444; x < 466; x++)
                if (!Light(s.at(x, 15))) return false;
            return !Light(s.at(466, 15));
        },
        shot))
        << "a light bar 22 pixels wide";
}

TEST(LockScreenContent, SmsBadge) {
    ContentPhone cp;
    ASSERT_TRUE(cp.Start());
    Shot shot;
    std::string why;
    struct Step {
        const char* count;
        const char16_t* text;
    } steps[] = {{"3", u"3"}, {"12", u"12"}};
    // A one-digit and a two-digit count, because the text is centred and its left edge moves with
    // its width.
    for (const Step& st : steps) {
        ASSERT_TRUE(cp.Ctl({"state", "set", "sms", st.count}));
        ASSERT_TRUE(cp.Until(
            [&](const Shot& s) {
                PictureCheck cell = cp.Picture("notice.png", 420, 632);
                // The strip has cells 48 pixels wide, and offset 96 picks the third.
                cell.source_x = 2 * 48;
                cell.width = 48;
                cell.height = 34; // above the badge
                cell.alpha = 24;  // a shown notice icon rests at 24
                if (!(why = CheckPicture(s, cell)).empty()) return false;
                TextCheck t;
                t.text = st.text;
                t.height = 24;
                t.weight = 600;
                const auto size = TextSize(t);
                // Centres the count in a box of 32 × 28 pixels at 440, 666. A text 12 pixels wide
                // starts at x 450, one 24 pixels wide at x 444.
                t.x = 440 + (32 - size.first) / 2;
                t.y = 666 + (28 - size.second) / 2;
                t.keys = false;
                why = CheckText(s, t);
                return why.empty();
            },
            shot))
            << st.count << ": " << why;
    }
    ASSERT_TRUE(cp.Ctl({"state", "set", "sms", "0"}));
    // An extra mark before the first frame is stepped, so that the state change does not use up
    // one of the four frames allowed below.
    cp.Sync();
    EXPECT_TRUE(StepFramesUntil(
        cp.p,
        [&] {
            if (!TakeShot(cp.p, shot)) return false;
            for (int y = 632; y < 680; y++)
                for (int x = 420; x < 468; x++)
                    if (shot.at(x, y) != cp.plain) return false;
            return true;
        },
        4, [&] { cp.Sync(); }))
        << "the icon fades out within four frames";
}

char Channel(uint16_t p) {
    // Red and blue have 5 bits and green has 6, so the first two are doubled to compare on one
    // scale. 0x07E0 gives 0, 62 or more for green, and so 'g'. Near-black returns 0, and ties go
    // to red first, then green.
    const int r = (p >> 11) << 1, gr = (p >> 5) & 63, b = (p & 31) << 1;
    if (r < 8 && gr < 8 && b < 8) return 0;
    return r >= gr && r >= b ? 'r' : gr >= b ? 'g' : 'b';
}

TEST(LockScreenContent, SlideShowEveryMinute) {
    ContentPhone cp(CtlSteps{}, u"\\My Documents\\Slides");
    // The wallpaper setting names a folder here. Its pictures must be in place before Start, which
    // is why they are written between the constructor and that call.
    const std::string slides = cp.p.folder + "/fs/My Documents/Slides/";
    std::filesystem::create_directories(slides);
    const std::pair<const char*, uint32_t> files[] = {
        {"a.jpg", 0xFFFF0000}, {"b.jpg", 0xFF00FF00}, {"c.jpg", 0xFF0000FF}};
    for (auto [name, colour] : files)
        WriteBytes(slides + name, JpegBytes(SolidPicture(480, 800, colour)));
    PresetSetting(u"WallpaperChangeTime", 1);
    ASSERT_TRUE(cp.Start());
    Shot shot;
    // Compares the strongest channel instead of the exact colour, since JPEG compression may shift
    // the values a little.
    auto centre = [&](char c) {
        return [&, c](const Shot& s) { return Channel(s.at(240, 400)) == c; };
    };
    ASSERT_TRUE(cp.Until(centre('r'), shot));
    // The pictures come in the order of their names, and the last step back to red shows that the
    // list starts over after the third one.
    for (char next : {'g', 'b', 'r'}) {
        ASSERT_TRUE(cp.Ctl({"clock", "advance", "60000"}));
        EXPECT_TRUE(cp.Until(centre(next), shot, 30)) << next;
    }
}

// Frame by frame: the timer's frame is drawn once veyra has taken two marks posted one
// after the other (a timer waits for the posted messages, and the second mark is posted
// only after the first was taken).
TEST(LockScreenContent, AnimatedWallpaperShowsEveryFrame) {
    ContentPhone cp(CtlSteps{}, u"\\My Documents\\anim.gif");
    std::vector<GifFrameSpec> frames;
    for (uint32_t c : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu})
        frames.push_back({SolidPicture(120, 120, c), 10});
    WriteBytes(cp.p.folder + "/fs/My Documents/anim.gif", GifBytes(120, 120, frames));
    // Twelve frames are recorded below, more than two rounds of the animation, so it has to keep
    // running after its last picture.
    PresetSetting(u"GifEndless", 1);
    ASSERT_TRUE(cp.Start());
    Shot shot;
    // Waiting for the third colour shows that the animation is running before the recording
    // starts.
    ASSERT_TRUE(cp.Until([&](const Shot& s) { return Channel(s.at(240, 400)) == 'b'; }, shot));
    // Positions 0, 0.6, 1.2, 1.8 and 2.4 cut to whole frames give 0, 0, 1, 1, 2, or rrggb, and 3.0
    // starts over. The 20-letter pattern holds a run of 12 from each of the five starting points,
    // so the test does not depend on where the recording begins.
    std::string seen;
    for (int i = 0; i < 12; i++) {
        ASSERT_TRUE(cp.Ctl({"clock", "advance", "66"}));
        cp.Sync();
        cp.Sync();
        ASSERT_TRUE(TakeShot(cp.p, shot));
        seen += Channel(shot.at(240, 400));
    }
    // 0.6 of a frame each 66 ms: two frames of red, two of green, one of blue, again.
    EXPECT_NE(std::string("rrggbrrggbrrggbrrggb").find(seen), std::string::npos) << seen;
}

// The credit line's lowest rows, below the knob and the track.
int CreditGlyphs(const Shot& s) {
    // Counts light pixels in rows 789 to 799. The plain wallpaper is too dark for Light and adds
    // nothing, so 0 means that no text is left there.
    int n = 0;
    for (int y = 789; y < 800; y++)
        for (int x = 0; x < 400; x++)
            n += Light(s.at(x, y)); // white text at alpha 25
    return n;
}

TEST(LockScreenContent, CreditLineStandsThenScrollsOutOnce) {
    ContentPhone cp;
    ASSERT_TRUE(cp.Start());
    Shot shot, last;
    ASSERT_TRUE(cp.Until([&](const Shot& s) { return CreditGlyphs(s) > 0; }, shot));
    auto frame = [&] {
        // The previous shot is saved first, which lets moved compare two neighbouring frames. last
        // is empty until this has run once, so frame has to come before moved.
        last = shot;
        EXPECT_TRUE(cp.Ctl({"clock", "advance", "66"}));
        cp.Sync();
        cp.Sync();
        EXPECT_TRUE(TakeShot(cp.p, shot));
    };
    auto moved = [&] {
        for (int y = 789; y < 800; y++)
            for (int x = 0; x < 400; x++)
                if (shot.at(x, y) != last.at(x, y)) return true;
        return false;
    };
    int standing = 0;
    // The count includes the frame in which the line first moved. The limit of 80 ends the loop
    // when it never moves.
    do {
        frame();
        standing++;
    } while (!moved() && standing < 80);
    // 100 design pixels at one design pixel a 60 ms step: 50 frames, a few of them taken
    // while the lock screen came up.
    EXPECT_GE(standing, 40);
    // 50 standing frames and the one that moved make 51. A line that stayed put would arrive here
    // with 80 and fail.
    EXPECT_LE(standing, 51);
    int scrolling = 0;
    // The loop also ends at 400 frames, so the check after it is needed to tell a line that has
    // left from one that never did.
    while (CreditGlyphs(shot) > 0 && scrolling < 400) {
        frame();
        scrolling++;
    }
    EXPECT_EQ(CreditGlyphs(shot), 0) << "scrolled out";
    for (int i = 0; i < 5; i++) {
        frame();
        EXPECT_FALSE(moved()) << "and gone for good";
    }
}

TEST(LockScreenContent, ChargingScreen) {
    ContentPhone cp(CtlSteps{{"battery", "15"}, {"ac", "on"}});
    ASSERT_TRUE(cp.Start());
    Shot shot;
    std::string why;
    const std::pair<const char*, int> pieces[] = {
        {"batteryc.png", 20}, {"battery1.png", 76}, {"battery2.png", 96}, {"battery3.png", 376}};
    ASSERT_TRUE(cp.Until(
        [&](const Shot& s) {
            for (auto [file, x] : pieces) {
                PictureCheck c = cp.Picture(file, x, 320);
                c.partial = true; // the battery's pieces are partly clear
                // The fill's full track runs from x 96 to 376, 280 pixels, and 15 % of that is 42.
                // Skipping 50 pixels in both the picture and the screen position compares the body
                // from x 146, clear of the moving fill.
                if (x == 96) {    // the fill (at most 42 pixels at 15 %) lies over the body's left
                    c.source_x = 50;
                    c.x += 50;
                }
                if (!(why = CheckPicture(s, c)).empty()) return false;
            }
            return true;
        },
        shot))
        << why;
    // The fill grows 0.6 pixels a frame at 15 %: its right edge is where the row first
    // looks like the empty body far right of it.
    auto edge = [&](const Shot& s) {
        // Row 400 is scanned for 64 pixels from the fill's start. The result is the fill's width,
        // 0 when it is empty, or -1 when no pixel matches the body.
        const int y = 400;
        for (int x = 96; x < 160; x++)
            if (s.at(x, y) == s.at(300, y)) return x - 96;
        return -1;
    };
    // Starting below 20 leaves room to grow: 19 + 6 = 25 stays under the 42 at which the fill
    // ends. The lower bound keeps out the -1 of a failed search.
    ASSERT_TRUE(cp.Until([&](const Shot& s) { return edge(s) >= 0 && edge(s) < 20; }, shot, 100));
    const int before = edge(shot);
    // Ten frames of 0.6 make a whole 6 pixels, so the cut to whole pixels does not matter: 7.2
    // grows to 13.2, measured as 7 and 13. The two marks per step keep frames from being merged.
    for (int i = 0; i < 10; i++) {
        ASSERT_TRUE(cp.Ctl({"clock", "advance", "66"}));
        cp.Sync();
        cp.Sync();
    }
    ASSERT_TRUE(TakeShot(cp.p, shot));
    const int after = edge(shot);
    EXPECT_EQ(after - before, 6) << before << " to " << after << ": six pixels in ten frames";
}

TEST(LockScreenContent, AlbumArtInsteadOfTheWallpaper) {
    ContentPhone cp;
    std::filesystem::create_directories(cp.p.folder + "/fs/My Music");
    WriteBytes(cp.p.folder + "/fs/My Music/cover.png",
               PngBytes(SolidPicture(300, 300, 0xFF00C000), false));
    ASSERT_TRUE(cp.Start());
    Shot shot;
    ASSERT_TRUE(cp.Ctl({"state", "set", "music-album", "\\My Music\\cover.png"}));
    ASSERT_TRUE(cp.Until(
        [&](const Shot& s) {
            // The album ends at y 680, so this point lies six rows into the reflection. It must
            // still be green, yet with a smaller green value than the album's centre.
            const uint16_t reflection = s.at(240, 686); // under the bottom curtain
            // Black above the album and green close to two opposite corners show that the
            // 300-pixel cover was scaled to the full square. The plain wallpaper cannot pass for
            // it, as its strongest channel is blue.
            return s.at(240, 190) == 0 && Channel(s.at(2, 201)) == 'g' &&
                   Channel(s.at(477, 660)) == 'g' && s.at(240, 400) != cp.plain &&
                   Channel(reflection) == 'g' &&
                   ((reflection >> 5) & 63) < ((s.at(240, 400) >> 5) & 63);
        },
        shot))
        << "the album fills 480 x 480 from y 200 on black, its reflection dimmed below";
    ASSERT_TRUE(cp.Ctl({"state", "set", "music-album", ""}));
    ASSERT_TRUE(cp.Until([&](const Shot& s) { return s.at(240, 400) == cp.plain; }, shot))
        << "the plain wallpaper again";
}

} // namespace
