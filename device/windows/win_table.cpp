// The window table: records, the z-order and lookups.
#include "windows/win_state.h"

#include "text/utf.h"
#include "text/wcase.h"
#include "window/window.h"

#include <algorithm>

WinState& Win() {
    static WinState state;
    return state;
}

DevWindow* WinWindow(uint32_t hwnd) {
    auto it = Win().windows.find(hwnd);
    return it == Win().windows.end() ? nullptr : &it->second;
}

bool WinThreadGone(uint32_t tid) {
    DevThread* t = DeviceThread(tid);
    return !t || t->ended;
}

bool WinVisible(const DevWindow& w) {
    return (w.style & WS_VISIBLE) != 0;
}

static bool IsTopmost(const DevWindow& w) {
    return w.parent == 0 && (w.exstyle & WS_EX_TOPMOST);
}

static void ZErase(uint32_t hwnd) {
    auto& z = Win().z;
    z.erase(std::remove(z.begin(), z.end(), hwnd), z.end());
}

// Top-level windows keep three groups, front to back: topmost, the others, the bottom
// ones (the desktop). Children are ordered only among their siblings.
void WinZFront(uint32_t hwnd) {
    DevWindow* w = WinWindow(hwnd);
    if (!w) return;
    ZErase(hwnd);
    auto& z = Win().z;
    size_t at = 0;
    if (w->parent == 0 && w->bottom) {
        at = z.size();
    } else if (w->parent == 0 && !IsTopmost(*w)) {
        while (at < z.size()) {
            DevWindow* o = WinWindow(z[at]);
            if (o && o->parent == 0 && !IsTopmost(*o)) break;
            at++;
        }
    }
    z.insert(z.begin() + at, hwnd);
}

void WinZBack(uint32_t hwnd) {
    DevWindow* w = WinWindow(hwnd);
    if (!w) return;
    ZErase(hwnd);
    auto& z = Win().z;
    if (w->parent != 0 || w->bottom) {
        z.push_back(hwnd);
        return;
    }
    w->exstyle &= ~WS_EX_TOPMOST;
    size_t at = 0;
    while (at < z.size()) {
        DevWindow* o = WinWindow(z[at]);
        if (o && o->parent == 0 && o->bottom) break;
        at++;
    }
    z.insert(z.begin() + at, hwnd);
}

void WinZAfter(uint32_t hwnd, uint32_t after) {
    DevWindow* w = WinWindow(hwnd);
    DevWindow* a = WinWindow(after);
    if (!w || !a || hwnd == after || a->parent != w->parent || a->bottom) {
        WinZFront(hwnd);
        return;
    }
    if (w->parent == 0) w->exstyle = (w->exstyle & ~WS_EX_TOPMOST) | (a->exstyle & WS_EX_TOPMOST);
    ZErase(hwnd);
    auto& z = Win().z;
    auto it = std::find(z.begin(), z.end(), after);
    z.insert(it + 1, hwnd);
}

DevWindow& WinAddWindow(DevWindow w) {
    uint32_t hwnd = w.hwnd;
    Win().windows[hwnd] = std::move(w);
    Win().z.push_back(hwnd);
    WinZFront(hwnd);
    return Win().windows[hwnd];
}

std::vector<uint32_t> WinChildren(uint32_t parent) {
    std::vector<uint32_t> out;
    for (uint32_t h : Win().z) {
        DevWindow* w = WinWindow(h);
        if (w && w->parent == parent) out.push_back(h);
    }
    return out;
}

std::vector<uint32_t> WinTree(uint32_t root) {
    std::vector<uint32_t> out;
    if (!WinWindow(root)) return out;
    out.push_back(root);
    for (size_t i = 0; i < out.size(); i++)
        for (uint32_t c : WinChildren(out[i]))
            out.push_back(c);
    return out;
}

bool WinIsInTree(uint32_t root, uint32_t hwnd) {
    for (uint32_t h = hwnd; h;) {
        if (h == root) return true;
        DevWindow* w = WinWindow(h);
        h = w ? w->parent : 0;
    }
    return false;
}

uint32_t WinTopLevel(uint32_t hwnd) {
    DevWindow* w = WinWindow(hwnd);
    while (w && w->parent) {
        DevWindow* p = WinWindow(w->parent);
        if (!p) break;
        hwnd = w->parent;
        w = p;
    }
    return w ? hwnd : 0;
}

void WinRemoveWindow(uint32_t root) {
    WinState& s = Win();
    std::vector<uint32_t> tree = WinTree(root);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        uint32_t h = *it;
        ZErase(h);
        s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                      [h](const WinTimer& t) { return t.hwnd == h; }),
                       s.timers.end());
        for (auto& [tid, q] : s.queues) {
            auto gone = [h](const WinWireMsg& m) { return m.hwnd == h; };
            q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), gone), q.posted.end());
            q.input.erase(std::remove_if(q.input.begin(), q.input.end(), gone), q.input.end());
        }
        WinBoxWindowGone(h);
        if (s.foreground == h) s.foreground = 0;
        if (s.focus == h) s.focus = 0;
        for (auto& [other, w] : s.windows)
            if (w.owner == h) w.owner = 0;
        s.windows.erase(h);
    }
    DeviceKick();
}

void WinScreenRect(const DevWindow& w, int32_t& left, int32_t& top, int32_t& right,
                   int32_t& bottom) {
    int32_t x = w.x, y = w.y;
    for (DevWindow* p = WinWindow(w.parent); p; p = WinWindow(p->parent)) {
        x += p->x;
        y += p->y;
    }
    left = x;
    top = y;
    right = x + w.cx;
    bottom = y + w.cy;
}

bool WinTextMatches(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (towlower(a[i]) != towlower(b[i])) return false;
    return true;
}

std::string WinUtf8(const std::u16string& s) {
    return Utf16ToUtf8(std::u16string_view(s));
}

uint32_t WinFind(const std::u16string* cls, const std::u16string* title) {
    for (uint32_t h : Win().z) {
        DevWindow* w = WinWindow(h);
        if (!w || w->parent != 0) continue;
        if (cls && !WinTextMatches(*cls, w->cls)) continue;
        if (title && !WinTextMatches(*title, w->title)) continue;
        return h;
    }
    return 0;
}

uint32_t WinFindWindow(const char16_t* cls, const char16_t* title) {
    std::u16string c = cls ? cls : u"", t = title ? title : u"";
    return WinFind(cls ? &c : nullptr, title ? &t : nullptr);
}

uint32_t WinForegroundWindow() {
    return Win().foreground;
}

uint32_t WinFocusWindow() {
    return Win().focus;
}
