// Message boxes: a window of class "Dialog" titled with the caption, and a nested
// message loop that runs until a button or WM_CLOSE ends it.
#include "window/internal.h"

#include "base/errors.h"
#include "ipc/link.h"
#include "ipc/profile.h"
#include "text/utf.h"

#include <cstdio>
#include <map>

namespace {

struct BoxState {
    UINT type = 0;
    bool done = false;
    int result = 0;
};

// The boxes of this thread (a box's procedure runs in the thread that shows it).
thread_local std::map<HWND, BoxState*> t_boxes;

LRESULT CALLBACK BoxProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto it = t_boxes.find(hwnd);
    BoxState* box = it == t_boxes.end() ? nullptr : it->second;
    if (box && msg == WM_CLOSE) {
        box->done = true;
        box->result = (box->type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
        return 0;
    }
    if (box && msg == WM_COMMAND && HIWORD(wparam) == BN_CLICKED &&
        WinBoxHasButton(box->type, LOWORD(wparam))) {
        box->done = true;
        box->result = LOWORD(wparam);
        return 0;
    }
    if (msg == WM_CLOSE) return 0; // a box closes only through its loop
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

} // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    if (!text) text = u"";
    if (!caption) caption = u"Error";
    if (!LinkAvailable()) {
        fprintf(stderr, "message box without a phone: %s: %s\n", Utf16ToUtf8(caption).c_str(),
                Utf16ToUtf8(text).c_str());
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return 0;
    }
    const PhoneProfile& p = LinkProfile();
    int cx = p.screen_width * 9 / 10, cy = p.screen_height / 3;
    DWORD exstyle = (type & MB_TOPMOST) ? WS_EX_TOPMOST : 0;
    HWND box = WinCreate(exstyle, u"Dialog", caption, WS_POPUP | WS_BORDER | WS_VISIBLE,
                         (p.screen_width - cx) / 2, (p.screen_height - cy) / 2, cx, cy, owner, 0, 0,
                         nullptr, BoxProc);
    if (!box) return 0;
    BoxState state;
    state.type = type;
    t_boxes[box] = &state;
    bool disabled_owner = owner && IsWindowEnabled(owner);
    if (disabled_owner) EnableWindow(owner, FALSE);

    WireWriter w;
    WinPut(w, WinWireBox{0, box, 0, type, caption, text});
    std::vector<uint8_t> reply;
    uint32_t id = 0;
    if (WinCall(OP_WIN_MSGBOX_OPEN, w, reply)) {
        WireReader r = WireReaderOf(reply);
        id = WinGet<WinWireHandle>(r).handle;
    }
    bool quit = false;
    WPARAM quit_code = 0;
    while (!state.done) {
        MSG msg;
        if (!GetMessageW(&msg, 0, 0, 0)) {
            quit = true;
            quit_code = msg.wParam;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    int result = quit ? 0 : state.result;

    WireWriter end;
    WinPut(end, WinWireBoxResult{id, result});
    WinCall(OP_WIN_MSGBOX_END, end, reply);
    if (disabled_owner) EnableWindow(owner, TRUE);
    t_boxes.erase(box);
    DestroyWindow(box);
    // The loop outside the box still has to end.
    if (quit) PostQuitMessage((int)quit_code);
    return result;
}
