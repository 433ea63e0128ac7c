/*
 * Runs a window and its message loop on a separate thread, so a test can act from one thread and
 * watch what arrives on another. The start call blocks until the new thread has created the
 * window. From then on the procedure looks the window up in a shared map and appends messages to
 * the record found there. Code to run on the window's thread travels as a pointer inside a sent
 * message. One lock guards the map, and another in each record guards its message list.
 */
#include "window_test_util.h"

#include "peer_protocol.h"
#include "ipc/link.h"
#include "test_phone.h"

#include <map>

namespace {

std::mutex g_lock;
std::map<HWND, WindowThread*> g_threads;

constexpr UINT WM_RUN = WM_APP + 0x50;

WindowThread* ThreadOf(HWND hwnd) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_threads.find(hwnd);
    return it == g_threads.end() ? nullptr : it->second;
}

LRESULT CALLBACK TestProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    // Handled before the recording, so these calls never show up in the seen list. The pointer
    // stays valid because SendMessageW in WindowThreadRun waits for this answer.
    if (msg == WM_RUN) return (*(const std::function<LRESULT()>*)l)();
    if (WindowThread* t = ThreadOf(hwnd)) {
        std::lock_guard<std::mutex> lock(t->lock);
        t->seen.push_back(SeenMessage{msg, w, l, std::this_thread::get_id()});
    }
    LRESULT answer;
    if (PeerAnswer(hwnd, msg, w, l, &answer)) return answer;
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, w, l);
}

} // namespace

bool WindowThreadStart(WindowThread& t, const char16_t* title, bool visible, bool gated) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = TestProc;
    wc.lpszClassName = u"TestWindow";
    RegisterClassW(&wc); // once per test program
    std::promise<HWND> made;
    std::future<HWND> made_f = made.get_future();
    std::future<void> gate = t.gate.get_future();
    t.thread = std::thread([&t, title, visible, gated, &made, gate = std::move(gate)]() mutable {
        t.id = std::this_thread::get_id();
        HWND h =
            CreateWindowExW(0, u"TestWindow", title, WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
        {
            std::lock_guard<std::mutex> lock(g_lock);
            // The map entry appears only after CreateWindowExW has returned, so messages sent
            // during creation, WM_CREATE among them, are not recorded.
            g_threads[h] = &t;
        }
        t.hwnd = h;
        if (h && visible) ShowWindow(h, SW_SHOW);
        // Comes after ShowWindow, so a visible window has been shown by the time WindowThreadStart
        // returns.
        made.set_value(h);
        if (!h) return;
        if (gated) gate.wait();
        MSG m;
        while (GetMessageW(&m, 0, 0, 0) > 0) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        std::lock_guard<std::mutex> lock(g_lock);
        g_threads.erase(h);
    });
    HWND h = made_f.get();
    if (!h) t.thread.join();
    return h != 0;
}

void WindowThreadOpen(WindowThread& t) {
    t.gate.set_value();
}

void WindowThreadStop(WindowThread& t) {
    if (!t.thread.joinable()) return;
    if (PostMessageW(t.hwnd, WM_CLOSE, 0, 0))
        t.thread.join();
    else
        t.thread.detach(); // its loop ends with the phone
}

LRESULT WindowThreadRun(WindowThread& t, const std::function<LRESULT()>& fn) {
    return SendMessageW(t.hwnd, WM_RUN, 0, (LPARAM)&fn);
}

std::vector<SeenMessage> WindowThreadSeen(WindowThread& t) {
    std::lock_guard<std::mutex> lock(t.lock);
    // A copy taken under the lock: the caller can walk it while the window's thread keeps
    // appending.
    return t.seen;
}

std::vector<SeenMessage> WindowThreadSeenOf(WindowThread& t, UINT msg) {
    std::vector<SeenMessage> out;
    for (auto& s : WindowThreadSeen(t))
        if (s.msg == msg) out.push_back(s);
    return out;
}

bool WaitForMessage(WindowThread& t, UINT msg, size_t count, int timeout_ms) {
    return WaitFor([&] { return WindowThreadSeenOf(t, msg).size() >= count; }, timeout_ms);
}

bool PhoneReady(const ScopedTestPhone& phone) {
    return phone.ok && WaitFor([] { return LinkAvailable(); });
}

std::string CtlOutput(TestPhone& phone, const std::vector<std::string>& args) {
    std::string out;
    return TestPhoneCtl(phone, args, &out) == 0 ? out : "";
}
