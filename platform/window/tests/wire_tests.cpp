// Every record of the window requests reads back as it was written, and a truncated
// frame reads as failed, not as made-up values.
#include "window/window.h"
#include "window/window_ops.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Writes t, reads it back and compares, and also demands that the reader has used up the whole
// frame. Then it repeats the read on every shorter prefix: a four-byte frame is tried at 0, 1, 2
// and 3 bytes, and each must leave the reader failed.
template <class T> bool RoundTrips(const T& t) {
    WireWriter w;
    WinPut(w, t);
    WireReader r = WireReaderOf(w.buf);
    T back = WinGet<T>(r);
    if (!r.ok || r.n != 0 || !(back == t)) return false;
    // Cut short anywhere, it fails to read.
    for (size_t n = 0; n < w.buf.size(); n++) {
        // The prefix gets a vector of its own, so the bytes that were cut off are not lying right
        // behind it.
        std::vector<uint8_t> cut(w.buf.begin(), w.buf.begin() + n);
        WireReader rc = WireReaderOf(cut);
        WinGet<T>(rc);
        // What WinGet returned is dropped: after a failed read only ok counts.
        if (rc.ok) return false;
    }
    return true;
}

// The records written by hand keep their own functions.
template <class T>
bool RoundTripsBy(const T& t, void (*put)(WireWriter&, const T&), T (*get)(WireReader&)) {
    // Checks the value and that no bytes are left over; the shortened frames are tried in
    // RoundTrips only.
    WireWriter w;
    put(w, t);
    WireReader r = WireReaderOf(w.buf);
    T back = get(r);
    return r.ok && back == t && r.n == 0;
}

WinWireMsg Msg(uint32_t k) {
    // Each field gets its own value, so two fields swapped on the wire would not compare equal.
    // For k = 1 the third needs more than 32 bits and the fourth is -6. A different k tells
    // neighbouring messages in a list apart.
    return WinWireMsg{0x100 + k, 0x8000 + k, 0xFFFFFFFFFull + k, -5 - (int64_t)k, 0xABC0 + k};
}

TEST(WindowWire, EveryRequestAndReplyRoundTrips) {
    // Wrapping each check in a std::function<bool()> lets records of unrelated types share one
    // table; the name is printed when a check fails.
    struct Case {
        const char* name;
        std::function<bool()> check;
    };
    const Case cases[] = {
        {"msg", [] { return RoundTrips(Msg(1)); }},
        {"handle", [] { return RoundTrips(WinWireHandle{0x1234}); }},
        {"error", [] { return RoundTrips(WinWireError{1400}); }},
        {"handles",
         [] {
             return RoundTrips(WinWireHandles{{1, 2, 0xFFFFFFFF}});
         }},
        {"text", [] { return RoundTrips(WinWireText{"line one\nline two"}); }},
        {"destroyed",
         [] {
             // Two lists follow each other, so the second reads back only if the first stopped at
             // the right place.
             return RoundTrips(WinWireDestroyed{5, {7, 8}, {Msg(2), Msg(3)}});
         }},
        {"set long",
         [] {
             // The value uses the top bit as well as the lowest, so losing either half of the 64
             // bits would show.
             return RoundTrips(WinWireSetLong{9, -4, 0xFEED000000000001ull});
         }},
        {"former",
         [] {
             return RoundTrips(WinWireFormer{0, 0x8000000000000000ull});
         }},
        {"set text",
         [] {
             return RoundTrips(WinWireSetText{3, u"T\u00eftle"});
         }},
        {"find",
         [] {
             return RoundTrips(WinWireFind{1, u"Cls", 0, u""});
         }},
        {"command",
         [] {
             return RoundTrips(WinWireCommand{4, -1});
         }},
        {"changed",
         [] {
             return RoundTrips(WinWireChanged{0, 1, {Msg(4)}});
         }},
        {"set pos",
         [] {
             return RoundTrips(WinWireSetPos{1, 2, -3, 4, 5, -6, 0x40});
         }},
        {"active",
         [] {
             return RoundTrips(WinWireActive{10, 11});
         }},
        {"get",
         [] {
             return RoundTrips(WinWireGet{1, 2, 3, WIN_GET_REMOVE | WIN_GET_WAIT});
         }},
        {"timer",
         [] {
             return RoundTrips(WinWireTimer{1, 0x1000, 250, 0x7F00});
         }},
        {"timer set",
         [] {
             return RoundTrips(WinWireTimerSet{0x1001, 8});
         }},
        {"invalidate",
         [] {
             return RoundTrips(WinWireInvalidate{0, 1});
         }},
        {"validated",
         [] {
             return RoundTrips(WinWireValidated{0, 1, 1});
         }},
        {"box",
         [] {
             return RoundTrips(WinWireBox{1, 2, 3, 0x24, u"Caption", u"Text?"});
         }},
        {"boxes",
         [] {
             // The second box is default-made, so its initial values have to survive inside a list
             // too.
             return RoundTrips(WinWireBoxes{{WinWireBox{1, 2, 3, 4, u"a", u"b"}, WinWireBox{}}});
         }},
        {"box result",
         [] {
             return RoundTrips(WinWireBoxResult{3, -2});
         }},
        {"hook set",
         [] {
             return RoundTrips(WinWireHookSet{WH_KEYBOARD_LL, 0x5000});
         }},
        {"made",
         [] {
             return RoundTrips(WinWireMade{0x104, 0});
         }},
        {"hook next",
         [] {
             return RoundTrips(WinWireHookNext{7, 0x108});
         }},
        {"next",
         [] {
             return RoundTrips(WinWireNext{1, 0x10C, 0x5000, -99});
         }},
        {"id", [] { return RoundTrips(WinWireId{0x123456789ull}); }},
        {"quit", [] { return RoundTrips(WinWireQuit{-3}); }},
        {"name", [] { return RoundTrips(WinWireName{u"Veyra.Message"}); }},
        {"send",
         [] {
             return RoundTripsBy(WinWireSend{1, 2, 3, -4, SMTO_ABORTIFHUNG, 500}, WinPutSend,
                                 WinGetSend);
         }},
        {"post thread",
         [] {
             return RoundTripsBy(WinWirePostThread{0x1004, 0x8001, 1, -1}, WinPutPostThread,
                                 WinGetPostThread);
         }},
        {"reply",
         [] {
             return RoundTripsBy(WinWireReply{9, -9}, WinPutReply, WinGetReply);
         }},
        {"call proc",
         [] {
             return RoundTripsBy(
                 WinWireCallProc{WIN_PROC_TOKEN_TAG | 3, WinWireSend{1, 2, 3, 4, 0, 5}},
                 WinPutCallProc, WinGetCallProc);
         }},
        {"sent",
         [] {
             return RoundTripsBy(WinWireSent{77, Msg(5), 0}, WinPutSent, WinGetSent);
         }},
        {"msg wait",
         [] {
             // The lambda hides the further parameter of WinGetMsgWait, which the list test below
             // passes as 64, and the unary plus turns it into the plain function pointer that
             // template deduction needs.
             return RoundTripsBy(
                 WinWireMsgWait{{0x100, 0x104}, 250, QS_ALLINPUT, MWMO_WAITALL}, WinPutMsgWait,
                 +[](WireReader& r) { return WinGetMsgWait(r); });
         }},
        {"hook call",
         [] {
             return RoundTripsBy(
                 WinWireHookCall{1, 2, 3, WM_KEYUP, 0x75, 0, LLKHF_UP | LLKHF_INJECTED, 99},
                 WinPutHookCall, WinGetHookCall);
         }},
        {"hook done",
         [] {
             return RoundTripsBy(WinWireHookDone{4, 1}, WinPutHookDone, WinGetHookDone);
         }},
        {"answers",
         [] {
             // Five answers of different kinds, each with only some fields filled in; the rest
             // keep their initial values and have to compare equal as well.
             WinWireAnswer msg, quit, sent, result, local;
             msg.kind = WINR_MSG;
             msg.msg = Msg(6);
             msg.time = 1234;
             quit.kind = WINR_QUIT;
             quit.quit_code = -1;
             sent.kind = WINR_SENT;
             sent.wait_id = 12;
             sent.sent = WinWireSent{13, Msg(7), 1};
             result.kind = WINR_RESULT;
             result.result = -7;
             result.error = 1460;
             local.kind = WINR_CALL_LOCAL;
             local.proc = 0x4000;
             for (const WinWireAnswer& a : {msg, quit, sent, result, local})
                 for (bool in_send : {false, true}) {
                     // The sent answer has wait_id 12: it must come back as 12 in a send reply and
                     // as 0 in a get reply. The other fields are expected unchanged in both.
                     WinWireAnswer want = a;
                     if (!in_send) want.wait_id = 0; // a get reply does not carry it
                     WireWriter w;
                     WinPutAnswer(w, a, in_send);
                     WireReader r = WireReaderOf(w.buf);
                     // The order matters: WinGetAnswer has to run first, since ok and n describe
                     // the read only afterwards.
                     if (!(WinGetAnswer(r, in_send) == want) || !r.ok || r.n) return false;
                 }
             return true;
         }},
        {"wait answers",
         [] {
             // Nothing is assigned to retry, so it is sent with the kind a fresh WinWireWaitAnswer
             // starts with.
             WinWireWaitAnswer result, sent, retry;
             result.kind = WINW_RESULT;
             result.result = 1;
             sent.kind = WINW_SENT;
             sent.sent = WinWireSent{5, Msg(8), 0};
             for (const WinWireWaitAnswer& a : {result, sent, retry})
                 if (!RoundTripsBy(a, WinPutWaitAnswer, WinGetWaitAnswer)) return false;
             return true;
         }},
        {"create",
         [] {
             WinWireCreate c;
             c.cls = u"Cls";
             c.title = u"Title";
             c.style = 0x10000000;
             c.x = -1;
             c.cy = 20;
             c.parent = 0x104;
             c.id = 3;
             c.proc = 0x7000;
             return RoundTripsBy(c, WinPutCreate, WinGetCreate);
         }},
        {"info",
         [] {
             WinWireInfo i;
             i.pid = 0x100;
             i.cls = u"C";
             i.title = u"T";
             i.userdata = 5;
             i.proc = WIN_PROC_TOKEN_TAG | 1;
             i.left = -2;
             i.bottom = 800;
             i.owner = 0x108;
             i.invalid = 1;
             if (!RoundTripsBy(i, WinPutInfo, WinGetInfo)) return false;
             // OP_WIN_INFO's reply, with the record and without.
             WireWriter w, none;
             // The null pointer in the second call writes the reply for a record that was not
             // found.
             WinPutFound(w, &i);
             WinPutFound(none, nullptr);
             WinWireInfo back;
             WireReader r = WireReaderOf(w.buf), rn = WireReaderOf(none.buf);
             // Evaluated left to right: back is compared before the second read gets to use it.
             // Not found makes WinGetFound return false while the reader stays ok, so a missing
             // record is told apart from a broken frame.
             return WinGetFound(r, back) && back == i && !WinGetFound(rn, back) && rn.ok;
         }},
    };
    // EXPECT_TRUE is not fatal, so one failing record does not hide the others.
    for (const Case& c : cases)
        EXPECT_TRUE(c.check()) << c.name;
}

TEST(WindowWire, AListLongerThanItsFrameFails) {
    WireWriter w;
    WirePutU32(w, 1000000); // a count with nothing behind it
    WireReader r = WireReaderOf(w.buf);
    // The frame holds four bytes but claims a million handles. The read has to fail and leave the
    // list empty.
    WinWireHandles h = WinGet<WinWireHandles>(r);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(h.hwnds.empty());
    WireWriter many;
    WirePutU32(many, 65);
    WireReader rm = WireReaderOf(many.buf);
    // 65 handles are claimed against the 64 passed here, and none follow the count.
    WinGetMsgWait(rm, 64);
    EXPECT_FALSE(rm.ok);
}

} // namespace
