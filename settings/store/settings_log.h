// The settings program's log: "veyra Settings.log" in its folder, made at every start
// whatever DebugOn says, without byte-order mark or older copies; lines
// "hh:mm:ss \t<text>" ending CR LF. And the first-run notices.
#pragma once

#include "common/log.h"

inline constexpr const WCHAR SETTINGS_LOG_NAME[] = u"veyra Settings.log";

extern LogFile g_settings_log;

// The path rule of OpenTextFile; a path that does not fit leaves the log closed.
void OpenSettingsLogFile(LogFile& log, LPCWSTR name);
// One line, cut so that it fits 260 characters with its CR LF.
void WriteSettingsLogLine(LogFile& log, LPCWSTR text);
// Makes g_settings_log the common library's log, written through WriteSettingsLogLine,
// with the loaded DebugOn as its debug flag.
void InstallSettingsLog();

// The two notices of a first run: the free-distribution one, then the warranty.
void SplashFreeware();
