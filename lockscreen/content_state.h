// The state of the clock, date and alarm line, of the status bar and of the charging
// screen: what was last shown, so each update rebuilds only what changed.
#pragma once

#include "base/types.h"
#include "common/display.h"
#include "common/image.h"

constexpr size_t MINUTE_TEXT_CHARS = 10;
constexpr size_t ALARM_LINE_CHARS = 100;
constexpr size_t OPERATOR_TEXT_CHARS = 260;
constexpr WORD CLOCK_NONE = 255; // no hour, minute or hand index drawn yet

struct LockClockState {
    BYTE LeadingBlank = 0; // the style has a b image: a leading zero of the hour is blank
    WCHAR LastTimeText[20] = u"";
    // The characters the clock images were last loaded for (the blanked hour included),
    // compared with the new ones rather than the raw text.
    WCHAR LastClockChars[20] = u"";
    WORD LastClockHour = CLOCK_NONE, LastMinute = CLOCK_NONE, LastHourIndex = CLOCK_NONE;
    Image SmallClockImage;
    WCHAR LastSmallTime[20] = u"";
    WCHAR LastMinuteText[MINUTE_TEXT_CHARS] = u"";
    WCHAR LastDateText[50] = u"";
    WCHAR AlarmTimeText[20] = u""; // empty: no alarm
    ULONGLONG AlarmFileTime = 0;   // local time, 100-ns units since 1601
};

struct LockStatusState {
    WCHAR OperatorText[OPERATOR_TEXT_CHARS] = u"";
    Image OperatorImage; // the operator line, its logo or the flight-mode picture
    LONG OperatorX = 0;
    BYTE HasService = 0;
    Image BatteryTextImage; // the level as text, with DigitalBattery
    Brush BatteryBrush;     // the bar's colour, without it

    // The charging screen beyond the three battery pieces of the graphics.
    double BatteryFillWidth = 0.0;
    Image BatteryFillImage, BatteryPlugImage;
};
