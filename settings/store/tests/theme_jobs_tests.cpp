// The theme jobs run on the calling thread: what a save packs and when it counts as done,
// what a load refuses, and what the staged load leaves in gfx.
#include "theme_phone.h"

#include "store_tasks.h"
#include "theme_package.h"
#include "theme_reg.h"

#include "zip_reader.h"

#include "kernel/handle.h"

#include <algorithm>
#include <functional>
#include <set>

namespace {

// What the two hooks below recorded since SetUp, in the order of the calls. The tests compare
// these lists with the points and milestones a job must pass.
std::vector<double> g_progress;
std::vector<std::string> g_milestones;

void Progress(double p) {
    g_progress.push_back(p);
}
void Mark(ThemeMilestone m) {
    g_milestones.push_back(ThemeMilestoneName(m));
}

// Runs the jobs without their workers: the start events are 0, so a test calls the request, the
// job and its done step itself, in the order the program would.
struct ThemeJobTest : ThemePhone {
    void SetUp() override {
        ThemePhone::SetUp();
        ResetThemeJob(g_theme_job);
        // Runs tasks still queued from an earlier test before the records are emptied, so that
        // their calls are not taken for this test's.
        RunStoreUiTasks();
        g_progress.clear();
        g_milestones.clear();
        g_theme_progress_hook = Progress;
        g_theme_milestone_hook = Mark;
        StandInClearCalls();
    }
    void TearDown() override {
        g_theme_progress_hook = nullptr;
        g_theme_milestone_hook = nullptr;
    }
    // The whole save on one thread: claim the job, pack into the part file, then put it in place.
    // A failed ASSERT leaves this helper but not the test that called it.
    void Save() {
        ASSERT_TRUE(RequestThemeSave());
        SaveThemeEvent();
        SaveThemeDone();
    }
    // Loads bytes as \My Documents\t.veyra through the job; returns the final state.
    void Load(const std::string& bytes) {
        CreateDirectoryW(u"\\My Documents", nullptr);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the job opens it.
        std::ofstream(phone.phone.folder + "/fs/My Documents/t.veyra", std::ios::binary) << bytes;
        // LoadChosenTheme takes no argument; it reads the path of the package from this value.
        RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"LoadTheme",
                          u"\\My Documents\\t.veyra");
        ASSERT_TRUE(LoadChosenTheme());
        LoadThemeEvent();
        LoadThemeDone();
    }
    std::string Log() { return FileBytes("veyra Settings.log"); }
    std::vector<std::string> Calls() { return StandInCalls(); }
};

// In the file the second line reads "ClockPath"="clock\", with a single backslash before the
// closing quote: the unescaped form that WriteRegStringLine writes.
const char kReg[] = "\"TextSize\"=hex:03\r\n\"ClockPath\"=\"clock\\\"\r\n";

std::string RegText(const std::string& utf8) {
    return Utf16File(Utf8ToUtf16(utf8));
}

} // namespace

TEST_F(ThemeJobTest, ASaveRisesEvenlyAndPacksWhatALoadTakes) {
    // 177 pictures and readme.txt make 178 files, so each moves the progress by 89 / 178 = 0.5.
    // Halves add up exactly in a double, which lets the test compare with EQ.
    MakeGfx("a", 177);
    Put("gfx/readme.txt", "x"); // not a picture: counted, not packed
    Put("gfx/clock/0.png", FakePng("c"));
    Put("gfx/weather/w.png", FakePng("w"));
    StringCchCopyW(g_values.ClockPath, 50, u"clock\\");
    g_values.Clock2Path[0] = 0;
    OpenSettingsLogFile(g_settings_log, SETTINGS_LOG_NAME);
    Save();
    ASSERT_EQ(g_theme_job.SaveFailed, 0);
    ASSERT_TRUE(Has("theme.veyra"));
    EXPECT_FALSE(Has("theme.reg"));
    EXPECT_FALSE(Has("~theme.veyra.part"));
    // 178 files in gfx: 0.5 each up to 89; the milestones follow (97 without Clock2Path).
    ASSERT_GE(g_progress.size(), 5u);
    // The one clock file covers 89 to 93 in a single step, the empty Clock2Path goes straight to
    // 97, theme.reg gives 98 and the done step 100.
    std::vector<double> tail(g_progress.end() - 4, g_progress.end());
    EXPECT_EQ(tail, (std::vector<double>{93.0, 97.0, 98.0, 100.0}));
    EXPECT_EQ(g_progress[0], 0.5);
    // Index 177 is the last of the 178 files in gfx; readme.txt moved the progress although it was
    // not packed.
    EXPECT_EQ(g_progress[177], 89.0);

    // Reads the package back with the load's own functions, so the test fails if the save writes
    // something a load would refuse.
    ZipHandle* r = ZipReaderOpenFile(u"\\Program Files\\Veyra\\theme.veyra", nullptr);
    ASSERT_NE(r, nullptr);
    std::vector<ThemeEntry> entries;
    std::u16string reason;
    ASSERT_TRUE(WalkThemeArchive(r, &entries, &reason));
    ZipReaderClose(r);
    std::set<std::string> names;
    for (const ThemeEntry& e : entries)
        names.insert(Utf16ToUtf8(e.name));
    // The save joins its entry names with backslashes; the walk gives them back with forward
    // slashes.
    EXPECT_TRUE(names.count("gfx/clock/0.png"));
    EXPECT_TRUE(names.count("theme.reg"));
    EXPECT_FALSE(names.count("gfx/readme.txt"));
    EXPECT_FALSE(names.count("gfx/weather/w.png"));
    // An empty result means that no required picture is missing.
    EXPECT_TRUE(CheckThemeArchive(entries, 0, 1).empty());
    EXPECT_TRUE(Logged("Theme: not packed readme.txt"));
}

TEST_F(ThemeJobTest, AFailedOrCancelledSaveKeepsTheEarlierPackage) {
    MakeGfx("a");
    Put("theme.veyra", "earlier");
    // smenu.png is a required picture. The other files still go in, then PackedAllRequired finds
    // the gap and FailSave runs.
    fs::remove(Install() + "gfx/smenu.png");
    Save();
    // SaveThemeDone resets ThemeSaving but not this state, so the failure stays visible until it
    // is dismissed.
    EXPECT_EQ(g_theme_job.ThemeJobState, ThemeMissingFile);
    EXPECT_EQ(g_theme_job.ThemeProgress, 0.0);
    EXPECT_EQ(FileBytes("theme.veyra"), "earlier");
    EXPECT_FALSE(Has("~theme.veyra.part"));
    EXPECT_FALSE(Has("theme.reg"));
    // The job only queues the text; it reached the recorded calls when SaveThemeDone ran the
    // tasks.
    bool message = false;
    for (const std::string& c : Calls())
        if (c == "theme_text(message, The theme could not be saved.)") message = true;
    EXPECT_TRUE(message);

    // Cancel: the job stops at its next check; nothing of it stays.
    CancelThemeJob();
    // The next request needs this, because ClaimJob accepts no state but idle.
    EXPECT_EQ(g_theme_job.ThemeJobState, ThemeIdle);
    // Puts smenu.png back, so that the cancel is the one reason left for the second save to fail.
    MakeGfx("b");
    ASSERT_TRUE(RequestThemeSave());
    // Set after the request, which clears the flag. The job then packs one file, sees the flag and
    // skips the rest.
    g_theme_job.SaveFailed = 1;
    SaveThemeEvent();
    SaveThemeDone();
    EXPECT_EQ(FileBytes("theme.veyra"), "earlier");
    EXPECT_FALSE(Has("~theme.veyra.part"));
    EXPECT_FALSE(Has("theme.reg"));
}

TEST_F(ThemeJobTest, ABadClockFolderIsNeitherSavedNorLoaded) {
    MakeGfx("a");
    // This would lead out of gfx. The save refuses it before it creates the part file.
    StringCchCopyW(g_values.ClockPath, 50, u"..\\");
    Save();
    EXPECT_EQ(g_theme_job.SaveFailed, 1);
    EXPECT_FALSE(Has("theme.veyra"));
}

TEST_F(ThemeJobTest, ASecondRequestDuringAJobIsRefused) {
    OpenSettingsLogFile(g_settings_log, SETTINGS_LOG_NAME);
    // The job itself is not run, so the state stays ThemeSaving for both requests below.
    ASSERT_TRUE(RequestThemeSave());
    EXPECT_FALSE(RequestThemeSave());
    // The file has to exist: LoadChosenTheme checks that first and would otherwise return false
    // without reaching the busy check.
    Put("x.veyra", "x");
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"LoadTheme",
                      u"\\Program Files\\Veyra\\x.veyra");
    EXPECT_FALSE(LoadChosenTheme());
    EXPECT_EQ(g_theme_job.ThemeJobState, ThemeSaving);
    EXPECT_TRUE(Logged("Theme busy"));
}

TEST_F(ThemeJobTest, AStagedLoadSwapsWholeThemesAndKeepsWhatThePackageLacks) {
    // Five files join the required pictures in the old theme: two buttons, two in folders the
    // package lacks, and one in the clock folder it replaces.
    MakeGfx("old");
    Put("gfx/addbutton.png", FakePng("own"));
    Put("gfx/delete.png", FakePng("own"));
    Put("gfx/weather/sun.png", FakePng("sun"));
    Put("gfx/clockA/1.png", FakePng("a1"));
    Put("gfx/clock/0.png", FakePng("old0"));
    RawArchive a = ThemeArchive("new", RegText(kReg));
    // The package brings its own delete.png, which must win over the old one; addbutton.png is not
    // in it and has to be carried over.
    a.entries.push_back(E("gfx/delete.png", FakePng("pkg")));
    Load(BuildZip(a));
    ASSERT_EQ(g_theme_job.LoadFailed, 0) << Log();
    auto tree = Tree("gfx");
    EXPECT_EQ(tree["smenu.png"], FakePng("new"));
    EXPECT_EQ(tree["clock/0.png"], FakePng("new0"));
    // The package holds nothing under weather or clockA, so both folders come whole from the old
    // theme.
    EXPECT_EQ(tree["weather/sun.png"], FakePng("sun"));
    EXPECT_EQ(tree["clockA/1.png"], FakePng("a1"));
    EXPECT_EQ(tree["addbutton.png"], FakePng("own"));
    EXPECT_EQ(tree["delete.png"], FakePng("pkg"));
    // The required pictures plus clock/0.png, addbutton.png, delete.png, weather/sun.png and
    // clockA/1.png. A higher count would mean that old and new files were mixed.
    EXPECT_EQ(tree.size(), (size_t)THEME_FILE_COUNT + 5);
    for (const char* left : {"~gfx.new", "~gfx.old", "theme.reg"})
        EXPECT_FALSE(Has(left)) << left;
    // These values are set outright. The steps between them depend on the number of entries, here
    // 50 / 46 for each extracted file, and are not compared.
    std::vector<double> want = {1.0, 20.0, 70.0, 85.0, 88.0, 90.0, 95.0, 98.0, 100.0};
    for (double w : want)
        EXPECT_NE(std::find(g_progress.begin(), g_progress.end(), w), g_progress.end()) << w;
    EXPECT_EQ(g_milestones, (std::vector<std::string>{"checked", "staged", "verified", "moved-old",
                                                      "swapped", "imported"}));
    // The registry has the value; the in-memory copy only after the interface ran the task.
    DWORD type;
    std::vector<BYTE> data;
    ASSERT_TRUE(GetRaw(SETTINGS_KEY, u"TextSize", &type, &data));
    EXPECT_EQ(data, std::vector<BYTE>{3});
    // LoadThemeDone makes this call last, and not at all after a failed load.
    bool restarted = false;
    for (const std::string& c : Calls())
        if (c == "finish_and_quit()") restarted = true;
    EXPECT_TRUE(restarted);
}

TEST_F(ThemeJobTest, ImportedTextsReachTheValuesOnlyThroughTheInterfaceThread) {
    MakeGfx("old");
    // A value that differs from the package's, so the test can tell before and after the copy.
    StringCchCopyW(g_values.TimeFormat, 20, u"H':'mm");
    RawArchive a = ThemeArchive("new", RegText("\"TimeFormat\"=\"hh\"\r\n"));
    CreateDirectoryW(u"\\My Documents", nullptr);
    std::ofstream(phone.phone.folder + "/fs/My Documents/t.veyra", std::ios::binary) << BuildZip(a);
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"LoadTheme", u"\\My Documents\\t.veyra");
    ASSERT_TRUE(LoadChosenTheme());
    // Done by hand instead of through Load, because the checks below look between the job and its
    // done step.
    LoadThemeEvent();
    // The job wrote the registry and queued the copy; the values wait for the interface.
    ASSERT_EQ(g_theme_job.LoadFailed, 0) << Log();
    EXPECT_EQ(std::u16string(g_values.TimeFormat), u"H':'mm");
    EXPECT_GT(PendingStoreUiTasks(), 0u);
    LoadThemeDone(); // runs the tasks first
    EXPECT_EQ(std::u16string(g_values.TimeFormat), u"hh");
    EXPECT_EQ(PendingStoreUiTasks(), 0u);
    // The same through the queue alone.
    PostImportedText(ThemeRegIndex(u"Wallpaper"), u"\\w.jpg");
    EXPECT_NE(std::u16string(g_values.Wallpaper), u"\\w.jpg");
    RunStoreUiTasks();
    EXPECT_EQ(std::u16string(g_values.Wallpaper), u"\\w.jpg");
}

TEST_F(ThemeJobTest, HostilePackagesAreRefusedBeforeAnythingChanges) {
    struct Row {
        // The name of the row in a failure report, the change it makes to a good package, and a
        // piece of the message the user must see.
        const char* what;
        // ThemeArchive puts the required pictures first and theme.reg last. So erasing at
        // THEME_FILE_COUNT - 1 drops the last picture, pop_back drops theme.reg, and back() is
        // theme.reg itself.
        std::function<void(RawArchive&)> make;
        const char* reason;
    } rows[] = {
        {"parent", [](RawArchive& a) { a.entries.push_back(E("..\\Corvel2.exe", "MZ")); },
         "Corvel2.exe"},
        {"up and back",
         [](RawArchive& a) { a.entries.push_back(E("gfx/../../gfx/topbar.png", "x")); },
         "topbar.png"},
        {"drive", [](RawArchive& a) { a.entries.push_back(E("C:\\gfx\\topbar.png", "x")); },
         "topbar.png"},
        {"root", [](RawArchive& a) { a.entries.push_back(E("\\Windows\\x.png", "x")); }, "x.png"},
        {"slash", [](RawArchive& a) { a.entries.push_back(E("/gfx/a.png", "x")); }, "a.png"},
        {"twice",
         [](RawArchive& a) {
             // The two names differ only in case and mean one file on the phone; the reason names
             // the second.
             a.entries.push_back(E("gfx/a.png", "x"));
             a.entries.push_back(E("GFX/A.PNG", "y"));
         },
         "A.PNG"},
        {"no pbutton",
         [](RawArchive& a) { a.entries.erase(a.entries.begin() + THEME_FILE_COUNT - 1); },
         "missed file gfx/pbutton.png"},
        {"no theme.reg", [](RawArchive& a) { a.entries.pop_back(); }, "theme.reg"},
        {"clock path",
         [](RawArchive& a) { a.entries.back().data = RegText("\"ClockPath\"=\"..\\\"\r\n"); },
         "theme.reg: ClockPath"},
        {"damaged", [](RawArchive& a) { a.entries[3].crc = 0x1234; }, "gfx/vcbutton.png"},
    };
    OpenSettingsLogFile(g_settings_log, SETTINGS_LOG_NAME);
    MakeGfx("old");
    Put("Corvel2.exe", "service");
    auto before = Tree("");
    // Load writes the same value again for each row. Setting it before the dump keeps that from
    // showing up as a change.
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"LoadTheme", u"\\My Documents\\t.veyra");
    std::string dump = Dump();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The row before ended in ThemeMissingFile, which would refuse the next request.
        ResetThemeJob(g_theme_job);
        // Otherwise the message of an earlier row could satisfy the search below.
        StandInClearCalls();
        RawArchive a = ThemeArchive("new", RegText(kReg));
        r.make(a);
        Load(BuildZip(a));
        EXPECT_EQ(g_theme_job.ThemeJobState, ThemeMissingFile);
        EXPECT_EQ(g_theme_job.LoadFailed, 1);
        auto after = Tree("");
        // The log grows with each refusal, so it is left out on both sides. All else must be
        // equal, which also proves that the staging folder and theme.reg were removed.
        after.erase("veyra Settings.log");
        auto was = before;
        was.erase("veyra Settings.log");
        EXPECT_EQ(after, was);
        EXPECT_EQ(Dump(), dump);
        EXPECT_TRUE(Logged(std::string("Theme refused: ")));
        bool reason = false;
        for (const std::string& c : Calls())
            if (c.rfind("theme_text(message, ", 0) == 0 && c.find(r.reason) != std::string::npos)
                reason = true;
        EXPECT_TRUE(reason);
    }
    // Truncated at half its length: refused at open.
    ResetThemeJob(g_theme_job);
    // A zip keeps its directory at the end, so half of one has none and the reader cannot open it.
    std::string whole = BuildZip(ThemeArchive("new", RegText(kReg)));
    Load(whole.substr(0, whole.size() / 2));
    EXPECT_EQ(g_theme_job.ThemeJobState, ThemeMissingFile);
    std::map<std::string, std::string> old_gfx;
    // Cuts the four characters of "gfx/" off, because Tree("gfx") gives names relative to gfx.
    for (auto& [k, v] : before)
        if (k.rfind("gfx/", 0) == 0) old_gfx[k.substr(4)] = v;
    EXPECT_EQ(Tree("gfx"), old_gfx);
}

TEST_F(ThemeJobTest, OtherEntriesAreSkippedAndUpperCaseNamesAccepted) {
    OpenSettingsLogFile(g_settings_log, SETTINGS_LOG_NAME);
    MakeGfx("old");
    Put("Corvel2.exe", "service");
    RawArchive a;
    for (int i = 0; i < THEME_FILE_COUNT; i++) {
        std::string n = Utf16ToUtf8(kThemeFiles[i]);
        // Turns the whole name into capitals, extension included, so each comparison with
        // kThemeFiles has to ignore case.
        for (char& c : n)
            c = (char)toupper(c);
        a.entries.push_back(E("GFX/" + n, FakePng("up")));
    }
    a.entries.push_back(E("readme.txt", "r"));
    a.entries.push_back(E("Corvel2.exe", "evil"));
    a.entries.push_back(E("gfx/weather/x.png", "w"));
    a.entries.push_back(E("gfx/clock/", ""));
    // Found whatever its case; the job extracts it by index under the name THEME_REG_FILE.
    a.entries.push_back(E("THEME.REG", RegText(kReg)));
    Load(BuildZip(a));
    EXPECT_EQ(g_theme_job.LoadFailed, 0) << Log();
    // The package's entry of this name is skipped, so the installed file keeps its bytes.
    EXPECT_EQ(FileBytes("Corvel2.exe"), "service");
    EXPECT_EQ(FileBytes("gfx/TOPBAR.PNG"), FakePng("up"));
    EXPECT_TRUE(Logged("Theme: skipped readme.txt"));
    EXPECT_TRUE(Logged("Theme: skipped Corvel2.exe"));
    EXPECT_TRUE(Logged("Theme: skipped gfx/weather/x.png"));
}

TEST_F(ThemeJobTest, AnEmptyClockFolderIsPassedOver) {
    MakeGfx("a");
    // The folder exists but holds no file. AddFolderToZip returns before it divides by the count,
    // and SaveThemeEvent sets 93 and 97 itself.
    fs::create_directories(Install() + "gfx/clock");
    StringCchCopyW(g_values.ClockPath, 50, u"clock\\");
    StringCchCopyW(g_values.Clock2Path, 50, u"clockH\\"); // missing altogether
    Save();
    EXPECT_EQ(g_theme_job.SaveFailed, 0);
    EXPECT_NE(std::find(g_progress.begin(), g_progress.end(), 93.0), g_progress.end());
    EXPECT_NE(std::find(g_progress.begin(), g_progress.end(), 97.0), g_progress.end());
    EXPECT_TRUE(Has("theme.veyra"));
}

TEST_F(ThemeJobTest, StoppingTheWorkerEndsARunningJobAtItsNextCheck) {
    OpenSettingsLogFile(g_settings_log, SETTINGS_LOG_NAME);
    MakeGfx("a", 100);
    ThemeJob& job = g_theme_job;
    // The worker waits at its first picture until the stop has been asked for.
    static std::atomic<bool> stopping{false};
    // A static keeps its value when the test is repeated in one process.
    stopping = false;
    // A hook is a plain function pointer, so the lambda can capture nothing; that is why the flag
    // is static.
    g_theme_progress_hook = [](double) {
        while (!stopping)
            std::this_thread::yield();
    };
    // Both events must exist before the worker starts, because it copies the handles once.
    ASSERT_TRUE(CreateThemeEventPair(&job.SaveStartEvent, &job.SaveQuitEvent));
    ASSERT_EQ(StartSaveThemeEvent(), 0);
    ASSERT_TRUE(RequestThemeSave());
    ASSERT_TRUE(WaitFor([&] { return job.ThemeProgress > 0.0; }));
    // Set before the worker is let go, so it finds the flag at the check after its first picture.
    job.SaveFailed = 1;
    stopping = true;
    // The worker ends the job first and takes the quit event afterwards.
    StopThemeThread(&job.SaveThread, job.SaveQuitEvent);
    EXPECT_EQ(job.SaveThread, 0u);
    EXPECT_FALSE(Logged("Theme worker still running at exit"));
    EXPECT_EQ(job.ThemeProgress.load(), 89.0); // the clock folders and theme.reg were skipped
    // The done step never ran, and nothing else gives the part file this name.
    EXPECT_FALSE(Has("theme.veyra"));
    // Closed after the worker has ended, since it waits on both handles.
    CloseHandle(job.SaveStartEvent);
    CloseHandle(job.SaveQuitEvent);
}
