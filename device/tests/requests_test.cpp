// Every request and reply of the phone's link reads back as it was written: get is the
// inverse of put, and a message cut short is never taken for a whole one.
#include "ipc/ops.h"
#include "kernel/kernel_ops.h"
#include "pim/pim_ops.h"
#include "power/power_ops.h"
#include "process/process_ops.h"
#include "registry/registry_ops.h"
#include "screen/screen_ops.h"
#include "state/state_ops.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Round-trips a table of sample messages through encode, decode and encode again. Make wraps a
// typed value and its put and get functions into two closures with one common signature, so that
// Rows can hold structs of different types in one vector. The test walks that table and compares
// bytes rather than fields, so the structs need no equality operator. It then decodes the same
// bytes less the last one and expects the reader to report failure. No phone is started;
// everything happens in memory buffers.
struct Row {
    const char* name;
    std::function<void(WireWriter&)> put;                // a value with every field distinct
    std::function<void(WireReader&, WireWriter&)> reput; // get, then put what was read
};

// Captures everything by copy, so a row keeps its own value and functions after this call returns;
// only the name stays a pointer, which string literals satisfy. Put is called with exactly a
// writer and the value, and Get with a reader alone, so a function that takes a further argument
// has to be wrapped in a lambda, as the process handle rows do.
template <class T, class Put, class Get> Row Make(const char* name, T value, Put put, Get get) {
    return Row{name, [=](WireWriter& w) { put(w, value); },
               [=](WireReader& r, WireWriter& w) { put(w, get(r)); }};
}

// The three texts differ, so a get that mixed up two string fields would change the second
// encoding and be noticed.
const std::u16string kA = u"first", kB = u"second", kC = u"third";
const std::vector<uint8_t> kBytes = {1, 2, 3, 250};

// Builds the table afresh on each call. A struct whose put and get take a flag has one row per
// setting of the flag, because each setting has to be the inverse of itself. A new row should give
// neighbouring fields different values: with equal ones, a get that swapped them would go
// unnoticed.
std::vector<Row> Rows() {
    // Fixes the flag and returns a put of the shape Make expects. The inner lambda copies the
    // flag, as it lives on after this call has returned.
    auto pair = [](bool both) {
        return [both](WireWriter& w, const ScrPair& p) { ScrPutPair(w, p, both); };
    };
    // The reading half of pair. A row has to give both halves the same flag, or the reader would
    // look for a different number of fields than were written.
    auto getpair = [](bool both) { return [both](WireReader& r) { return ScrGetPair(r, both); }; };
    // Some values are chosen for their range. A get that kept only 32 bits of the sleep time would
    // turn 1 << 40 into 0, and the second encoding would differ. The name in the hello holds a
    // two-byte UTF-8 letter, so it is two letters but three bytes long.
    return {
        Make("hello", LinkHello{LINK_PROTOCOL_VERSION, 11, 12, LINK_CONTROL, "m\xc3\xa9"},
             LinkPutHello, LinkGetHello),
        Make("hello reply", LinkHelloReply{0x104, 0x1008}, LinkPutHelloReply, LinkGetHelloReply),
        Make("version", LinkVersion{7}, LinkPutVersion, LinkGetVersion),
        Make("sleep", LinkSleep{1ull << 40}, LinkPutSleep, LinkGetSleep),
        Make("clock", LinkClockSet{CLOCK_SET_LOCAL, -5}, LinkPutClockSet, LinkGetClockSet),
        Make("text", LinkText{"tick 1\nclock running\n"}, LinkPutText, LinkGetText),
        Make("error", LinkError{183}, LinkPutError, LinkGetError),
        Make("handle", KernHandle{0x104}, KernPutHandle, KernGetHandle),
        Make("handle arg", KernHandleArg{0x104, 3}, KernPutHandleArg, KernGetHandleArg),
        Make("event create", KernEventCreate{1, 2, kA}, KernPutEventCreate, KernGetEventCreate),
        Make("mutex create", KernMutexCreate{1, kA}, KernPutMutexCreate, KernGetMutexCreate),
        Make("created", KernCreated{183, 0x108}, KernPutCreated, KernGetCreated),
        Make("wait", KernWait{1, 500, {0x104, 0x108, 0x10C}}, KernPutWait, KernGetWait),
        Make("wait result", KernWaitResult{0x80, 6}, KernPutWaitResult, KernGetWaitResult),
        Make("exit code", KernExitCode{6, 259}, KernPutExitCode, KernGetExitCode),
        Make("start", ProcStart{PROC_SHELL_EXECUTE, kA, kB, kC, 5, 1}, ProcPutStart, ProcGetStart),
        Make("start result", ProcStartResult{2, 1, 0x104, 0x108, 0x10C}, ProcPutStartResult,
             ProcGetStartResult),
        Make("process list",
             ProcList{0,
                      {ProcEntry{0x100, 0x104, 2, 4321, 1, 9, LINK_PROGRAM, 1, "a.exe"},
                       ProcEntry{0x108, 0, 1, -1, 0, 259, LINK_CONTROL, 0, "ctl"}}},
             ProcPutList, ProcGetList),
        Make(
            "process handle", ProcHandleArg{0x104, 7},
            [](WireWriter& w, const ProcHandleArg& h) { ProcPutHandleArg(w, h, true); },
            [](WireReader& r) { return ProcGetHandleArg(r, true); }),
        Make(
            "process handle alone", ProcHandleArg{0x104, 0},
            [](WireWriter& w, const ProcHandleArg& h) { ProcPutHandleArg(w, h, false); },
            [](WireReader& r) { return ProcGetHandleArg(r, false); }),
        Make("process value", ProcValue{5, 0x104}, ProcPutValue, ProcGetValue),
        Make("started list", ProcStartedList{0, {ProcStartRecord{99, kA, kB, kC, 1, 2}}},
             ProcPutStartedList, ProcGetStartedList),
        Make("power status", PowerStatus{1, 80}, PowerPutStatus, PowerGetStatus),
        Make("power value", PowerValue{42}, PowerPutValue, PowerGetValue),
        Make("led", PowerLedSet{1, 2}, PowerPutLedSet, PowerGetLedSet),
        Make("screen pair", ScrPair{3, 4}, pair(true), getpair(true)),
        Make("screen one", ScrPair{3, 0}, pair(false), getpair(false)),
        Make("touch", ScrTouch{TOUCH_MOVE, -3, 800}, ScrPutTouch, ScrGetTouch),
        Make("drag", ScrDrag{1, 2, 3, 4, 300}, ScrPutDrag, ScrGetDrag),
        Make("input state", ScrInputState{0x104, 2, 0x72, 0x10}, ScrPutInputState,
             ScrGetInputState),
        Make(
            "pim pair", PimPair{5, 6}, [](WireWriter& w, const PimPair& p) { PimPutPair(w, p); },
            [](WireReader& r) { return PimGetPair(r); }),
        Make("pim find", PimFind{kA, 3}, PimPutFind, PimGetFind),
        Make("pim value", PimValue{1, kBytes}, PimPutValue, PimGetValue),
        Make("contact", PimContact{kA, kB, kC, kBytes}, PimPutContact, PimGetContact),
        Make("contacts", PimList{{PimListEntry{1, kA, kB, kC, 4}, PimListEntry{2, kC, kB, kA, 0}}},
             PimPutList, PimGetList),
        Make("contact delete", PimDelete{0, kA}, PimPutDelete, PimGetDelete),
        Make("failing watch", StateValueName{kA, kB}, StatePutValueName, StateGetValueName),
        Make("reg open", RegOpenRequest{2, kA, 1}, RegPutOpenRequest, RegGetOpenRequest),
        Make("reg opened", RegOpenReply{0, 77, 2}, RegPutOpenReply, RegGetOpenReply),
        Make("reg open failed", RegOpenReply{2, 0, 0}, RegPutOpenReply, RegGetOpenReply),
        Make("reg value", RegValueRef{3, kA, kB}, RegPutValueRef, RegGetValueRef),
        Make("reg value reply", RegValueReply{0, 4, kBytes}, RegPutValueReply, RegGetValueReply),
        Make("reg set", RegSetRequest{RegValueRef{3, kA, kB}, 4, kBytes}, RegPutSetRequest,
             RegGetSetRequest),
        Make("reg name", RegKeyName{3, kA}, RegPutKeyName, RegGetKeyName),
        Make(
            "reg index", RegKeyIndex{3, 9},
            [](WireWriter& w, const RegKeyIndex& k) { RegPutKeyIndex(w, k); },
            [](WireReader& r) { return RegGetKeyIndex(r); }),
        Make("reg enum key", RegEnumKeyReply{0, kA}, RegPutEnumKeyReply, RegGetEnumKeyReply),
        Make("reg enum value", RegEnumValueReply{0, kA, 3, kBytes}, RegPutEnumValueReply,
             RegGetEnumValueReply),
        Make("reg notify", RegNotifyRequest{RegValueRef{3, kA, kB}, 0x10, 0x8001, 5, 1, 2, 0xFF, 9},
             RegPutNotifyRequest, RegGetNotifyRequest),
        Make("reg notify reply", RegNotifyReply{0, 0x104}, RegPutNotifyReply, RegGetNotifyReply),
        Make(
            "reg batch", RegNotifyBatch{0x104, 100, 1000},
            [](WireWriter& w, const RegNotifyBatch& b) { RegPutNotifyBatch(w, b); },
            [](WireReader& r) { return RegGetNotifyBatch(r); }),
    };
}

// Cutting a single byte is the smallest possible loss, so it is the last field read that must
// notice it.
TEST(LinkRequests, EveryStructReadsBackAsWrittenAndRefusesAShortMessage) {
    for (const Row& row : Rows()) {
        // Every row runs in this one test, so the trace is what tells which row a failure belongs
        // to.
        SCOPED_TRACE(row.name);
        WireWriter first;
        row.put(first);
        WireReader r = WireReaderOf(first.buf);
        // A second writer, so that the first encoding stays untouched for the comparison below.
        WireWriter again;
        row.reput(r, again);
        EXPECT_TRUE(r.ok);
        // The ok flag alone would miss a get that forgets a trailing field: such a read succeeds,
        // but leaves bytes over in n.
        EXPECT_EQ(r.n, 0u) << "get read less than put wrote";
        EXPECT_EQ(again.buf, first.buf) << "get is not the inverse of put";
        // The cut below steps back from the end, which is undefined on an empty buffer. This check
        // is fatal and ends the whole test, not just the row.
        ASSERT_FALSE(first.buf.empty());
        std::vector<uint8_t> cut(first.buf.begin(), first.buf.end() - 1);
        WireReader short_reader = WireReaderOf(cut);
        WireWriter ignored;
        // A get returns a struct even when its input runs out, and put then writes whatever it
        // holds. Those bytes do not matter; only the state of the reader is checked.
        row.reput(short_reader, ignored);
        EXPECT_FALSE(short_reader.ok) << "a message cut short was read as whole";
    }
}

} // namespace
