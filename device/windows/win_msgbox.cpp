// The open message boxes of every program, for `devicectl msgbox`, and the journal
// lines that keep every box ever shown.
#include "windows/win_state.h"

#include "base/errors.h"
#include "window/window.h"

#include <cstdio>

namespace {

// Writes the closing line whose id pairs it with the "msgbox" line from OpOpen. Callers pass a box
// still in the table, so they must journal before they erase it.
void JournalEnd(const WinBox& b, int32_t result) {
    char line[64];
    snprintf(line, sizeof line, "msgbox-end %u %d", b.id, result);
    JournalWrite(line);
}

uint32_t OpOpen(DevConn& c, WireReader& in, WireWriter& out) {
    WinWireBox rq = WinGet<WinWireBox>(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    WinBox b;
    b.hwnd = rq.hwnd;
    b.type = rq.type;
    b.caption = rq.caption;
    b.text = rq.text;
    DevWindow* w = WinWindow(b.hwnd);
    // Only the thread that owns the window can register a box on it. The refusal travels as handle
    // 0 in a normal reply, not as a link error.
    if (!w || w->tid != c.tid) {
        WinPut(out, WinWireHandle{0});
        return LINK_OK;
    }
    WinState& s = Win();
    // One counter serves all programs, so the id alone finds the box later, whichever program
    // asks.
    b.id = s.next_box++;
    b.pid = c.pid;
    b.tid = c.tid;
    s.boxes[b.id] = b;
    char head[96];
    snprintf(head, sizeof head, "msgbox %u 0x%x %s 0x%x 0x%x ", b.id, b.pid,
             JournalModule(b.pid).c_str(), b.hwnd, b.type);
    // Caption and text are appended as strings because their length has no bound that a fixed
    // buffer could hold.
    JournalWrite(head + JournalQuote(b.caption) + " " + JournalQuote(b.text));
    WinPut(out, WinWireHandle{b.id});
    return LINK_OK;
}

uint32_t OpEnd(DevConn& c, WireReader& in, WireWriter&) {
    WinWireBoxResult rq = WinGet<WinWireBoxResult>(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    auto it = Win().boxes.find(rq.id);
    // An unknown id, or a box of another thread, is ignored without an error. A box that
    // WinBoxWindowGone has already ended therefore gets no second closing line.
    if (it != Win().boxes.end() && it->second.tid == c.tid) {
        JournalEnd(it->second, rq.result);
        Win().boxes.erase(it);
    }
    return LINK_OK;
}

uint32_t OpList(DevConn&, WireReader&, WireWriter& out) {
    WinWireBoxes list;
    for (auto& [id, b] : Win().boxes)
        list.boxes.push_back(WinWireBox{b.id, b.hwnd, b.pid, b.type, b.caption, b.text});
    WinPut(out, list);
    return LINK_OK;
}

// Presses a button of the box: the box's own loop receives WM_COMMAND with its id.
uint32_t OpAnswer(DevConn& c, WireReader& in, WireWriter& out) {
    WinWireBoxResult rq = WinGet<WinWireBoxResult>(in);
    if (!in.ok) return LINK_BAD_REQUEST;
    uint32_t id = rq.id;
    int32_t button = rq.result;
    auto it = Win().boxes.find(id);
    uint32_t error = 0;
    // The lookup must come first, since the valid buttons depend on the type of the box found. A
    // posted answer leaves the box listed; OpEnd or WinBoxWindowGone removes it.
    if (it == Win().boxes.end())
        error = ERROR_INVALID_HANDLE;
    else if (!WinBoxHasButton(it->second.type, button))
        error = ERROR_INVALID_PARAMETER;
    else
        error = WinPost(c.pid, it->second.hwnd, WM_COMMAND, (uint32_t)button, 0, false);
    WinPut(out, WinWireError{error});
    return LINK_OK;
}

DEVICE_OP(OP_WIN_MSGBOX_OPEN, "win.msgbox_open", OpOpen);
DEVICE_OP(OP_WIN_MSGBOX_END, "win.msgbox_end", OpEnd);
DEVICE_OP(OP_WIN_MSGBOX_LIST, "win.msgbox_list", OpList);
DEVICE_OP(OP_WIN_MSGBOX_ANSWER, "win.msgbox_answer", OpAnswer);

} // namespace

// Ends each box still open on a window that is gone, with 0 as the result in the journal. The loop
// does not stop at the first match, as the table is keyed by box id and a window may occur more
// than once.
void WinBoxWindowGone(uint32_t hwnd) {
    auto& boxes = Win().boxes;
    for (auto it = boxes.begin(); it != boxes.end();) {
        if (it->second.hwnd == hwnd) {
            JournalEnd(it->second, 0);
            it = boxes.erase(it);
        } else {
            ++it;
        }
    }
}
