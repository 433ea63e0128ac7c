// One weather refresh of the readers that do the most work, on a phone with the theme
// installed: the home screen's two databases, Spb Weather's 51 day values and a seven-day
// WeatherPanel file. They run on the interface thread when the worker could not start, so
// they are read against the 66 ms frame.
#include "lock_globals.h"
#include "test_phone.h"
#include "weather.h"
#include "weather_fixtures.h"

#include "common/tests/test_display.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>

namespace {

void BM_ReadManilaWeather(benchmark::State& state) {
    for (auto _ : state)
        ReadManilaWeather(g_lock);
}
BENCHMARK(BM_ReadManilaWeather)->Unit(benchmark::kMicrosecond);

void BM_ReadSpbWeather(benchmark::State& state) {
    for (auto _ : state)
        ReadSpbWeather(g_lock);
}
BENCHMARK(BM_ReadSpbWeather)->Unit(benchmark::kMicrosecond);

void BM_ReadWeatherPanel(benchmark::State& state) {
    for (auto _ : state)
        ReadWeatherPanel(g_lock);
}
BENCHMARK(BM_ReadWeatherPanel)->Unit(benchmark::kMicrosecond);

void Fill(TestPhone& phone) {
    WriteManilaWeather(phone, u"AAA001,BBB002", 2, 1, {{"AAA001", "1"}, {"BBB002", "2"}},
                       {{"2", "Friday", "7", "68", "50", "20", "10"}}, {});
    std::vector<std::u16string> days;
    for (int d = 0; d < 51; d++)
        days.push_back(u"fd=20260313;fhr=" + std::u16string(d % 2 ? u"13" : u"6") +
                       u";thi=14;tlo=6;sc=9;un=0;");
    WriteSpbWeather(0, 0, 5, days);
    std::ostringstream file;
    for (int day = 46094 - 3; day < 46094 + 4; day++) {
        file << day << "\r\n68\r\n50\r\nx\r\nx\r\n3\r\n";
        for (int i = 0; i < 11; i++)
            file << "-\r\n";
    }
    WriteWeatherPanel(phone, {{u"Oslo", 0}}, 0, 0, file.str());
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TestPhone phone;
    if (!TestPhoneStart(phone, "default", true)) {
        fprintf(stderr, "lockscreen_weather_bench: no phone\n");
        return 1;
    }
    TestPhoneCtl(phone, {"clock", "set", "2026-03-13T09:05:00"});
    TestPhoneCtl(phone, {"clock", "freeze"});
    ResetLockGlobals(g_lock);
    MakeTestDisplay(g_lock.display, 480, 800);
    std::u16string dir = u"\\Program Files\\Veyra";
    std::copy(dir.begin(), dir.end(), g_lock.InstallDir);
    Fill(phone);
    benchmark::RunSpecifiedBenchmarks();
    ResetLockGlobals(g_lock);
    TestPhoneStop(phone);
    benchmark::Shutdown();
    return 0;
}
