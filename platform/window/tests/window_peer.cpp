// window_peer: another program on the tests' phone.
//   echo CLASS TITLE [PEER-CLASS]  a window that answers the tests' messages (peer_protocol.h);
//                                  with PEER-CLASS it finds that window and says hello
//   msgbox                         two message boxes: one closed by a timer, one answered
//   cmdline TEXT...                a window titled with the rest of its command line,
//                                  shown with the show command it was given
//   subclass CLASS hang|pump       subclasses the window of CLASS (its procedure counts and
//                                  hands every message down), then stops taking messages
//                                  or goes on
//   hook VK                        a low-level keyboard hook that keeps VK from the windows
//                                  and reports every key it sees to the TestWindow
//   windows                        makes windows until the phone refuses one, then reports
//                                  the count and the error to the TestWindow
//   atom NAME                      reports RegisterWindowMessageW(NAME) to the TestWindow
#include "base/errors.h"
#include "entry/entry.h"
#include "peer_protocol.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::u16string> Words(const std::u16string& line) {
    std::vector<std::u16string> out;
    std::u16string cur;
    bool quoted = false, any = false;
    for (char16_t c : line) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (c == u' ' && !quoted) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) out.push_back(cur);
    return out;
}

LRESULT CALLBACK EchoProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    LRESULT answer;
    if (PeerAnswer(hwnd, msg, w, l, &answer)) return answer;
    switch (msg) {
    case PEER_SEND_DOUBLE:
        PostMessageW((HWND)w, PEER_RESULT, (WPARAM)hwnd, SendMessageW((HWND)w, PEER_DOUBLE, 0, l));
        return 0;
    case PEER_SEND_NESTED:
        PostMessageW((HWND)w, PEER_RESULT, (WPARAM)hwnd,
                     SendMessageW((HWND)w, PEER_NESTED, (WPARAM)hwnd, l));
        return 0;
    case PEER_POST_SELF:
        PostMessageW(hwnd, PEER_PING, w, l);
        return 0;
    case PEER_DESTROY:
        DestroyWindow(hwnd);
        return 0;
    case PEER_HANG:
        PostMessageW((HWND)w, PEER_RESULT, (WPARAM)hwnd, 0);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return DefWindowProcW(hwnd, msg, w, l);
}

HWND MakeWindow(const std::u16string& cls, const std::u16string& title, WNDPROC proc) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = cls.c_str();
    if (!RegisterClassW(&wc)) return 0;
    return CreateWindowExW(0, cls.c_str(), title.c_str(), WS_POPUP, 0, 0, 100, 100, 0, 0, 0,
                           nullptr);
}

int Loop() {
    MSG m;
    while (GetMessageW(&m, 0, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return (int)m.wParam;
}

// A timer of the owner closes the first box, as the service closes its closing box.
LRESULT CALLBACK BoxOwnerProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_TIMER && w == 1033) {
        KillTimer(hwnd, 1033);
        PostMessageW(FindWindowW(u"Dialog", u"Corvel2 Message"), WM_CLOSE, 0, 0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, w, l);
}

int MessageBoxes() {
    HWND owner = MakeWindow(u"BoxOwner", u"Box owner", BoxOwnerProc);
    if (!owner) return 100;
    SetTimer(owner, 1033, 2000, nullptr);
    int first = MessageBoxW(owner, u"Corvel2 & Veyra are closing...", u"Corvel2 Message",
                            MB_ICONINFORMATION | MB_SETFOREGROUND);
    int second = MessageBoxW(owner, u"Second question", u"Peer", MB_YESNO | MB_ICONQUESTION);
    return first * 10 + second;
}

WNDPROC g_prev = nullptr;

LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == PEER_RESTORE) {
        SetWindowLongW(hwnd, GWL_WNDPROC, (LONG_PTR)g_prev);
        return 0;
    }
    return CallWindowProcW(g_prev, hwnd, msg, w, l);
}

void Hang() {
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

int Subclass(const std::u16string& cls, bool hang) {
    HWND target = 0;
    for (int i = 0; i < 500 && !(target = FindWindowW(cls.c_str(), nullptr)); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!target) return 4;
    g_prev = (WNDPROC)SetWindowLongW(target, GWL_WNDPROC, (LONG_PTR)SubclassProc);
    if (!g_prev) return 5;
    if (hang) Hang();
    return Loop();
}

HWND TestWindow() {
    return FindWindowW(u"TestWindow", nullptr);
}

uint32_t g_hooked_vk = 0;

LRESULT CALLBACK KeyHook(int code, WPARAM w, LPARAM l) {
    const KBDLLHOOKSTRUCT* k = (const KBDLLHOOKSTRUCT*)l;
    PostMessageW(TestWindow(), PEER_RESULT, w, (LPARAM)(k->vkCode | (k->flags << 16)));
    if (code == HC_ACTION && k->vkCode == g_hooked_vk) return 1;
    return CallNextHookEx(0, code, w, l);
}

int Windows() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = EchoProc;
    wc.lpszClassName = u"Many";
    RegisterClassW(&wc);
    int made = 0;
    while (made < 100000 &&
           CreateWindowExW(0, u"Many", u"", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr))
        made++;
    PostMessageW(TestWindow(), PEER_RESULT, (WPARAM)made, (LPARAM)GetLastError());
    return Loop();
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR command_line, int show) {
    std::u16string line = command_line;
    std::vector<std::u16string> words = Words(line);
    if (words.empty()) return 2;
    if (words[0] == u"echo" && words.size() >= 3) {
        HWND hwnd = MakeWindow(words[1], words[2], EchoProc);
        if (!hwnd) return 3;
        if (words.size() >= 4)
            PostMessageW(FindWindowW(words[3].c_str(), nullptr), PEER_PONG, (WPARAM)hwnd, 0);
        return Loop();
    }
    if (words[0] == u"msgbox") return MessageBoxes();
    if (words[0] == u"subclass" && words.size() == 3)
        return Subclass(words[1], words[2] == u"hang");
    if (words[0] == u"hook" && words.size() == 2) {
        g_hooked_vk =
            (uint32_t)std::stoul(std::string(words[1].begin(), words[1].end()), nullptr, 0);
        if (!SetWindowsHookExW(WH_KEYBOARD_LL, KeyHook, 0, 0)) return 6;
        return Loop();
    }
    if (words[0] == u"windows") return Windows();
    if (words[0] == u"atom" && words.size() == 2) {
        PostMessageW(TestWindow(), PEER_RESULT, 0,
                     (LPARAM)RegisterWindowMessageW(words[1].c_str()));
        return 0;
    }
    if (words[0] == u"cmdline") {
        size_t at = line.find(u' ');
        std::u16string rest = at == std::u16string::npos ? u"" : line.substr(at + 1);
        HWND hwnd = MakeWindow(u"CmdLine", rest, EchoProc);
        if (!hwnd) return 3;
        ShowWindow(hwnd, show);
        return Loop();
    }
    return 2;
}
