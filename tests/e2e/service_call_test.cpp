// Corvel2 and calls on a phone: a ringing contact named on the lock screen's caller
// screen, the end of the ringing, the lock screen's emergency calls and its key tones.
#include "protocol/protocol.h"
#include "registry/state.h"
#include "service_phone.h"
#include "sound/wave_out.h"
#include "standin_messages.h"
#include "window/window.h"

#include <fstream>
#include <iterator>

namespace {

const char* SERVICE = "Corvel2.exe";
const char* LOCK = "veyra.exe";

std::u16string Setting(LPCWSTR name) {
    WCHAR text[64] = {};
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", name, text, 64)))
        return u"?";
    return text;
}

bool WaitForPostWith(TestPhone& p, const char* from, const char* to, unsigned msg,
                     unsigned long long w, long long l) {
    return WaitFor([&] {
        for (const JournalPost& j : Posts(p, from, to, msg))
            if (j.w == w && j.l == l) return true;
        return false;
    });
}

bool HasLineWith(TestPhone& p, const std::vector<std::string>& args, const std::string& text) {
    for (const std::string& line : CtlLines(p, args))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

struct CallPhone : ServicePhone {
    using ServicePhone::ServicePhone;
    void Start(bool locked, BYTE in_call_lock = 0) {
        PresetSetting(u"CallerID", 1);
        PresetSetting(u"VolumeControl", 1);
        PresetSetting(u"NoKeyBoardHook", 0);
        PresetSetting(u"DebugOn", 1);
        PresetSetting(u"InCallLock", in_call_lock);
        ASSERT_EQ(TestPhoneCtl(phone, {"contact", "add", "Ann Example", "5551234"}), 0);
        if (locked) {
            ASSERT_EQ(StartService(phone, {"-show"}), 0);
            ASSERT_TRUE(WaitForPost(phone, LOCK, "Corvel2", WM_Locked));
            // The caller screen's state follows the service's own lock flag.
            ASSERT_TRUE(WaitForServiceLine(phone, "Locked "));
        } else {
            StartServiceWithLockScreen(phone);
        }
        // A call is seen only on a line the service has open by the time it rings.
        ASSERT_TRUE(WaitForServiceLine(phone, "TAPI: 0 Handle"));
    }
};

// The phone's state word of a call in `call list` ("ringing", "connected", "ended"), ""
// when unknown.
std::string CallState(TestPhone& p, const std::string& id) {
    for (const std::string& line : CtlLines(p, {"call", "list"}))
        if (line.rfind(id + " ", 0) == 0) {
            std::string rest = line.substr(id.size() + 1);
            return rest.substr(0, rest.find(' '));
        }
    return "";
}

std::string Ring(TestPhone& p, const std::string& number) {
    std::string out;
    EXPECT_EQ(TestPhoneCtl(p, {"call", "incoming", number}, &out), 0);
    return out.substr(0, out.find('\n'));
}

// The incoming dialog is hidden and its bar moved away while the lock screen's caller
// screen is in front; the lock screen's answer reaches the bar.
void ExpectTakenOver(CallPhone& s, HWND incoming) {
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(incoming); }));
    EXPECT_TRUE(WaitFor([&] {
        for (const std::string& line : WindowsOf(s.phone, "menu_worker"))
            if (line.find(" -1,-1,-1,-1 ") != std::string::npos) return true;
        return false;
    }));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock; }));
}

TEST(ServiceCall, ARingingContactIsNamedOnTheCallerScreenAndEndsMissed) {
    CallPhone s;
    ASSERT_TRUE(s.ok);
    s.Start(true);
    HWND service = FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW);
    ASSERT_NE(service, 0u);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "incoming", "5551234"}), 0);
    ASSERT_TRUE(WaitForPostWith(s.phone, SERVICE, "Veyra", WM_RunCaller, service, 1));
    EXPECT_EQ(Setting(u"IncomingName"), u"Ann Example");
    EXPECT_EQ(Setting(u"IncomingNumber"), u"5551234");
    EXPECT_EQ(Posts(s.phone, SERVICE, "Veyra", WM_RunCaller).size(), 1u);
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock; }));

    ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "hangup"}), 0);
    // Locked and unanswered: the lock screen stays.
    EXPECT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_EndCaller));
    EXPECT_EQ(Posts(s.phone, SERVICE, "Veyra", WM_EndCaller).front().w, 1u);
    EXPECT_TRUE(WaitForPostWith(s.phone, SERVICE, "Veyra", WM_CHANGE_PHONEMISSEDCALLS, 1, 0));
    EXPECT_TRUE(HasLineWith(s.phone, {"calllog", "list"}, " 0 5551234 \"Ann Example\" m"));
}

TEST(ServiceCall, AnsweredOnThePhoneTheCallerScreenEndsWithTheRinging) {
    CallPhone s;
    ASSERT_TRUE(s.ok);
    s.Start(false);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "incoming", "5550000", "--withheld"}), 0);
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_RunCaller));
    EXPECT_EQ(Setting(u"IncomingNumber"), u"unknown");
    ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "answer"}), 0);
    EXPECT_TRUE(WaitForPostWith(s.phone, SERVICE, "Veyra", WM_SetTalking, 1, 0));
    EXPECT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_CallConnection));
    EXPECT_TRUE(WaitForPostWith(s.phone, SERVICE, "Veyra", WM_EndCaller, 0, 0));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "hangup"}), 0);
    EXPECT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_CallDisconnected));
    EXPECT_TRUE(WaitForPostWith(s.phone, SERVICE, "Veyra", WM_SetTalking, 0, 0));
    EXPECT_TRUE(HasLineWith(s.phone, {"calllog", "list"}, " 2 - \"\" -"));
}

TEST(ServiceCall, ASimEntryStoredWhileTheServiceRunsNamesTheNextCaller) {
    CallPhone s;
    ASSERT_TRUE(s.ok);
    s.Start(false);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"sim", "add", "Bob SIM", "+15550123"}), 0);
    // The service reloads its copy on the SIM's notice; a call before that may not know Bob.
    for (int tries = 0; tries < 50; tries++) {
        ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "incoming", "5550123"}), 0);
        ASSERT_TRUE(WaitFor([&] { return Setting(u"IncomingNumber") == u"5550123"; }));
        ASSERT_TRUE(
            WaitFor([&] { return !Posts(s.phone, SERVICE, "Veyra", WM_RunCaller).empty(); }));
        bool named = Setting(u"IncomingName") == u"Bob SIM";
        ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "hangup"}), 0);
        if (named) return;
        RegistrySetString(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", u"IncomingNumber", u"");
    }
    FAIL() << "the SIM entry was never found";
}

TEST(ServiceCall, ALockedPhoneDialsOnlyTheEmergencyNumbers) {
    CallPhone s;
    ASSERT_TRUE(s.ok);
    s.Start(true);
    HWND service = FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW);
    ASSERT_NE(service, 0u);
    RegistrySetString(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", u"DialNumber", u"5551234");
    PostMessageW(service, WM_DialNumber, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return HasLine(ServiceLog(s.phone), "MakePhoneCall refused"); }));
    EXPECT_FALSE(HasLineWith(s.phone, {"call", "list"}, "placed by"));
    RegistrySetString(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", u"DialNumber", u"112");
    PostMessageW(service, WM_DialNumber, 0, 0);
    EXPECT_TRUE(WaitFor([&] {
        return HasLineWith(s.phone, {"call", "list"},
                           "placed by Corvel2.exe dialable 112 displayable 112 bearer 1 media 4 "
                           "flags 2 mode 2");
    }));
    EXPECT_TRUE(WaitForPostWith(s.phone, SERVICE, "Veyra", WM_SetDialing, 1, 0));
}

TEST(ServiceCall, KeyTonesPlayTheirPairAtHalfTheWaveVolume) {
    CallPhone s;
    ASSERT_TRUE(s.ok);
    s.Start(false);
    HWND service = FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW);
    ASSERT_NE(service, 0u);
    for (WPARAM key : {(WPARAM)'1', (WPARAM)'A', (WPARAM)'x'})
        PostMessageW(service, WM_PlayDtmf, key, 0);
    EXPECT_TRUE(WaitFor([&] {
        return HasLineWith(s.phone, {"sounds"}, "tone Corvel2.exe 1477+941 50 0x66666666");
    }));
    auto lines = CtlLines(s.phone, {"sounds"});
    int tones = 0;
    for (const std::string& l : lines)
        tones += l.find(" tone ") != std::string::npos;
    EXPECT_EQ(tones, 2);
    EXPECT_TRUE(HasLineWith(s.phone, {"sounds"}, "tone Corvel2.exe 1209+697 50 0x66666666"));
    // '*' as the dialer gives it ('w'), at half the phone's wave volume.
    ASSERT_EQ(waveOutSetVolume(0, 0xFFFFFFFF), (MMRESULT)MMSYSERR_NOERROR);
    PostMessageW(service, WM_PlayDtmf, 'w', 0);
    EXPECT_TRUE(WaitFor([&] {
        return HasLineWith(s.phone, {"sounds"}, "tone Corvel2.exe 1209+941 50 0x7FFF7FFF");
    }));
}

TEST(ServiceCall, AKeyboardThatCannotBeHookedIsReportedOnce) {
    CallPhone s;
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"hooks", "fail", "on"}), 0);
    s.Start(false);
    std::string box;
    ASSERT_TRUE(WaitForMessageBox(s.phone, &box));
    EXPECT_NE(box.find("Cannot hook the keyboard. Some of the functions will be disabled."),
              std::string::npos)
        << box;
    ASSERT_EQ(TestPhoneCtl(s.phone, {"msgbox", "answer", box.substr(0, box.find(' ')), "ok"}), 0);
    ASSERT_TRUE(WaitFor([&] { return CtlLines(s.phone, {"msgbox"}).empty(); }));
    // A call switches the hook off and on again: no second box.
    Ring(s.phone, "5551234");
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_RunCaller));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "hangup"}), 0);
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_EndCaller));
    EXPECT_FALSE(WaitFor([&] { return !CtlLines(s.phone, {"msgbox"}).empty(); }, 2000));
    EXPECT_FALSE(HasLineWith(s.phone, {"hooks"}, "Corvel2.exe"));
}

TEST(ServiceCall, ThePhoneProgramsDialogIsTakenOverAndTheLockScreensAnswerReachesItsBar) {
    CallPhone s;
    ASSERT_TRUE(s.ok);
    s.Start(true);
    HWND service = FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW);
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    HWND incoming = FindWindowW(u"Dialog", u"Phone - Incoming...");
    HWND call_dialog = FindWindowW(u"Dialog", u"Phone");
    HWND softkey = FindWindowW(u"MS_SOFTKEY_CE_1.0", nullptr);
    ASSERT_TRUE(service && lock && incoming && call_dialog && softkey);
    std::string id = Ring(s.phone, "5551234");
    ASSERT_TRUE(WaitForPostWith(s.phone, SERVICE, "Veyra", WM_RunCaller, service, 1));
    ExpectTakenOver(s, incoming);
    EXPECT_EQ(Setting(u"IncomingText"), u"Phone - Incoming...");
    EXPECT_TRUE(
        WaitFor([&] { return HasLine(ServiceLog(s.phone), "IncomingTEXT: Phone - Incoming..."); }));

    PostMessageW(lock, STANDIN_KEY, 0x70, 0);
    EXPECT_TRUE(WaitFor([&] { return CallState(s.phone, id) == "connected"; }));
    char bracket[64];
    snprintf(bracket, sizeof bracket, "menu_worker 0xc001 0x1 0x%x", (unsigned)softkey);
    EXPECT_TRUE(HasLineWith(s.phone, {"journal"}, bracket));
    EXPECT_TRUE(WaitForPostWith(s.phone, SERVICE, "Veyra", WM_SetTalking, 1, 0));
    EXPECT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_CallConnection));
    EXPECT_TRUE(WaitForPostWith(s.phone, SERVICE, "Veyra", WM_EndCaller, 0, 0));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == call_dialog; }));

    // End on the phone's keys ends the call the lock screen answered.
    ASSERT_EQ(TestPhoneCtl(s.phone, {"key", "end"}), 0);
    EXPECT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_CallDisconnected));
    EXPECT_TRUE(HasLineWith(s.phone, {"calllog", "list"}, " 2 5551234 \"Ann Example\" m"));
}

TEST(ServiceCall, AfterThePhoneProgramRestartsItsNewDialogIsTakenOver) {
    CallPhone s;
    ASSERT_TRUE(s.ok);
    s.Start(true);
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    HWND before = FindWindowW(u"Dialog", u"Phone - Incoming...");
    // A first call lets the service find and keep the dialog and its bar.
    Ring(s.phone, "5551234");
    ExpectTakenOver(s, before);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "hangup"}), 0);
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_EndCaller));

    ASSERT_EQ(TestPhoneCtl(s.phone, {"app", "restart", "cprog.exe", "100"}), 0);
    HWND after = 0;
    ASSERT_TRUE(WaitFor([&] {
        after = FindWindowW(u"Dialog", u"Phone - Incoming...");
        return after && after != before;
    }));
    std::string id = Ring(s.phone, "5551234");
    ExpectTakenOver(s, after);
    PostMessageW(lock, STANDIN_KEY, 0x70, 0);
    EXPECT_TRUE(WaitFor([&] { return CallState(s.phone, id) == "connected"; }));
}

std::string FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return "<none>";
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string KeyRoute(TestPhone& p, const std::string& key, const char* how = nullptr) {
    std::string out;
    std::vector<std::string> args = {"key", key};
    if (how) args.push_back(how);
    EXPECT_EQ(TestPhoneCtl(p, args, &out), 0);
    return out;
}

TEST(ServiceCall, TheVolumeKeysAskForTheOverlayUnlessSomethingElseHasThem) {
    CallPhone s;
    ASSERT_TRUE(s.ok);
    s.Start(false);
    ASSERT_TRUE(WaitFor([&] { return HasLineWith(s.phone, {"hooks"}, " Corvel2.exe passed"); }));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"app", "front", "desktop"}), 0);
    EXPECT_EQ(KeyRoute(s.phone, "voldown"), "swallowed Corvel2.exe\n");
    EXPECT_TRUE(WaitFor([&] {
        for (const JournalPost& j : Journal(s.phone))
            if (j.kind == "send" && j.from == SERVICE && j.to_class == "Veyra" &&
                j.msg == WM_VolumeControl && j.w == 1)
                return true;
        return false;
    }));
    // 0x5C and the volume-up after it belong to the program in front, and so does the
    // next key.
    EXPECT_EQ(KeyRoute(s.phone, "0x5C"), "window\n");
    EXPECT_EQ(KeyRoute(s.phone, "volup"), "window\n");
    EXPECT_EQ(KeyRoute(s.phone, "voldown", "down"), "window\n");
    EXPECT_EQ(KeyRoute(s.phone, "voldown", "up"), "swallowed Corvel2.exe\n");
    // While a call rings the keys are the phone's.
    Ring(s.phone, "5551234");
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_RunCaller));
    EXPECT_EQ(KeyRoute(s.phone, "voldown"), "window\n");
    ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "hangup"}), 0);
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_EndCaller));
    // The hook is off during the call and back a second after it.
    ASSERT_TRUE(WaitFor([&] { return HasLineWith(s.phone, {"hooks"}, " Corvel2.exe passed"); }));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"app", "front", "desktop"}), 0);
    // A camera has the keys.
    ASSERT_EQ(
        TestPhoneCtl(s.phone, {"app", "start", "camera.exe", "--class", "camera", "--background"}),
        0);
    EXPECT_EQ(KeyRoute(s.phone, "voldown"), "window\n");
}

TEST(ServiceCall, ASkinnedPhoneRingsWithTheLockScreensLongSendAndSwitchesOffThroughItsLibrary) {
    CallPhone s("htc");
    ASSERT_TRUE(s.ok);
    PresetSetting(u"Slide2Answer", 1);
    s.Start(true);
    const std::string windows = s.phone.folder + "/fs/Windows/";
    const std::string phone_shortcut = "#\"\\Windows\\cprog.exe\" -longsend";
    const std::string lock_shortcut = FileBytes(windows + "Start Menu/Programs/veyra/veyra.lnk");
    ASSERT_EQ(FileBytes(windows + "long_send.lnk"), phone_shortcut);
    HWND skin = FindWindowW(u"Dialog", u"");
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    ASSERT_TRUE(skin && lock);

    Ring(s.phone, "5551234");
    EXPECT_TRUE(WaitFor([&] {
        return FileBytes(windows + "long_send.lnk") == lock_shortcut &&
               FileBytes(windows + "long_send.bak") == phone_shortcut;
    }));
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(skin); }));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock; }));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "hangup"}), 0);
    EXPECT_TRUE(WaitFor([&] {
        return FileBytes(windows + "long_send.lnk") == phone_shortcut &&
               FileBytes(windows + "long_send.bak") == "<none>";
    }));

    HWND service = FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW);
    ASSERT_NE(service, 0u);
    PostMessageW(service, WM_DeviceOff, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return TestPhoneCtl(s.phone, {"status"}) != 0; }));
    bool off = false;
    for (const std::string& line : TestPhoneJournal(s.phone))
        off |= line.find(" deviceoff 0x") != std::string::npos &&
               line.find(" Corvel2.exe") != std::string::npos;
    EXPECT_TRUE(off);
}

DWORD PhoneStatus() {
    DWORD status = 0;
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", &status);
    return status;
}

TEST(ServiceCall, AWaitingCallIsTakenByEndingTheFirstWithoutANewConnection) {
    CallPhone s;
    ASSERT_TRUE(s.ok);
    s.Start(false);
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    ASSERT_NE(lock, 0u);
    std::string ann = Ring(s.phone, "5551234");
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_RunCaller));
    PostMessageW(lock, STANDIN_KEY, 0x70, 0);
    ASSERT_TRUE(WaitFor([&] { return CallState(s.phone, ann) == "connected"; }));
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_CallConnection));

    std::string second = Ring(s.phone, "5550000");
    ASSERT_TRUE(WaitFor([&] {
        for (const JournalPost& j : Posts(s.phone, SERVICE, "Veyra", WM_RunCaller))
            if (j.l == 3) return true;
        return false;
    }));
    size_t connections = Posts(s.phone, SERVICE, "Veyra", WM_CallConnection).size();
    PostMessageW(lock, STANDIN_KEY, 0x73, 0);
    EXPECT_TRUE(WaitFor([&] { return CallState(s.phone, second) == "connected"; }));
    EXPECT_EQ(CallState(s.phone, ann), "ended");
    EXPECT_TRUE(WaitForServiceLine(s.phone, "End Call & Answer"));
    EXPECT_EQ(Posts(s.phone, SERVICE, "Veyra", WM_CallConnection).size(), connections);

    ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "hold"}), 0);
    EXPECT_EQ(PhoneStatus() & 0x4000, 0x4000u);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "resume"}), 0);
    EXPECT_EQ(PhoneStatus() & 0x4000, 0u);
}

TEST(ServiceCall, TheDialingScreenFollowsADialledCallAndItsEndKey) {
    CallPhone s;
    ASSERT_TRUE(s.ok);
    PresetSetting(u"DialedID", 1);
    s.Start(false);
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    HWND call_dialog = FindWindowW(u"Dialog", u"Phone");
    ASSERT_TRUE(lock && call_dialog);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "dial", "5551234", "--after", "500"}), 0);
    EXPECT_TRUE(WaitForPostWith(s.phone, SERVICE, "Veyra", WM_RunCaller, (WPARAM)call_dialog, 4));
    // Connected: the dialing screen closes.
    EXPECT_TRUE(WaitForPostWith(s.phone, SERVICE, "Veyra", WM_EndCaller, 0, 0));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "hangup"}), 0);
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_CallDisconnected));

    // A second dial ended from the dialing screen's key.
    size_t ends = Posts(s.phone, SERVICE, "Veyra", WM_EndCaller).size();
    std::string out;
    ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "dial", "5559999", "--after", "600000"}, &out), 0);
    std::string id = out.substr(0, out.find('\n'));
    ASSERT_TRUE(
        WaitFor([&] { return Posts(s.phone, SERVICE, "Veyra", WM_RunCaller).size() >= 2; }));
    PostMessageW(lock, STANDIN_KEY, 0x73, 0);
    EXPECT_TRUE(WaitForPostWith(s.phone, LOCK, "Corvel2", WM_EndCallerKey, 0x73, 0));
    EXPECT_TRUE(WaitFor([&] { return CallState(s.phone, id) == "ended"; }));
    EXPECT_TRUE(
        WaitFor([&] { return Posts(s.phone, SERVICE, "Veyra", WM_EndCaller).size() > ends; }));
}

TEST(ServiceCall, TheEndOfTheRingingByEachWayAndLockState) {
    enum Way { ANSWERED, IGNORED, HUNG_UP, END_KEY };
    const struct Row {
        bool locked;
        Way way;
    } rows[] = {{true, ANSWERED},  {true, IGNORED},  {true, HUNG_UP},  {true, END_KEY},
                {false, ANSWERED}, {false, IGNORED}, {false, HUNG_UP}, {false, END_KEY}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.locked ? "locked " : "unlocked ") + "way " +
                     std::to_string(row.way));
        CallPhone s;
        ASSERT_TRUE(s.ok);
        s.Start(row.locked);
        HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
        ASSERT_NE(lock, 0u);
        std::string id = Ring(s.phone, "5551234");
        ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_RunCaller));
        switch (row.way) {
        case ANSWERED:
            PostMessageW(lock, STANDIN_KEY, 0x70, 0);
            ASSERT_TRUE(WaitFor([&] { return CallState(s.phone, id) == "connected"; }));
            break;
        case IGNORED:
            PostMessageW(lock, STANDIN_KEY, 0x71, 0);
            break;
        case HUNG_UP:
            ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "hangup"}), 0);
            break;
        case END_KEY:
            ASSERT_EQ(TestPhoneCtl(s.phone, {"key", "end"}), 0);
            break;
        }
        bool answered = row.way == ANSWERED;
        if (row.way == IGNORED) {
            // The lock screen's ignore drops the offered call on the service's line.
            EXPECT_TRUE(WaitFor([&] {
                return HasLineWith(s.phone, {"call", "list"}, "  dropped by Corvel2.exe");
            }));
        }
        ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_EndCaller));
        EXPECT_EQ(Posts(s.phone, SERVICE, "Veyra", WM_EndCaller).front().w,
                  row.locked && !answered ? 1u : 0u);
        if (answered) {
            ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "hangup"}), 0);
        }
        EXPECT_TRUE(WaitFor([&] { return CallState(s.phone, id) == "ended"; }));
        EXPECT_TRUE(HasLineWith(s.phone, {"calllog", "list"},
                                answered ? " 2 5551234 \"Ann Example\" m"
                                         : " 0 5551234 \"Ann Example\" m"));
        DWORD missed = 0;
        RegistryGetDWORD(HKEY_CURRENT_USER, u"System\\State\\Phone", u"Missed Call Count", &missed);
        EXPECT_EQ(missed, answered ? 0u : 1u);
        if (!answered) {
            EXPECT_TRUE(
                WaitForPostWith(s.phone, SERVICE, "Veyra", WM_CHANGE_PHONEMISSEDCALLS, 1, 0));
            if (row.locked) {
                EXPECT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_RepeatLock));
            }
        }
    }
}

TEST(ServiceCall, WithInCallLockTheLockScreenComesBackOverTheCall) {
    CallPhone s;
    ASSERT_TRUE(s.ok);
    s.Start(true, 1);
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    HWND call_dialog = FindWindowW(u"Dialog", u"Phone");
    ASSERT_TRUE(lock && call_dialog);
    std::string id = Ring(s.phone, "5551234");
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_RunCaller));
    PostMessageW(lock, STANDIN_KEY, 0x70, 0);
    ASSERT_TRUE(WaitFor([&] { return CallState(s.phone, id) == "connected"; }));
    EXPECT_TRUE(WaitForPostWith(s.phone, SERVICE, "Veyra", WM_SetLockedFlag, 0, 0));
    EXPECT_TRUE(
        WaitForPostWith(s.phone, SERVICE, "Veyra", WM_UpdateInCall, (WPARAM)call_dialog, 0));
    // The re-lock after 1600 ms brings the lock screen in front of the call.
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock; }));
    EXPECT_EQ(CallState(s.phone, id), "connected");
}

TEST(ServiceCall, CallersWithoutANumberAreNamedAtOnceOrAfterTheFallback) {
    CallPhone s;
    ASSERT_TRUE(s.ok);
    s.Start(false);
    const struct {
        const char* flag;
        const char16_t* number;
    } rows[] = {
        {"--outofarea", u"outofarea"}, {"--withheld", u"unknown"}, {"--unknown", u"unknown"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.flag);
        RegistrySetString(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", u"IncomingNumber", u"");
        size_t callers = Posts(s.phone, SERVICE, "Veyra", WM_RunCaller).size();
        ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "incoming", "5550000", row.flag}), 0);
        // --unknown: the fallback names the caller after 4000 ms without an identification.
        EXPECT_TRUE(WaitFor([&] { return Setting(u"IncomingNumber") == row.number; }));
        EXPECT_TRUE(WaitFor(
            [&] { return Posts(s.phone, SERVICE, "Veyra", WM_RunCaller).size() == callers + 1; }));
        ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "hangup"}), 0);
        ASSERT_TRUE(WaitFor([&] { return !HasLineWith(s.phone, {"call", "list"}, " ringing "); }));
    }
}

TEST(ServiceCall, ClosingThePlayerSwitchesTheBluetoothRadiosOff) {
    ServicePhone s;
    ASSERT_TRUE(s.ok);
    std::ofstream(s.phone.folder + "/profile.ini", std::ios::app)
        << "\n[radios]\ndevices = WLAN:1:on, Bluetooth:3:on, Cellular:2:on, Bluetooth:3:on\n";
    ASSERT_TRUE(TestPhoneRestart(s.phone));
    PresetSetting(u"HPstartPavo", 1);
    PresetSetting(u"HPclosePavo", 2);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"pavo", "install"}), 0);
    StartServiceWithLockScreen(s.phone);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"state", "set", "headset", "1"}), 0);
    ASSERT_TRUE(WaitFor([&] { return Running(s.phone, "pavo.exe"); }));
    ASSERT_EQ(TestPhoneCtl(s.phone, {"state", "set", "headset", "0"}), 0);
    EXPECT_TRUE(WaitFor([&] { return !Running(s.phone, "pavo.exe"); }));
    // One second after the player closed, both Bluetooth devices are off.
    EXPECT_TRUE(WaitFor([&] {
        std::vector<std::string> r = CtlLines(s.phone, {"radio"});
        return r.size() >= 4 && r[1] == "Bluetooth type 3 off" && r[3] == "Bluetooth type 3 off";
    }));
    std::vector<std::string> radios = CtlLines(s.phone, {"radio"});
    ASSERT_GE(radios.size(), 4u);
    EXPECT_EQ(radios[0], "WLAN type 1 on");
    EXPECT_EQ(radios[2], "Cellular type 2 on");
    DWORD bluetooth = 1;
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Bluetooth", &bluetooth);
    EXPECT_EQ(bluetooth & 1, 0u);
}

TEST(ServiceCall, AnEmergencyCallThatMeetsABusyLineOrIsDroppedLeavesNoLineOpen) {
    CallPhone s;
    ASSERT_TRUE(s.ok);
    s.Start(true);
    HWND service = FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW);
    ASSERT_NE(service, 0u);
    auto opens = [&] {
        size_t n = 0;
        for (const std::string& line : CtlLines(s.phone, {"call", "list"}))
            n += line.rfind("  open Corvel2.exe", 0) == 0;
        return n;
    };
    // A call the service placed that has not ended.
    auto placed = [&] {
        bool live = false;
        for (const std::string& line : CtlLines(s.phone, {"call", "list"})) {
            if (!line.empty() && isdigit((unsigned char)line[0]))
                live = line.find(" ended ") == std::string::npos;
            if (live && line.find("placed by Corvel2.exe dialable 112") != std::string::npos)
                return true;
        }
        return false;
    };
    const size_t monitor = opens();
    ASSERT_GE(monitor, 1u);
    RegistrySetString(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", u"DialNumber", u"112");

    ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "outcome", "busy", "--after", "300"}), 0);
    PostMessageW(service, WM_DialNumber, 0, 0);
    EXPECT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_CallBusy));
    EXPECT_TRUE(WaitFor([&] { return !placed() && opens() == monitor; }));

    ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "outcome", "connect", "--after", "300"}), 0);
    PostMessageW(service, WM_DialNumber, 0, 0);
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& line : CtlLines(s.phone, {"call", "list"}))
            if (line.find(" connected outgoing voice 112 ") != std::string::npos) return true;
        return false;
    }));
    // The lock screen's dialer ends the call.
    PostMessageW(service, WM_DialNumber, 1, 0);
    EXPECT_TRUE(WaitFor([&] { return !placed() && opens() == monitor; }));
    EXPECT_TRUE(HasLineWith(s.phone, {"call", "list"}, "  dropped by Corvel2.exe"));
    EXPECT_TRUE(HasLineWith(s.phone, {"calllog", "list"}, " 3 112 \"\" -"));
}

} // namespace
