// A "HTCAPI.dll" without one of its entry points: the wheel is not opened and sends nothing.
// Its own program, since the layer offers a module's exports once per process.
#include "browser/browser_globals.h"
#include "browser/browser_steps.h"

#include "protocol/protocol.h"
#include "test_files.h"
#include "test_phone.h"
#include "window/message.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(NavWheelExports, AMissingEntryPointOpensNothing) {
    ScopedTempFolder temp("profile");
    std::string path = temp.File("wheel.ini");
    std::ofstream(path) << "[screen]\nwidth = 240\nheight = 320\ndpi = 96\n"
                           "[modules]\nHTCAPI.dll = no-setmode\n[hardware]\ngsensor = 0\n";
    TestPhone phone;
    ASSERT_TRUE(TestPhoneStart(phone, path));
    ResetBrowserGlobals();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"WheelTest";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"WheelTest", u"", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    EXPECT_EQ(HasNavWheel(), 1) << "the module is there";
    EXPECT_EQ(OpenNavWheel(window), 0);
    int status = TestPhoneCtl(phone, {"wheel", "cw"});
    EXPECT_EQ(status, 1) << "the wheel was never opened";
    EXPECT_EQ(CloseNavWheel(), 1);
    MSG m{};
    EXPECT_FALSE(PeekMessageW(&m, window, WM_NavWheel, WM_NavWheel, PM_REMOVE));
    TestPhoneStop(phone);
}

} // namespace
