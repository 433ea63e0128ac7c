// The service's phone functions in-process on a phone: recording windows in the lock
// screen's and the soft-key bar's place, line events fed to the monitor, keys to the
// hook, files and radios checked after each step.
#include "caller_names.h"
#include "incoming_window.h"
#include "key_tones.h"
#include "long_send.h"
#include "phone_line.h"
#include "pim_caches.h"
#include "ipc/link.h"
#include "process/modules.h"
#include "protocol/protocol.h"
#include "radio/radio.h"
#include "registry/state.h"
#include "service_globals.h"
#include "service_operations.h"
#include "service_platform.h"
#include "service_start.h"
#include "service_wndproc.h"
#include "test_messages.h"
#include "test_phone.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// The tests call the hook procedure directly through Key(). The declaration stands outside the
// unnamed namespace because one inside it would name a different function, local to this file.
LRESULT CALLBACK KeyboardHookProc(int code, WPARAM message, LPARAM data);

namespace {

// Messages in the order they arrived, for all recorder windows together. SetUp clears it, and so
// do tests that judge one step apart from the steps before. It has no lock: a window procedure
// runs on the thread that created the window, which here is the test's own.
std::vector<WindowMessageSeen> g_seen;

// Keeps protocol messages, WM_COMMAND and 0xC001, and leaves out lower-numbered window traffic
// such as creation and activation. Tests that compare whole sequences or exact counts depend on
// that filter.
LRESULT CALLBACK Recorder(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m >= PROTOCOL_BASE || m == WM_COMMAND || m == 0xC001)
        g_seen.push_back(WindowMessageSeen{h, m, w, l});
    return DefWindowProcW(h, m, w, l);
}

// Returns a copy, so the result stays valid when g_seen is cleared or grows. It does not pump: a
// message sent to the window is already here, a posted one appears after the queue has been
// dispatched.
std::vector<WindowMessageSeen> SeenBy(HWND h) {
    std::vector<WindowMessageSeen> out;
    for (const WindowMessageSeen& s : g_seen)
        if (s.hwnd == h) out.push_back(s);
    return out;
}

// A failed read gives "?", which keeps a missing setting apart from one stored as an empty text.
// Several tests expect the empty text.
std::u16string ReadSetting(LPCWSTR name) {
    WCHAR text[300] = {};
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, SETTINGS_KEY, name, text, 300))) return u"?";
    return text;
}

// Registering a name a second time fails, and the result is ignored on purpose: the class from the
// first call still has Recorder as its procedure. So Make can be called repeatedly for "Dialog" or
// "menu_worker".
void RegisterRecorderClass(LPCWSTR name) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Recorder;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

// Gives each test a phone of its own and two recorder windows, whose traffic is compared with the
// expected messages. The phone is a member, so it exists before SetUp runs and outlasts TearDown.
class PhoneTest : public ::testing::Test {
  protected:
    ScopedTestPhone phone;
    HWND lock = 0;
    HWND service = 0;

    // Class, title and extended style are what the service's window searches go by, so these are
    // the parameters. The window belongs to the calling thread, which therefore has to pump for
    // its posted messages.
    HWND Make(LPCWSTR cls, LPCWSTR title, DWORD ex_style = 0) {
        RegisterRecorderClass(cls);
        return CreateWindowExW(ex_style, cls, title, WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    }

    void SetUp() override {
        // A fatal failure here keeps the test body from running, while TearDown still runs.
        ASSERT_TRUE(phone.ok);
        // The test's own windows stand in for the phone program's.
        ASSERT_EQ(TestPhoneCtl(phone.phone, {"app", "close", "cprog.exe"}), 0);
        // The phone program's window must be gone before the tests make theirs, or a search could
        // meet the wrong one.
        ASSERT_TRUE(WaitFor([] { return !FindWindowW(u"MSCprog", nullptr); }));
        g_seen.clear();
        // The globals and the published SIM copy belong to the process and outlive a test. The
        // reset has to come before the two window handles are stored below, since it would wipe
        // them.
        ResetServiceGlobals(g_service);
        FreeSimCopies();
        lock = Make(LOCK_WINDOW, LOCK_WINDOW);
        service = Make(u"ServiceRecorder", u"ServiceRecorder");
        ASSERT_NE(lock, 0u);
        g_service.ServiceWindow = service;
        g_service.LockScreenWindow = lock;
        // Lookups are judged by this setting, so each test starts from a known empty name.
        RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"IncomingName", u"");
    }

    void TearDown() override { FreeSimCopies(); }

    // Pumps first, because posted messages reach Recorder when the queue is dispatched. One call
    // records for both windows, so asking for the service's messages and then the lock screen's
    // loses nothing.
    std::vector<UINT> MessagesTo(HWND h) {
        PumpMessages();
        std::vector<UINT> out;
        for (const WindowMessageSeen& s : SeenBy(h))
            out.push_back(s.msg);
        return out;
    }
};

// ---- Caller names ----

TEST(CallerNames, TrailingDigitsCompareTheShorterTextsWholeLength) {
    // The shorter text decides how much is compared. For "+15550123" and "5550123" that is 7
    // characters, and the SIM's last 7 are equal. For "+445550123" and "05550123" it is 8:
    // "45550123" against "05550123" differs in the first. The limit on short texts is one-sided: 3
    // characters are refused on the SIM's side but accepted on the caller's.
    struct Case {
        LPCWSTR sim, caller;
        bool match;
    } cases[] = {
        {u"5550123", u"5550123", true},      // equal
        {u"+15550123", u"5550123", true},    // international prefix on the SIM
        {u"5550123", u"05550123", true},     // trunk digit on the caller
        {u"+445550123", u"05550123", false}, // both prefixed, the prefixes differ inside
        {u"123", u"0123", false},            // a SIM number of 3 characters never matches
        {u"0123", u"123", true},             // the caller's whole 3 characters (kept as is)
        {u"555-0123", u"5550123", false},    // no normalisation
    };
    int row = 0;
    for (const Case& c : cases)
        EXPECT_EQ(TrailingDigitsMatch(c.sim, c.caller), c.match) << row++;
}

std::shared_ptr<SimCopy> CopyOf(std::vector<std::pair<std::u16string, std::u16string>> entries) {
    auto copy = std::make_shared<SimCopy>();
    // count is both the next free slot and the number of entries, so it is raised after both texts
    // are in place. Entries keep the order given, which the first-tail test relies on. Pass no
    // more than SIM_MAX_ENTRIES.
    for (auto& [name, number] : entries) {
        StringCchCopyW(copy->names[copy->count], SIM_TEXT_CHARS, name.c_str());
        StringCchCopyW(copy->numbers[copy->count], SIM_TEXT_CHARS, number.c_str());
        copy->count++;
    }
    return copy;
}

TEST_F(PhoneTest, SimLookupPrefersTheExactEntryThenTheFirstTail) {
    // "Tail One" stands before "Exact" on purpose: it also matches 5550123 by its tail, so a
    // single pass taking the first match would return the wrong name. For 15550123 the matching
    // entries are "Tail One" by 8 characters and "Exact" by 7, while "Tail Two" differs in the
    // eighth from the end.
    PublishSimCopy(CopyOf({{u"Tail One", u"+15550123"},
                           {u"Exact", u"5550123"},
                           {u"Tail Two", u"+445550123"},
                           {u"Short", u"123"}}));
    struct Case {
        LPCWSTR number;
        std::u16string name;
    } cases[] = {
        {u"5550123", u"Exact"},     // the exact pass runs first
        {u"15550123", u"Tail One"}, // two tails match: the first in SIM order
        {u"123", u"Short"},         // 3 characters: found exactly
        {u"99123", u""},            // a 3-character entry is never a tail
        {u"12", u""},               // a caller number of 2 characters is not looked up
    };
    for (const Case& c : cases) {
        // Without this, the name found for one case could still be in the setting when the next
        // case expects nothing.
        RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"IncomingName", u"");
        FindSimName(c.number);
        EXPECT_EQ(ReadSetting(u"IncomingName"), c.name);
    }
}

TEST_F(PhoneTest, LookupWithoutAContactFallsBackToTheSim) {
    // No contact has been added to this phone, so the name can come from the SIM copy alone.
    PublishSimCopy(CopyOf({{u"Bob SIM", u"+15550123"}}));
    LookupCallerName(service, u"5550123");
    EXPECT_EQ(ReadSetting(u"IncomingName"), u"Bob SIM");
}

TEST(CallerNames, ALookupDuringReloadsSeesOneWholeCopy) {
    // Each published copy holds one name in all its entries, so a reader that met a mixture of two
    // reloads would find an entry unlike the first and count it in torn.
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            // The shared pointer keeps this copy alive for the whole comparison, even if the other
            // thread publishes several newer ones meanwhile.
            std::shared_ptr<const SimCopy> copy = CurrentSimCopy();
            // Nothing may be published yet when the thread starts; it then tries again and looks
            // at done each time round.
            if (!copy) continue;
            for (DWORD i = 1; i < copy->count; i++)
                if (wcscmp(copy->names[i], copy->names[0]) != 0) torn++;
        }
    });
    for (int reload = 0; reload < 500; reload++) {
        auto copy = std::make_shared<SimCopy>();
        WCHAR name[SIM_TEXT_CHARS];
        swprintf(name, SIM_TEXT_CHARS, u"Name %d", reload);
        for (DWORD i = 0; i < SIM_MAX_ENTRIES; i++)
            StringCchCopyW(copy->names[i], SIM_TEXT_CHARS, name);
        // The copy is completed, count included, before it is published. From then on the reader
        // may be walking through it, so it must not be changed.
        copy->count = SIM_MAX_ENTRIES;
        PublishSimCopy(copy);
    }
    // Must be set before the join, or the reader's loop would not end and the join would wait for
    // ever.
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    FreeSimCopies();
}

TEST_F(PhoneTest, SparseSimEntriesAreCopiedAndAStoredOneIsFoundAfterItsNotice) {
    TestPhone& p = phone.phone;
    // Slots 3 and 200 are far apart, but the copy holds them packed: count is 2 and "High" is at
    // index 1, not 200.
    ASSERT_EQ(TestPhoneCtl(p, {"sim", "add", "--at", "3", "Low", "+15550003"}), 0);
    ASSERT_EQ(TestPhoneCtl(p, {"sim", "add", "--at", "200", "High", "+15550200"}), 0);
    LoadSimPhonebook();
    auto copy = CurrentSimCopy();
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->count, 2u);
    EXPECT_EQ(std::u16string(copy->names[1]), u"High");
    ASSERT_EQ(TestPhoneCtl(p, {"sim", "add", "Bob SIM", "+15550123"}), 0);
    // The new entry reaches the copy through a notice, some time after the command returns. Every
    // try asks for the current copy again, because the pointer taken above belongs to the copy
    // with two entries.
    EXPECT_TRUE(WaitFor([] {
        auto c = CurrentSimCopy();
        return c && c->count == 3;
    }));
    FindSimName(u"5550123");
    EXPECT_EQ(ReadSetting(u"IncomingName"), u"Bob SIM");
    // Closing must also clear the handle in the globals, not just release it.
    CloseSimPhonebook();
    EXPECT_EQ(g_service.SimHandle, 0u);
}

TEST_F(PhoneTest, AFailingSimLeavesTheCopyAsItWas) {
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"sim", "fail", "init"}), 0);
    LoadSimPhonebook();
    // SetUp freed the copies, so "as it was" means none here: the failed load must not publish an
    // empty one.
    EXPECT_FALSE(CurrentSimCopy());
    EXPECT_EQ(g_service.SimHandle, 0u);
}

// ---- The line monitor ----

TEST_F(PhoneTest, AnIncomingCallAnsweredAndEndedPostsThePartsSequence) {
    ServiceGlobals& g = g_service;
    g.InCallVolumeControl = 1; // the hook is not touched
    g.DelayUnknownCallerMS = 4000;
    const HCALL call = 0x77;
    // The monitor's callback is called directly on this thread, so the globals can be checked
    // right after each event. The messages it posts stay queued until MessagesTo pumps at the end.
    LineCallback(call, LINE_CALLSTATE, 0, LINECALLSTATE_OFFERING, 0, 0);
    EXPECT_EQ(g.Incoming, 1);
    EXPECT_EQ(g.OfferedCall, call);
    LineCallback(call, LINE_CALLSTATE, 0, LINECALLSTATE_CONNECTED, 0, 0);
    EXPECT_EQ(g.Incoming, 0);
    EXPECT_EQ(g.Talking, 1);
    LineCallback(call, LINE_CALLSTATE, 0, LINECALLSTATE_DISCONNECTED, 0, 0);
    EXPECT_EQ(g.Talking, 0);
    EXPECT_NE(g.LastCallEndTick, 0u);
    // Message numbers and their order are compared, not the parameters. An added, dropped or
    // reordered post fails here; a changed parameter does not.
    EXPECT_EQ(MessagesTo(service), (std::vector<UINT>{WM_CallIncoming, WM_CallIncoming,
                                                      WM_CallConnection, WM_CallConnection}));
    EXPECT_EQ(MessagesTo(lock), (std::vector<UINT>{WM_SetTalking, WM_CallConnection,
                                                   WM_CallDisconnected, WM_SetTalking}));
}

TEST_F(PhoneTest, AnOutgoingCallPostsThePartsSequence) {
    ServiceGlobals& g = g_service;
    g.InCallVolumeControl = 1;
    const HCALL call = 0x78;
    LineCallback(call, LINE_CALLSTATE, 0, LINECALLSTATE_DIALING, 0, 0);
    EXPECT_EQ(g.Dialing, 1);
    LineCallback(call, LINE_CALLSTATE, 0, LINECALLSTATE_CONNECTED, 0, 0);
    EXPECT_EQ(g.Dialing, 0);
    EXPECT_EQ(MessagesTo(service),
              (std::vector<UINT>{WM_CallDialing, WM_CallDialing, WM_CallConnection}));
    // The lock screen's sequence differs from the service's: six messages against three, the
    // dialing and talking states being set as well as the events reported.
    EXPECT_EQ(MessagesTo(lock),
              (std::vector<UINT>{WM_SetDialing, WM_SetTalking, WM_CallDialing, WM_SetTalking,
                                 WM_SetDialing, WM_CallConnection}));
}

TEST_F(PhoneTest, ACallOfferedWhileTalkingWaitsAndEndAndAnswerPostsNoConnection) {
    ServiceGlobals& g = g_service;
    g.InCallVolumeControl = 1;
    // The handles 1 and 2 just tell the two calls apart.
    LineCallback(1, LINE_CALLSTATE, 0, LINECALLSTATE_OFFERING, 0, 0);
    LineCallback(1, LINE_CALLSTATE, 0, LINECALLSTATE_CONNECTED, 0, 0);
    LineCallback(2, LINE_CALLSTATE, 0, LINECALLSTATE_OFFERING, 0, 0);
    EXPECT_EQ(g.CallWaiting, 1);
    // Pump first, then clear. The first call's WM_CallConnection is still queued here; if it were
    // recorded after the clear, the loops below would take it for one posted by the switch between
    // calls.
    PumpMessages();
    g_seen.clear();
    g.EndAndAnswer = 1; // the user ended the first call to take the second
    LineCallback(1, LINE_CALLSTATE, 0, LINECALLSTATE_DISCONNECTED, 0, 0);
    LineCallback(2, LINE_CALLSTATE, 0, LINECALLSTATE_CONNECTED, 0, 0);
    EXPECT_EQ(g.EndAndAnswer, 0);
    EXPECT_EQ(g.Talking, 1);
    for (UINT m : MessagesTo(service))
        EXPECT_NE(m, WM_CallConnection);
    for (UINT m : MessagesTo(lock))
        EXPECT_NE(m, WM_CallConnection);
}

TEST_F(PhoneTest, TheUnknownCallerFallbackNeedsTheSoftKeyBar) {
    ServiceGlobals& g = g_service;
    g.InCallVolumeControl = 1;
    g.CallerID = 1;
    LineCallback(1, LINE_CALLSTATE, 0, LINECALLSTATE_OFFERING, 0, 0);
    UnknownCallerFallback(); // no bar: nothing
    EXPECT_EQ(g.CallerPosted, 0);
    g.SoftKeyBar = Make(u"menu_worker", u"");
    g.Locked = 1;
    UnknownCallerFallback();
    EXPECT_EQ(g.UnknownCaller, 1);
    EXPECT_EQ(g.CallerState, 1);
    EXPECT_EQ(ReadSetting(u"IncomingNumber"), u"unknown");
    auto seen = SeenBy(lock);
    PumpMessages();
    seen = SeenBy(lock);
    // A fatal check, because back() on an empty vector is undefined.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().msg, WM_RunCaller);
    EXPECT_EQ(seen.back().l, 1);
}

TEST_F(PhoneTest, PredicatesReadThePhonesState) {
    ServiceGlobals& g = g_service;
    EXPECT_EQ(IsPhoneBusy(), 0u);
    // The count is written straight to the registry while the service's own globals stay clear, so
    // being busy has to come from the phone's state.
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Active Call Count", 1);
    EXPECT_EQ(IsPhoneBusy(), 1u); // another program's call
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Active Call Count", 0);
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", 0x4000);
    EXPECT_NE(IsOnHold(), 0u);
    // A held call counts as a call although Talking is 0. Further down the status is 0 and Talking
    // alone is enough, so either source makes the answer 1.
    EXPECT_EQ(IsInCall(), 1u);
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", 0);
    EXPECT_EQ(IsInCall(), 0u);
    g.Talking = 1;
    EXPECT_EQ(IsInCall(), 1u);
}

TEST_F(PhoneTest, APhoneWithoutLinesLeavesTheMonitorDown) {
    // The failure is set before the monitor starts. Afterwards a call must be refused, and
    // shutting down a monitor that did not come up must work and leave no handle.
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"call", "fail", "nodevices"}), 0);
    EXPECT_EQ(InitializeTapi(), LINEERR_NODEVICE);
    EXPECT_FALSE(MakePhoneCall(u"112"));
    ShutdownTapi();
    EXPECT_EQ(g_service.LineApp, 0u);
}

TEST_F(PhoneTest, TheFourthInitializationAfterThreeReinitsSucceeds) {
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"call", "fail", "reinit", "3"}), 0);
    // The three refusals are handled inside this one call, which reports 0 as if the first attempt
    // had worked.
    EXPECT_EQ(InitializeTapi(), 0);
    EXPECT_NE(g_service.LineHandles[0], 0u);
    std::string list;
    TestPhoneCtl(phone.phone, {"call", "list"}, &list);
    EXPECT_NE(list.find("privileges 6"), std::string::npos) << list;
    ShutdownTapi();
}

// The monitor on the phone's own line: events come on the line's thread while this one
// pumps, the caller is named from the contacts, and the lock screen asked for the caller.
class LinePhoneTest : public PhoneTest {
  protected:
    void SetUp() override {
        // The base goes first because it resets the globals set below. The line is opened last,
        // when the windows and settings that its events use are in place.
        PhoneTest::SetUp();
        ServiceGlobals& g = g_service;
        g.CallerID = 1;
        g.InCallVolumeControl = 1;
        g.DelayUnknownCallerMS = 4000;
        ASSERT_EQ(InitializeTapi(), 0);
    }
    void TearDown() override {
        // The line goes down before the pump, so that what it has already posted is dispatched
        // while the test's windows and globals are still there.
        ShutdownTapi();
        PumpMessages();
        PoomLogoff();
        PhoneTest::TearDown();
    }
    std::string Ctl(std::vector<std::string> args) {
        std::string out;
        // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void.
        // After a failed command the test goes on with whatever output came. args must not be
        // empty, as args[0] labels the failure.
        EXPECT_EQ(TestPhoneCtl(phone.phone, args, &out), 0) << args[0];
        return out;
    }
    bool WaitForLock(UINT msg) {
        // Pumps at every try, because the messages are posted from the line's thread to a window
        // of this one. The search covers everything since the last clear, so an old message of the
        // same number satisfies it too.
        return WaitFor([&] {
            PumpMessages();
            for (auto& s : SeenBy(lock))
                if (s.msg == msg) return true;
            return false;
        });
    }
};

TEST_F(LinePhoneTest, ARingingContactIsNamedAndTheCallerScreenAskedFor) {
    Ctl({"contact", "add", "Ann Example", "5551234"});
    g_service.Locked = 1;
    Ctl({"call", "incoming", "5551234"});
    // The request for the caller screen is the signal that the caller has been identified; number
    // and name are read after it.
    ASSERT_TRUE(WaitForLock(WM_RunCaller));
    EXPECT_EQ(ReadSetting(u"IncomingNumber"), u"5551234");
    EXPECT_EQ(ReadSetting(u"IncomingName"), u"Ann Example");
    EXPECT_EQ(g_service.CallerState, 1);
    Ctl({"call", "answer"});
    ASSERT_TRUE(WaitForLock(WM_CallConnection));
    EXPECT_EQ(g_service.Talking, 1);
    Ctl({"call", "hangup"});
    ASSERT_TRUE(WaitForLock(WM_CallDisconnected));
    // Talking is changed on the line's thread, so it is waited for rather than read once.
    EXPECT_TRUE(WaitFor([] { return g_service.Talking == 0; }));
    std::string log = Ctl({"calllog", "list"});
    EXPECT_NE(log.find(" 2 5551234 \"Ann Example\" m"), std::string::npos) << log;
}

TEST_F(LinePhoneTest, CallerIdentificationByItsFlags) {
    PublishSimCopy(CopyOf({{u"Bob SIM", u"+15550123"}}));
    // The SIM entry is found by its tail: the 7 characters of 5550123 end "+15550123". Withheld
    // and out-of-area callers both count as unknown but store different words as the number. A
    // name sent with the call is not stored: "Net Name" leaves IncomingName empty, and the caller
    // still counts as known.
    struct Case {
        std::vector<std::string> args;
        std::u16string number, name;
        BYTE unknown;
    } cases[] = {
        {{"5550123"}, u"5550123", u"Bob SIM", 0},
        {{"5550000", "--outofarea"}, u"outofarea", u"", 1},
        {{"5550000", "--withheld"}, u"unknown", u"", 1},
        {{"5550000", "--name", "Net Name"}, u"5550000", u"", 0},
        {{std::string(30, '5')}, u"unknown", u"", 1}, // too long to be anyone's
    };
    for (const Case& c : cases) {
        // Otherwise the WM_RunCaller of the case before would end the wait at once, and the
        // settings would be read too early.
        g_seen.clear();
        std::vector<std::string> args = {"call", "incoming"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string id = Ctl(args);
        ASSERT_TRUE(WaitForLock(WM_RunCaller)) << c.args[0];
        EXPECT_EQ(ReadSetting(u"IncomingNumber"), c.number) << c.args[0];
        EXPECT_EQ(ReadSetting(u"IncomingName"), c.name) << c.args[0];
        EXPECT_EQ(g_service.UnknownCaller, c.unknown) << c.args[0];
        Ctl({"call", "hangup"});
        // The next call must not be offered while this one still counts as incoming.
        ASSERT_TRUE(WaitFor([] { return g_service.Incoming == 0; }));
    }
}

TEST_F(LinePhoneTest, ALockScreenCallIsPlacedAndDroppedOnTheDialingLine) {
    ASSERT_TRUE(MakePhoneCall(u"(555) 12-34"));
    std::string list = Ctl({"call", "list"});
    EXPECT_NE(list.find("placed by "), std::string::npos) << list;
    // The dialled form is reduced to digits, "(555) 12-34" becoming 5551234, while the form for
    // display keeps the text as it was given.
    EXPECT_NE(list.find("dialable 5551234 displayable (555) 12-34 bearer 1 media 4 flags 2 mode 2"),
              std::string::npos)
        << list;
    ASSERT_TRUE(WaitForLock(WM_CallDialing));
}

// ---- The incoming-call window ----

TEST_F(PhoneTest, TheStoredTextWithDotsFindsTheDialogAndIsWrittenBack) {
    ServiceGlobals& g = g_service;
    // With no phone name, the search by title prefix has nothing to go on, so the dialog has to be
    // found through the stored text. That text fails as it stands and succeeds with three dots
    // added.
    g.PhoneTitle[0] = 0;
    StringCchCopyW(g.IncomingText, INCOMING_TEXT_CHARS, u"Phone - Incoming");
    HWND dialog = Make(u"Dialog", u"Phone - Incoming...");
    EXPECT_EQ(FindIncomingWindowByText(), 0u);
    EXPECT_EQ(FindIncomingWindowTitle(), dialog);
    EXPECT_EQ(std::u16string(g.IncomingText), u"Phone - Incoming...");
    EXPECT_EQ(ReadSetting(u"IncomingText"), u"Phone - Incoming...");
    EXPECT_EQ(g.IncomingSubclassWindow, dialog);
    // The search also subclassed the dialog; this undoes it while the window still exists.
    RestoreIncomingWindow();
}

TEST_F(PhoneTest, ATitleBeginningWithThePhonesNameAndAColonIsFoundWhole) {
    ServiceGlobals& g = g_service;
    RegistrySetString(HKEY_CURRENT_USER, u"ControlPanel\\Notifications\\Phone", u"Default",
                      u"Tel: Incoming call");
    ReadPhoneTitle();
    EXPECT_EQ(std::u16string(g.PhoneTitle), u"Tel");
    // Neither the stored text nor the rest of the notification's value fits the dialog, so the
    // match can come from "Tel" and the colon alone. The whole title found then replaces the
    // stored text.
    StringCchCopyW(g.IncomingText, INCOMING_TEXT_CHARS, u"Nothing");
    HWND dialog = Make(u"Dialog", u"Tel: ringing now");
    EXPECT_EQ(FindIncomingWindowByText(), dialog);
    EXPECT_EQ(std::u16string(g.IncomingText), u"Tel: ringing now");
    RestoreIncomingWindow();
}

TEST_F(PhoneTest, ANotificationNameWithoutAColonEndsAtTheFirstBlank) {
    RegistrySetString(HKEY_CURRENT_USER, u"ControlPanel\\Notifications\\Phone", u"Default",
                      u"Telefon Eingehend");
    ReadPhoneTitle();
    EXPECT_EQ(std::u16string(g_service.PhoneTitle), u"Telefon");
}

TEST_F(PhoneTest, LocalizedTitlesAreFoundFromTheTable) {
    for (LPCWSTR title :
         {u"Τηλέφωνο - Εισερχόμενη", u"전화 - 받는 중...", u"Telefon — przychodzące"}) {
        // Clears the text learned from the previous title, so that each one has to be found from
        // the table. The reset also wipes the service window, which is why it is stored again.
        ResetServiceGlobals(g_service);
        g_service.ServiceWindow = service;
        HWND dialog = Make(u"Dialog", title);
        EXPECT_EQ(FindIncomingWindowTitle(), dialog);
        EXPECT_EQ(std::u16string(g_service.IncomingText), std::u16string(title));
        RestoreIncomingWindow();
        // A dialog left standing could be found in the next round instead of the new one.
        DestroyWindow(dialog);
    }
}

TEST_F(PhoneTest, TextsTooLongForTheirPrefixesAreSkippedWithTheFieldsIntact) {
    ServiceGlobals& g = g_service;
    // The field holds 260 characters. These 258 and their terminator fit, but three dots more
    // would need 262, so the search must pass over the text rather than write beyond the field or
    // cut what is stored.
    std::u16string long_text(INCOMING_TEXT_CHARS - 2, u'x'); // 258 characters
    StringCchCopyW(g.PhoneTitle, INCOMING_TEXT_CHARS, long_text.c_str());
    StringCchCopyW(g.IncomingText, INCOMING_TEXT_CHARS, long_text.c_str());
    EXPECT_EQ(FindIncomingWindowByText(), 0u);
    EXPECT_EQ(FindIncomingWindowTitle(), 0u);
    EXPECT_EQ(std::u16string(g.PhoneTitle), long_text);
    EXPECT_EQ(std::u16string(g.IncomingText), long_text);
    // A notification value of 260 characters and more is read cut, never past the field.
    std::u16string value(300, u'y');
    RegistrySetString(HKEY_CURRENT_USER, u"ControlPanel\\Notifications\\Phone", u"Default",
                      value.c_str());
    ReadPhoneTitle();
    // A length below the field's size shows that the terminator lies inside it.
    EXPECT_LT(wcslen(g.PhoneTitle), INCOMING_TEXT_CHARS);
}

// ---- Soft keys ----

TEST_F(PhoneTest, SoftKeysGoToTheBarBracketedWhenTheSoftKeyWindowExists) {
    ServiceGlobals& g = g_service;
    HWND softkey = FindWindowW(u"MS_SOFTKEY_CE_1.0", nullptr);
    ASSERT_NE(softkey, 0u); // the shell's, on the default phone
    HWND bar = Make(u"menu_worker", u"", WS_EX_ABOVESTARTUP);
    g.SoftKeyBar = bar;
    SoftKeyCommand(2);
    // There is no pump before this: the bar must have the messages by the time SoftKeyCommand
    // returns.
    auto seen = SeenBy(bar);
    // Fatal, because the entries are indexed below.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].msg, 0xC001u);
    EXPECT_EQ(seen[0].w, 1u);
    EXPECT_EQ(seen[1].msg, (UINT)WM_COMMAND);
    EXPECT_EQ(seen[1].w, 2u);
    EXPECT_EQ(seen[2].msg, 0xC001u);
    EXPECT_EQ(seen[2].w, 0u);
    for (auto& s : seen)
        EXPECT_EQ(s.l, (LPARAM)softkey);

    // A phone whose shell has no such window: the command alone.
    TestPhone& p = phone.phone;
    // The profile is extended on disk and takes effect with the restart. Window calls have to wait
    // until the link is up again.
    std::ofstream(p.folder + "/profile.ini", std::ios::app) << "\n[shell]\nsoftkey_ce = 0\n";
    ASSERT_TRUE(TestPhoneRestart(p));
    ASSERT_TRUE(WaitFor([] { return LinkAvailable(); }));
    ASSERT_EQ(FindWindowW(u"MS_SOFTKEY_CE_1.0", nullptr), 0u);
    g_seen.clear();
    bar = Make(u"menu_worker", u"", WS_EX_ABOVESTARTUP);
    g.SoftKeyBar = bar;
    SoftKeyCommand(1);
    seen = SeenBy(bar);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].msg, (UINT)WM_COMMAND);
    EXPECT_EQ(seen[0].w, 1u);
    EXPECT_EQ(seen[0].l, 0);
}

TEST_F(PhoneTest, IgnoreSendsTheRightSoftKeyWhenTheCallCannotBeDropped) {
    ServiceGlobals& g = g_service;
    HWND bar = Make(u"menu_worker", u"", WS_EX_ABOVESTARTUP);
    g.SoftKeyBar = bar;
    // A made-up handle, so the attempt to drop the call fails and the key falls back to command 2,
    // the same as SoftKeyCommand(2). The failed drop must leave the handle in place.
    g.OfferedCall = 0x55; // the line refuses the owner privilege
    SendPhoneKey(0x71);
    auto seen = SeenBy(bar);
    ASSERT_EQ(seen.size(), 3u); // bracketed: the shell has its soft-key window
    EXPECT_EQ(seen[1].msg, (UINT)WM_COMMAND);
    EXPECT_EQ(seen[1].w, 2u);
    EXPECT_EQ(g.OfferedCall, 0x55u);
}

TEST_F(PhoneTest, TheBarOfTheDialogsOwnProgramIsFound) {
    HWND dialog = Make(u"Dialog", u"Phone - Incoming...");
    // Same class and title as the right bar and made before it, so a search by class alone could
    // pick this one.
    Make(u"menu_worker", u""); // without WS_EX_ABOVESTARTUP: not the dialog's bar
    HWND bar = Make(u"menu_worker", u"", WS_EX_ABOVESTARTUP);
    FindSoftKeyBar(dialog);
    EXPECT_EQ(g_service.SoftKeyBar, bar);
}

TEST_F(PhoneTest, WindowsThatAreGoneAreForgotten) {
    ServiceGlobals& g = g_service;
    HWND dialog = Make(u"Dialog", u"Phone - Incoming...");
    HWND bar = Make(u"menu_worker", u"", WS_EX_ABOVESTARTUP);
    g.IncomingWindow = dialog;
    g.SoftKeyBar = bar;
    SubclassIncomingWindow(dialog);
    // The window goes without RestoreIncomingWindow, so the handles and the saved procedure stay
    // behind in the globals. All three must be cleared, or the saved procedure could later be
    // applied to another window.
    DestroyWindow(dialog);
    DestroyWindow(bar);
    ForgetGonePhoneWindows();
    EXPECT_EQ(g.IncomingWindow, 0u);
    EXPECT_EQ(g.SoftKeyBar, 0u);
    EXPECT_EQ(g.IncomingOldProc, 0);
}

// ---- The volume-key hook ----

LRESULT Key(DWORD vk, bool up = false) {
    // Calls the hook as the system would, with a pointer to a structure that is valid just for the
    // call. A result of 1 swallows the key and 0 lets it through.
    KBDLLHOOKSTRUCT k{};
    k.vkCode = vk;
    k.flags = up ? LLKHF_UP : 0;
    return KeyboardHookProc(HC_ACTION, up ? WM_KEYUP : WM_KEYDOWN, (LPARAM)&k);
}

TEST_F(PhoneTest, VolumeKeysAskForTheOverlayUnlessSomethingElseHasThem) {
    ServiceGlobals& g = g_service;
    g.VolumeControl = 1;
    HWND desktop = Make(u"DesktopRecorder", u"");
    struct Case {
        const char* what;
        std::function<void()> set;
        LRESULT result;
    } cases[] = {
        {"desktop in front", [&] { SetForegroundWindow(desktop); }, 1},
        {"ringing", [&] { g.Incoming = 1; }, 0},
        {"display off", [&] { g.DisplayOff = 1; }, 0},
        {"overlay up", [&] { g.VolumeOverlayUp = 1; }, 0},
        {"lock screen in front", [&] { SetForegroundWindow(lock); }, 0},
        {"lock screen in front, NoVolumeKeyLock",
         [&] {
             SetForegroundWindow(lock);
             g.NoVolumeKeyLock = 1;
         },
         1},
        {"camera", [&] { Make(u"camera", u""); }, 0},
    };
    // The camera case has to stay last: its window is not destroyed and would still be there for
    // any case after it.
    for (Case& c : cases) {
        g.Incoming = 0;
        g.DisplayOff = 0;
        g.VolumeOverlayUp = 0;
        g.NoVolumeKeyLock = 0;
        // A swallowed press leaves a skip for its release. Left over, it would let the next case's
        // key pass without being examined.
        g.HookSkipCount = 0;
        // Every case starts with the desktop in front; its set step then changes the one condition
        // under test.
        SetForegroundWindow(desktop);
        c.set();
        g_seen.clear();
        EXPECT_EQ(Key(0x76), c.result) << c.what;
        bool asked = false;
        for (auto& s : SeenBy(lock))
            if (s.msg == WM_VolumeControl && s.w == 1) asked = true;
        // Swallowing the key and asking for the overlay go together: a key that passes must not
        // have asked.
        EXPECT_EQ(asked, c.result == 1) << c.what;
        if (c.result == 1) {
            EXPECT_EQ(Key(0x76, true), 0) << "the release passes unexamined";
        }
    }
}

TEST_F(PhoneTest, KeysBeforeVolumeUpAndTheSkippedEvents) {
    ServiceGlobals& g = g_service;
    g.VolumeControl = 1;
    SetForegroundWindow(Make(u"DesktopRecorder", u""));
    // Trace of the skip count: 0xC8 is swallowed and leaves 1, which the next 0x75 uses up. 0x5C
    // passes, and the 0x75 after it passes and leaves 2, used by the release and the first 0x76.
    // The second 0x76 is swallowed and leaves 1 again.
    EXPECT_EQ(Key(0xC8), 1); // swallowed, its next event passes
    EXPECT_EQ(Key(0x75), 0);
    EXPECT_EQ(Key(0x5C), 0);
    EXPECT_EQ(Key(0x75), 0); // volume up after 0x5C passes, and two more events
    EXPECT_EQ(Key(0x75, true), 0);
    EXPECT_EQ(Key(0x76), 0);
    EXPECT_EQ(Key(0x76), 1); // then the hook acts again
    EXPECT_EQ(g.HookSkipCount, 1u);
}

TEST_F(PhoneTest, TheHookIsInstalledOnceAndRemoved) {
    ServiceGlobals& g = g_service;
    SetKeyboardHook(true); // off by default
    EXPECT_EQ(g.KeyHook, 0u);
    g.NoKeyBoardHook = 0;
    SetKeyboardHook(true);
    HHOOK first = g.KeyHook;
    EXPECT_NE(first, 0u);
    // A second installation would overwrite the handle of the first, which could then no longer be
    // removed.
    SetKeyboardHook(true);
    EXPECT_EQ(g.KeyHook, first);
    std::string hooks;
    TestPhoneCtl(phone.phone, {"hooks"}, &hooks);
    EXPECT_NE(hooks.find(" passed 0 swallowed 0 timed-out 0"), std::string::npos) << hooks;
    SetKeyboardHook(false);
    hooks.clear();
    TestPhoneCtl(phone.phone, {"hooks"}, &hooks);
    // The phone's own list is empty, so the hook is really gone and not just forgotten by the
    // globals.
    EXPECT_EQ(hooks, "");
    EXPECT_EQ(g.KeyHook, 0u);
    EXPECT_EQ(g.HookLibrary, 0u);
}

// ---- Key tones ----

TEST(KeyTones, EveryCodeHasItsPairAndNoOtherHasOne) {
    // The high tone goes by the key's column and the low one by its row: '6' is third column,
    // second row, 1477 and 770. 'w' and 'x' have the pairs that DTMF gives to star and hash.
    struct Case {
        WPARAM code;
        DWORD high, low;
    } cases[] = {
        {'1', 1209, 697}, {'2', 1336, 697}, {'3', 1477, 697}, {'4', 1209, 770},
        {'5', 1336, 770}, {'6', 1477, 770}, {'7', 1209, 852}, {'8', 1336, 852},
        {'9', 1477, 852}, {'w', 1209, 941}, {'0', 1336, 941}, {'x', 1477, 941},
    };
    for (const Case& c : cases) {
        DWORD high = 0, low = 0;
        ASSERT_TRUE(DtmfPair(c.code, &high, &low)) << c.code;
        EXPECT_EQ(high, c.high);
        EXPECT_EQ(low, c.low);
    }
    DWORD high = 0, low = 0;
    EXPECT_FALSE(DtmfPair(65, &high, &low));
    EXPECT_FALSE(DtmfPair(0, &high, &low));
}

std::vector<std::string> ToneLines(TestPhone& phone) {
    std::string out;
    TestPhoneCtl(phone, {"sounds"}, &out);
    std::vector<std::string> lines;
    size_t at = 0;
    // Cuts out each piece from "tone " to the end of its line. If the last line has no line break,
    // end is npos: substr then takes the rest, and the next find, starting at npos, ends the loop.
    while ((at = out.find("tone ", at)) != std::string::npos) {
        size_t end = out.find('\n', at);
        lines.push_back(out.substr(at, end - at));
        at = end;
    }
    return lines;
}

TEST_F(PhoneTest, TonesPlayAtHalfTheWaveVolumeOneAfterTheOther) {
    g_service.KeyToneEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    PlayDtmfTone('1');
    PlayDtmfTone('x');
    PlayDtmfTone('A'); // nothing
    // Each 16-bit channel is halved by itself: 0xFFFF gives 0x7FFF, so the full volume becomes
    // 0x7FFF7FFF. Halving the 32-bit value whole would give 0x7FFFFFFF. The volume must be read
    // for each tone, as it changes between two of them here.
    waveOutSetVolume(0, 0xFFFFFFFF);
    PlayDtmfTone('w');
    auto lines = ToneLines(phone.phone);
    // Four calls but three tones: 'A' has no pair and plays nothing.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("1209+697 50 0x66666666"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("1477+941 50 0x66666666"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("1209+941 50 0x7FFF7FFF"), std::string::npos) << lines[2];
    CloseHandle(g_service.KeyToneEvent);
}

TEST_F(PhoneTest, AnOutputThatNeverEndsHoldsTheServiceOneSecondAtMost) {
    g_service.KeyToneEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"sounds", "fail", "wave-done"}), 0);
    DWORD start = GetTickCount();
    EXPECT_EQ(PlayTonePair(1209, 697), 0);
    // The unsigned difference stays right when the tick count wraps. An output that does not
    // report its end still returns 0 after the wait; -1 is kept for one that cannot be opened.
    EXPECT_GE(GetTickCount() - start, 1000u);
    auto lines = ToneLines(phone.phone);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("never-done"), std::string::npos);
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"sounds", "fail", "wave-open"}), 0);
    EXPECT_EQ(PlayTonePair(1209, 697), -1);
    CloseHandle(g_service.KeyToneEvent);
}

// ---- Long-press Send and radios ----

std::string HostFile(TestPhone& phone, const std::string& rel) {
    return phone.folder + "/fs/" + rel;
}

void Write(const std::string& path, const std::string& text) {
    // Opening a file for writing does not create its folders, so they are made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The same text marks "no file" in the case table, so a missing file and an empty one stay
    // different.
    if (!in) return "<none>";
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(PhoneTest, TheLongSendShortcutIsSwappedAndRestored) {
    TestPhone& p = phone.phone;
    const std::string lnk = HostFile(p, "Windows/long_send.lnk");
    const std::string bak = HostFile(p, "Windows/long_send.bak");
    Write(HostFile(p, "Windows/Start Menu/Programs/veyra/veyra.lnk"), "veyra");
    struct Case {
        const char* what;
        std::string before, backup_before; // "<none>": no file
        std::string after;
    } cases[] = {
        {"phone shortcut", "phone", "<none>", "phone"},
        {"no shortcut", "<none>", "<none>", "<none>"},
        {"stale backup", "earlier copy", "phone", "phone"},
    };
    // In the stale case a backup is already there before the swap. That backup holds the phone's
    // real shortcut, so the swap must not replace it with "earlier copy"; the restore then brings
    // back "phone" and leaves no backup.
    for (const Case& c : cases) {
        std::filesystem::remove(lnk);
        std::filesystem::remove(bak);
        if (c.before != "<none>") Write(lnk, c.before);
        if (c.backup_before != "<none>") Write(bak, c.backup_before);
        // The flag outlives a round just as the files do, and each case must start as not swapped.
        g_service.LongSendSwapped = 0;
        SwapLongSend();
        EXPECT_EQ(Read(lnk), "veyra") << c.what;
        RestoreLongSend();
        EXPECT_EQ(Read(lnk), c.after) << c.what;
        EXPECT_EQ(Read(bak), "<none>") << c.what;
    }
    // A restore without a swap leaves the phone's shortcut alone.
    Write(lnk, "phone");
    RestoreLongSend();
    EXPECT_EQ(Read(lnk), "phone");
}

TEST_F(PhoneTest, SlideToAnswerByTheSettingAndTheCallerScreen) {
    ServiceGlobals& g = g_service;
    // Setting 0 is off even in state 1, setting 1 accepts state 1 but not 2, and setting 2 accepts
    // 1 and 2 but not 3 or 4.
    struct Case {
        BYTE setting, state;
        bool active;
    } cases[] = {{0, 1, false}, {1, 1, true},  {1, 2, false}, {2, 1, true},
                 {2, 2, true},  {2, 3, false}, {2, 4, false}};
    for (const Case& c : cases) {
        g.Slide2Answer = c.setting;
        g.CallerState = c.state;
        // The casts make the failure text show numbers; a BYTE would be printed as a character.
        EXPECT_EQ(IsSlideToAnswerActive(), c.active) << int(c.setting) << " " << int(c.state);
    }
}

TEST_F(PhoneTest, RadiosOfOneTypeAreSwitchedAndTheOthersLeft) {
    TestPhone& p = phone.phone;
    EXPECT_EQ(SetRadioState(3, 0), -1); // the library not loaded
    // Two devices of type 3 with another type between them: stopping at the first match, or
    // switching everything, would both show in the list below.
    std::ofstream(p.folder + "/profile.ini", std::ios::app)
        << "\n[radios]\ndevices = WLAN:1:on, Bluetooth:3:on, Cellular:2:on, Bluetooth:3:on\n";
    ASSERT_TRUE(TestPhoneRestart(p));
    ASSERT_TRUE(WaitFor([] { return LinkAvailable(); }));
    ASSERT_TRUE(LoadRadioFunctions());
    EXPECT_EQ(SetRadioState(3, 0), 0);
    std::string out;
    TestPhoneCtl(p, {"radio"}, &out);
    EXPECT_NE(
        out.find("WLAN type 1 on\nBluetooth type 3 off\nCellular type 2 on\nBluetooth type 3 off"),
        std::string::npos)
        << out;
    // The starting values are the opposite of what is expected, so a failed read that leaves them
    // unchanged cannot pass.
    DWORD bluetooth = 1, wifi = 0;
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Bluetooth", &bluetooth);
    RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Wifi", &wifi);
    EXPECT_EQ(bluetooth & 1, 0u);
    EXPECT_EQ(wifi & 2, 2u);
    ASSERT_EQ(TestPhoneCtl(p, {"radio", "fail", "on"}), 0);
    // A device that refuses gives -2, distinct from the -1 for functions not loaded.
    EXPECT_EQ(SetRadioState(3, 1), -2);
    FreeRadioFunctions();
}

// ---- Dialling for the lock screen ----

TEST_F(PhoneTest, ALockedPhoneDialsOnlyEmergencyNumbers) {
    ServiceGlobals& g = g_service;
    // This test needs the service's real window class instead of a recorder, because the message
    // is handled by ServiceWndProc itself.
    RegisterServiceWindowClass(0);
    HWND real =
        CreateWindowExW(0, SERVICE_WINDOW, SERVICE_WINDOW, WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    ASSERT_NE(real, 0u);
    struct Case {
        BYTE locked;
        LPCWSTR number;
        bool tried;
    } cases[] = {
        {1, u"112", true}, {1, u"5551234", false}, {1, u"1120", false}, {0, u"5551234", true}};
    for (const Case& c : cases) {
        g.Locked = c.locked;
        // 77 is a marker: if it is still there after the message, the dialling function was not
        // reached.
        g.MakeCallRequest = 77; // MakePhoneCall starts by clearing it
        RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, u"DialNumber", c.number);
        ServiceWndProc(real, WM_DialNumber, 0, 0);
        EXPECT_EQ(g.MakeCallRequest != 77, c.tried) << int(c.locked) << " " << (int)c.number[0];
    }
    SendMessageW(real, WM_CLOSE, 0, 0);
    PumpMessages();
}

} // namespace
