// Theme packages on installed phones with the service and the lock screen's stand-in,
// driven through settings_probe: a save read back by outside tools, a load on a second
// phone, hostile packages, kills at every milestone of a load, and the exceptions list.
#include "service_phone.h"
#include "settings_phone.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ProbeCommand(const TestPhone& p, const std::string& args) {
    return "VEYRA_DEVICE='" + p.folder +
           "' VEYRA_MODULE='\\Program Files\\Veyra\\settings_probe.exe' '" + TestBinDir() +
           "/settings_probe' " + args + " 2>&1";
}

int Shell(const std::string& cmd, std::string* out = nullptr) {
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return -1;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    int rc = pclose(f);
    if (out) *out = text;
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

int Probe(const TestPhone& p, const std::string& args, std::string* out = nullptr) {
    return Shell(ProbeCommand(p, args), out);
}

std::string Bytes(const fs::path& path) {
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
            out[rel] = e.is_symlink() ? "link" : Bytes(e);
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
        return Bytes(dir / "theme.veyra");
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

// A variant of a package made by Python's zipfile: "drop NAME", "add NAME", "reg TEXT".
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
        if op == 'reg' and info.filename == 'theme.reg':
            data = ('\ufeff' + arg + '\r\n').encode('utf-16-le')
        zout.writestr(info.filename, data)
    if op == 'add':
        zout.writestr(zipfile.ZipInfo(arg), b'MZ evil')
)PY";
    std::ofstream(from.parent_path() / "variant.py") << script;
    std::string cmd = "/usr/bin/python3 '" + (from.parent_path() / "variant.py").string() + "' '" +
                      from.string() + "' '" + to.string() + "' " + op + " '" + arg + "'";
    ASSERT_EQ(Shell(cmd), 0) << cmd;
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
    if (held) kill((pid_t)std::stol(Bytes(pidfile)), SIGKILL);
    pclose(f);
    return held;
}

} // namespace

TEST_F(ThemePhone, ASavedPackageReadsBackWithOutsideTools) {
    std::string package = SavePackage();
    ASSERT_NE(package, "<none>");
    std::string path = (dir / "theme.veyra").string(), out;
    EXPECT_EQ(Shell("/usr/bin/unzip -l '" + path + "'", &out), 0) << out;
    EXPECT_NE(out.find("theme.reg"), std::string::npos);
    EXPECT_NE(out.find("gfx/clock/"), std::string::npos);
    EXPECT_EQ(Shell("/usr/bin/unzip -t '" + path + "'", &out), 0);
    EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;
    std::ofstream(dir.parent_path() / "check.py") << kZipCheck;
    EXPECT_EQ(Shell("/usr/bin/python3 '" + (dir.parent_path() / "check.py").string() + "' '" +
                        path + "' " + RequiredNames(),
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
    Variant(good, docs / "new.veyra", "reg", "\"TextSize\"=hex:01\r\n\"CurtainAlpha\"=hex:10");
    // The new package's pictures: the same files, so the new theme shows in its values.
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
        auto gfx = Tree(dir / "gfx");
        EXPECT_EQ(gfx.size(), old_gfx.size());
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

TEST_F(ThemePhone, ALanguageComesFromThePackWholeOrNotAtAll) {
    // The shipped pack is installed; a test pack adds German and a malformed Danish.
    EXPECT_TRUE(fs::exists(dir / "VeyraLanguagePack.zip"));
    std::string script = R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('lang.German.ini', ('\ufeffs_SlideToUnlock=Entsperren\r\n').encode('utf-16-le'))
    z.writestr('lang.Danish.ini', b'\xff\xfe\x41')
)PY";
    std::ofstream(dir.parent_path() / "pack.py") << script;
    ASSERT_EQ(Shell("/usr/bin/python3 '" + (dir.parent_path() / "pack.py").string() + "' '" +
                    (dir / "VeyraLanguagePack.zip").string() + "'"),
              0);
    std::string out;
    EXPECT_EQ(Probe(s.phone, "language German", &out), 0) << out;
    std::string german = Bytes(dir / "lang.ini");
    EXPECT_EQ(german.substr(0, 2), "\xff\xfe");
    EXPECT_EQ(Probe(s.phone, "language Danish", &out), 1) << out;
    EXPECT_EQ(Bytes(dir / "lang.ini"), german);
}

// Cut off between the two renames or just after them, the lock screen's own start puts
// the theme right: no missing-picture box.
TEST(ThemeRecovery, TheLockScreenStartsWholeAfterAKillAtTheCommit) {
    for (const char* step : {"moved-old", "swapped"}) {
        SCOPED_TRACE(step);
        ScopedTestPhone scoped("default", true);
        ASSERT_TRUE(scoped.ok);
        TestPhone& p = scoped.phone;
        PresetSetting(nullptr, 0);
        fs::path dir = InstallDir(p);
        std::string out;
        ASSERT_EQ(Probe(p, "theme save", &out), 0) << out;
        fs::create_directories(p.folder + "/fs/My Documents");
        fs::copy_file(dir / "theme.veyra", p.folder + "/fs/My Documents/t.veyra");
        ASSERT_TRUE(HoldAndKill(p, "\\My Documents\\t.veyra", step));
        EXPECT_TRUE(fs::exists(dir / (std::string(step) == "swapped" ? "gfx" : "~gfx.old")));
        ASSERT_EQ(StartService(p), 0); // the service starts the lock screen
        ASSERT_TRUE(WaitForPost(p, "veyra.exe", "Corvel2", WM_ResendCounts));
        EXPECT_TRUE(CtlLines(p, {"msgbox"}).empty());
        for (const char* left : {"~gfx.new", "~gfx.old", "theme.reg"})
            EXPECT_FALSE(fs::exists(dir / left)) << left;
    }
}
