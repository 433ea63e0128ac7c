// Checking a PIN against the stored value: the four plain digits older versions stored,
// and the salted record (its cost is the hash's, by design). The peak memory the process
// reached is reported with each.
#include "password.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_VerifyLegacy(benchmark::State& state) {
    const BYTE legacy[4] = {'1', '2', '3', '4'};
    for (auto _ : state)
        benchmark::DoNotOptimize(VerifyPassword(legacy, sizeof legacy, u"1234"));
    state.counters["peak_kB"] = (double)PeakKilobytes();
}
BENCHMARK(BM_VerifyLegacy);

void BM_VerifyRecord(benchmark::State& state) {
    BYTE record[PASSWORD_RECORD_BYTES];
    if (!MakePasswordRecord(u"1234", record)) {
        state.SkipWithError("no record");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(VerifyPassword(record, sizeof record, u"1234"));
    state.counters["peak_kB"] = (double)PeakKilobytes();
}
BENCHMARK(BM_VerifyRecord)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
