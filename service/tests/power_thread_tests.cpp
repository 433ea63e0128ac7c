// The power thread on a phone: the service window runs in-process, the phone's power
// manager broadcasts, and the thread's effects show in the service's state.
#include "protocol/protocol.h"
#include "service_globals.h"
#include "service_start.h"
#include "service_window_fixture.h"
#include "service_wndproc.h"
#include "test_messages.h"
#include "test_phone.h"
#include "window/window.h"

#include <gtest/gtest.h>

namespace {

class PowerThreadTest : public ServiceWindowTest {
  protected:
    void PrepareGlobals() override {
        g_service.OsMajorVersion = 5;
        g_service.BlankStart = 0; // no lock taken here: the decisions have their own tables
        g_service.IdleStart = 0;
        g_service.AutoStart = 0;
    }

    bool Ctl(const std::vector<std::string>& args) { return TestPhoneCtl(phone.phone, args) == 0; }
};

TEST_F(PowerThreadTest, BroadcastsReachTheServicesState) {
    ASSERT_TRUE(Ctl({"battery", "42"}));
    EXPECT_TRUE(WaitFor([] { return g_service.BatteryPercent == 42; }));

    // External power while locked with ActionOnAC 1: an unlock is on its way.
    g_service.Locked = 1;
    g_service.ActionOnAC = 1;
    ASSERT_TRUE(Ctl({"ac", "on"}));
    EXPECT_TRUE(WaitFor([] { return g_service.DelayedUnlockPending == 1; }));
    EXPECT_EQ(g_service.OnExternalPower, 1);
    EXPECT_EQ(g_service.PowerConnected, 1);

    ASSERT_TRUE(Ctl({"power", "display", "off"}));
    EXPECT_TRUE(WaitFor([] { return g_service.DisplayOff == 1; }));
}

TEST_F(PowerThreadTest, SuspendByTheSystemForgetsTheUnattendedHold) {
    g_service.UnattendedCount = 1;
    ASSERT_TRUE(Ctl({"power", "suspend"}));
    EXPECT_TRUE(
        WaitFor([] { return g_service.UnattendedCount == 0 && g_service.DisplayOff == 1; }));
}

TEST_F(PowerThreadTest, WithoutAQueueTheServiceRunsOnWithoutPowerRules) {
    if (IsWindow(service)) SendMessageW(service, WM_CLOSE, 0, 0);
    PumpMessages();
    ASSERT_TRUE(Ctl({"power", "fail", "queue", "on"}));
    ResetServiceGlobals(g_service);
    service =
        CreateWindowExW(0, SERVICE_WINDOW, SERVICE_WINDOW, WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    ASSERT_NE(service, 0u);
    ASSERT_TRUE(Ctl({"battery", "17"}));
    ASSERT_TRUE(Ctl({"power", "display", "off"}));
    // The thread ended at once; nothing it would have done happens.
    EXPECT_FALSE(WaitFor([] { return g_service.BatteryPercent == 17; }, 300));
    EXPECT_EQ(g_service.DisplayOff, 0);
}

} // namespace
