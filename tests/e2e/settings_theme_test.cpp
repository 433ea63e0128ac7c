// Theme packages on installed phones with the service and the lock screen's stand-in,
// driven through settings_probe: a save read back by outside tools, a load on a second
// phone, hostile packages, kills at every milestone of a load, and the exceptions list;
// on phones with the real lock screen, what a loaded theme, a recovered swap and a
// language change show on the screen.
#include "lockscreen_shot.h"
#include "service_phone.h"
#include "settings_phone.h"
#include "test_pictures.h"
#include "test_screen.h"
#include "test_files.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ProbeCommand(const TestPhone& p, const std::string& args) {
    return "VEYRA_DEVICE='" + p.folder +
           "' VEYRA_MODULE='\\Program Files\\Veyra\\settings_probe.exe' '" + TestBinDir() +
           "/settings_probe' " + args + " 2>&1";
}

int Probe(const TestPhone& p, const std::string& args, std::string* out = nullptr) {
    return RunShellCommand(ProbeCommand(p, args), out);
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return "<none>";
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Every file below folder with its bytes (relative names).
std::map<std::string, std::string> Tree(const fs::path& root, bool skip_log = true) {
    std::map<std::string, std::string> out;
    if (!fs::exists(root)) return out;
    for (auto& e : fs::recursive_directory_iterator(root)) {
        std::string rel = fs::relative(e.path(), root).generic_string();
        if (skip_log && rel == "veyra Settings.log") continue;
        if (e.is_symlink() || e.is_regular_file())
            out[rel] = e.is_symlink() ? "link" : ReadBytes(e);
        else if (e.is_directory())
            out[rel + "/"] = "";
    }
    return out;
}

std::string Dump(TestPhone& p) {
    std::string out;
    TestPhoneCtl(p, {"reg", "dump", "HKCU\\Software\\Kestrin\\Veyra"}, &out);
    return out;
}

// The dump lines of the eighteen theme values.
std::vector<std::string> ThemeValues(TestPhone& p) {
    static const char* const names[] = {"TimeFormat",       "ClockPath",       "Time2Format",
                                        "Clock2Path",       "Wallpaper",       "WallpaperL",
                                        "SliderPosition",   "SlideTextMirror", "TopmostCurtain",
                                        "TopCurtain",       "BottomCurtain",   "CurtainAlpha",
                                        "TextShadow",       "TextSize",        "AppointmentLine",
                                        "AlignAppointment", "LockSound",       "UnlockSound"};
    std::vector<std::string> out;
    std::string dump = Dump(p);
    for (const char* n : names) {
        std::istringstream in(dump);
        std::string line, want = "\"" + std::string(n) + "\" ";
        std::string found = std::string(n) + " <missing>";
        while (std::getline(in, line))
            if (line.find("\\Veyra " + want) != std::string::npos) found = line;
        out.push_back(found);
    }
    return out;
}

// How many processes of a module the phone has started (running or ended).
size_t Started(TestPhone& p, const std::string& module) {
    size_t n = 0;
    for (const std::string& line : CtlLines(p, {"processes"}))
        n += line.size() >= module.size() &&
             line.compare(line.size() - module.size(), module.size(), module) == 0;
    return n;
}

bool Closed(TestPhone& p, const std::string& cls) {
    for (const JournalPost& j : Journal(p))
        if (j.msg == WM_CLOSE && j.to_class == cls && j.from == "settings_probe.exe") return true;
    return false;
}

struct ThemePhone : ::testing::Test {
    ServicePhone s;
    fs::path dir;
    void SetUp() override {
        ASSERT_TRUE(s.ok);
        PresetSetting(nullptr, 0);
        StartServiceWithLockScreen(s.phone);
        dir = InstallDir(s.phone);
    }
    // A package made on this phone, after the knob and two values were changed.
    std::string SavePackage() {
        fs::copy_file(dir / "gfx/pbutton.png", dir / "gfx/arrows.png",
                      fs::copy_options::overwrite_existing);
        TestPhoneCtl(s.phone, {"reg", "set", "HKCU\\Software\\Kestrin\\Veyra", "CurtainAlpha",
                               "binary", "20"});
        TestPhoneCtl(s.phone,
                     {"reg", "set", "HKCU\\Software\\Kestrin\\Veyra", "TextSize", "binary", "04"});
        std::string out;
        EXPECT_EQ(Probe(s.phone, "theme save", &out), 0) << out;
        EXPECT_NE(out.find("progress 98.0"), std::string::npos) << out;
        return ReadBytes(dir / "theme.veyra");
    }
};

const char kZipCheck[] = R"PY(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
names = z.namelist()
need = sys.argv[2].split(',')
missing = [n for n in need if 'gfx/' + n not in names]
assert not missing, missing
assert 'theme.reg' in names
reg = z.read('theme.reg').decode('utf-16')
values = [l.split('=')[0] for l in reg.splitlines() if l.startswith('"')]
assert len(values) == 18, values
assert 'SavedPassword' not in reg
assert any(n.startswith('gfx/clock/') for n in names)
print('ok')
)PY";

std::string RequiredNames() {
    // The 44 names as the lock screen needs them, from the install's own check list.
    static const char* const names[] = {
        "topbar.png",     "system.png",    "arrows.png",    "vcbutton.png",  "vcbar.png",
        "buttonB.png",    "buttonR.png",   "buttonL.png",   "buttons.png",   "s2earrows.png",
        "ecasterik.png",  "stbg.png",      "starrow.png",   "sttopbar.png",  "stonoff.png",
        "stlrL.png",      "stlrs.png",     "stbutton.png",  "stsystem.png",  "stbox.png",
        "stfirstbox.png", "stlastbox.png", "sback.png",     "exit.png",      "ppressed.png",
        "ptbox.png",      "ptbutton.png",  "pwbox.png",     "pwkey.png",     "pwasterik.png",
        "pwback.png",     "buttonG.png",   "buttonLG.png",  "tbaron.png",    "tbaroff.png",
        "srroll.png",     "srcover.png",   "subbutton.png", "stbuttonL.png", "iconfolder.png",
        "zoominout.png",  "sarrows.png",   "smenu.png",     "pbutton.png"};
    std::string out;
    for (const char* n : names)
        out += (out.empty() ? "" : ",") + std::string(n);
    return out;
}

// A variant of a package made by Python's zipfile: "drop NAME", "add NAME", "reg TEXT",
// "theme TEXT" (that theme.reg, and every PNG with bytes after its end: other files that
// still decode).
void Variant(const fs::path& from, const fs::path& to, const std::string& op,
             const std::string& arg) {
    std::string script = R"PY(
import sys, zipfile
src, dst, op, arg = sys.argv[1:5]
zin = zipfile.ZipFile(src)
with zipfile.ZipFile(dst, 'w', zipfile.ZIP_DEFLATED) as zout:
    for info in zin.infolist():
        data = zin.read(info.filename)
        if op == 'drop' and info.filename == arg:
            continue
        if op in ('reg', 'theme') and info.filename == 'theme.reg':
            data = ('\ufeff' + arg + '\r\n').encode('utf-16-le')
        if op == 'theme' and info.filename.startswith('gfx/') and info.filename.endswith('.png'):
            data += b'#new'
        zout.writestr(info.filename, data)
    if op == 'add':
        zout.writestr(zipfile.ZipInfo(arg), b'MZ evil')
)PY";
    std::ofstream(from.parent_path() / "variant.py") << script;
    std::string cmd = "/usr/bin/python3 '" + (from.parent_path() / "variant.py").string() + "' '" +
                      from.string() + "' '" + to.string() + "' " + op + " '" + arg + "'";
    ASSERT_EQ(RunShellCommand(cmd), 0) << cmd;
}

// Starts a load held at step, and kills the probe with SIGKILL once it says it is held.
bool HoldAndKill(const TestPhone& p, const std::string& package, const std::string& step) {
    fs::path pidfile = fs::path(p.folder) / "probe.pid";
    std::string cmd =
        "sh -c 'echo $$ > \"" + pidfile.string() + "\"; exec env VEYRA_DEVICE=\"" + p.folder +
        "\" VEYRA_MODULE=\"\\\\Program Files\\\\Veyra\\\\settings_probe.exe\" \"" + TestBinDir() +
        "/settings_probe\" theme load \"" + package + "\" --hold-at " + step + "' 2>&1";
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return false;
    char line[512];
    bool held = false;
    while (!held && fgets(line, sizeof line, f))
        held = std::string(line).rfind("held at ", 0) == 0;
    if (held) kill((pid_t)std::stol(ReadBytes(pidfile)), SIGKILL);
    pclose(f);
    return held;
}

// The names whose bytes differ between two trees, or that only one holds.
std::string Differences(const std::map<std::string, std::string>& a,
                        const std::map<std::string, std::string>& b) {
    std::string out;
    for (const auto& [name, bytes] : a)
        if (!b.count(name) || b.at(name) != bytes) out += " " + name;
    for (const auto& [name, bytes] : b)
        if (!a.count(name)) out += " +" + name;
    return out;
}

// Unpacks a package on the host with Python's zipfile.
void Unpack(const fs::path& package, const fs::path& to) {
    std::string cmd = "/usr/bin/python3 -c 'import sys, zipfile; "
                      "zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' '" +
                      package.string() + "' '" + to.string() + "'";
    ASSERT_EQ(RunShellCommand(cmd), 0) << cmd;
}

// ---- What the lock screen shows (the real veyra on a 480 x 800 phone) ----

constexpr int KNOB_X = 40, KNOB_Y = 696;
constexpr const char* GFX = "\\Program Files\\Veyra\\gfx\\";

// After a restart: the new service and its lock screen have their windows (and the old
// ones are gone), so a start with -slide goes to them.
bool SuiteUpAgain(TestPhone& p) {
    return WaitFor(
        [&] { return WindowsOf(p, "Corvel2").size() == 1 && WindowsOf(p, "Veyra").size() == 1; });
}

size_t Locks(const TestPhone& p) {
    return Posts(p, "veyra.exe", "Corvel2", WM_Locked).size();
}

std::vector<uint16_t> Block(const Shot& s, int x0, int y0, int w, int h) {
    std::vector<uint16_t> out;
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++)
            out.push_back(s.at(x, y));
    return out;
}

// Where a look is compared: the middle of the knob's first frame, the screen's centre (the
// wallpaper's) and the left end of a row of the top curtain, under the status band.
struct Places {
    int knob_x = 0, knob_y = 0, curtain_y = 0;
};

Places PlacesOf(const theme::DecodedImage& knob, const theme::DecodedImage& wallpaper) {
    Places at;
    at.knob_x = KNOB_X + knob.width / 4 - 4;
    at.knob_y = KNOB_Y + knob.height / 2 - 4;
    const int top = (800 - wallpaper.height) / 2;
    at.curtain_y = top > 32 ? top + 5 : 40;
    return at;
}

struct Look {
    std::vector<uint16_t> knob, centre, curtain;
    bool operator==(const Look&) const = default;
};

Look LookOf(const Shot& s, const Places& at) {
    return {Block(s, at.knob_x, at.knob_y, 8, 8), Block(s, s.width / 2 - 1, s.height / 2 - 1, 3, 3),
            Block(s, 0, at.curtain_y, 16, 1)};
}

std::vector<uint16_t> Flat(const Look& l) {
    std::vector<uint16_t> out = l.knob;
    out.insert(out.end(), l.centre.begin(), l.centre.end());
    out.insert(out.end(), l.curtain.begin(), l.curtain.end());
    return out;
}

// The slider's band, where its label sweeps: from 120 px above the bottom to the credit
// line's first row, 26 px above it.
std::vector<uint16_t> LabelBand(const Shot& s) {
    return Block(s, 0, s.height - 120, s.width, 120 - 26);
}

// Shots until one on which cond holds and whose part has stayed the same across three
// presented frames, or for 2 s in which nothing was drawn (an idle lock screen draws
// none): start-up fades and the label's sweeps are over. The frames counted are those of
// the phone this process points at.
bool SettledShot(TestPhone& p, Shot* out, const std::function<bool(const Shot&)>& cond,
                 const std::function<std::vector<uint16_t>(const Shot&)>& part, int ms = 90000) {
    using Clock = std::chrono::steady_clock;
    bool have = false;
    std::vector<uint16_t> last;
    uint32_t frames_since = 0;
    Clock::time_point since;
    return WaitFor(
        [&] {
            const uint32_t frames = ScreenFramesPresented();
            Shot shot;
            if (!TakeShot(p, shot) || !cond(shot)) {
                have = false;
                return false;
            }
            std::vector<uint16_t> now = part(shot);
            if (!have || now != last) {
                have = true;
                last = now;
                since = Clock::now();
                frames_since = frames;
                return false;
            }
            const auto still =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since);
            *out = shot;
            const uint32_t drawn = frames - frames_since;
            return drawn >= 3 || (drawn == 0 && still.count() >= 2000);
        },
        ms);
}

// A flat knob: one colour, with an opaque alpha plane (a picture without one is drawn
// colour-keyed by its top-left pixel, and a flat one would vanish whole).
bool WriteFlatKnob(const TestPhone& p, int width, int height, uint16_t pixel) {
    const Bytes png = PngBytes(SolidTestPicture(width, height, pixel), true);
    std::ofstream f(PhoneHostPath(p, std::string(GFX) + "arrows.png"), std::ios::binary);
    f.write((const char*)png.data(), (std::streamsize)png.size());
    return (bool)f;
}

void SetByte(TestPhone& p, const std::string& name, const std::string& hex) {
    ASSERT_EQ(
        TestPhoneCtl(p, {"reg", "set", "HKCU\\Software\\Kestrin\\Veyra", name, "binary", hex}), 0);
}

} // namespace

TEST_F(ThemePhone, ASavedPackageReadsBackWithOutsideTools) {
    std::string package = SavePackage();
    ASSERT_NE(package, "<none>");
    std::string path = (dir / "theme.veyra").string(), out;
    EXPECT_EQ(RunShellCommand("/usr/bin/unzip -l '" + path + "'", &out), 0) << out;
    EXPECT_NE(out.find("theme.reg"), std::string::npos);
    EXPECT_NE(out.find("gfx/clock/"), std::string::npos);
    EXPECT_EQ(RunShellCommand("/usr/bin/unzip -t '" + path + "'", &out), 0);
    EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;
    std::ofstream(dir.parent_path() / "check.py") << kZipCheck;
    EXPECT_EQ(RunShellCommand("/usr/bin/python3 '" + (dir.parent_path() / "check.py").string() +
                                  "' '" + path + "' " + RequiredNames(),
                              &out),
              0)
        << out;
    EXPECT_FALSE(fs::exists(dir / "theme.reg"));
}

TEST_F(ThemePhone, ALoadOnASecondPhoneBringsTheSameTheme) {
    std::string package = SavePackage();
    ASSERT_NE(package, "<none>");
    auto values_a = ThemeValues(s.phone);
    auto gfx_a = Tree(dir / "gfx");

    ServicePhone b;
    ASSERT_TRUE(b.ok);
    PresetSetting(nullptr, 0);
    StartServiceWithLockScreen(b.phone);
    fs::path dir_b = InstallDir(b.phone);
    fs::create_directories(b.phone.folder + "/fs/My Documents");
    std::ofstream(b.phone.folder + "/fs/My Documents/t.veyra", std::ios::binary) << package;
    fs::create_directories(dir_b / "gfx/weather");
    std::ofstream(dir_b / "gfx/weather/w.png") << "weather";
    EXPECT_NE(Tree(dir_b / "gfx"), gfx_a);
    std::string out;
    ASSERT_EQ(Probe(b.phone, "theme load '\\My Documents\\t.veyra'", &out), 0) << out;
    for (const char* p : {"progress 20.0", "progress 88.0", "progress 95.0", "progress 100.0"})
        EXPECT_NE(out.find(p), std::string::npos) << p << "\n" << out;
    // The done step closes the lock screen and the service, then starts the service again.
    EXPECT_TRUE(WaitFor([&] { return Closed(b.phone, "Veyra") && Closed(b.phone, "Corvel2"); }));
    EXPECT_TRUE(WaitFor([&] { return Running(b.phone, "Corvel2.exe"); }));
    EXPECT_TRUE(WaitFor([&] { return Started(b.phone, "veyra.exe") >= 2; })) << "a new lock screen";
    EXPECT_EQ(ThemeValues(b.phone), values_a);
    auto gfx_b = Tree(dir_b / "gfx");
    EXPECT_EQ(gfx_b["weather/w.png"], "weather");
    gfx_b.erase("weather/w.png");
    gfx_b.erase("weather/");
    gfx_a.erase("weather/");
    for (auto& [name, bytes] : gfx_a) {
        if (name.rfind("weather/", 0) == 0) continue;
        EXPECT_EQ(gfx_b[name], bytes) << name;
    }
    for (const char* left : {"~gfx.new", "~gfx.old", "theme.reg"})
        EXPECT_FALSE(fs::exists(dir_b / left)) << left;
}

TEST_F(ThemePhone, HostilePackagesChangeNothing) {
    std::string package = SavePackage();
    ASSERT_NE(package, "<none>");
    fs::path docs = s.phone.folder + "/fs/My Documents";
    fs::create_directories(docs);
    std::ofstream(docs / "good.veyra", std::ios::binary) << package;
    struct Row {
        const char* name;
        const char* op;
        const char* arg;
        const char* reason;
    } rows[] = {
        {"parent", "add", "..\\Corvel2.exe", "Corvel2.exe"},
        {"drive", "add", "C:\\gfx\\topbar.png", "topbar.png"},
        {"no pbutton", "drop", "gfx/pbutton.png", "missed file gfx/pbutton.png"},
        {"clock", "reg", "\"ClockPath\"=\"..\\\"", "theme.reg: ClockPath"},
        {"cut", "cut", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        fs::path bad = docs / "bad.veyra";
        if (std::string(r.op) == "cut")
            std::ofstream(bad, std::ios::binary) << package.substr(0, package.size() / 2);
        else
            Variant(docs / "good.veyra", bad, r.op, r.arg);
        auto before = Tree(dir);
        std::string dump = Dump(s.phone), out;
        TestPhoneCtl(s.phone, {"reg", "set", "HKCU\\Software\\Kestrin\\Veyra", "LoadTheme", "sz",
                               "\\My Documents\\bad.veyra"});
        dump = Dump(s.phone);
        EXPECT_EQ(Probe(s.phone, "theme load '\\My Documents\\bad.veyra'", &out), 1) << out;
        EXPECT_NE(out.find("state 3"), std::string::npos) << out;
        EXPECT_NE(out.find("task theme_text message "), std::string::npos) << out;
        EXPECT_NE(out.find(r.reason), std::string::npos) << out;
        EXPECT_EQ(Tree(dir), before);
        EXPECT_EQ(Dump(s.phone), dump);
        EXPECT_FALSE(Closed(s.phone, "Corvel2"));
        EXPECT_TRUE(LogHasPrefix(s.phone, "Theme refused: "));
    }
}

TEST_F(ThemePhone, AKillAtEveryMilestoneLeavesOneWholeTheme) {
    std::string package = SavePackage();
    ASSERT_NE(package, "<none>");
    auto old_gfx = Tree(dir / "gfx");
    auto old_values = ThemeValues(s.phone);
    // The package differs from the phone: other pictures, other values.
    fs::path docs = s.phone.folder + "/fs/My Documents";
    fs::create_directories(docs);
    fs::path good = docs / "good.veyra";
    std::ofstream(good, std::ios::binary) << package;
    Variant(good, docs / "new.veyra", "theme", "\"TextSize\"=hex:01\r\n\"CurtainAlpha\"=hex:10");
    // The new theme's gfx: the package's files, and of the old gfx what it lacks (the
    // sub-folders it does not bring, the settings program's own buttons).
    fs::path unpacked = fs::path(s.phone.folder) / "unpacked";
    Unpack(docs / "new.veyra", unpacked);
    const auto brought = Tree(unpacked / "gfx");
    auto new_gfx = brought;
    for (const auto& [name, bytes] : old_gfx) {
        size_t slash = name.find('/');
        bool carried = slash == std::string::npos ? name == "addbutton.png" || name == "delete.png"
                                                  : !brought.count(name.substr(0, slash + 1));
        if (carried && !brought.count(name)) new_gfx[name] = bytes;
    }
    ASSERT_NE(new_gfx, old_gfx);
    const char* steps[] = {"checked", "staged", "verified", "moved-old", "swapped", "imported"};
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE(steps[i]);
        ASSERT_TRUE(HoldAndKill(s.phone, "\\My Documents\\new.veyra", steps[i]));
        std::string out;
        ASSERT_EQ(Probe(s.phone, "theme recover", &out), 0) << out;
        bool now_new = i >= 4;
        auto values = ThemeValues(s.phone);
        if (now_new) {
            EXPECT_NE(values, old_values);
        } else {
            EXPECT_EQ(values, old_values);
        }
        // Every file of the one theme or of the other, byte for byte.
        const auto gfx = Tree(dir / "gfx");
        const auto& want = now_new ? new_gfx : old_gfx;
        EXPECT_TRUE(gfx == want) << Differences(gfx, want);
        for (const char* left : {"~gfx.new", "~gfx.old", "theme.reg"})
            EXPECT_FALSE(fs::exists(dir / left)) << left;
        // Back to the old values for the next round.
        for (const std::string& v : {std::string("TextSize"), std::string("CurtainAlpha")})
            TestPhoneCtl(s.phone, {"reg", "set", "HKCU\\Software\\Kestrin\\Veyra", v, "binary",
                                   v == "TextSize" ? "04" : "20"});
    }
}

TEST_F(ThemePhone, ExceptionsAreAddedAndDeleted) {
    std::string out;
    ASSERT_EQ(Probe(s.phone, "exception add tmail.exe", &out), 0) << out;
    TestPhoneCtl(s.phone,
                 {"reg", "get", "HKCU\\Software\\Kestrin\\Veyra\\Exceptions", "ExceptionEXE06"},
                 &out);
    EXPECT_NE(out.find("tmail.exe"), std::string::npos) << out;
    ASSERT_EQ(Probe(s.phone, "exception delete tmail.exe", &out), 0) << out;
    TestPhoneCtl(s.phone,
                 {"reg", "get", "HKCU\\Software\\Kestrin\\Veyra\\Exceptions", "ExceptionEXE06"},
                 &out);
    EXPECT_EQ(out.find("tmail.exe"), std::string::npos) << out;
}

// A language of the pack changes what the lock screen shows once the suite restarts; a
// malformed one changes nothing.
TEST(ThemeLook, ALanguageFromThePackChangesTheSliderLabel) {
    LockPhone lock;
    ASSERT_TRUE(lock.ok());
    TestPhone& p = lock.phone;
    const fs::path dir = InstallDir(p);
    EXPECT_TRUE(fs::exists(dir / "VeyraLanguagePack.zip")) << "the shipped pack";
    theme::DecodedImage knob;
    std::string error, out;
    ASSERT_TRUE(theme::read_png((dir / "gfx/arrows.png").string(), knob, error)) << error;
    auto knob_in = [&](const Shot& s) { return KnobShown(s, knob, KNOB_X, KNOB_Y); };
    ASSERT_EQ(StartService(p, {"-show"}), 0);
    ASSERT_TRUE(WaitForPost(p, "veyra.exe", "Corvel2", WM_Locked));
    Shot english;
    ASSERT_TRUE(SettledShot(p, &english, knob_in, LabelBand)) << "the English label at rest";

    // A test pack: German with the slider's labels, and a Danish file of odd length.
    const fs::path entry = fs::path(p.folder) / "lang.German.ini";
    std::string german = "\xFF\xFE";
    for (char c : std::string("s_VyrText=Zum Entsperren wischen\r\n"
                              "s_CVyrText=Entsperren\r\n")) {
        german += c;
        german += '\0';
    }
    std::ofstream(entry, std::ios::binary) << german;
    std::string script = R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.write(sys.argv[2], 'lang.German.ini')
    z.writestr('lang.Danish.ini', b'\xff\xfe\x41')
)PY";
    std::ofstream(fs::path(p.folder) / "pack.py") << script;
    ASSERT_EQ(RunShellCommand("/usr/bin/python3 '" + (fs::path(p.folder) / "pack.py").string() +
                              "' '" + (dir / "VeyraLanguagePack.zip").string() + "' '" +
                              entry.string() + "'"),
              0);
    EXPECT_EQ(Probe(p, "language German", &out), 0) << out;
    EXPECT_EQ(ReadBytes(dir / "lang.ini"), german);
    EXPECT_EQ(Probe(p, "language Danish", &out), 1) << out;
    EXPECT_EQ(ReadBytes(dir / "lang.ini"), german);

    // The suite restarted, locked again: the label reads otherwise.
    const size_t veyras = Started(p, "veyra.exe"), locks = Locks(p);
    ASSERT_EQ(Probe(p, "restart", &out), 0) << out;
    ASSERT_TRUE(WaitFor([&] { return Started(p, "veyra.exe") > veyras; }));
    ASSERT_TRUE(SuiteUpAgain(p));
    ASSERT_EQ(StartService(p, {"-slide"}), 0);
    ASSERT_TRUE(WaitFor([&] { return Locks(p) > locks; }));
    Shot shot;
    ASSERT_TRUE(SettledShot(p, &shot, knob_in, LabelBand)) << "the German label at rest";
    EXPECT_NE(LabelBand(shot), LabelBand(english));
}

// A theme saved on one phone, with its own knob, wallpaper and values, looks the same on a
// second phone once loaded there and the suite has restarted on it.
TEST(ThemeLook, ASecondPhoneShowsTheSavedLookOnceLoaded) {
    constexpr uint16_t FLAT_KNOB = 0x07E0, FLAT_WALL = 0x001F;
    std::string package, out;
    Places at;
    Look look_a;
    std::vector<std::string> values_a;
    {
        // Phone A: a flat knob and wallpaper of the installed sizes, an opaque curtain and
        // the largest text, as the lock screen shows them.
        LockPhone a;
        ASSERT_TRUE(a.ok());
        const fs::path dir = InstallDir(a.phone);
        theme::DecodedImage knob, wallpaper;
        std::string error;
        ASSERT_TRUE(theme::read_png((dir / "gfx/arrows.png").string(), knob, error)) << error;
        ASSERT_TRUE(theme::read_jpeg((dir / "gfx/wallpaper.jpg").string(), wallpaper, error))
            << error;
        at = PlacesOf(knob, wallpaper);
        ASSERT_TRUE(WriteFlatKnob(a.phone, knob.width, knob.height, FLAT_KNOB));
        ASSERT_TRUE(WritePhonePicture(
            a.phone, std::string(GFX) + "wallpaper.jpg",
            SolidTestPicture(wallpaper.width, wallpaper.height, FLAT_WALL), PictureFormat::Jpeg));
        SetByte(a.phone, "CurtainAlpha", "20");
        SetByte(a.phone, "TextSize", "04");
        ASSERT_EQ(StartService(a.phone, {"-show"}), 0);
        ASSERT_TRUE(WaitForPost(a.phone, "veyra.exe", "Corvel2", WM_Locked));
        Shot shot;
        ASSERT_TRUE(SettledShot(
            a.phone, &shot, [&](const Shot& s) { return s.at(at.knob_x, at.knob_y) == FLAT_KNOB; },
            [&](const Shot& s) { return Flat(LookOf(s, at)); }))
            << "phone A's lock screen at rest";
        look_a = LookOf(shot, at);
        ASSERT_EQ(Probe(a.phone, "theme save", &out), 0) << out;
        package = ReadBytes(dir / "theme.veyra");
        ASSERT_NE(package, "<none>");
        values_a = ThemeValues(a.phone);
    }

    // Phone B: the default theme, which looks otherwise at every place compared.
    LockPhone b;
    ASSERT_TRUE(b.ok());
    TestPhone& p = b.phone;
    const fs::path dir = InstallDir(p);
    theme::DecodedImage knob;
    std::string error;
    ASSERT_TRUE(theme::read_png((dir / "gfx/arrows.png").string(), knob, error)) << error;
    ASSERT_EQ(StartService(p, {"-show"}), 0);
    ASSERT_TRUE(WaitForPost(p, "veyra.exe", "Corvel2", WM_Locked));
    Shot shot;
    ASSERT_TRUE(SettledShot(
        p, &shot, [&](const Shot& s) { return KnobShown(s, knob, KNOB_X, KNOB_Y); },
        [&](const Shot& s) { return Flat(LookOf(s, at)); }))
        << "phone B's lock screen at rest";
    const Look before = LookOf(shot, at);
    EXPECT_NE(before.knob, look_a.knob);
    EXPECT_NE(before.centre, look_a.centre);
    EXPECT_NE(before.curtain, look_a.curtain);

    fs::create_directories(p.folder + "/fs/My Documents");
    std::ofstream(p.folder + "/fs/My Documents/t.veyra", std::ios::binary) << package;
    const size_t services = Started(p, "Corvel2.exe"), veyras = Started(p, "veyra.exe");
    const size_t locks = Locks(p);
    ASSERT_EQ(Probe(p, "theme load '\\My Documents\\t.veyra'", &out), 0) << out;
    // The done step closes the lock screen and the service; the service starts again and
    // starts a new lock screen.
    EXPECT_TRUE(WaitFor([&] { return Closed(p, "Veyra") && Closed(p, "Corvel2"); }));
    EXPECT_TRUE(WaitFor(
        [&] { return Started(p, "Corvel2.exe") > services && Started(p, "veyra.exe") > veyras; }));
    ASSERT_TRUE(SuiteUpAgain(p));
    ASSERT_EQ(StartService(p, {"-slide"}), 0);
    ASSERT_TRUE(WaitFor([&] { return Locks(p) > locks; }));
    Look after;
    EXPECT_TRUE(WaitFor(
        [&] {
            if (!TakeShot(p, shot)) return false;
            after = LookOf(shot, at);
            return after == look_a;
        },
        60000))
        << "knob " << (after.knob == look_a.knob) << " wallpaper "
        << (after.centre == look_a.centre) << " curtain " << (after.curtain == look_a.curtain);
    EXPECT_EQ(ThemeValues(p), values_a);
}

// Cut off between the two renames or just after them, the lock screen's own start puts
// the theme right: no missing-picture box, and the knob of the old theme or of the new.
TEST(ThemeRecovery, TheLockScreenStartsWholeAfterAKillAtTheCommit) {
    constexpr uint16_t FLAT_KNOB = 0x07E0;
    for (const char* step : {"moved-old", "swapped"}) {
        SCOPED_TRACE(step);
        const bool now_new = std::string(step) == "swapped";
        ScopedTestPhone scoped("default", true);
        ASSERT_TRUE(scoped.ok);
        TestPhone& p = scoped.phone;
        PresetSetting(nullptr, 0);
        fs::path dir = InstallDir(p);
        theme::DecodedImage knob;
        std::string error, out;
        ASSERT_TRUE(theme::read_png((dir / "gfx/arrows.png").string(), knob, error)) << error;
        // The package's knob is flat; the phone keeps its own.
        const std::string own_knob = ReadBytes(dir / "gfx/arrows.png");
        ASSERT_TRUE(WriteFlatKnob(p, knob.width, knob.height, FLAT_KNOB));
        ASSERT_EQ(Probe(p, "theme save", &out), 0) << out;
        std::ofstream(dir / "gfx/arrows.png", std::ios::binary) << own_knob;
        fs::create_directories(p.folder + "/fs/My Documents");
        fs::copy_file(dir / "theme.veyra", p.folder + "/fs/My Documents/t.veyra");
        ASSERT_TRUE(HoldAndKill(p, "\\My Documents\\t.veyra", step));
        EXPECT_TRUE(fs::exists(dir / (now_new ? "gfx" : "~gfx.old")));
        ASSERT_EQ(StartService(p, {"-show"}), 0); // the service starts the lock screen
        ASSERT_TRUE(WaitForPost(p, "veyra.exe", "Corvel2", WM_Locked));
        Shot shot;
        const int mid_x = KNOB_X + knob.width / 4, mid_y = KNOB_Y + knob.height / 2;
        EXPECT_TRUE(WaitFor([&] {
            if (!TakeShot(p, shot)) return false;
            return now_new ? shot.at(mid_x, mid_y) == FLAT_KNOB
                           : KnobShown(shot, knob, KNOB_X, KNOB_Y);
        })) << (now_new ? "the new theme's flat knob" : "the old theme's knob");
        EXPECT_TRUE(CtlLines(p, {"msgbox"}).empty());
        for (const char* left : {"~gfx.new", "~gfx.old", "theme.reg"})
            EXPECT_FALSE(fs::exists(dir / left)) << left;
    }
}
