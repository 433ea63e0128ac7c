// The window table: records, the z-order and lookups.
#include "windows/win_state.h"

#include "text/utf.h"
#include "text/wcase.h"
#include "window/window.h"

#include <algorithm>
#include <unordered_set>

// Keeps one shared WinState and the operations on its window records, their parent and child links
// and the z list. WinAddWindow enters a record in all three, the WinZ functions move handles
// within z, and WinRemoveWindows takes whole trees out along with what their threads' queues hold
// for them. Lookups go through WinWindow, which gives null for an unknown handle, while searches
// walk z so that their answers come front first. A window that exists is in both the map and z,
// and code that changes one must keep the other in step.
WinState& Win() {
    static WinState state;
    return state;
}

DevWindow* WinWindow(uint32_t hwnd) {
    auto it = Win().windows.find(hwnd);
    return it == Win().windows.end() ? nullptr : &it->second;
}

// An unknown thread id counts as gone, just like an ended one. A device procedure has tid 0, so
// callers test for that before asking.
bool WinThreadGone(uint32_t tid) {
    DevThread* t = DeviceThread(tid);
    return !t || t->ended;
}

// Looks at the window's own style bit only: a child of a hidden parent still counts as visible.
bool WinVisible(const DevWindow& w) {
    return (w.style & WS_VISIBLE) != 0;
}

// The bit means something at top level only; a child that carries it is ordered like its siblings.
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
    // Children and topmost windows keep position 0. A child may stand before unrelated windows,
    // since only its order among siblings is read.
    if (w->parent == 0 && w->bottom) {
        at = z.size();
    } else if (w->parent == 0 && !IsTopmost(*w)) {
        // Skips topmost windows and any children mixed in, stopping at the first ordinary or
        // bottom window. With topmost T, child C and ordinary A in z, the new handle lands between
        // C and A.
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
    // Going to the back also ends being topmost; otherwise the window would sit behind ordinary
    // ones with the bit still set and break the grouping.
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
    // Without a usable sibling to follow, the window goes to the front of its group. Nothing may
    // follow a bottom window this way, as that would put it behind the desktop.
    if (!w || !a || hwnd == after || a->parent != w->parent || a->bottom) {
        WinZFront(hwnd);
        return;
    }
    // A top-level window joins the group of the one it follows, gaining or losing the topmost bit
    // with it.
    if (w->parent == 0) w->exstyle = (w->exstyle & ~WS_EX_TOPMOST) | (a->exstyle & WS_EX_TOPMOST);
    ZErase(hwnd);
    auto& z = Win().z;
    // Searched only after ZErase, which shifts the elements and would make an earlier iterator
    // wrong.
    auto it = std::find(z.begin(), z.end(), after);
    z.insert(it + 1, hwnd);
}

DevWindow& WinAddWindow(DevWindow w) {
    WinState& s = Win();
    uint32_t hwnd = w.hwnd;
    if (DevWindow* p = WinWindow(w.parent)) p->children.push_back(hwnd);
    if (w.pid != WIN_SYSTEM_PID) s.windows_of[w.pid]++;
    s.windows[hwnd] = std::move(w);
    // Put at the end first so that z holds it; WinZFront then moves it to its proper place.
    s.z.push_back(hwnd);
    WinZFront(hwnd);
    return s.windows[hwnd];
}

void WinInvalidate(DevWindow& w, bool erase) {
    w.invalid = true;
    w.erase = w.erase || erase;
    // Device-run windows only get the flags; they are not listed for painting and no thread is
    // woken.
    if (w.device_run) return;
    // in_paint keeps the window from being listed twice, however often it is invalidated before
    // the entry is taken.
    if (!w.in_paint) {
        w.in_paint = true;
        WinQueueOf(w.tid).paint.push_back(w.hwnd);
    }
    WinTouch(w.tid);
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
    // The list is its own work queue. It is walked by index because push_back may move its
    // storage.
    for (size_t i = 0; i < out.size(); i++)
        for (uint32_t c : WinWindow(out[i])->children)
            out.push_back(c);
    return out;
}

// Climbs from hwnd towards the top, so a window is in its own tree. The climb ends at 0, so root 0
// never matches.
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

void WinRemoveWindows(const std::vector<uint32_t>& roots) {
    WinState& s = Win();
    std::unordered_set<uint32_t> gone;
    std::vector<uint32_t> order; // parents before children
    for (uint32_t root : roots) {
        if (gone.count(root) || !WinWindow(root)) continue;
        size_t first = order.size();
        order.push_back(root);
        gone.insert(root);
        // A root already removed as part of an earlier tree is skipped above, and the set keeps a
        // child from being added twice when it was itself a root.
        for (size_t i = first; i < order.size(); i++)
            for (uint32_t c : WinWindow(order[i])->children)
                if (gone.insert(c).second) order.push_back(c);
    }
    if (order.empty()) return;
    auto is_gone = [&gone](uint32_t h) { return gone.count(h) != 0; };
    std::unordered_set<uint32_t> parents, threads;
    for (uint32_t h : order) {
        DevWindow& w = s.windows[h];
        if (w.parent && !is_gone(w.parent)) parents.insert(w.parent);
        if (w.pid != WIN_SYSTEM_PID) s.windows_of[w.pid]--;
        if (!w.device_run)
            threads.insert(w.tid);
        else
            WinSysWindowGone(h);
        WinBoxWindowGone(h);
    }
    // Only parents that survive need their child lists cleaned.
    for (uint32_t p : parents) {
        auto& ch = s.windows[p].children;
        ch.erase(std::remove_if(ch.begin(), ch.end(), is_gone), ch.end());
    }
    s.z.erase(std::remove_if(s.z.begin(), s.z.end(), is_gone), s.z.end());
    auto msg_gone = [&gone](const WinWireMsg& m) { return gone.count(m.hwnd) != 0; };
    for (uint32_t tid : threads) {
        auto it = s.queues.find(tid);
        if (it == s.queues.end()) continue;
        WinQueue& q = it->second;
        q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), msg_gone), q.posted.end());
        q.input.erase(std::remove_if(q.input.begin(), q.input.end(), msg_gone), q.input.end());
        q.paint.erase(std::remove_if(q.paint.begin(), q.paint.end(), is_gone), q.paint.end());
        // Gives back the program's timer count while filtering; remove_if asks once per element,
        // so each timer is counted off once. Thread timers (hwnd 0) stay.
        auto timer_gone = [&](const WinTimer& t) {
            if (!t.hwnd || !is_gone(t.hwnd)) return false;
            s.timers_of[t.pid]--;
            return true;
        };
        q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), timer_gone),
                       q.timers.end());
    }
    // Cleared without any message or successor. A caller that wants the owner to take over calls
    // WinLoseForeground first, as SysWindowDestroy does.
    if (is_gone(s.foreground)) s.foreground = 0;
    if (is_gone(s.focus)) s.focus = 0;
    // The records go last, because the steps above still read their parents, threads and children.
    for (uint32_t h : order)
        s.windows.erase(h);
    // Owned windows are not removed with their owner here; they stay with no owner.
    for (auto& [h, w] : s.windows)
        if (w.owner && is_gone(w.owner)) w.owner = 0;
    DeviceKick();
}

void WinRemoveWindow(uint32_t root) {
    WinRemoveWindows({root});
}

void WinScreenRect(const DevWindow& w, int32_t& left, int32_t& top, int32_t& right,
                   int32_t& bottom) {
    int32_t x = w.x, y = w.y;
    // Adds up the offsets of all ancestors: a 100 by 30 child at (10, 20) in a top-level window at
    // (0, 26) gives 10, 46, 110, 76.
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

// A null cls or title matches anything. Hidden windows are found too, and among several matches
// the front one wins.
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
    // Null and empty differ: null leaves the text out of the search, while an empty string matches
    // only windows whose text is empty.
    std::u16string c = cls ? cls : u"", t = title ? title : u"";
    return WinFind(cls ? &c : nullptr, title ? &t : nullptr);
}

uint32_t WinForegroundWindow() {
    return Win().foreground;
}

uint32_t WinFocusWindow() {
    return Win().focus;
}
