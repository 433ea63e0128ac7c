// The device extras on phones with and without them: the G-sensor's service, its watch and
// its events, and the navigation wheel of "HTCAPI.dll".
#include "browser/browser_globals.h"
#include "browser/browser_steps.h"

#include "kernel/handle.h"
#include "protocol/protocol.h"
#include "registry/state.h"
#include "test_messages.h"
#include "test_phone.h"
#include "window/message.h"
#include "window/window.h"

#include <gtest/gtest.h>

namespace {

// Checks the sensor and wheel functions from two sides: by their return values and the browser's
// globals, and by what the test phone itself reports. Start builds a phone from a named profile
// and makes the window that receives the messages, so each case calls it first. Ctl then turns the
// phone or the wheel through control commands, and Next pumps the queue for the resulting message.
// The count of open event handles is compared before and after, to find a start or stop that
// leaves one behind.
constexpr LPCWSTR kKey = u"Software\\HTC\\HTCSensor\\GSensor";

LRESULT CALLBACK Quiet(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcW(h, m, w, l);
}

class ExtrasTest : public ::testing::Test {
  protected:
    BrowserGlobals& g = g_browser;
    // The browser's globals outlive a single case, so they are reset here, before the new window's
    // handle is stored in them.
    void Start(const std::string& profile) {
        phone = std::make_unique<ScopedTestPhone>(profile);
        ASSERT_TRUE(phone->ok);
        ResetBrowserGlobals();
        WNDCLASSW wc{};
        wc.lpfnWndProc = Quiet;
        wc.lpszClassName = u"ExtrasTest";
        RegisterClassW(&wc);
        g.BrowserWindow =
            CreateWindowExW(0, u"ExtrasTest", u"", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
        ASSERT_NE(g.BrowserWindow, 0u);
    }
    std::string Ctl(const std::vector<std::string>& args, int* status = nullptr) {
        std::string out;
        int s = TestPhoneCtl(phone->phone, args, &out);
        if (status) *status = s;
        return out;
    }
    // The next message of msg for the window (pumped), or -1 when none came.
    long long Next(UINT msg) {
        // -1 stays when the wait ends with no message, so the caller's comparison fails instead of
        // hanging.
        long long got = -1;
        WaitFor([&] {
            MSG m{};
            while (PeekMessageW(&m, g.BrowserWindow, msg, msg, PM_REMOVE)) {
                // One message is taken for each call and later ones stay queued, so three wheel
                // steps need three calls.
                got = (long long)m.wParam;
                return true;
            }
            return false;
        });
        return got;
    }
    std::unique_ptr<ScopedTestPhone> phone;
};

TEST_F(ExtrasTest, APhoneWithoutTheExtras) {
    Start("qvga");
    EXPECT_EQ(HasGSensor(), 0);
    EXPECT_EQ(HasNavWheel(), 0);
    EXPECT_EQ(OpenNavWheel(g.BrowserWindow), 0);
    EXPECT_EQ(CloseNavWheel(), 1);
    int status = 0;
    std::string out = Ctl({"gsensor"}, &status);
    EXPECT_EQ(status, 1);
    Ctl({"gsensor", "90"}, &status);
    EXPECT_EQ(status, 1);
    Ctl({"wheel", "cw"}, &status);
    EXPECT_EQ(status, 1);
    // The value without the sensor's service: found, but nothing starts and nothing watches.
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kKey, u"EventChanged", 0x10), S_OK);
    // The registry value alone turns this answer from 0 to 1; whether the service runs only shows
    // when the start below fails.
    EXPECT_EQ(HasGSensor(), 1);
    long events = TestPhoneStatusCount("event_handles");
    EXPECT_EQ(StartGSensor(g.BrowserWindow), 0);
    EXPECT_EQ(g.viewer.GSensorNotify, 0u);
    EXPECT_EQ(StopGSensor(), 0);
    EXPECT_EQ(TestPhoneStatusCount("event_handles"), events) << "the probes' handles were closed";
}

TEST_F(ExtrasTest, TheGSensorStartsReportsAndStops) {
    Start("extras");
    EXPECT_EQ(HasGSensor(), 1);
    EXPECT_EQ(Ctl({"gsensor"}), "present 1 reporting 0 angle 0 value 0x10\n");
    long events = TestPhoneStatusCount("event_handles");
    DWORD value = 0;
    EXPECT_EQ(StartGSensor(g.BrowserWindow, &value), 1);
    EXPECT_EQ(value, 0x10u);
    EXPECT_NE(g.viewer.GSensorNotify, 0u);
    EXPECT_EQ(TestPhoneStatusCount("event_handles"), events)
        << "the start event's handle was closed";
    EXPECT_EQ(Ctl({"gsensor"}), "present 1 reporting 1 angle 0 value 0x10\n");
    // The message's wParam must carry the value beside each angle. The phone starts at angle 0
    // with 0x10, so the fourth turn checks that the value comes back after 270.
    struct Turn {
        const char* angle;
        long long value;
    } turns[] = {{"90", 0x13}, {"180", 0x11}, {"270", 0x12}, {"0", 0x10}, {"flat", 0}};
    for (const Turn& t : turns) {
        Ctl({"gsensor", t.angle});
        EXPECT_EQ(Next(WM_GSensorChanged), t.value) << t.angle;
    }
    EXPECT_EQ(Ctl({"gsensor"}), "present 1 reporting 1 angle flat value 0x0\n");
    EXPECT_EQ(StopGSensor(), 1);
    EXPECT_EQ(g.viewer.GSensorNotify, 0u);
    EXPECT_EQ(TestPhoneStatusCount("event_handles"), events);
    EXPECT_EQ(Ctl({"gsensor"}), "present 1 reporting 0 angle flat value 0x0\n");
    // No more reports reach the window.
    Ctl({"gsensor", "90"});
    // The phone still took the turn and changed its value, so the empty queue below is due to the
    // stop and not to a turn that never happened.
    EXPECT_EQ(Ctl({"gsensor"}), "present 1 reporting 0 angle 90 value 0x13\n");
    MSG m{};
    EXPECT_FALSE(
        PeekMessageW(&m, g.BrowserWindow, WM_GSensorChanged, WM_GSensorChanged, PM_REMOVE));
}

TEST_F(ExtrasTest, TheWheelPostsItsStepsUntilClosed) {
    Start("extras");
    EXPECT_EQ(HasNavWheel(), 1);
    int status = 0;
    Ctl({"wheel", "cw"}, &status);
    EXPECT_EQ(status, 1) << "nobody has opened it";
    ASSERT_EQ(OpenNavWheel(g.BrowserWindow), 1);
    Ctl({"wheel", "cw"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Next(WM_NavWheel), 0x800);
    // A count of 3 arrives as three messages of 0x900, not as one message with a count.
    Ctl({"wheel", "ccw", "3"}, &status);
    EXPECT_EQ(status, 0);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(Next(WM_NavWheel), 0x900);
    // The wheel is open here, so status 1 comes from the unknown direction.
    Ctl({"wheel", "left"}, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(CloseNavWheel(), 1);
    Ctl({"wheel", "cw"}, &status);
    EXPECT_EQ(status, 1);
}

} // namespace
