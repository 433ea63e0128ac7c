// The service's cache rebuilds on a phone: the appointment cache over a calendar of 2000
// appointments of which 50 recur (the lock screen waits for it), and the copy of the
// newest unread message from a store of 5000.
#include "ipc/link.h"
#include "message_cache.h"
#include "messaging/messaging_ops.h"
#include "pim/pim_ops.h"
#include "pim_caches.h"
#include "service_globals.h"
#include "test_phone.h"
#include "window/window.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr double kToday = 46094; // 2026-03-13

void FillCalendar() {
    for (int i = 0; i < 2000; i++) {
        PimWireAppointment a;
        a.start = a.pattern_start = kToday - 30 + i * 0.1;
        a.end = a.start + 0.05;
        a.recur = i % 40 == 0 ? PIM_RECUR_WEEKLY : PIM_RECUR_NONE;
        a.subject = u"Appointment";
        a.location = u"Room";
        WireWriter w;
        PimPutAppointment(w, a);
        LinkCall(OP_PIM_CAL_ADD, w);
    }
}

void FillMessages() {
    for (int i = 0; i < 5000; i++) {
        MsgWireArrival m;
        m.kind = MSG_STORE_SMS;
        m.from = u"5550100";
        m.subject = u"Message";
        m.flags = i == 0 ? 0 : 1; // the one unread is the oldest: the copy walks them all
        WireWriter w;
        MsgPutArrival(w, m);
        LinkCall(OP_MSG_ARRIVE, w);
    }
}

void BM_RebuildAppointments(benchmark::State& state) {
    for (auto _ : state)
        RebuildAppointments(6, 100, true, true);
}
BENCHMARK(BM_RebuildAppointments)->Unit(benchmark::kMillisecond);

void BM_CopyNewestMessage(benchmark::State& state) {
    for (auto _ : state)
        MapiStoreAction(u"SMS", MapiCopyNewest);
}
BENCHMARK(BM_CopyNewestMessage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TestPhone phone;
    if (!TestPhoneStart(phone)) {
        fprintf(stderr, "no phone\n");
        return 1;
    }
    TestPhoneCtl(phone, {"clock", "set", "2026-03-13T08:00:00"});
    TestPhoneCtl(phone, {"clock", "freeze"});
    FillCalendar();
    FillMessages();
    ResetServiceGlobals(g_service);
    HWND window = CreateWindowExW(0, u"STATIC", u"", 0, 0, 0, 1, 1, 0, 0, 0, nullptr);
    PoomLogon(window);
    benchmark::RunSpecifiedBenchmarks();
    PoomLogoff();
    benchmark::Shutdown();
    TestPhoneStop(phone);
    return 0;
}
