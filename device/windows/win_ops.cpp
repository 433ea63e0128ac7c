// Requests that create, destroy, read and change windows.
#include "windows/win_state.h"

#include "base/errors.h"
#include "window/window.h"

#include <cstdio>

namespace {

// Checks the request, fills a DevWindow and hands it to WinAddWindow. The reply carries either the
// new handle with error 0, or handle 0 with the reason for the refusal.
uint32_t OpCreate(DevConn& c, WireReader& in, WireWriter& out) {
    WinWireCreate cr = WinGetCreate(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    // The first test that fails decides the error: a nonzero parent that does not exist is
    // reported before the style is looked at, and a child without a parent before the program's
    // window count. A program that already has WIN_WINDOWS_PER_PROGRAM windows gets no more.
    uint32_t refused = cr.parent && !WinWindow(cr.parent)    ? ERROR_INVALID_WINDOW_HANDLE
                       : (cr.style & WS_CHILD) && !cr.parent ? ERROR_INVALID_PARAMETER
                       : Win().windows_of[c.pid] >= WIN_WINDOWS_PER_PROGRAM
                           ? ERROR_NOT_ENOUGH_MEMORY
                           : 0;
    if (refused) {
        WinPut(out, WinWireMade{0, refused});
        return LINK_OK;
    }
    DevWindow w;
    w.hwnd = DeviceNewHandleValue();
    w.pid = c.pid;
    w.tid = c.tid;
    w.cls = cr.cls;
    w.title = cr.title;
    // Visibility comes with the ShowWindow the layer makes after WM_CREATE.
    w.style = cr.style & ~WS_VISIBLE;
    w.exstyle = cr.exstyle;
    w.id = cr.id;
    // The request has one field for both relations. With WS_CHILD it is the parent; without it the
    // same handle becomes the owner and the window has no parent set.
    if (cr.style & WS_CHILD)
        w.parent = cr.parent;
    else
        w.owner = cr.parent;
    const PhoneProfile& prof = g_device.profile;
    // The x value decides for y too, and cx for cy, so a y or cy given beside CW_USEDEFAULT is
    // dropped. For example, x = CW_USEDEFAULT with y = 40 puts the window at 0,0, while x = 10
    // with y = 40 is kept as given.
    w.x = cr.x == CW_USEDEFAULT ? 0 : cr.x;
    w.y = cr.x == CW_USEDEFAULT ? 0 : cr.y;
    w.cx = cr.cx == CW_USEDEFAULT ? prof.screen_width : cr.cx;
    w.cy = cr.cx == CW_USEDEFAULT ? prof.screen_height : cr.cy;
    // The creator's procedure is the bottom of the chain. SetProc pushes subclasses after it, and
    // WinRoute picks the last entry.
    w.procs.push_back(WinProcEntry{c.pid, c.tid, cr.proc});
    // The handle is copied out first because w is moved from on the next line.
    uint32_t hwnd = w.hwnd;
    WinAddWindow(std::move(w));
    WinPut(out, WinWireMade{hwnd, 0});
    return LINK_OK;
}

// First half of destroying a window: marks the whole tree and returns it, but removes nothing, so
// the handles still work until OpDestroyEnd. Only the window's own thread may start it.
uint32_t OpDestroyBegin(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t hwnd = WinGet<WinWireHandle>(in).handle;
    if (!in.ok) return LINK_BAD_REQUEST;
    DevWindow* w = WinWindow(hwnd);
    WinWireDestroyed d;
    d.error = !w ? ERROR_INVALID_WINDOW_HANDLE : w->tid != c.tid ? ERROR_ACCESS_DENIED : 0;
    // A second request for a window already being destroyed succeeds with an empty tree, so the
    // caller is not given the same windows twice.
    if (!d.error && !w->destroying) {
        d.tree = WinTree(hwnd);
        for (uint32_t h : d.tree)
            WinWindow(h)->destroying = true;
        w->style &= ~WS_VISIBLE;
        // Calls collected here go back to the caller in the reply.
        WinLoseForeground(hwnd, c.pid, c.tid, &d.calls);
    }
    WinPut(out, d);
    return LINK_OK;
}

uint32_t OpDestroyEnd(DevConn& c, WireReader& in, WireWriter&) {
    uint32_t hwnd = WinGet<WinWireHandle>(in).handle;
    if (!in.ok) return LINK_BAD_REQUEST;
    DevWindow* w = WinWindow(hwnd);
    // Removal needs the mark set by OpDestroyBegin and the same owning thread. Anything else, such
    // as a repeated request after the window is gone, is ignored and still answers LINK_OK.
    if (w && w->tid == c.tid && w->destroying) WinRemoveWindow(hwnd);
    return LINK_OK;
}

uint32_t OpInfo(DevConn& c, WireReader& in, WireWriter& out) {
    uint32_t hwnd = WinGet<WinWireHandle>(in).handle;
    if (!in.ok) return LINK_BAD_REQUEST;
    DevWindow* w = WinWindow(hwnd);
    if (!w) {
        WinPutFound(out, nullptr);
        return LINK_OK;
    }
    WinWireInfo i;
    i.pid = w->pid;
    i.tid = w->tid;
    i.cls = w->cls;
    i.title = w->title;
    i.style = w->style;
    i.exstyle = w->exstyle;
    i.id = w->id;
    i.userdata = w->userdata;
    WinProcEntry top;
    // The caller sees a plain address only for a procedure of its own program, otherwise a token
    // that OpCallProc can resolve.
    if (WinRoute(*w, top)) i.proc = WinProcView(top, c.pid);
    WinScreenRect(*w, i.left, i.top, i.right, i.bottom);
    i.parent = w->parent;
    i.owner = w->owner;
    i.invalid = w->invalid;
    WinPutFound(out, &i);
    return LINK_OK;
}

// GWL_WNDPROC: a value already in the chain cuts the chain back to it (restoring a
// former procedure undoes the subclasses above it); any other value is pushed.
uint32_t SetProc(DevConn& c, DevWindow& w, uint64_t value, uint64_t& former) {
    WinProcEntry top;
    if (!WinRoute(w, top) || value == 0) return ERROR_INVALID_PARAMETER;
    WinProcEntry entry{c.pid, c.tid, value};
    bool token = WinIsProcToken(value);
    // A token stands for an entry with its own program and thread, so the stored entry replaces
    // the one built from the caller. Without this, restoring another program's procedure would
    // record it as the caller's.
    if (token) {
        auto it = Win().tokens.find(value);
        if (it == Win().tokens.end()) return ERROR_INVALID_PARAMETER;
        entry = it->second;
    }
    // The former value must be read before the chain changes; top is a copy, so the resize below
    // cannot disturb it.
    former = WinProcView(top, c.pid);
    // The search runs from the top down and keeps the match itself. With the chain A, B, C,
    // setting A resizes it to one entry and drops B and C; setting C again changes nothing.
    for (size_t k = w.procs.size(); k-- > 0;) {
        const WinProcEntry& e = w.procs[k];
        // A plain address means something only inside one program, so it matches only the caller's
        // own entries. Device procedures, with tid 0, are shown to programs as tokens and can
        // match only that way.
        bool same =
            token ? WinSameEntry(e, entry) : (e.tid != 0 && e.pid == c.pid && e.proc == value);
        if (same) {
            w.procs.resize(k + 1);
            return 0;
        }
    }
    w.procs.push_back(entry);
    return 0;
}

uint32_t OpSetLong(DevConn& c, WireReader& in, WireWriter& out) {
    WinWireSetLong rq = WinGet<WinWireSetLong>(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    uint32_t hwnd = rq.hwnd;
    int32_t index = rq.index;
    uint64_t value = rq.value;
    DevWindow* w = WinWindow(hwnd);
    uint64_t former = 0;
    uint32_t error = 0;
    if (!w) {
        error = ERROR_INVALID_WINDOW_HANDLE;
    } else {
        switch (index) {
        case GWL_WNDPROC:
            error = SetProc(c, *w, value, former);
            break;
        case GWL_STYLE:
            former = w->style;
            w->style = (uint32_t)value;
            WinTouch(w->tid); // shown or hidden: its WM_PAINT may be due or not
            break;
        case GWL_EXSTYLE: {
            former = w->exstyle;
            // Read before the style is overwritten, so that only a real change of the topmost bit
            // moves the window.
            bool was_topmost = w->exstyle & WS_EX_TOPMOST;
            w->exstyle = (uint32_t)value;
            // Keep the topmost group in front.
            if (was_topmost != ((w->exstyle & WS_EX_TOPMOST) != 0)) WinZFront(hwnd);
            break;
        }
        case GWL_USERDATA:
            former = w->userdata;
            w->userdata = value;
            break;
        case GWL_ID:
            former = w->id;
            w->id = (uint32_t)value;
            break;
        default:
            error = ERROR_INVALID_PARAMETER;
        }
    }
    // The error is sent apart from the former value, because 0 is also a valid former value, for
    // instance of user data never set.
    WinPut(out, WinWireFormer{error, former});
    return LINK_OK;
}

uint32_t OpSetText(DevConn&, WireReader& in, WireWriter& out) {
    WinWireSetText rq = WinGet<WinWireSetText>(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    DevWindow* w = WinWindow(rq.hwnd);
    if (w) w->title = rq.text;
    WinPut(out, WinWireError{w ? 0u : (uint32_t)ERROR_INVALID_WINDOW_HANDLE});
    return LINK_OK;
}

uint32_t OpFind(DevConn&, WireReader& in, WireWriter& out) {
    WinWireFind rq = WinGet<WinWireFind>(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    // A filter that was not given goes as null, which keeps it distinct from an empty string given
    // on purpose.
    WinPut(out, WinWireHandle{
                    WinFind(rq.has_cls ? &rq.cls : nullptr, rq.has_title ? &rq.title : nullptr)});
    return LINK_OK;
}

uint32_t OpList(DevConn&, WireReader& in, WireWriter& out) {
    uint32_t parent = WinGet<WinWireHandle>(in).handle;
    if (!in.ok) return LINK_BAD_REQUEST;
    WinPut(out, WinWireHandles{WinChildren(parent)});
    return LINK_OK;
}

uint32_t OpRelative(DevConn&, WireReader& in, WireWriter& out) {
    WinWireCommand rq = WinGet<WinWireCommand>(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    uint32_t hwnd = rq.hwnd;
    uint32_t cmd = (uint32_t)rq.cmd;
    DevWindow* w = WinWindow(hwnd);
    uint32_t found = 0;
    if (w) {
        // For siblings 5, 7, 9 and window 7, at becomes 1, so next is 9 and previous is 5. If the
        // window is not in the list, at ends at its size and both give 0.
        std::vector<uint32_t> siblings = WinChildren(w->parent);
        size_t at = 0;
        while (at < siblings.size() && siblings[at] != hwnd)
            at++;
        // A command without a case leaves found at 0, the same answer as for an unknown window or
        // a missing neighbour.
        switch (cmd) {
        case GW_HWNDFIRST:
            found = siblings.front();
            break;
        case GW_HWNDLAST:
            found = siblings.back();
            break;
        case GW_HWNDNEXT:
            found = at + 1 < siblings.size() ? siblings[at + 1] : 0;
            break;
        case GW_HWNDPREV:
            found = at > 0 && at < siblings.size() ? siblings[at - 1] : 0;
            break;
        case GW_OWNER:
            found = w->owner;
            break;
        case GW_CHILD: {
            std::vector<uint32_t> children = WinChildren(hwnd);
            found = children.empty() ? 0 : children.front();
            break;
        }
        }
    }
    WinPut(out, WinWireHandle{found});
    return LINK_OK;
}

// The programs whose procedures sit above the owner's, bottom first ("-": none).
std::string SubclassColumn(const DevWindow& w) {
    std::string text;
    // Index 0 is skipped as the base of the chain, so three entries give two names with one comma
    // between them. A program that subclassed twice is named twice.
    for (size_t i = 1; i < w.procs.size(); i++)
        text += (text.empty() ? "" : ",") + JournalModule(w.procs[i].pid);
    return text.empty() ? "-" : text;
}

uint32_t OpTable(DevConn&, WireReader&, WireWriter& out) {
    WinState& s = Win();
    std::string text =
        "HWND PID PARENT VISIBLE ENABLED TOPMOST FOREGROUND RECT SUBCLASS CLASS TITLE\n";
    // Rows follow the z list, and a handle in it that no longer resolves to a window is left out.
    for (uint32_t h : s.z) {
        DevWindow* w = WinWindow(h);
        if (!w) continue;
        int32_t l, t, r, b;
        WinScreenRect(*w, l, t, r, b);
        char line[200];
        // Only numbers go into the fixed buffer, and even at their longest they fit. Module names,
        // class and title are added as strings, since their length varies.
        snprintf(line, sizeof line, "0x%x 0x%x 0x%x %d %d %d %d %d,%d,%d,%d ", h, w->pid, w->parent,
                 WinVisible(*w) ? 1 : 0, (w->style & WS_DISABLED) ? 0 : 1,
                 (w->exstyle & WS_EX_TOPMOST) ? 1 : 0, s.foreground == h ? 1 : 0, l, t, r, b);
        text +=
            line + SubclassColumn(*w) + " " + WinUtf8(w->cls) + " \"" + WinUtf8(w->title) + "\"\n";
    }
    WinPut(out, WinWireText{text});
    return LINK_OK;
}

DEVICE_OP(OP_WIN_CREATE, "win.create", OpCreate);
DEVICE_OP(OP_WIN_DESTROY_BEGIN, "win.destroy_begin", OpDestroyBegin);
DEVICE_OP(OP_WIN_DESTROY_END, "win.destroy_end", OpDestroyEnd);
DEVICE_OP(OP_WIN_INFO, "win.info", OpInfo);
DEVICE_OP(OP_WIN_SET_LONG, "win.set_long", OpSetLong);
DEVICE_OP(OP_WIN_SET_TEXT, "win.set_text", OpSetText);
DEVICE_OP(OP_WIN_FIND, "win.find", OpFind);
DEVICE_OP(OP_WIN_LIST, "win.list", OpList);
DEVICE_OP(OP_WIN_RELATIVE, "win.relative", OpRelative);
DEVICE_OP(OP_WIN_TABLE, "win.table", OpTable);

} // namespace
