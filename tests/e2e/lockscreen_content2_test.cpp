// What the lock screen shows and starts for the phone's own content on the default phone:
// the appointment lines, the music bar, the message, missed-call, task and reminder panels,
// and the programs a slide to a notice starts.
#include "lockscreen_shot.h"
#include "picture_files.h"
#include "registry/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

// The wallpaper picture and the RGB565 background that picture checks compare against both come
// from these three values, so they change together.
constexpr uint8_t kPlain[3] = {40, 80, 120};
constexpr unsigned WM_OpenMessageNumber = 0x8058;

// The default profile with the phone's local time an hour ahead of UTC.
std::string ProfileAnHourAhead() {
    // The default profile is copied line by line, and only a line that starts with
    // utc_offset_minutes is replaced. A profile without that line gets none added, so the hour
    // ahead depends on the line being there.
    std::ifstream in(std::string(VEYRA_SOURCE_DIR) + "/device/profiles/default.ini");
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line))
        out << (line.rfind("utc_offset_minutes", 0) == 0 ? "utc_offset_minutes = 60" : line)
            << "\n";
    const char* tmp = getenv("TMPDIR");
    // The process id keeps test processes that run side by side from writing the same file. Phones
    // made one after another in one process share the name, which works because each ContentPhone
    // deletes the file once its phone is up.
    std::string path =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/content2-" + std::to_string(getpid()) + ".ini";
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
    // closed before the caller gets the path.
    std::ofstream(path) << out.str();
    return path;
}

// Writes a text value under HKEY_CURRENT_USER and creates the key when it is missing. It returns
// void because ASSERT_EQ leaves a function with a plain return. A failed assert ends only this
// helper, so the calling test goes on unless it checks for failures itself.
void PresetText(LPCWSTR name, const std::u16string& value,
                LPCWSTR key = u"Software\\Kestrin\\Veyra") {
    HKEY k = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                              nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the terminator: u"-x" has 2 units, so (2 + 1) * 2 = 6
    // bytes are stored.
    RegSetValueExW(k, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)((value.size() + 1) * 2));
    RegCloseKey(k);
}

// Searches the journal's raw lines for a fragment. It serves entries that are not window posts,
// which PostsWith cannot count.
bool JournalHas(const TestPhone& p, const std::string& part) {
    for (const std::string& line : TestPhoneJournal(p))
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// Counts the posts from veyra.exe to one window class with exactly this wParam. Tests compare the
// count with 1 where a second post would also be wrong.
int PostsWith(const TestPhone& p, const std::string& to_class, unsigned msg, unsigned long long w) {
    int n = 0;
    for (const JournalPost& j : Posts(p, "veyra.exe", to_class, msg))
        n += j.w == w;
    return n;
}

// The default phone, an hour ahead of UTC, on 13 March 2026 at 8:00 with a one-colour
// wallpaper and the display kept on; before() runs before the service starts.
struct ContentPhone {
    // Members are initialised in the order they are declared: the profile file has to exist before
    // lock starts a phone from it, and p refers into lock. Moving these lines breaks the start-up.
    std::string profile = ProfileAnHourAhead();
    LockPhone lock{profile};
    TestPhone& p = lock.phone;
    std::string gfx;
    uint16_t plain = Rgb565(kPlain[0], kPlain[1], kPlain[2]);
    theme::DecodedImage knob_picture, notice;
    Knob knob;
    Shot rest;
    // Only the starting value. The constructor sets it again from the width of the resting shot,
    // 480 / 240 = 2.
    int s = 2; // the design scale of the 480-pixel screen

    // Builds the phone, writes the files and settings, and only then starts the service, so that
    // the lock screen finds them when it comes up. The checks are EXPECTs because a fatal assert
    // cannot return from a constructor. A test therefore has to look at HasFailure() right after
    // constructing one, or it runs on against a phone that did not start.
    explicit ContentPhone(const std::function<void(TestPhone&)>& before = nullptr) {
        EXPECT_TRUE(lock.ok());
        std::filesystem::remove(profile); // the phone keeps its own copy
        gfx = InstallDir(p) + "/gfx/";
        // The bytes are alpha, red, green, blue: 40, 80 and 120 give 0xFF285078, fully opaque.
        const uint32_t argb = 0xFF000000u | (kPlain[0] << 16) | (kPlain[1] << 8) | kPlain[2];
        std::filesystem::create_directories(p.folder + "/fs/My Documents");
        // The picture has the size of the screen, 480 by 800, in a single colour, so the pixels
        // around anything the lock screen draws are known in advance.
        WriteBytes(p.folder + "/fs/My Documents/plain.png",
                   PngBytes(SolidPicture(480, 800, argb), false));
        PresetText(u"Wallpaper", u"\\My Documents\\plain.png");
        PresetSetting(u"TopCurtain", 0);
        PresetSetting(u"OffLCD", 0);
        PresetSetting(u"ACOffLCD", 0);
        // The clock is set ahead of before(), which may move it again: the missed-call test rings
        // at two earlier or later times and leaves the phone at 10:00.
        EXPECT_TRUE(Ctl({"clock", "set", "2026-03-13T08:00:00"}));
        if (before) before(p);
        std::string error;
        EXPECT_TRUE(theme::read_png(gfx + "arrows.png", knob_picture, error)) << error;
        EXPECT_TRUE(theme::read_png(gfx + "notice.png", notice, error)) << error;
        EXPECT_EQ(StartService(p, {"-show"}), 0);
        EXPECT_TRUE(WaitForPost(p, "veyra.exe", "Corvel2", WM_Locked, 20000));
        // The lock screen counts as settled when two shots in a row show the knob at the same
        // place. Without the test for found.x >= 0, two shots without a knob could pass as a
        // match. The position kept here is the one every later slide starts from.
        Knob last;
        EXPECT_TRUE(WaitFor(
            [&] {
                if (!TakeShot(p, rest)) return false;
                Knob found = FindKnob(rest, knob_picture);
                bool same = found.x >= 0 && found.x == last.x && found.y == last.y;
                last = found;
                if (same) knob = found;
                return same;
            },
            30000));
        s = rest.width / 240;
    }
    bool Ctl(const std::vector<std::string>& args) { return TestPhoneCtl(p, args) == 0; }
    // Prepares a check of a whole picture from the theme folder on the plain wallpaper. Callers
    // narrow the result, for example to one frame of a strip, before they hand it to CheckPicture.
    PictureCheck Picture(const std::string& name, int x, int y) const {
        PictureCheck c;
        c.png = gfx + name;
        c.x = x;
        c.y = y;
        c.background = plain;
        return c;
    }
    // Waits until the screen shows what cond says; why tells what it last missed.
    bool Shows(const std::function<std::string(const Shot&)>& cond, std::string& why,
               int ms = 30000) {
        // An empty string from cond means success. cond runs again on each new shot, so whatever
        // it collects in captured variables must be reset or stay valid from one try to the next.
        // When a shot cannot be taken, why keeps the text of the try before.
        Shot shot;
        return WaitFor(
            [&] {
                if (!TakeShot(p, shot)) return false;
                why = cond(shot);
                return why.empty();
            },
            ms);
    }
    // Drags from the centre of the resting knob to 152 * s + knob.width right of its left edge. At
    // scale 2 the finger travels 304 pixels plus half a knob, so it goes past the 304 pixels of
    // the track and the knob reaches the end.
    void SlideToTheEnd() {
        const int y = knob.y + knob.height / 2;
        const int from = knob.x + knob.width / 2;
        const int to = knob.x + 152 * s + knob.width;
        EXPECT_TRUE(Ctl({"drag", std::to_string(from), std::to_string(y), std::to_string(to),
                         std::to_string(y)}));
    }
    // The notice icon of a kind when it is the only one shown.
    void TapOnlyIcon(int kind) {
        // notice.png holds nine frames side by side, one for each kind. The icon stands directly
        // on the bottom bar, which is 60 * s = 120 pixels high, and its slot starts 60 pixels from
        // the right edge. The touch goes to the middle of one frame there.
        const int frame = notice.width / 9;
        const int y = 800 - 60 * s - notice.height + notice.height / 2;
        const int x = 480 - 30 * s + frame / 2;
        EXPECT_TRUE(Ctl({"touch", std::to_string(x), std::to_string(y), "100"}));
        // The log line names the kind that was opened, so a different icon in this slot fails here
        // and not later in a panel check.
        EXPECT_TRUE(
            WaitFor([&] { return HasLine(VeyraLog(p), "UnreadAction " + std::to_string(kind)); }));
    }
};

// A text as the lock screen renders it, glyphs only, within slack pixels of (x, y).
std::string TextNear(const Shot& shot, TextCheck t, int slack = 2) {
    // Tries each offset in a square around the wanted place, 25 positions for slack 2 and 9 for
    // slack 1, and stops at the first match. A negative x stands for centred text, which has no
    // left edge to move, so x_offset is shifted instead. After a miss the answer is the complaint
    // about the last position tried.
    std::string why;
    const int x = t.x, y = t.y;
    for (int dy = -slack; dy <= slack; dy++)
        for (int dx = -slack; dx <= slack; dx++) {
            t.keys = false;
            if (x < 0)
                t.x_offset = dx;
            else
                t.x = x + dx;
            t.y = y + dy;
            why = CheckText(shot, t);
            if (why.empty()) return "";
        }
    return why;
}

// Describes one text to look for, white unless told otherwise. FindCentredRow passes -1 as x to
// ask for centred text.
TextCheck Text(const std::u16string& text, int height, int weight, int x, int y,
               uint32_t colour = 0xFFFFFF) {
    TextCheck t;
    t.text = text;
    t.height = height;
    t.weight = weight;
    t.x = x;
    t.y = y;
    t.colour = colour;
    return t;
}

// The first row from y0 down where the text shows centred.
int FindCentredRow(const Shot& shot, const std::u16string& text, int height, int weight, int y0,
                   int y1, uint32_t colour = 0xFFFFFF) {
    // TextNear allows one pixel either way, so a text drawn at row 300 is already found at 299
    // when the search starts above it. The result is good for ordering lines and for starting the
    // next search, not as an exact position. -1 means no row in y0 up to y1 - 1 matched.
    for (int y = y0; y < y1; y++)
        if (TextNear(shot, Text(text, height, weight, -1, y, colour), 1).empty()) return y;
    return -1;
}

// The first row from y0 down where the text shows with its left edge near x.
int FindRowAt(const Shot& shot, const std::u16string& text, int height, int weight, int x, int y0,
              int y1) {
    // The same search with a fixed left edge, which may be off by one pixel as well. Used for the
    // left-aligned lines inside a panel.
    for (int y = y0; y < y1; y++)
        if (TextNear(shot, Text(text, height, weight, x, y), 1).empty()) return y;
    return -1;
}

// Where the panel box stands: its top rows found on the screen's centre line.
struct Panel {
    // x stays -1 when no panel is on the screen, which is what callers test.
    int x = -1, y = -1;
};
// Compares only a strip of ptbox.png with the shot, row by row from the top, because the panel's
// height on the screen depends on its content while its horizontal place is fixed by centring. An
// unreadable picture gives the same answer as no panel.
Panel FindPanel(const ContentPhone& cp, const Shot& shot) {
    theme::DecodedImage box;
    std::string error;
    if (!theme::read_png(cp.gfx + "ptbox.png", box, error)) return {};
    const int x = (480 - box.width) / 2;
    // The strip is 8 * s = 16 rows high at scale 2, and this bound keeps it inside the shot.
    for (int y = 0; y + 16 < shot.height; y++) {
        PictureCheck c = cp.Picture("ptbox.png", x, y);
        c.height = 8 * cp.s;     // above the first text line
        c.width = box.width / 2; // left of the kind's icon
        c.partial = true;        // its top edge is translucent
        if (CheckPicture(shot, c).empty()) return {x, y};
    }
    return {};
}

// With the clock at 13 March, the appointment of that day is listed by its subject alone and the
// one on the 14th with "Tomorrow: " in front. Subjects are bold (700), the times under them normal
// (400), and the place follows the time where there is one.
TEST(LockScreenContent2, AppointmentsUnderTheDate) {
    ContentPhone cp([](TestPhone&) {
        PresetSetting(u"ShowAppointment", 2);
        PresetSetting(u"AppointmentLine", 1);
    });
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_TRUE(cp.Ctl({"appointment", "add", "2026-03-13T09:00", "2026-03-13T10:30",
                        "Team meeting", "--location", "Room 1"}));
    ASSERT_TRUE(cp.Ctl({"appointment", "add", "2026-03-14T14:00", "2026-03-14T15:00", "Dentist"}));
    const int f = 28; // TextFontSize on this screen
    struct Line {
        const char16_t* text;
        int weight;
    } lines[] = {{u"Team meeting", 700},
                 {u"9:00A-10:30A (Room 1)", 400},
                 {u"Tomorrow: Dentist", 700},
                 {u"2:00P-3:00P", 400}};
    std::string why;
    std::vector<int> rows;
    ASSERT_TRUE(cp.Shows(
        [&](const Shot& shot) -> std::string {
            // Shows() calls this for each shot, so rows from an earlier try have to go, or rows[0]
            // and rows[3] would point at old positions.
            rows.clear();
            int y = 200;
            for (const Line& l : lines) {
                int at = FindCentredRow(shot, l.text, f, l.weight, y, 700);
                if (at < 0) return "no line " + std::string(l.text, l.text + 3);
                rows.push_back(at);
                // The next search begins half a text height, 14 rows, below the line just found.
                // That enforces the order of the lines and keeps a line from being matched twice.
                y = at + f / 2;
            }
            // Three separator lines: one above the first appointment, one under each.
            const uint16_t grey = Rgb565(200, 200, 200);
            // A row counts as a separator only when every seventh pixel from x = 12 up to the
            // right margin is the exact grey, which glyphs do not produce. Each matching row
            // counts, so a separator two pixels thick would count twice and fail the test.
            int separators = 0;
            for (int row = rows[0] - 8; row < rows[3] + 2 * f; row++) {
                bool line = true;
                for (int x = 6 * cp.s; x < 480 - 6 * cp.s && line; x += 7)
                    line = shot.at(x, row) == grey;
                separators += line;
            }
            return separators == 3 ? "" : std::to_string(separators) + " separators";
        },
        why))
        << why;
}

// Follows the player from playing to paused to having no title, and checks the lock screen, the
// player's registry values and the posts at each stage. The positions found in the first stage,
// bar_y above all, are reused by the later ones.
TEST(LockScreenContent2, TheMusicBarPlaysPausesAndGivesTheDateBack) {
    ContentPhone cp;
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_TRUE(cp.Ctl({"pavo", "install"}));
    ASSERT_TRUE(cp.Ctl({"pavo", "start"}));
    ASSERT_TRUE(cp.Ctl({"pavo", "load", "Song A", "--artist", "Band", "--album", "LP"}));
    ASSERT_TRUE(cp.Ctl({"pavo", "volume", "50"}));
    ASSERT_TRUE(cp.Ctl({"pavo", "play"}));
    // The player's window came to the front; the lock screen is brought back over it.
    ASSERT_TRUE(WaitFor([&] { return HasLine(VeyraLog(cp.p), "UpdateMusicTitle"); }));
    char veyra[16];
    // The front command takes a window handle as text, so the handle is printed in hex first.
    snprintf(veyra, sizeof veyra, "0x%X", (unsigned)FindWindowW(u"Veyra", u"Veyra"));
    ASSERT_TRUE(cp.Ctl({"app", "front", veyra}));
    const int f = 28;
    std::string why;
    int bar_y = -1;
    ASSERT_TRUE(cp.Shows(
        [&](const Shot& shot) -> std::string {
            int artist = FindCentredRow(shot, u"Band", f, 500, 150, 400, 0xC8C8C8);
            if (artist < 0) return "no artist line";
            int title = FindCentredRow(shot, u"Song A", f, 500, artist + 1, 400);
            int album = FindCentredRow(shot, u"LP", f, 500, artist + 1, 450, 0xC8C8C8);
            // title is known to be 0 or more when the second half is evaluated, so album < title
            // also catches an album that was not found (-1).
            if (title < 0 || album < title) return "no title and album under the artist";
            // The bar's row is not fixed in advance: the pause button is searched downwards from
            // the album line. Once found, bar_y is kept over later tries, and the other two
            // buttons must stand on the same row, 162 pixels to the left and right (204 - 162 =
            // 42, 204 + 162 = 366).
            for (int y = album; y < 600 && bar_y < 0; y++)
                if (CheckPicture(shot, cp.Picture("ppause.png", 204, y)).empty()) bar_y = y;
            if (bar_y < 0) return "no pause button";
            std::string w = CheckPicture(shot, cp.Picture("pbackward.png", 42, bar_y));
            if (w.empty()) w = CheckPicture(shot, cp.Picture("pforward.png", 366, bar_y));
            return w;
        },
        why))
        << why;
    // The knob of the volume bar at half of it.
    theme::DecodedImage knob, off, play;
    std::string error;
    ASSERT_TRUE(theme::read_png(cp.gfx + "pbarbutton.png", knob, error));
    ASSERT_TRUE(theme::read_png(cp.gfx + "pbaroff.png", off, error));
    ASSERT_TRUE(theme::read_png(cp.gfx + "pplay.png", play, error));
    // The volume bar lies below the buttons, by the height of a button plus the height of the bar
    // picture plus 4 pixels at scale 2. The knob is centred on the bar vertically, so knob_y is
    // above bar_row when the knob is the taller picture.
    const int bar_row = bar_y + play.height + off.height + 2 * cp.s;
    const int knob_y = (off.height - knob.height) / 2 + bar_row;
    EXPECT_TRUE(cp.Shows(
        [&](const Shot& shot) {
            // The volume was set to 50 before playing, which puts the knob at x = 224. It lies on
            // the bar's picture and not on the bare wallpaper, so clear is turned off.
            PictureCheck c = cp.Picture("pbarbutton.png", 224, knob_y);
            c.clear = false;
            return CheckPicture(shot, c);
        },
        why))
        << why;

    // The play button pauses the player.
    ASSERT_TRUE(cp.Ctl({"touch", std::to_string(204 + play.width / 2),
                        std::to_string(bar_y + play.height / 2), "100"}));
    // 0x0111 is WM_COMMAND, and 301 is the command it carries to the player's window.
    EXPECT_TRUE(WaitFor([&] { return PostsWith(cp.p, "Pavo", 0x0111, 301) >= 1; }));
    EXPECT_TRUE(WaitFor([&] {
        std::string out;
        TestPhoneCtl(cp.p, {"reg", "get", "HKCU\\Software\\Kestrin\\Pavo", "Status"}, &out);
        // Both parts are needed: the value has to be there and has to differ from 0. Without the
        // second part a missing value would pass as paused.
        return out.find("dword 0\n") == std::string::npos && out.find("dword") != std::string::npos;
    }));
    EXPECT_TRUE(cp.Shows(
        [&](const Shot& shot) { return CheckPicture(shot, cp.Picture("pplay.png", 204, bar_y)); },
        why))
        << why;

    // No title: the date line is back and the open bar is remembered.
    ASSERT_TRUE(cp.Ctl({"reg", "set", "HKCU\\Software\\Kestrin\\Pavo", "CurrentTitle", "sz", ""}));
    EXPECT_TRUE(cp.Shows(
        [&](const Shot& shot) {
            // The date is searched in the rows where the artist line was looked for, from 150
            // down, since the bar took the date's place.
            return FindCentredRow(shot, u"Friday, 13 March", f, 500, 150, 260) >= 0 ? ""
                                                                                    : "no date";
        },
        why))
        << why;
    EXPECT_TRUE(WaitFor([&] {
        std::string out;
        TestPhoneCtl(cp.p, {"reg", "get", "HKCU\\Software\\Kestrin\\Veyra", "LastPavoControl"},
                     &out);
        return out.find("binary 01") != std::string::npos;
    }));
}

// The panel opens by itself when the message arrives, so no icon is tapped. Sender, picture,
// subject and hint are checked from one shot, and the slide then has to go through the service and
// not start the mail program directly.
TEST(LockScreenContent2, AnSmsPreviewShowsTheSenderAndOpensThroughTheService) {
    std::string face;
    ContentPhone cp([&](TestPhone&) {
        PresetSetting(u"LockNotification", 1);
        PresetSetting(u"ShowSMSPreview", 1);
    });
    ASSERT_FALSE(::testing::Test::HasFailure());
    // The contact's picture goes into the phone's folder, which is known only once the phone has
    // been built.
    face = cp.p.folder + "/face.png";
    ASSERT_TRUE(WriteBytes(face, PngBytes(SolidPicture(90, 90, 0xFF00FF00), false)));
    ASSERT_TRUE(cp.Ctl({"contact", "add", "Test Contact", "+15551234", face}));
    ASSERT_TRUE(cp.Ctl({"sms", "+15551234", "Lunch at noon?"}));
    const int f = 28, s = cp.s;
    std::string why;
    Panel panel;
    theme::DecodedImage box;
    std::string error;
    ASSERT_TRUE(theme::read_png(cp.gfx + "ptbox.png", box, error));
    ASSERT_TRUE(cp.Shows(
        [&](const Shot& shot) -> std::string {
            panel = FindPanel(cp, shot);
            if (panel.x < 0) return "no panel";
            // The icon is frame 2 of the nine, the SMS kind. It sits on the panel's top right
            // corner, with a third of its width beyond the right edge and half of its height above
            // the top.
            const int frame = cp.notice.width / 9;
            PictureCheck icon = cp.Picture("notice.png", panel.x + box.width - 2 * frame / 3,
                                           panel.y - cp.notice.height / 2);
            icon.source_x = 2 * frame;
            icon.width = frame;
            icon.clear = false;
            std::string w = CheckPicture(shot, icon);
            if (!w.empty()) return "icon: " + w;
            // The contact's picture, 72 x 72, right of the sender's box.
            const int side = 8 * s + 2 * f, inner = box.width - 16 * s;
            // At scale 2 with 28-pixel text, side is 16 + 56 = 72 and px comes to panel.x +
            // box.width - 94, which leaves 22 pixels between the picture and the panel's right
            // edge.
            const int px = 8 * s + (inner - side - 6 * s) + 3 * s + panel.x, py = panel.y + 10 * s;
            const uint16_t green = Rgb565(0, 255, 0);
            // The 90 x 90 picture is scaled down to 72. One pixel near the top left corner and one
            // near the bottom right show that it fills the whole square.
            if (shot.at(px + 2, py + 2) != green || shot.at(px + side - 3, py + side - 3) != green)
                return "no contact picture";
            w = TextNear(shot, Text(u"Test Contact", f, 700, panel.x + 8 * s, panel.y + 10 * s));
            if (!w.empty()) return "sender: " + w;
            // The subject under the picture, the hint centred at the bottom.
            const int subject = FindRowAt(shot, u"Lunch at noon?", f, 400, panel.x + 8 * s, py + f,
                                          py + side + 3 * f);
            if (subject < 0) return "no subject";
            return FindCentredRow(shot, u"tap here to cancel.", f, 400, subject + f,
                                  subject + 8 * f) >= 0
                       ? ""
                       : "no hint";
        },
        why))
        << why;
    cp.SlideToTheEnd();
    EXPECT_TRUE(WaitFor([&] { return PostsWith(cp.p, "Corvel2", WM_OpenMessageNumber, 2) == 1; }));
    // Looked at only after the post has been seen, so the slide has already been acted on when the
    // list of started programs is read.
    for (const std::string& line : CtlLines(cp.p, {"started"}))
        EXPECT_EQ(line.find("tmail.exe"), std::string::npos) << line;
}

TEST(LockScreenContent2, MissedCallsListedThenTheCallLogOrDismissed) {
    // Each way of closing the panel gets its own phone, because the first one already uses up the
    // missed calls.
    for (bool slide : {true, false}) {
        SCOPED_TRACE(slide ? "slide" : "dismiss");
        // The calls ring and end before the lock screen starts, so no caller screen opens.
        auto ctl = [](TestPhone& p, const std::vector<std::string>& a) {
            EXPECT_EQ(TestPhoneCtl(p, a), 0) << a[0];
        };
        // before() gets the phone and not cp, which is still being constructed when this runs.
        ContentPhone cp([&](TestPhone& p) {
            std::string face = p.folder + "/face.png";
            EXPECT_TRUE(WriteBytes(face, PngBytes(SolidPicture(90, 90, 0xFF00FF00), false)));
            ctl(p, {"contact", "add", "Test Contact", "+15551234", face});
            // One call on the day before and one on the current day, so the panel has to show both
            // forms of the time. The newer call is listed first: 9:41A, then Yesterday.
            for (const char* when : {"2026-03-12T18:00:00", "2026-03-13T09:41:00"}) {
                ctl(p, {"clock", "set", when});
                ctl(p, {"call", "incoming", "+15551234"});
                ctl(p, {"call", "hangup"});
            }
            // Moves the clock past both calls and back to a fixed hour before the service starts.
            ctl(p, {"clock", "set", "2026-03-13T10:00:00"});
        });
        ASSERT_FALSE(::testing::Test::HasFailure());
        // The slide is expected to post to the window class MSCprog, so a window of that class has
        // to exist. One is started in the background only when the phone has none, which leaves
        // the lock screen in front.
        if (!FlagsOf(cp.p, "MSCprog").exists) {
            ASSERT_TRUE(
                cp.Ctl({"app", "start", "cprog.exe", "--class", "MSCprog", "--background"}));
        }
        cp.TapOnlyIcon(0);
        const int f = 28, s = cp.s;
        std::string why;
        Panel panel;
        ASSERT_TRUE(cp.Shows(
            [&](const Shot& shot) -> std::string {
                panel = FindPanel(cp, shot);
                if (panel.x < 0) return "no panel";
                int y = panel.y + 8 * s;
                for (const char16_t* when : {u"9:41A", u"Yesterday"}) {
                    int name =
                        FindRowAt(shot, u"Test Contact", f, 400, panel.x + 8 * s, y, y + 2 * f);
                    if (name < 0) return "no name";
                    int at =
                        FindRowAt(shot, when, f, 400, panel.x + 8 * s, name + f / 2, name + 2 * f);
                    if (at < 0) return "no time " + std::string(when, when + 3);
                    // Both entries carry the same name, so the search for the second has to start
                    // below the time of the first.
                    y = at + f / 2;
                }
                return "";
            },
            why))
            << why;
        if (slide) {
            cp.SlideToTheEnd();
            EXPECT_TRUE(WaitFor([&] { return PostsWith(cp.p, "MSCprog", 0x801A, 0) == 1; }));
        } else {
            // A touch inside the panel dismisses it, and the missed-call count in the registry has
            // to drop to 0.
            ASSERT_TRUE(cp.Ctl(
                {"touch", std::to_string(panel.x + 40), std::to_string(panel.y + 40), "400"}));
            EXPECT_TRUE(WaitFor([&] {
                std::string out;
                TestPhoneCtl(
                    cp.p, {"reg", "get", "HKCU\\System\\State\\Phone", "Missed Call Count"}, &out);
                return out.find("dword 0") != std::string::npos;
            }));
        }
    }
}

// Seven tasks are added, but the lock screen keeps five and shows "..." for the rest.
TEST(LockScreenContent2, TasksListFiveAndOpenTheTaskList) {
    ContentPhone cp([](TestPhone&) { PresetSetting(u"ShowTask", 1); });
    ASSERT_FALSE(::testing::Test::HasFailure());
    for (int i = 1; i <= 7; i++)
        ASSERT_TRUE(cp.Ctl({"task", "add", "Task " + std::to_string(i)}));
    ASSERT_TRUE(WaitFor([&] {
        return HasLine(VeyraLog(cp.p), "WM_CHANGE_TASKSACTIVE") ||
               !CtlLines(cp.p, {"reg", "get", "HKCU\\Software\\Kestrin\\Veyra\\Tasks", "TaskCount"})
                    .empty();
    }));
    std::string why;
    // The stored count has to reach 5 before the icon is tapped, or the panel could open while
    // tasks are still being added.
    ASSERT_TRUE(WaitFor([&] {
        std::string out;
        TestPhoneCtl(cp.p, {"reg", "get", "HKCU\\Software\\Kestrin\\Veyra\\Tasks", "TaskCount"},
                     &out);
        return out.find("dword 5") != std::string::npos;
    }));
    cp.TapOnlyIcon(8);
    const int f = 28, s = cp.s;
    ASSERT_TRUE(cp.Shows(
        [&](const Shot& shot) -> std::string {
            Panel panel = FindPanel(cp, shot);
            if (panel.x < 0) return "no panel";
            int y = panel.y + 8 * s;
            for (int i = 1; i <= 5; i++) {
                // Builds the digit from one character, which works for task numbers up to 9.
                int at = FindRowAt(shot, u"Task " + std::u16string(1, (char16_t)(u'0' + i)), f, 400,
                                   panel.x + 8 * s, y, y + 2 * f);
                if (at < 0) return "no task " + std::to_string(i);
                y = at + f / 2;
            }
            // The dots are searched below the fifth task, so they cannot be taken for part of a
            // task's name.
            std::string w =
                FindRowAt(shot, u"...", f, 400, panel.x + 8 * s, y, y + 2 * f) >= 0 ? "" : "x";
            return w.empty() ? "" : "no ...: " + w;
        },
        why))
        << why;
    cp.SlideToTheEnd();
    EXPECT_TRUE(WaitFor([&] {
        for (const std::string& line : CtlLines(cp.p, {"started"}))
            if (line.find("tasks.exe") != std::string::npos) return true;
        return false;
    }));
}

TEST(LockScreenContent2, AReminderShowsItsTimeAndPlaceAndIsShownAgain) {
    ContentPhone cp;
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::string id;
    {
        std::vector<std::string> out =
            CtlLines(cp.p, {"appointment", "add", "2026-03-13T09:00", "2026-03-13T10:30",
                            "Team meeting", "--location", "Room 1"});
        ASSERT_FALSE(out.empty());
        // The first line printed is the appointment's id. It names the registry keys, fires the
        // reminder and identifies the notification in the journal at the end.
        id = out[0];
    }
    // The shell's notification of the reminder, as the system keeps it.
    ASSERT_TRUE(cp.Ctl({"reg", "set",
                        "HKLM\\System\\State\\Shell\\Notifications\\"
                        "{15F11F90-8A5F-454C-89FC-BA9B7AAB0CAD}\\" +
                            id,
                        "Marker", "dword", "1"}));
    ASSERT_TRUE(cp.Ctl({"reminder", "fire", id}));
    char count_line[48];
    snprintf(count_line, sizeof count_line, "Message:0x%X 0x1 0x0", (unsigned)WM_CHANGE_REMINDER);
    ASSERT_TRUE(WaitFor([&] { return HasLine(VeyraLog(cp.p), count_line); }));
    // The expected time is read from the registry entry of the fired reminder, so the test
    // compares the panel with the phone's own text and not with a format written here.
    std::string time;
    {
        std::string out;
        TestPhoneCtl(cp.p, {"reg", "get", "HKCU\\System\\State\\Shell\\Reminders\\" + id, "Time"},
                     &out);
        size_t q = out.find("sz ");
        ASSERT_NE(q, std::string::npos) << out;
        // Takes the text out of the printed value: sz "TEXT\0" becomes TEXT. First the opening
        // quote goes, then everything from the written-out terminator on, or from the closing
        // quote when there is no terminator.
        time = out.substr(q + 3); // "TEXT\0"
        if (!time.empty() && time.front() == '"') time.erase(0, 1);
        size_t end = time.find("\\0\"");
        if (end == std::string::npos) end = time.find('"');
        time = time.substr(0, end);
    }
    cp.TapOnlyIcon(7);
    const int f = 28, s = cp.s;
    std::string why;
    ASSERT_TRUE(cp.Shows(
        [&](const Shot& shot) -> std::string {
            Panel panel = FindPanel(cp, shot);
            if (panel.x < 0) return "no panel";
            int at = -1;
            // The time line may start anywhere in the 24 rows from 8 * s to 20 * s below the
            // panel's top, and the place has to follow under it.
            for (int y = panel.y + 8 * s; y < panel.y + 20 * s && at < 0; y++)
                if (TextNear(shot, Text(std::u16string(time.begin(), time.end()), f, 400, -1, y), 1)
                        .empty())
                    at = y;
            if (at < 0) return "no time";
            return FindCentredRow(shot, u"(Room 1)", f, 400, at + f / 2, at + 3 * f) >= 0
                       ? ""
                       : "no place under the time";
        },
        why))
        << why;
    cp.SlideToTheEnd();
    EXPECT_TRUE(WaitFor([&] {
        // The slide does not start a program here: it has the shell update the reminder's
        // notification, the one whose key was written above under the same id.
        return JournalHas(cp.p, "shnotify update {15F11F90-8A5F-454C-89FC-BA9B7AAB0CAD} " + id +
                                    " mask 0x200 flags 0x38");
    }));
}

TEST(LockScreenContent2, TargetsStartTheMessagingProgramOrTheUsersOwn) {
    // One row of the table is one notice: arrive brings it in, count_line is the log line that
    // shows it has been counted, before changes the registry after that, and kind is both the
    // icon's frame and the number in the UnreadAction log line.
    struct Case {
        const char* name;
        std::function<void(ContentPhone&)> before;
        std::function<void(ContentPhone&)> arrive;
        int kind;
        std::string started, not_started;
        const char* count_line;
    } cases[] = {
        {"SMS", nullptr,
         [](ContentPhone& cp) {
             cp.Ctl({"sms", "+15550001", "hi"});
         },
         2, "tmail.exe\t-service \"SMS\" -open \"inbox\"", "", "WM_CHANGE_MESSAGINGSMSUNREAD 1"},
        {"e-mail",
         [](ContentPhone&) {
             // The account name contains quotes, and the expected command line has Work A without
             // them, because the name is itself put in quotes there.
             PresetText(u"Last Received Account", u"Work \"A\"", u"System\\State\\Messages");
         },
         [](ContentPhone& cp) {
             cp.Ctl({"email", "Work", "a@b.c", "Report"});
         },
         4, "tmail.exe\t-service \"Work A\" -open \"inbox\"", "",
         "WM_CHANGE_MESSAGINGTOTALEMAILUNREAD 1"},
        {"override",
         [](ContentPhone&) {
             // The leading 2 of the value names is the notice kind, SMS, so this override replaces
             // the program for that kind alone.
             PresetText(u"2File", u"\\Windows\\iexplore.exe", u"Software\\Kestrin\\Veyra\\LumoEXE");
             PresetText(u"2Parameters", u"-x", u"Software\\Kestrin\\Veyra\\LumoEXE");
         },
         [](ContentPhone& cp) {
             cp.Ctl({"sms", "+15550001", "hi"});
         },
         2, "iexplore.exe\t-x", "tmail.exe", "WM_CHANGE_MESSAGINGSMSUNREAD 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new phone for each case, so that counts, started programs and overrides of one case
        // cannot reach the next.
        ContentPhone cp([&](TestPhone&) { PresetSetting(u"LockNotification", 0); });
        ASSERT_FALSE(::testing::Test::HasFailure());
        c.arrive(cp);
        // The count has reached the lock screen: its icon can be tapped.
        ASSERT_TRUE(WaitFor([&] { return HasLine(VeyraLog(cp.p), c.count_line); }));
        if (c.before) c.before(cp); // after the arrival, which sets the account itself
        cp.TapOnlyIcon(c.kind);
        cp.SlideToTheEnd();
        // A started program is listed as its path, a tab and its parameters. The search is for a
        // part of the line, so the folder in front of the program name does not matter.
        EXPECT_TRUE(WaitFor([&] {
            for (const std::string& line : CtlLines(cp.p, {"started"}))
                if (line.find(c.started) != std::string::npos) return true;
            return false;
        }));
        // Runs after the wait for the expected program, so the usual one would be in the list by
        // now if the slide had started it first.
        if (!c.not_started.empty()) {
            for (const std::string& line : CtlLines(cp.p, {"started"}))
                EXPECT_EQ(line.find(c.not_started), std::string::npos) << line;
        }
    }
}

} // namespace
