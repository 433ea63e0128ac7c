// The appointment lines of the top band from the service's cache, against the texts they
// must show for today, tomorrow, later days and all-day events.
#include "appointments.h"

#include "panel_fixture.h"
#include "text/wstring.h"

#include <deque>

namespace {

// Checks GetAP by writing appointments into the registry cache, freezing the test phone's clock at
// a chosen time and comparing the resulting images pixel by pixel with texts rendered by the test
// itself. A case therefore runs in a fixed order: Now, Cache, GetAP, then Same against Line. The
// cache is emptied before each test, and the table test also empties it after each case, so that
// no entry is carried over. The last test covers the line width, on which the expected images
// depend as well.
const std::u16string kAppointments = u"Software\\Kestrin\\Veyra\\Appointments";

// The cases fill this by position and stop early, so the order of the fields matters and the
// defaults supply the rest: two times alone make a timed "Team meeting" without a place.
struct Appointment {
    SYSTEMTIME start, end;
    BYTE all_day = 0;
    LPCWSTR subject = u"Team meeting";
    LPCWSTR location = nullptr;
    DWORD occurred = 0;
};

// The subkey name is the single character '0' + n, so n has to stay within 0 to 9.
void Cache(int n, const Appointment& a) {
    std::u16string key = kAppointments + u"\\" + (char16_t)(u'0' + n);
    SetText(HKEY_CURRENT_USER, key, u"Subject", a.subject);
    SetText(HKEY_CURRENT_USER, key, u"Location", a.location ? a.location : u"");
    SetFileTime(HKEY_CURRENT_USER, key, u"StartTime", a.start);
    SetFileTime(HKEY_CURRENT_USER, key, u"EndTime", a.end);
    BYTE flag = a.all_day ? 0xFF : 0;
    SetRaw(HKEY_CURRENT_USER, key, u"AllDayEvent", REG_BINARY, &flag, 1);
    // Left unwritten at 0, so most cases run with the value missing from the key.
    if (a.occurred) SetDword(HKEY_CURRENT_USER, key, u"OccurredTimes", a.occurred);
}

struct Appointments : PhoneTheme {
    LockGlobals* gp = nullptr;
    // A deque keeps references to its elements valid while it grows at the end, which lets Line
    // return one; a vector could move the images.
    std::deque<Image> texts;
    void SetUp() override {
        LockGlobals& g = Start(480, 800);
        gp = &g;
        wcscpy(g.gfx.texts.Tomorrow, u"Tomorrow");
        g.settings.ShowAppointment = 1;
        RegDeleteKeyW(HKEY_CURRENT_USER, kAppointments.c_str());
    }
    // The clock is set going again before the base class tears down, while the phone can still be
    // reached through the fixture.
    void TearDown() override {
        TestPhoneCtl(phone->phone, {"clock", "run"});
        PhoneTheme::TearDown();
    }
    // Freezing keeps the time from moving on while a case runs. A failed ASSERT_EQ leaves this
    // function only, and the calling test goes on.
    void Now(const char* when) {
        ASSERT_EQ(TestPhoneCtl(phone->phone, {"clock", "set", when}), 0);
        ASSERT_EQ(TestPhoneCtl(phone->phone, {"clock", "freeze"}), 0);
    }
    // The width is asked for at the time of the call, so the settings it depends on must be in
    // place before.
    const Image& Line(LPCWSTR text, LONG weight, bool italic) {
        texts.emplace_back();
        ExpectedText(*gp, texts.back(), text, weight, DT_CENTER | DT_WORDBREAK | DT_WORD_ELLIPSIS,
                     GetAppointmentLineWidth(*gp), 800, italic);
        return texts.back();
    }
};

::testing::AssertionResult Same(const Image& got, const Image& want) {
    // Equal sizes are established first, so that the comparison below stays inside both pixel
    // buffers; a pixel takes 2 bytes.
    if (got.width != want.width || got.height != want.height)
        return ::testing::AssertionFailure()
               << got.width << "x" << got.height << " against " << want.width << "x" << want.height;
    if (memcmp(got.pixels, want.pixels, (size_t)got.width * got.height * 2) != 0)
        return ::testing::AssertionFailure() << "other pixels";
    return ::testing::AssertionSuccess();
}

// The expected texts fix the rules: today shows times only, the next day gets a prefix on the
// subject, later days get a date, and an appointment that is over turns italic. An all-day event
// ends at midnight of the following day, so 3/20 to 3/23 must read as 3/20 to 3/22, and one day
// long shows a single date.
TEST_F(Appointments, TimeTextsByDay) {
    LockGlobals& g = *gp;
    struct Case {
        const char* name;
        const char* now;
        Appointment a;
        LPCWSTR subject, time; // time null: no time line
        bool italic;
    } cases[] = {
        {"today",
         "2026-03-13T08:00:00",
         {Time(2026, 3, 13, 9, 0), Time(2026, 3, 13, 10, 30), 0, u"Team meeting", u"Room 1"},
         u"Team meeting",
         u"9:00A-10:30A (Room 1)",
         false},
        {"today, over",
         "2026-03-13T11:00:00",
         {Time(2026, 3, 13, 9, 0), Time(2026, 3, 13, 10, 30), 0, u"Team meeting", u"Room 1"},
         u"Team meeting",
         u"9:00A-10:30A (Room 1)",
         true},
        {"tomorrow",
         "2026-03-13T08:00:00",
         {Time(2026, 3, 14, 14, 0), Time(2026, 3, 14, 15, 0), 0, u"Dentist"},
         u"Tomorrow: Dentist",
         u"2:00P-3:00P",
         false},
        {"three days ahead",
         "2026-03-13T08:00:00",
         {Time(2026, 3, 16, 9, 0), Time(2026, 3, 16, 10, 0)},
         u"Team meeting",
         u"3/16/2026 9:00A-10:00A",
         false},
        {"all day today",
         "2026-03-13T08:00:00",
         {Time(2026, 3, 13), Time(2026, 3, 14), 1},
         u"Team meeting",
         nullptr,
         false},
        {"all day today with a place",
         "2026-03-13T08:00:00",
         {Time(2026, 3, 13), Time(2026, 3, 14), 1, u"Team meeting", u"Room 1"},
         u"Team meeting",
         u"(Room 1)",
         false},
        {"all day over three days",
         "2026-03-13T08:00:00",
         {Time(2026, 3, 20), Time(2026, 3, 23), 1},
         u"Team meeting",
         u"3/20/2026-3/22/2026",
         false},
        {"a yearly one's count",
         "2026-03-13T08:00:00",
         {Time(2026, 3, 18), Time(2026, 3, 19), 1, u"Birthday", nullptr, 2},
         u"Birthday (2)",
         u"3/18/2026",
         false},
        {"start equals end",
         "2026-03-13T08:00:00",
         {Time(2026, 3, 13, 12, 0), Time(2026, 3, 13, 12, 0)},
         u"Team meeting",
         u"12:00P",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Now(c.now);
        Cache(0, c.a);
        // Any value other than 0 would do; it makes the reset by GetAP visible.
        g.content.AppointmentFade = 20;
        GetAP(g);
        EXPECT_EQ(g.content.AppointmentFade, 0);
        EXPECT_TRUE(Same(g.gfx.AppointmentSubjectImages[0], Line(c.subject, 700, c.italic)));
        if (c.time) {
            EXPECT_TRUE(Same(g.gfx.AppointmentTimeImages[0], Line(c.time, 400, c.italic)));
        } else {
            // The case before "all day today" did have a time line, so this also shows that its
            // image does not linger.
            EXPECT_EQ(g.gfx.AppointmentTimeImages[0].width, 0);
        }
        // Cache writes OccurredTimes only when it is not 0, so the birthday's 2 would otherwise
        // still be there for the case after it.
        RegDeleteKeyW(HKEY_CURRENT_USER, kAppointments.c_str());
    }
}

TEST_F(Appointments, OnlyCachedOnesGetLinesAndALongSubjectIsCut) {
    LockGlobals& g = *gp;
    Now("2026-03-13T08:00:00");
    g.settings.ShowAppointment = 4;
    // 150 times two characters make 300, more than the 259 expected to survive. The appointment
    // keeps only a pointer into this string, which therefore has to stay unchanged until Cache has
    // run.
    std::u16string words;
    for (int i = 0; i < 150; i++)
        words += u"w ";
    Appointment a{Time(2026, 3, 13, 9, 0), Time(2026, 3, 13, 10, 0)};
    a.subject = words.c_str(); // 300 characters
    Cache(0, a);
    Cache(1, Appointment{Time(2026, 3, 13, 11, 0), Time(2026, 3, 13, 12, 0)});
    GetAP(g);
    // Four lines are allowed but two are cached, so only the first two may have a picture.
    for (int n = 0; n < 4; n++)
        EXPECT_EQ(g.gfx.AppointmentSubjectImages[n].width > 0, n < 2) << n;
    EXPECT_TRUE(
        Same(g.gfx.AppointmentSubjectImages[0], Line(words.substr(0, 259).c_str(), 700, false)));
    // Shows that the cut changes the picture; without this the check above could pass on a text
    // too long to be told apart.
    EXPECT_FALSE(Same(g.gfx.AppointmentSubjectImages[0], Line(words.c_str(), 700, false)));
}

TEST_F(Appointments, LinesAreAsWideAsTheBandLessAMarginUnlessCentred) {
    LockGlobals& g = *gp;
    // Alignment 1 takes the full width and the other two lose S(12). With the curtain setting at 2
    // the width comes from the curtain picture, made 300 wide below, instead of the 480 of the
    // screen.
    const struct {
        BYTE align, top_curtain;
        LONG width;
    } cases[] = {{1, 1, 480}, {0, 1, 480 - S(12)}, {2, 1, 480 - S(12)}, {1, 2, 300}};
    FlatImage(g.gfx.TopCurtainImage, g.display, 300, 10, 0);
    for (const auto& c : cases) {
        g.settings.AlignAppointment = c.align;
        g.settings.TopCurtain = c.top_curtain;
        EXPECT_EQ(GetAppointmentLineWidth(g), c.width) << (int)c.align;
    }
}

} // namespace
