// Corvel2 and calls on a phone: a ringing contact named on the lock screen's caller
// screen, the end of the ringing, the lock screen's emergency calls and its key tones.
#include "protocol/protocol.h"
#include "registry/state.h"
#include "service_phone.h"
#include "standin_messages.h"
#include "window/window.h"

namespace {

// Posts are matched by the sending program's name, as held here, but by the receiver's window
// class, which is why "Veyra" and "Corvel2" stand beside these two in the calls below.
const char* SERVICE = "Corvel2.exe";
const char* LOCK = "veyra.exe";

// A value that can't be read comes back as "?", so a comparison with the expected text fails and
// shows that nothing was read.
std::u16string Setting(LPCWSTR name) {
    WCHAR text[64] = {};
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", name, text, 64)))
        return u"?";
    return text;
}

// Both parameters must match in the same post. No starting point is given, so a matching post from
// earlier in the test satisfies the wait as well.
bool WaitForPostWith(TestPhone& p, const char* from, const char* to, unsigned msg,
                     unsigned long long w, long long l) {
    return WaitFor([&] {
        for (const JournalPost& j : Posts(p, from, to, msg))
            if (j.w == w && j.l == l) return true;
        return false;
    });
}

// Asks the phone once and doesn't wait. Callers put it inside WaitFor where the line may still be
// on its way.
bool HasLineWith(TestPhone& p, const std::vector<std::string>& args, const std::string& text) {
    for (const std::string& line : CtlLines(p, args))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

struct CallPhone : ServicePhone {
    // Settings and the contact are in place before the service starts. The function returns void
    // because the ASSERT macros leave it with a plain return.
    void Start(bool locked) {
        PresetSetting(u"CallerID", 1);
        PresetSetting(u"DebugOn", 1);
        PresetSetting(u"InCallLock", 0);
        ASSERT_EQ(TestPhoneCtl(phone, {"contact", "add", "Ann Example", "5551234"}), 0);
        if (locked) {
            ASSERT_EQ(StartService(phone, {"-show"}), 0);
            // The journal shows only that the lock screen sent its message. The log line awaited
            // next shows that the service has acted on it.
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

// The phone's state word of a call in `call list` ("ringing", "connected"), "" when gone.
std::string CallState(TestPhone& p, const std::string& id) {
    // The space after the id keeps id "1" from matching a line of call 10. For id "3" and a line
    // "3 ringing ...", the rest starts at "ringing" and is cut at the next space.
    for (const std::string& line : CtlLines(p, {"call", "list"}))
        if (line.rfind(id + " ", 0) == 0) {
            std::string rest = line.substr(id.size() + 1);
            return rest.substr(0, rest.find(' '));
        }
    return "";
}

// Gives back the first line of the command's output, which is the id that CallState looks for. It
// uses EXPECT since ASSERT can't be used in a function that returns a value.
std::string Ring(TestPhone& p, const std::string& number) {
    std::string out;
    EXPECT_EQ(TestPhoneCtl(p, {"call", "incoming", number}, &out), 0);
    return out.substr(0, out.find('\n'));
}

// The incoming dialog is hidden and its bar moved away while the lock screen's caller
// screen is in front; the lock screen's answer reaches the bar.
void ExpectTakenOver(CallPhone& s, HWND incoming) {
    // The lock screen's window is looked up once, so it has to exist before this is called. The
    // three waits that follow may come true in any order.
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(incoming); }));
    EXPECT_TRUE(WaitFor([&] {
        // The spaces around the rectangle make it match as a whole field and not as part of a
        // longer number.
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
    // Name and number travel through the registry, not in the message. They are read here without
    // a wait, so the service must store them before it posts WM_RunCaller.
    EXPECT_EQ(Setting(u"IncomingName"), u"Ann Example");
    EXPECT_EQ(Setting(u"IncomingNumber"), u"5551234");
    EXPECT_EQ(Posts(s.phone, SERVICE, "Veyra", WM_RunCaller).size(), 1u);
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == lock; }));

    ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "hangup"}), 0);
    // Locked and unanswered: the lock screen stays.
    EXPECT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_EndCaller));
    // Answered calls in the tests below end with 0 here, even on a locked phone, so being locked
    // isn't enough for a 1.
    EXPECT_EQ(Posts(s.phone, SERVICE, "Veyra", WM_EndCaller).front().w, 1u);
    EXPECT_TRUE(WaitForPostWith(s.phone, SERVICE, "Veyra", WM_CHANGE_PHONEMISSEDCALLS, 1, 0));
    // The 0 belongs to a call nobody answered; the answered calls below are logged with 2 in its
    // place.
    EXPECT_TRUE(HasLineWith(s.phone, {"calllog", "list"}, " 0 5551234 \"Ann Example\" m"));
}

TEST(ServiceCall, AnsweredOnThePhoneTheCallerScreenEndsWithTheRinging) {
    CallPhone s;
    ASSERT_TRUE(s.ok);
    s.Start(false);
    ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "incoming", "5550000", "--withheld"}), 0);
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_RunCaller));
    // The phone was given 5550000, but a withheld number must not get through: the setting reads
    // "unknown" and the call log checked at the end has "-" in its place.
    EXPECT_EQ(Setting(u"IncomingNumber"), u"unknown");
    ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "answer"}), 0);
    EXPECT_TRUE(WaitForPostWith(s.phone, SERVICE, "Veyra", WM_SetTalking, 1, 0));
    EXPECT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_CallConnection));
    // Awaited before the hangup, so it is the answer that ends the caller screen and not the end
    // of the call.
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
    // The entry is stored as +15550123 while the calls come from 5550123, so the name is found
    // only if the service matches the two despite the prefix.
    ASSERT_EQ(TestPhoneCtl(s.phone, {"sim", "add", "Bob SIM", "+15550123"}), 0);
    // The service reloads its copy on the SIM's notice; a call before that may not know Bob.
    for (int tries = 0; tries < 50; tries++) {
        ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "incoming", "5550123"}), 0);
        ASSERT_TRUE(WaitFor([&] { return Setting(u"IncomingNumber") == u"5550123"; }));
        ASSERT_TRUE(
            WaitFor([&] { return !Posts(s.phone, SERVICE, "Veyra", WM_RunCaller).empty(); }));
        bool named = Setting(u"IncomingName") == u"Bob SIM";
        // Hung up before the result is used, so neither a return nor another round leaves the call
        // ringing.
        ASSERT_EQ(TestPhoneCtl(s.phone, {"call", "hangup"}), 0);
        if (named) return;
        // Without this the next round's wait for 5550123 would pass at once on the value left by
        // this round, before the service has handled the new call.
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
    // The number is handed over in the registry and the message only tells the service to dial, so
    // it must be written before the post.
    RegistrySetString(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", u"DialNumber", u"5551234");
    PostMessageW(service, WM_DialNumber, 0, 0);
    // The refusal is awaited first because a call list without a placed call proves nothing until
    // the service has handled the message.
    ASSERT_TRUE(WaitFor([&] { return HasLine(ServiceLog(s.phone), "MakePhoneCall refused"); }));
    EXPECT_FALSE(HasLineWith(s.phone, {"call", "list"}, "placed by"));
    // The phone is still locked and the request takes the same path, so the number alone makes the
    // difference.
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
    // Three keys, but only two tones are expected below: 1209+697 is the DTMF pair of 1 and
    // 1477+941 that of #. One of the two letters therefore plays the # pair and the other stays
    // silent.
    for (WPARAM key : {(WPARAM)'1', (WPARAM)'A', (WPARAM)'x'})
        PostMessageW(service, WM_PlayDtmf, key, 0);
    EXPECT_TRUE(WaitFor([&] {
        return HasLineWith(s.phone, {"sounds"}, "tone Corvel2.exe 1477+941 50 0x66666666");
    }));
    // Messages posted to one window are handled in order, so with a later key's tone already
    // listed, the tone of '1' needs no wait of its own.
    auto lines = CtlLines(s.phone, {"sounds"});
    int tones = 0;
    for (const std::string& l : lines)
        tones += l.find(" tone ") != std::string::npos;
    EXPECT_EQ(tones, 2);
    EXPECT_TRUE(HasLineWith(s.phone, {"sounds"}, "tone Corvel2.exe 1209+697 50 0x66666666"));
}

TEST(ServiceCall, ThePhoneProgramsDialogIsTakenOverAndTheLockScreensAnswerReachesItsBar) {
    CallPhone s;
    ASSERT_TRUE(s.ok);
    s.Start(true);
    HWND service = FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW);
    HWND lock = FindWindowW(LOCK_WINDOW, LOCK_WINDOW);
    // Both dialogs are found before any call rings: the phone program keeps them ready, and a call
    // only shows them.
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

    // The key goes to the lock screen's window and not to the phone program, so a connected call
    // means the answer was passed on.
    PostMessageW(lock, STANDIN_KEY, 0x70, 0);
    EXPECT_TRUE(WaitFor([&] { return CallState(s.phone, id) == "connected"; }));
    char bracket[64];
    // The last parameter is the softkey bar's window handle, which is known only at run time, so
    // the expected text is built here.
    snprintf(bracket, sizeof bracket, "menu_worker 0xc001 0x1 0x%x", (unsigned)softkey);
    EXPECT_TRUE(HasLineWith(s.phone, {"journal"}, bracket));
    EXPECT_TRUE(WaitForPostWith(s.phone, SERVICE, "Veyra", WM_SetTalking, 1, 0));
    EXPECT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_CallConnection));
    EXPECT_TRUE(WaitForPostWith(s.phone, SERVICE, "Veyra", WM_EndCaller, 0, 0));
    // Once the call is answered, the phone program's own call dialog has to be in front, although
    // the phone was locked when it rang.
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
    // The service must be done with the first call before the phone program is restarted under it.
    ASSERT_TRUE(WaitForPost(s.phone, SERVICE, "Veyra", WM_EndCaller));

    ASSERT_EQ(TestPhoneCtl(s.phone, {"app", "restart", "cprog.exe", "100"}), 0);
    HWND after = 0;
    ASSERT_TRUE(WaitFor([&] {
        after = FindWindowW(u"Dialog", u"Phone - Incoming...");
        // The old dialog may still be found for a moment after the restart, so only a handle that
        // differs from the first counts.
        return after && after != before;
    }));
    std::string id = Ring(s.phone, "5551234");
    // A service still using the handle it kept from the first call would leave this new dialog
    // visible.
    ExpectTakenOver(s, after);
    // Answering as well shows that the new bar was found, not just the new dialog.
    PostMessageW(lock, STANDIN_KEY, 0x70, 0);
    EXPECT_TRUE(WaitFor([&] { return CallState(s.phone, id) == "connected"; }));
}

} // namespace
