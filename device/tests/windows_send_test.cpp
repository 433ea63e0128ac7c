// The phone's own sends to a program's window (WinDeviceSend): the answer when it
// comes, nothing once the deadline has passed or when the window is gone. The phone
// runs in this process, so that a request of this test can start the send on its loop.
#include "core/device.h"
#include "core/folder.h"
#include "ipc/link.h"
#include "test_phone.h"
#include "window/window.h"
#include "windows/windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace {

constexpr uint32_t OP_TEST_DEVICE_SEND = OP_RANGE_MISC + 90; // hwnd, msg, l, timeout
constexpr UINT MSG_DOUBLE = WM_APP + 3;

struct Answer {
    bool done = false, answered = false;
    int64_t result = 0;
};

uint32_t OpDeviceSend(DevConn& c, WireReader& in, WireWriter&) {
    uint32_t hwnd = WireGetU32(in), msg = WireGetU32(in);
    int64_t l = WireGetI64(in);
    uint32_t timeout = WireGetU32(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    auto answer = std::make_shared<Answer>();
    WinDeviceSend(hwnd, msg, 0, l, timeout, [answer](bool answered, int64_t result) {
        *answer = Answer{true, answered, result};
        DeviceKick();
    });
    DevPending p;
    p.ready = [answer](WireWriter& o) {
        if (!answer->done) return false;
        WirePutU32(o, answer->answered);
        WirePutI64(o, answer->result);
        return true;
    };
    return DeviceDefer(c, std::move(p));
}
DEVICE_OP(OP_TEST_DEVICE_SEND, "test.device_send", OpDeviceSend);

// The answer to the device's send, or nullopt when the phone did not answer.
std::optional<std::pair<bool, int64_t>> DeviceSend(HWND hwnd, UINT msg, int64_t l, uint32_t ms) {
    WireWriter w;
    WirePutU32(w, hwnd);
    WirePutU32(w, msg);
    WirePutI64(w, l);
    WirePutU32(w, ms);
    std::vector<uint8_t> reply;
    if (!LinkCall(OP_TEST_DEVICE_SEND, w, reply)) return std::nullopt;
    WireReader r = WireReaderOf(reply);
    bool answered = WireGetU32(r) != 0;
    int64_t result = WireGetI64(r);
    if (!r.ok) return std::nullopt;
    return std::make_pair(answered, result);
}

bool Clock(ClockAction action, int64_t value = 0) {
    WireWriter w;
    WirePutU32(w, action);
    WirePutI64(w, value);
    return LinkCall(OP_CLOCK_SET, w);
}

LRESULT CALLBACK Doubler(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == MSG_DOUBLE) return l * 2;
    if (m == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(h, m, w, l);
}

// A window on a thread of its own that takes messages once opened.
struct Receiver {
    HWND hwnd = 0;
    std::thread thread;
    std::promise<void> open;
    bool Start() {
        std::promise<HWND> made;
        auto gate = open.get_future();
        thread = std::thread([&made, gate = std::move(gate)]() mutable {
            WNDCLASSW wc{};
            wc.lpfnWndProc = Doubler;
            wc.lpszClassName = u"Doubler";
            RegisterClassW(&wc);
            HWND h = CreateWindowExW(0, u"Doubler", u"", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
            made.set_value(h);
            if (!h) return;
            gate.wait();
            MSG m;
            while (GetMessageW(&m, 0, 0, 0) > 0)
                DispatchMessageW(&m);
        });
        hwnd = made.get_future().get();
        return hwnd != 0;
    }
    void Stop() {
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        thread.join();
    }
};

class DevicePhone : public ::testing::Test {
  protected:
    std::string folder;
    std::thread loop;

    void SetUp() override {
        const char* tmp = getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/devsend-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        folder = tmpl;
        std::string error;
        ASSERT_TRUE(FolderPrepare(folder, "default", error)) << error;
        ASSERT_TRUE(ProfileLoadFile(folder + "/profile.ini", g_device.profile));
        g_device.folder = folder;
        DeviceClockInit(0);
        loop = std::thread([this] { DeviceServe(folder); });
        LinkSetDeviceFolder(folder);
        ASSERT_TRUE(WaitFor([] { return LinkAvailable(); }));
    }
    void TearDown() override {
        LinkCall(OP_SHUTDOWN, WireWriter{});
        if (loop.joinable()) loop.join();
        std::string rm = "rm -rf '" + folder + "'";
        if (system(rm.c_str()) != 0) ADD_FAILURE() << "could not remove " << folder;
    }
};

TEST_F(DevicePhone, SendsToAProgramsWindowAndActsOnTheAnswerOrTheDeadline) {
    Receiver r;
    ASSERT_TRUE(r.Start());
    ASSERT_TRUE(Clock(CLOCK_FREEZE));
    // Not taking messages yet: no answer before the deadline, none after it.
    std::optional<std::pair<bool, int64_t>> late;
    std::thread asker([&] { late = DeviceSend(r.hwnd, MSG_DOUBLE, 4, 300); });
    ASSERT_TRUE(WaitFor([] {
        std::vector<uint8_t> reply;
        LinkCall(OP_STATUS, WireWriter{}, reply);
        WireReader rd = WireReaderOf(reply);
        return WireGetStr8(rd).find("messages waiting 1") != std::string::npos;
    }));
    ASSERT_TRUE(Clock(CLOCK_ADVANCE, 300));
    asker.join();
    ASSERT_TRUE(late.has_value());
    EXPECT_FALSE(late->first);
    // Once it takes messages it answers (the late message is handled, its answer dropped).
    r.open.set_value();
    auto answered = DeviceSend(r.hwnd, MSG_DOUBLE, 21, 1000);
    ASSERT_TRUE(answered.has_value());
    EXPECT_TRUE(answered->first);
    EXPECT_EQ(answered->second, 42);
    r.Stop();
    // A window that is gone: no answer, at once.
    auto gone = DeviceSend(r.hwnd, MSG_DOUBLE, 1, 0);
    ASSERT_TRUE(gone.has_value());
    EXPECT_FALSE(gone->first);
}

} // namespace
