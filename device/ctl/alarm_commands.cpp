// alarm: the phone's next alarm as its clock program keeps it, a local time in
// HKCU\System\State\Shell\Alarms "Next" (an 8-byte FILETIME).
#include "ctl/ctl.h"

#include "registry/registry.h"
#include "time/time.h"

#include <cstdio>

namespace {

// CmdAlarm chooses by the words: none shows the alarm, "set" stores one, "clear" deletes it, and
// anything else gets the usage. Setting turns the text into a FILETIME and writes its 64-bit value
// low byte first; showing joins the eight bytes again and prints a time in a form that "set" takes
// back. The actions share only this key and the value name "Next", so SetAlarm and ShowAlarm must
// keep the same byte order. A missing key counts as no alarm, not as a failure.
const char16_t* kAlarmsKey = u"System\\State\\Shell\\Alarms";

// YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS.
bool ParseLocalTime(const std::string& text, FILETIME* ft) {
    CtlTime t;
    if (!CtlParseTime(text, CTL_MINUTES | CTL_SECONDS, &t)) return false;
    SYSTEMTIME st{};
    st.wYear = (WORD)t.year;
    st.wMonth = (WORD)t.month;
    st.wDay = (WORD)t.day;
    st.wHour = (WORD)t.hour;
    st.wMinute = (WORD)t.minute;
    st.wSecond = (WORD)t.second;
    // CtlParseTime leaves the year's bounds to its caller and none are set here, so a date the
    // conversion refuses also counts as not a time.
    return SystemTimeToFileTime(&st, ft) != 0;
}

int SetAlarm(const std::string& when) {
    FILETIME ft{};
    if (!ParseLocalTime(when, &ft))
        return CtlFail("not a time: " + when + " (YYYY-MM-DDTHH:MM[:SS])");
    BYTE bytes[8];
    const unsigned long long v = ((unsigned long long)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    // Low byte first: 0x01DC000000000002 becomes 02 00 00 00 00 00 DC 01.
    for (int i = 0; i < 8; i++)
        bytes[i] = (BYTE)(v >> (8 * i));
    HKEY key = 0;
    // Opens the key when it exists and creates it otherwise, so the first alarm needs no key made
    // beforehand.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kAlarmsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return CtlFail("the phone's registry refused the alarm");
    const LONG e = RegSetValueExW(key, u"Next", 0, REG_BINARY, bytes, sizeof bytes);
    RegCloseKey(key);
    return e == ERROR_SUCCESS ? 0 : CtlFail("the phone's registry refused the alarm");
}

int ClearAlarm() {
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kAlarmsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return 0; // no alarm to clear
    const LONG e = RegDeleteValueW(key, u"Next");
    RegCloseKey(key);
    return e == ERROR_SUCCESS || e == ERROR_FILE_NOT_FOUND
               ? 0
               : CtlFail("the alarm could not be cleared");
}

int ShowAlarm() {
    BYTE bytes[8] = {};
    DWORD type = 0, size = sizeof bytes;
    HKEY key = 0;
    bool read = false;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kAlarmsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        // A value longer than eight bytes fails the query and a shorter one fails the size test;
        // both then show as "none".
        read = RegQueryValueExW(key, u"Next", nullptr, &type, bytes, &size) == ERROR_SUCCESS &&
               size == sizeof bytes;
        RegCloseKey(key);
    }
    unsigned long long v = 0;
    for (int i = 7; i >= 0; i--)
        v = (v << 8) | bytes[i];
    FILETIME ft{(DWORD)v, (DWORD)(v >> 32)};
    SYSTEMTIME st{};
    if (!read || !FileTimeToSystemTime(&ft, &st)) {
        printf("none\n");
        return 0;
    }
    printf("%04u-%02u-%02uT%02u:%02u:%02u\n", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
           st.wSecond);
    return 0;
}

int CmdAlarm(const CtlArgs& args) {
    if (args.empty()) return ShowAlarm();
    if (args[0] == "set" && args.size() == 2) return SetAlarm(args[1]);
    if (args[0] == "clear" && args.size() == 1) return ClearAlarm();
    return CtlUsage("alarm");
}

} // namespace

CTL_COMMAND("alarm", "alarm [set YYYY-MM-DDTHH:MM[:SS] | clear]",
            "show, set or clear the phone's next alarm (local time)", CmdAlarm);
