// A stand-in for the service or the lock screen in the restart tests, installed under
// their file names. By its command line:
//   (none)          a window "Corvel2" that ends on WM_CLOSE, as the service does
//   -ends-after MS  the same, ending MS phone milliseconds after WM_CLOSE
//   -windowless     no window; runs until it is killed
//   -stays          a window "Veyra" that ignores WM_CLOSE
#include "entry/entry.h"
#include "kernel/kernel.h"
#include "protocol/protocol.h"
#include "text/wstring.h"
#include "window/message.h"
#include "window/window.h"

#include <cstdlib>

namespace {

DWORD g_end_after = 0;
bool g_stays = false;

LRESULT CALLBACK PeerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CLOSE) {
        if (g_stays) return 0;
        if (g_end_after) Sleep(g_end_after);
        DestroyWindow(w);
        return 0;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR command_line, int) {
    std::u16string args = command_line ? command_line : u"";
    if (args.rfind(u"-windowless", 0) == 0) {
        HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        WaitForSingleObject(never, INFINITE);
        return 0;
    }
    if (args.rfind(u"-ends-after ", 0) == 0) {
        std::string ms;
        for (char16_t c : args.substr(12))
            ms += (char)c;
        g_end_after = (DWORD)atoi(ms.c_str());
    }
    g_stays = args.rfind(u"-stays", 0) == 0;
    const WCHAR* cls = g_stays ? LOCK_WINDOW : SERVICE_WINDOW;
    WNDCLASSW wc{};
    wc.lpfnWndProc = PeerProc;
    wc.hInstance = instance;
    wc.lpszClassName = cls;
    RegisterClassW(&wc);
    if (!CreateWindowExW(0, cls, cls, 0, 0, 0, 0, 0, 0, 0, instance, nullptr)) return 1;
    MSG m;
    while (GetMessageW(&m, 0, 0, 0) > 0)
        DispatchMessageW(&m);
    return 0;
}
