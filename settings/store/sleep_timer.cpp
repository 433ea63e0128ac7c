// The sleep timer's end time and its hand-over to the service.
#include "sleep_timer.h"

#include "programs.h"
#include "store_ui.h"
#include "store_values.h"

#include "common/log.h"
#include "protocol/protocol.h"

#include "registry/registry.h"
#include "time/time.h"

#include <cstring>

namespace {

// FILETIME counts units of 100 ns, ten million to the second: 3600 seconds make 36,000,000,000 and
// 60 make 600,000,000.
constexpr uint64_t kHour = 36000000000ull;
constexpr uint64_t kMinute = 600000000ull;

} // namespace

bool ComputeSleepTimerEnd(int hour_offset, int minute_offset, int wheel_step) {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    // Joined into 64 bits so that the addition carries from the low half into the high one.
    uint64_t end = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    // Wheel offsets are negative when turned forward: -120 with a step of 40 gives 3. Division
    // drops a partial step, so -50 gives 1, and a step of 0 gives 0 instead of dividing by it.
    int hours = wheel_step ? -hour_offset / wheel_step : 0;
    int minutes = wheel_step ? -minute_offset / wheel_step : 0;
    if (hours > 0) end += (uint64_t)hours * kHour;
    if (minutes > 0) end += (uint64_t)minutes * kMinute;
    // Stored low byte first, the way a FILETIME lies in memory on a little-endian machine.
    for (size_t i = 0; i < SLEEP_TIMER_BYTES; i++)
        g_values.SleepTimer[i] = (BYTE)(end >> (8 * i));
    return hours > 0 || minutes > 0;
}

HRESULT SaveSleepTimer() {
    HKEY key = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return E_FAIL;
    LONG e =
        RegSetValueExW(key, u"SleepTimer", 0, REG_BINARY, g_values.SleepTimer, SLEEP_TIMER_BYTES);
    RegFlushKey(key);
    RegCloseKey(key);
    return (HRESULT)e;
}

HRESULT DeleteSleepTimer() {
    HKEY key = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return E_FAIL;
    // The result is ignored, so a value that was not there also counts as deleted.
    RegDeleteValueW(key, u"SleepTimer");
    RegCloseKey(key);
    return 0;
}

// The order matters: the message carries no time, so the end must be stored before the service is
// told.
bool ArmSleepTimer(int hour_offset, int minute_offset, int wheel_step) {
    if (!ComputeSleepTimerEnd(hour_offset, minute_offset, wheel_step)) return false;
    if (SaveSleepTimer() != 0) return false;
    if (StoreDebugOn()) WriteLog(u"WM_ADD_SLEEPTIMER");
    return PostToServiceWindow(WM_ADD_SLEEPTIMER, 0);
}

void CancelSleepTimer() {
    memset(g_values.SleepTimer, 0, sizeof g_values.SleepTimer);
    DeleteSleepTimer();
    PostToServiceWindow(WM_ADD_SLEEPTIMER, 0);
    // The refresh callback may be unset, in which case no label is redrawn.
    const StoreUi& ui = GetStoreUi();
    if (ui.refresh) ui.refresh(StoreRefresh::UpdateSleepTimerLabel);
}
