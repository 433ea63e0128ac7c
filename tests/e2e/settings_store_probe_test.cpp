// The settings store on an installed phone with the service and the lock screen's
// stand-in running, driven through settings_probe as a user or the settings pages would.
#include "service_phone.h"
#include "settings_schema.h"
#include "time/time.h"
#include "test_files.h"

#include <cstdio>
#include <cstring>

namespace {

// The sender's name in the journal for what the probe posts. It has to match the last part of
// VEYRA_MODULE in Probe, or the Posts calls below find nothing.
const std::string PROBE = "settings_probe.exe";

// Runs the probe to its end, as the phone names a program of its install folder; its exit
// status, with what it printed in out.
int Probe(TestPhone& p, const std::string& args, std::string* out = nullptr) {
    // The single quotes keep the shell from touching the backslashes and the space in the module
    // path. args stays unquoted so that the shell splits it: "sleep 1 30" arrives as three
    // arguments. Error output is joined to the normal output.
    std::string cmd = "VEYRA_DEVICE='" + p.folder +
                      "' VEYRA_MODULE='\\Program Files\\Veyra\\settings_probe.exe' '" +
                      TestBinDir() + "/settings_probe' " + args + " 2>&1";
    return RunShellCommand(cmd, out);
}

std::string Dump(TestPhone& p) {
    std::string out;
    TestPhoneCtl(p, {"reg", "dump", "HKCU\\Software\\Kestrin\\Veyra"}, &out);
    return out;
}

// The dump's line of a value of the settings key itself ("" when it has none).
std::string DumpLine(const std::string& dump, const std::string& name) {
    std::istringstream in(dump);
    // The closing quote and space are part of the match, so asking for TextShadow does not find
    // TextShadowOn. The space after the key's path keeps out values of its subkeys.
    std::string line, want = "HKCU\\Software\\Kestrin\\Veyra \"" + name + "\" ";
    while (std::getline(in, line)) {
        // A shorter line cannot match, and skipping it keeps line[i] in range below.
        if (line.size() < want.size()) continue;
        bool same = true;
        // Registry value names ignore case, so the comparison does too.
        for (size_t i = 0; i < want.size() && same; i++)
            same = tolower((unsigned char)line[i]) == tolower((unsigned char)want[i]);
        // What is left is the type and the data, such as "binary 02".
        if (same) return line.substr(want.size());
    }
    return "";
}

// A running service (which writes the defaults on its first run) with the stand-in.
struct StorePhone : ::testing::Test {
    ServicePhone s;
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // working phone.
        ASSERT_TRUE(s.ok);
        PresetSetting(nullptr, 0);
        StartServiceWithLockScreen(s.phone);
    }
};

TEST_F(StorePhone, SaveWritesEveryValueAndAnExportThatReadsBack) {
    // Planted so that the save has a password to remove. Without it, the check for an empty line
    // further down would pass whatever the save did.
    ASSERT_EQ(TestPhoneCtl(s.phone, {"reg", "set", "HKCU\\Software\\Kestrin\\Veyra",
                                     "SavedPassword", "binary", "31323334"}),
              0);
    ASSERT_EQ(Probe(s.phone, "save ShowBattery=2 PasswordLock=0"), 0);
    std::string dump = Dump(s.phone);
    struct {
        const char* name;
        const char* form;
    } rows[] = {
        {"ShowBattery", "binary 02"},      {"PasswordLock", "binary 00"},
        {"Autostart", "binary 01"},        {"DelayBootUpMS", "dword 5000 (0x1388)"},
        {"TimeFormat", "sz \"H':'mm\""},   {"ClockPath", "sz \"clock\\\\\""},
        {"PasswordTime", "dword 0 (0x0)"}, {"CanonicalPrefix", "dword 1 (0x1)"},
    };
    // Only the first two were named on the probe's command line. The others show that a save
    // leaves the remaining settings at their values and in their own types.
    for (auto r : rows)
        EXPECT_EQ(DumpLine(dump, r.name), r.form) << r.name;
    EXPECT_EQ(DumpLine(dump, "SavedPassword"), "") << "a lock that is off keeps no password";
    // Every byte and dword the settings program saves, with its type and size, and the
    // seven format texts without a terminator.
    size_t bytes = 0, dwords = 0, texts = 0;
    for (size_t i = 0; i < kSettingCount; i++) {
        const SettingDef& d = kSettings[i];
        std::string name = Utf16ToUtf8(d.name);
        std::string line = DumpLine(dump, name);
        // writers is a set of flags. A setting without the settings program's flag is neither
        // checked nor counted.
        if (!(d.writers & PROGRAM_SETTINGS)) continue;
        if (d.kind == SETTING_BYTE) {
            EXPECT_EQ(line.substr(0, 7), "binary ") << name;
            // Seven characters of "binary " and two hex digits make 9. A value of two bytes would
            // be longer.
            EXPECT_EQ(line.size(), 9u) << name << ": one byte";
            bytes++;
        } else if (d.kind == SETTING_DWORD) {
            EXPECT_EQ(line.substr(0, 6), "dword ") << name;
            EXPECT_EQ(line.find("(0x"), line.rfind("(0x")) << name;
            dwords++;
        } else if (d.kind == SETTING_TEXT && d.size <= 50) {
            EXPECT_EQ(line.substr(0, 4), "sz \"") << name;
            EXPECT_EQ(line.find("\\0"), std::string::npos) << name << ": no terminator";
            texts++;
        }
    }
    // Fixed totals keep the loop from passing by checking nothing. A byte setting added to the
    // schema with the settings program as a writer makes this 88, and the number has to follow.
    EXPECT_EQ(bytes, 87u);
    EXPECT_EQ(dwords, 5u);
    EXPECT_EQ(texts, 7u);
    std::string check;
    FILE* f =
        popen(("/usr/bin/python3 '" VEYRA_SOURCE_DIR "/settings/store/tests/check_export.py' '" +
               InstallDir(s.phone) + "/veyra Settings.reg'")
                  .c_str(),
              "r");
    ASSERT_NE(f, nullptr);
    char buf[8192];
    size_t n;
    // Read to the end before pclose, so the script cannot block on a full pipe and its whole
    // output is there for the failure messages.
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        check.append(buf, n);
    // pclose gives the script's wait status, which is 0 only if it exited with 0.
    EXPECT_EQ(pclose(f), 0) << check;
    EXPECT_NE(check.find("[\"ShowBattery\", \"hex:02\"]"), std::string::npos) << check;
    EXPECT_EQ(check.find("SavedPassword"), std::string::npos);
}

TEST_F(StorePhone, RestartEndsBothAndStartsTheServiceAgain) {
    ASSERT_EQ(Probe(s.phone, "restart"), 0);
    // Counts only closes from the probe with both parameters 0, so a close that carries another
    // value is not taken for a restart's.
    auto closes = [&](const std::string& cls) {
        std::vector<JournalPost> out;
        for (const JournalPost& j : Posts(s.phone, PROBE, cls, WM_CLOSE))
            if (j.w == 0 && j.l == 0) out.push_back(j);
        return out.size();
    };
    EXPECT_EQ(closes("Veyra"), 1u);
    EXPECT_EQ(closes("Corvel2"), 1u);
    // The new service starts the lock screen again, which reports to it.
    ASSERT_TRUE(WaitFor([&] { return WindowsOf(s.phone, "Corvel2").size() == 1; }));
    ASSERT_TRUE(WaitFor([&] { return WindowsOf(s.phone, "Veyra").size() == 1; }));
    std::string processes;
    // The window counts above would miss a second service that has no window, so the running
    // processes are counted as well.
    TestPhoneCtl(s.phone, {"processes"}, &processes);
    size_t services = 0;
    // The search resumes one character past each match. Without the at++ it would find the same
    // process for ever.
    for (size_t at = 0; (at = processes.find("running\t\\Program Files\\Veyra\\Corvel2.exe", at)) !=
                        std::string::npos;
         at++)
        services++;
    EXPECT_EQ(services, 1u) << processes;
    auto locks = [&] {
        size_t n = 0;
        for (const std::string& l : StandInRecord(s.phone))
            n += l.rfind("WM_ServiceLockState", 0) == 0;
        return n;
    };
    // The lock screen may have reported before this point, so only a count above this one shows an
    // answer to -slide.
    size_t before = locks();
    ASSERT_EQ(StartService(s.phone, {"-slide"}), 0);
    ASSERT_TRUE(WaitFor([&] { return locks() > before; })) << "the new pair locks on -slide";
}

TEST_F(StorePhone, SleepTimerIsStoredAndTheServiceTold) {
    // With the clock standing still the end time can be checked exactly: 22:10 plus 1 hour 30
    // minutes is 23:40, however long the probe takes.
    TestPhoneCtl(s.phone, {"clock", "freeze"});
    TestPhoneCtl(s.phone, {"clock", "set", "2026-12-19T22:10:00"});
    ASSERT_EQ(Probe(s.phone, "sleep 1 30"), 0);
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_READ, &key), ERROR_SUCCESS);
    uint64_t stored = 0;
    // size goes in as the room in stored, the 8 bytes of a 64-bit time.
    DWORD type = 0, size = 8;
    EXPECT_EQ(RegQueryValueExW(key, u"SleepTimer", nullptr, &type, (BYTE*)&stored, &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    SYSTEMTIME st{};
    st.wYear = 2026;
    st.wMonth = 12;
    st.wDay = 19;
    st.wHour = 23;
    st.wMinute = 40;
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    // A FILETIME is one 64-bit count in two halves, with the high half shifted up by 32 bits.
    // SystemTimeToFileTime applies no time zone, so this is 23:40 just as written above.
    EXPECT_EQ(stored, ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime);
    EXPECT_EQ(Posts(s.phone, PROBE, "Corvel2", WM_ADD_SLEEPTIMER).size(), 1u);

    ASSERT_EQ(Probe(s.phone, "sleep cancel"), 0);
    EXPECT_EQ(DumpLine(Dump(s.phone), "SleepTimer"), "");
    // The journal keeps the first post, so a cancel that tells the service brings the total to 2.
    EXPECT_EQ(Posts(s.phone, PROBE, "Corvel2", WM_ADD_SLEEPTIMER).size(), 2u);
}

TEST_F(StorePhone, BrowseForAWallpaperStartsTheBrowserWithTheDefaultPicture) {
    ASSERT_EQ(Probe(s.phone, "browse 0"), 0);
    std::string started;
    TestPhoneCtl(s.phone, {"started"}, &started);
    // A browser window that is still open is proof enough. Otherwise the start has to be found in
    // the device log or in the list of started programs.
    bool browser_runs = !WindowsOf(s.phone, "VeyraC").empty();
    if (!browser_runs) {
        // The installed browser is a program of the suite: the phone runs it (and it ends
        // at once without a settings window) rather than recording an outside start.
        const std::string with = "with \"\\Program Files\\Veyra\\gfx\\wallpaper.jpg\"";
        bool ran = WaitFor([&] {
            for (std::string line : TestPhoneDeviceLog(s.phone)) {
                // Compared before the line is lowered, since the expected path has capitals. The
                // loop works on a copy of each line, so lowering it changes nothing else.
                if (line.find(with) == std::string::npos) continue;
                for (char& c : line)
                    c = (char)tolower((unsigned char)c);
                if (line.find("started") != std::string::npos &&
                    line.find("veyrac.exe") != std::string::npos)
                    return true;
            }
            return false;
        });
        EXPECT_TRUE(ran || started.find("\\Program Files\\Veyra\\veyrac.exe\t\\Program "
                                        "Files\\Veyra\\gfx\\wallpaper.jpg") != std::string::npos)
            << started;
    }
}

// Uses no StorePhone, because a running service would write the defaults and the key would then
// exist.
TEST(StoreFirstRun, LoadShowsBothNoticesAndWritesNothing) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    // Spawned instead of run through Probe, which returns only when the program ends: load waits
    // at its message boxes until this test answers them.
    int pid = TestPhoneSpawn(s.phone, TestBinDir() + "/settings_probe", {"load"});
    for (const char* text : {"free software", "no warranty"}) {
        std::string line;
        ASSERT_TRUE(WaitForMessageBox(s.phone, &line)) << text;
        EXPECT_NE(line.find("\"Veyra v2.30 by Kestrin\""), std::string::npos) << line;
        EXPECT_NE(line.find(text), std::string::npos) << line;
        ASSERT_EQ(TestPhoneCtl(s.phone, {"msgbox", "answer", line.substr(0, line.find(' ')), "ok"}),
                  0);
        // Waits until the answered box is gone or another has taken its place. Otherwise the next
        // round could pick up the same box again and look for the second text in it.
        ASSERT_TRUE(WaitFor([&] {
            auto boxes = CtlLines(s.phone, {"msgbox"});
            return boxes.empty() || boxes[0] != line;
        }));
    }
    EXPECT_EQ(TestPhoneWaitExit(pid), 0);
    HKEY key = 0;
    // The key cannot be opened because it was never made. This is read after the probe has exited,
    // so a late write would be seen.
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST(StoreScreens, TextShadowFollowsTheScreensDpi) {
    for (const char* profile : {"default", "qvga"}) {
        ServicePhone s(profile);
        ASSERT_TRUE(s.ok);
        // The same stored value on both phones, so a difference in what load prints comes from the
        // screen.
        PresetSetting(u"TextShadow", 1);
        std::string out;
        ASSERT_EQ(Probe(s.phone, "load", &out), 0);
        bool high = std::string(profile) == "default"; // 192 dpi; qvga has 96
        EXPECT_NE(out.find(high ? "TextShadowOn=1\nShadowOffset=1\n"
                                : "TextShadowOn=0\nShadowOffset=0\n"),
                  std::string::npos)
            << profile << "\n"
            << out;
    }
}

} // namespace
