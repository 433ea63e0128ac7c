// The settings program's log lines and its first-run notices.
#include "settings_log.h"

#include "store_values.h"
#include "text_file.h"

#include "common/host.h"
#include "protocol/suite_texts.h"

#include "file/files.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "time/time.h"
#include "window/msgbox.h"

LogFile g_settings_log;

void OpenSettingsLogFile(LogFile& log, LPCWSTR name) {
    OpenFreshLogFile(log, name);
}

void WriteSettingsLogLine(LogFile& log, LPCWSTR text) {
    if (!log.file) return;
    SYSTEMTIME t{};
    GetLocalTime(&t);
    WCHAR line[LogLineLimit];
    int n = swprintf(line, LogLineLimit, u"%02d:%02d:%02d \t", t.wHour, t.wMinute, t.wSecond);
    if (n < 0) n = 0;
    size_t room = LogLineLimit - 2 - (size_t)n; // CR LF; no terminator is written
    size_t len = text ? wcsnlen(text, room) : 0;
    for (size_t i = 0; i < len; i++)
        line[n + i] = text[i];
    line[n + len] = u'\r';
    line[n + len + 1] = u'\n';
    DWORD written = 0;
    WriteFile(log.file, line, (DWORD)((n + len + 2) * 2), &written, nullptr);
}

void InstallSettingsLog() {
    g_common_host.log = &g_settings_log;
    g_common_host.write_line = WriteSettingsLogLine;
    g_common_host.debug_on = &g_values.DebugOn;
}

void SplashFreeware() {
    const UINT flags = MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND;
    MessageBoxW(0, FIRST_RUN_FREE_TEXT, SUITE_CAPTION, flags);
    MessageBoxW(0, FIRST_RUN_WARRANTY_TEXT, SUITE_CAPTION, flags);
}
