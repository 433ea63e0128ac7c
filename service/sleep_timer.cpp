// The sleep timer: the stored end time armed in the system's notification queue, whose
// named event a listener thread waits for; at the time the player is paused and closed
// and timer 1047 locks and powers off.
#include "protocol/protocol.h"
#include "running_programs.h"
#include "service_globals.h"
#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"
#include "service_start.h"
#include "shell/shell.h"

#include <cstring>
#include <vector>

namespace {

constexpr WCHAR kNamedEventPrefix[] = u"\\\\.\\Notifications\\NamedEvents\\";
constexpr WCHAR kSleepTimerValue[] = u"SleepTimer";
constexpr int64_t kMinimumAhead = 50000000; // 5 s in 100-ns units
constexpr DWORD kListenerStopMs = 2000;
constexpr UINT kSleepFiredMs = 2000;

int64_t FileTimeValue(const FILETIME& ft) {
    return (int64_t)(((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime);
}

int64_t LocalNow() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return FileTimeValue(ft);
}

// The stored end time; false when the key or the 8 bytes cannot be read.
bool ReadSleepTimer(HKEY key, FILETIME* out) {
    BYTE data[8] = {};
    DWORD type = 0, size = sizeof data;
    if (RegQueryValueExW(key, kSleepTimerValue, nullptr, &type, data, &size) != ERROR_SUCCESS ||
        size != sizeof data)
        return false;
    memcpy(&out->dwLowDateTime, data, 4);
    memcpy(&out->dwHighDateTime, data + 4, 4);
    return true;
}

bool OpenSettings(HKEY* key) {
    DWORD disposition = 0;
    return RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, (LPWSTR)u"", 0, KEY_ALL_ACCESS,
                           nullptr, key, &disposition) == ERROR_SUCCESS;
}

bool ApplicationOf(LPCWSTR event_name, WCHAR* out, size_t chars) {
    int n = swprintf(out, chars, u"%s%s", kNamedEventPrefix, event_name);
    return n > 0 && (size_t)n < chars;
}

// The time has come for a timer still stored: deleted or moved in the settings since
// it was armed, the notification is stale.
bool SleepTimeHasCome() {
    HKEY key = 0;
    if (!OpenSettings(&key)) return false;
    FILETIME stored{};
    bool ok = ReadSleepTimer(key, &stored);
    RegCloseKey(key);
    return ok && FileTimeValue(stored) - LocalNow() <= kMinimumAhead;
}

DWORD WINAPI TimerEventListener(LPVOID param) {
    HANDLE* events = (HANDLE*)param;
    ServiceGlobals& g = g_service;
    for (;;) {
        ResetEvent(events[0]);
        DWORD r = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (r == WAIT_OBJECT_0 + 1) {
            DebugLog(u"Timer Notification: quit");
            return 0;
        }
        if (r != WAIT_OBJECT_0) {
            // Only invalid events fail a wait: end rather than spin.
            WriteServiceLog(u"Error: TimerEventListener");
            return 0;
        }
        if (!SleepTimeHasCome()) {
            DebugLog(u"Timer Notification: cancelled");
            continue;
        }
        if (g.DisplayOff) StartUnattendedMode();
        if (g.DebugOn) {
            DebugLog(u"Timer Notification");
            Vibrate(150);
        }
        PausePlayerAndClose();
        SetTimer(g.ServiceWindow, TIMER_SLEEP_FIRED, kSleepFiredMs, nullptr);
    }
}

} // namespace

HRESULT AddTimer(LPCWSTR event_name) {
    HKEY key = 0;
    if (!OpenSettings(&key)) return E_FAIL;
    FILETIME stored{};
    if (!ReadSleepTimer(key, &stored)) {
        RegCloseKey(key);
        return E_FAIL;
    }
    HRESULT result = E_FAIL;
    WCHAR application[MAX_PATH] = {};
    SYSTEMTIME st{};
    int64_t ahead = FileTimeValue(stored) - LocalNow();
    if (ahead < kMinimumAhead) {
        RegDeleteValueW(key, kSleepTimerValue);
    } else if (!FileTimeToSystemTime(&stored, &st) ||
               !ApplicationOf(event_name, application, MAX_PATH)) {
        RegDeleteValueW(key, kSleepTimerValue);
        DebugLog(u"AddTimer failed");
    } else {
        DebugLog(u"AddTimer %d.%d.%d", st.wHour, st.wMinute, st.wSecond);
        CE_NOTIFICATION_TRIGGER trigger{};
        trigger.dwSize = sizeof trigger;
        trigger.dwType = CNT_TIME;
        trigger.lpszApplication = application;
        trigger.lpszArguments = nullptr;
        trigger.stStartTime = st;
        HANDLE h = CeSetUserNotificationEx(0, &trigger, nullptr);
        if (h) {
            CloseHandle(h);
            result = S_OK;
        } else {
            RegDeleteValueW(key, kSleepTimerValue);
            DebugLog(u"AddTimer failed");
        }
    }
    DebugLog(u"AddTimer %s(%d)", application, (int)result);
    RegCloseKey(key);
    return result;
}

// Removes the service's own notifications only: another program's stay. A removal that
// fails is logged and the rest go on; the result tells whether all went.
int ClearUserNotifications(LPCWSTR event_name) {
    DebugLog(u"Clearing TimerNotification");
    WCHAR own[MAX_PATH];
    if (!ApplicationOf(event_name, own, MAX_PATH)) return 0;
    DWORD count = 0;
    if (!CeGetUserNotificationHandles(nullptr, 0, &count)) {
        DebugLog(u"CeGetUserNotificationHandles failed <%d>!", GetLastError());
        return 0;
    }
    if (count == 0) return 1;
    DebugLog(u"Clearing TimerNotification %d", count);
    std::vector<HANDLE> handles(count);
    DWORD got = 0;
    if (!CeGetUserNotificationHandles(handles.data(), count, &got)) {
        DebugLog(u"CeGetUserNotificationHandles failed!");
        return 0;
    }
    int result = 1;
    for (DWORD i = 0; i < got && i < count; i++) {
        DWORD size = 0;
        CeGetUserNotification(handles[i], 0, &size, nullptr);
        if (size == 0) continue;
        std::vector<BYTE> buffer(size, 0);
        if (!CeGetUserNotification(handles[i], size, &size, buffer.data())) {
            DebugLog(u"CeGetUserNotification failed!");
            continue;
        }
        auto* header = (CE_NOTIFICATION_INFO_HEADER*)buffer.data();
        LPCWSTR app = header->pcent ? header->pcent->lpszApplication : nullptr;
        if (!app || _wcsicmp(app, own) != 0) continue;
        if (!CeClearUserNotification(handles[i])) {
            WriteServiceLog(u"CeClearUserNotification <%s> failed <%d>!", app, GetLastError());
            result = 0;
        }
    }
    DebugLog(u"Cleared TimerNotification");
    return result;
}

int StartTimerEventListener(HANDLE* events, HANDLE* thread) {
    DebugLog(u"StartTimerEventListener");
    *thread = 0;
    if (!events || !events[0] || !events[1]) return 0;
    *thread = CreateThread(nullptr, 0, TimerEventListener, events, 0, nullptr);
    return 0;
}

// The stop stays set until the listener has seen it, so one in the middle of its work
// still ends; it is terminated only past the wait.
int StopTimerEventListener(HANDLE* events, HANDLE* thread) {
    DebugLog(u"StopTimerEventListener");
    if (!thread || !*thread) return 0;
    if (events && events[1]) SetEvent(events[1]);
    if (WaitForSingleObject(*thread, kListenerStopMs) != WAIT_OBJECT_0) {
        WriteServiceLog(u"TimerEventListener did not end: terminated");
        TerminateThread(*thread, 0);
    }
    if (events && events[1]) ResetEvent(events[1]);
    CloseHandle(*thread);
    *thread = 0;
    return 0;
}

void EndSleepTimer() {
    ServiceGlobals& g = g_service;
    ClearUserNotifications(SLEEP_TIMER_EVENT);
    if (g.SleepTimerListener) StopTimerEventListener(g.SleepTimerEvents, &g.SleepTimerListener);
    for (HANDLE& e : g.SleepTimerEvents) {
        if (e) CloseHandle(e);
        e = 0;
    }
}
