// The settings program's log lines and its first-run notices.
#include "settings_log.h"

#include "store_values.h"
#include "text_file.h"
#include "theme_swap.h"

#include "common/host.h"
#include "protocol/suite_texts.h"

#include "file/files.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "time/time.h"
#include "window/msgbox.h"

LogFile g_settings_log;

namespace {
void ThemeSwapLine(LPCWSTR text) {
    WriteSettingsLogLine(g_settings_log, text);
}
} // namespace

void OpenSettingsLogFile(LogFile& log, LPCWSTR name) {
    OpenFreshLogFile(log, name);
    // The recovery of a theme swap runs before anything else and always says what it did.
    if (&log == &g_settings_log) g_theme_swap_log = ThemeSwapLine;
}

void WriteSettingsLogLine(LogFile& log, LPCWSTR text) {
    if (!log.file) return;
    SYSTEMTIME t{};
    GetLocalTime(&t);
    WCHAR head[16];
    swprintf(head, 16, u"%02d:%02d:%02d \t", t.wHour, t.wMinute, t.wSecond);
    WriteLogLineAfter(log, head, text, LogLineLimit); // CR LF; no terminator is written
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
