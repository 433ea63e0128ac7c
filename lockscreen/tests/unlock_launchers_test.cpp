// The programs the unlock targets start, as the phone records them, and what goes to the
// service and the phone program instead.
#include "unlock_launchers.h"

#include "lock_window_fixture.h"
#include "panel_fixture.h"
#include "settings_schema.h"
#include "started_programs.h"
#include "test_text.h"
#include "text/wprintf.h"
#include "text/wstring.h"

#include <sstream>

namespace {

// Each test looks only at the programs it started itself: the fixture remembers how long the
// phone's list of starts was and hands out what was added since. Overrides are written to the
// registry as the launch functions read them.
class Launchers : public LockWindowTest {
  protected:
    size_t seen = 0;
    void SetUp() override {
        LockWindowTest::SetUp();
        // An override left by an earlier test would redirect the launches of this one.
        RegDeleteKeyW(HKEY_CURRENT_USER, SETTINGS_LUMOEXE_KEY);
        seen = StartedPrograms().size();
    }
    // What was started since the last look.
    std::vector<StartedProgram> New() {
        // Every call moves the mark to the end of the list, so a start is returned once and a
        // second call straight after gives an empty list. The minimum keeps the iterator in range
        // should the list be shorter than the mark; the result is then empty.
        std::vector<StartedProgram> all = StartedPrograms();
        std::vector<StartedProgram> out(all.begin() + (long)std::min(seen, all.size()), all.end());
        seen = all.size();
        return out;
    }
    void Override(int kind, LPCWSTR file, LPCWSTR parameters = nullptr) {
        // The longer suffix, Parameters, has 10 characters; with the final null that leaves room
        // for a kind of five digits.
        WCHAR name[16];
        swprintf(name, 16, u"%dFile", kind);
        SetText(HKEY_CURRENT_USER, SETTINGS_LUMOEXE_KEY, name, file);
        // With null parameters nothing is written, so a value already stored for this kind stays.
        if (parameters) {
            swprintf(name, 16, u"%dParameters", kind);
            SetText(HKEY_CURRENT_USER, SETTINGS_LUMOEXE_KEY, name, parameters);
        }
    }
};

::testing::AssertionResult OneStart(const std::vector<StartedProgram>& got,
                                    const std::u16string& file_end,
                                    const std::u16string& parameters) {
    // Exactly one start is required, so a launch that did nothing and one that started two
    // programs both fail.
    if (got.size() != 1) return ::testing::AssertionFailure() << got.size() << " starts";
    const StartedProgram& s = got[0];
    // Only the end of the path is compared, without regard to case, so tmail.exe matches in
    // whatever folder it lies. The length is checked first, because the unsigned subtraction would
    // wrap for a shorter path. The parameters below must match exactly.
    if (s.file.size() < file_end.size() ||
        _wcsicmp(s.file.c_str() + s.file.size() - file_end.size(), file_end.c_str()) != 0)
        return ::testing::AssertionFailure() << "started " << Narrow(s.file.c_str());
    if (s.parameters != parameters)
        return ::testing::AssertionFailure() << "with " << Narrow(s.parameters.c_str());
    return ::testing::AssertionSuccess();
}

TEST_F(Launchers, AnOverrideStartsItsProgramWhateverLockNotificationSays) {
    Override(NotifySms, u"\\Windows\\iexplore.exe", u"-x");
    for (BYTE lock_notification : {0, 1}) {
        SCOPED_TRACE((int)lock_notification);
        g.settings.LockNotification = lock_notification;
        LaunchMessaging(g, NotifySms);
        EXPECT_TRUE(OneStart(New(), u"\\Windows\\iexplore.exe", u"-x"));
        EXPECT_EQ(Count(service, WM_OpenMessage), 0);
    }
    // The result tells the caller whether an override took the launch. NotifyMms has no entry, so
    // the caller has to go on with its own way.
    EXPECT_TRUE(LaunchTargetOverride(g, NotifySms));
    EXPECT_FALSE(LaunchTargetOverride(g, NotifyMms));
}

TEST_F(Launchers, AnEmptyFlexMailOverrideFallsBackToItsFolder) {
    // The value exists but its text is empty, which has to count as no override.
    Override(NotifyFlexMail, u"");
    LaunchFlexMail(g);
    EXPECT_TRUE(New().empty()) << "no FlexMail folder: nothing";
    SetText(HKEY_LOCAL_MACHINE, u"Software\\Apps\\WebIS FlexMail 4", u"InstallDir",
            u"\\Program Files\\FlexMail");
    LaunchFlexMail(g);
    EXPECT_TRUE(OneStart(New(), u"\\Program Files\\FlexMail\\flexmail.exe", u""));
    // 300 characters of folder alone are too many, so the launch has to be given up rather than
    // made with a cut path.
    SetText(HKEY_LOCAL_MACHINE, u"Software\\Apps\\WebIS FlexMail 4", u"InstallDir",
            std::u16string(300, u'd'));
    LaunchFlexMail(g);
    EXPECT_TRUE(New().empty()) << "a path too long for the field starts nothing";
    // SetUp removes just the overrides key, so this one has to be removed by the test.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Apps\\WebIS FlexMail 4");
}

TEST_F(Launchers, WithLockNotificationTheServiceOpensTheMessage) {
    g.settings.LockNotification = 1;
    for (int kind : {NotifySms, NotifyMms, NotifyEmail}) {
        g_recorded.clear();
        LaunchMessaging(g, kind);
        // The whole record of the service is taken, not a count of one message, so a message of
        // another kind would fail the size check too. The kind travels in wParam.
        std::vector<WindowMessageSeen> seen_by = SeenBy(service);
        ASSERT_EQ(seen_by.size(), 1u);
        EXPECT_EQ(seen_by[0].msg, WM_OpenMessage);
        EXPECT_EQ(seen_by[0].w, (WPARAM)kind);
    }
    EXPECT_TRUE(New().empty());
}

TEST_F(Launchers, TheMessagingProgramsLinesKeepEachTextOneArgument) {
    const std::u16string messages = u"System\\State\\Messages";
    // Removes an account stored earlier, which would make the launch without an account start a
    // program.
    RegDeleteKeyW(HKEY_CURRENT_USER, messages.c_str());
    g.settings.LockNotification = 0;
    LaunchMessaging(g, NotifySms);
    EXPECT_TRUE(OneStart(New(), u"tmail.exe", u"-service \"SMS\" -open \"inbox\""));
    LaunchMessaging(g, NotifyMms);
    EXPECT_TRUE(OneStart(New(), u"tmail.exe", u"-service \"MMS\" -open \"inbox\""));
    LaunchMessaging(g, NotifyEmail);
    EXPECT_TRUE(New().empty()) << "no account: nothing";
    // The quotes are dropped and then the backslash at the end, which leaves Work A. A quote kept
    // inside would end the argument early, and a final backslash would escape the closing quote
    // and pull the next option into the text.
    SetText(HKEY_CURRENT_USER, messages, u"Last Received Account", u"Work \"A\"\\");
    LaunchMessaging(g, NotifyEmail);
    EXPECT_TRUE(OneStart(New(), u"tmail.exe", u"-service \"Work A\" -open \"inbox\""));

    SendBusySms(g);
    EXPECT_TRUE(New().empty()) << "no caller's number";
    SetText(HKEY_CURRENT_USER, SETTINGS_KEY, u"IncomingNumber", u"+1\"555\\");
    // Two quotes and two trailing backslashes: all four characters have to go, not just the last
    // backslash.
    wcscpy(g.gfx.texts.BusySMSBody, u"Say \"hi\" later\\\\");
    SendBusySms(g);
    EXPECT_TRUE(
        OneStart(New(), u"tmail.exe", u"-service \"SMS\" -to \"+1555\" -body \"Say hi later\""));
}

TEST_F(Launchers, ArgumentsLoseQuotesAndTrailingBackslashes) {
    // The case x\" shows the order: without the quote it is x\, and only then is the backslash the
    // last character and dropped too. Trimming first would leave x\. A backslash inside the text
    // stays.
    const struct {
        const char16_t *in, *out;
    } cases[] = {{u"plain", u"plain"}, {u"a\"b", u"ab"},           {u"dir\\", u"dir"},
                 {u"x\\\"", u"x"},     {u"in\\side", u"in\\side"}, {u"", u""}};
    for (const auto& c : cases)
        EXPECT_EQ(QuotedArgumentText(c.in), c.out) << Narrow(c.in);
}

TEST_F(Launchers, AReminderIsShownAgainByItsNotification) {
    const std::u16string key =
        u"System\\State\\Shell\\Notifications\\{15F11F90-8A5F-454C-89FC-BA9B7AAB0CAD}";
    // Counts over the whole journal, so the number adds up over the launches: 0 after the first
    // two and 1 after the third.
    auto updates = [&] {
        int n = 0;
        for (const std::string& l : TestPhoneJournal(phone.phone))
            n += l.find("shnotify update {15F11F90-8A5F-454C-89FC-BA9B7AAB0CAD}") !=
                 std::string::npos;
        return n;
    };
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
    LaunchReminder(g);
    // Writing any value creates the subkey, and it is the subkey's name that matters here. The
    // Marker value itself is not looked at again.
    SetDword(HKEY_LOCAL_MACHINE, key + u"\\0", u"Marker", 1);
    LaunchReminder(g);
    EXPECT_EQ(updates(), 0) << "no subkey, or one named 0: nothing";
    // The subkey 0 is cleared away before 77 is written. The 77 has to come back as the
    // notification's number in the update.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
    SetDword(HKEY_LOCAL_MACHINE, key + u"\\77", u"Marker", 1);
    LaunchReminder(g);
    EXPECT_TRUE(WaitFor([&] { return updates() == 1; }));
    bool exact = false;
    // The number, the mask and the flags must all stand in one journal line, so they are searched
    // for as a single text.
    for (const std::string& l : TestPhoneJournal(phone.phone))
        exact |= l.find("shnotify update {15F11F90-8A5F-454C-89FC-BA9B7AAB0CAD} 77 mask 0x200 "
                        "flags 0x38") != std::string::npos;
    EXPECT_TRUE(exact);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
}

TEST_F(Launchers, TheOtherTargetsStartTheirPrograms) {
    // No window of the phone program exists yet. Neither this launch nor the one after the window
    // is made may start a program: New is first called after LaunchPhone and must then find one
    // start in all.
    LaunchCallLog(g);
    HWND phone_program = MakeRecorder(u"MSCprog");
    ASSERT_NE(phone_program, 0u);
    g_recorded.clear();
    LaunchCallLog(g);
    EXPECT_EQ(Count(phone_program, WM_APP + 0x1A), 1);
    LaunchPhone(g);
    EXPECT_TRUE(OneStart(New(), u"cprog.exe", u""));
    LaunchTasks(g);
    EXPECT_TRUE(OneStart(New(), u"tasks.exe", u""));
    LaunchWindowsLive(g);
    EXPECT_TRUE(New().empty()) << "no launcher: nothing";
    SetText(HKEY_LOCAL_MACHINE, u"Services\\Windows Live\\Paths", u"AppLauncher",
            u"\\Windows\\live.exe");
    LaunchWindowsLive(g);
    EXPECT_TRUE(OneStart(New(), u"\\Windows\\live.exe", u""));
    Override(NotifyTask, u"\\Windows\\mytasks.exe");
    LaunchTasks(g);
    EXPECT_TRUE(OneStart(New(), u"\\Windows\\mytasks.exe", u""));
    // A window left behind would be found by a later test as the phone program.
    DestroyWindow(phone_program);
}

} // namespace

namespace {

// A suite program started for a target leaves no handle behind in the lock screen.
struct LaunchHandles : PhoneTheme {};

TEST_F(LaunchHandles, AStartedSuiteProgramsProcessHandleIsClosed) {
    LockGlobals& g = Start();
    // The same value name that Override builds from a kind, written directly because this fixture
    // has no Override.
    SetText(HKEY_CURRENT_USER, SETTINGS_LUMOEXE_KEY, u"8File",
            u"\\Program Files\\Veyra\\VeyraC.exe");
    // Taken after the registry is written and right before the launch, so that only the launch
    // lies between the two counts.
    const long before = TestPhoneStatusCount("handles");
    ASSERT_GE(before, 0);
    LaunchTasks(g);
    // Started without the settings program, the browser ends at once.
    ASSERT_TRUE(WaitFor([&] {
        std::string out;
        TestPhoneCtl(phone->phone, {"processes"}, &out);
        std::istringstream lines(out);
        // The name and the word ended must be on the same line; another program's end does not
        // count.
        for (std::string line; std::getline(lines, line);)
            if (line.find("VeyraC.exe") != std::string::npos &&
                line.find("ended") != std::string::npos)
                return true;
        return false;
    }));
    // The program has ended by now, so a process handle still held by the lock screen would keep
    // the count above the one taken before.
    EXPECT_TRUE(WaitFor([&] { return TestPhoneStatusCount("handles") == before; }));
    RegDeleteKeyW(HKEY_CURRENT_USER, SETTINGS_LUMOEXE_KEY);
}

} // namespace
