// Option setters and format pickers with their value labels.
#include "value_labels.h"

#include "label_styles.h"
#include "settings_globals.h"
#include "status_bar.h"

#include "store_reset.h"
#include "store_ui.h"

#include "text/wcase.h"
#include "text/wprintf.h"
#include "text/wstring.h"
#include "time/format.h"

namespace {

// The rows that show the labels.
constexpr ItemLocator kWeatherRow{2, 8}, kDisplayModeRow{12, 1}, kTextSizeRow{6, 8},
    kAlignRow{3, 5}, kSliderRow{6, 1}, kPasswordTimeRow{0, 2}, kClockRow{2, 2}, kClock2Row{2, 4},
    kDateRow{2, 0}, kAptTimeRow{3, 7}, kAptDateRow{3, 6};

// Besides choosing the case in Def, the value indexes CustomPreset and HasCustomPreset, so those
// arrays need a slot for each picker.
enum Picker {
    PickClockPath,
    PickClock2Path,
    PickDateFormat,
    PickTimeFormat,
    PickTime2Format,
    PickAptTimeFormat,
    PickAptDateFormat,
};

// The setting points into g_values, so writing through it changes the live setting. The chars
// field bounds both the copy and the comparison, and count is the number of options offered.
struct PickerDef {
    WCHAR* setting;
    size_t chars;
    int count;
    bool ignore_case;
};

// Any value without a case of its own is handled as the appointment date format.
PickerDef Def(int picker) {
    SettingsValues& v = g_values;
    switch (picker) {
    case PickClockPath:
        return {v.ClockPath, 50, 6, true};
    case PickClock2Path:
        return {v.Clock2Path, 50, 6, true};
    case PickDateFormat:
        return {v.DateFormat, 50, 3, false};
    case PickTimeFormat:
        return {v.TimeFormat, 20, 3, false};
    case PickTime2Format:
        return {v.Time2Format, 20, 3, false};
    case PickAptTimeFormat:
        return {v.AppointmentTimeFormat, 20, 3, true};
    default:
        return {v.AppointmentDateFormat, 50, 3, true};
    }
}

// Both clock paths share one list and both time formats another, which is why a custom text is
// kept per picker and not in these lists. The index is not checked here; Pick brings it into range
// first.
const WCHAR* SharedPreset(int picker, int index) {
    OptionTexts& o = g_settings.options;
    switch (picker) {
    case PickClockPath:
    case PickClock2Path:
        return o.ClockPathPresets[index];
    case PickDateFormat:
        return o.DateFormatPresets[index];
    case PickTimeFormat:
    case PickTime2Format:
        return o.TimeFormatPresets[index];
    case PickAptTimeFormat:
        return o.AptTimeFormatPresets[index];
    default:
        return o.AptDateFormatPresets[index];
    }
}

bool Same(const PickerDef& d, const WCHAR* a, const WCHAR* b) {
    return d.ignore_case ? _wcsnicmp(a, b, d.chars) == 0 : wcsncmp(a, b, d.chars) == 0;
}

// Turns an index, or the request to find the stored text, into a valid option and writes that
// option's text to the setting. Example: a stored date format that matches none of the 3 options
// is copied to CustomPreset, the index becomes 2, and PickerPreset then returns that same text, so
// the setting keeps its value.
int Pick(int picker, int index) {
    PickerDef d = Def(picker);
    OptionTexts& o = g_settings.options;
    if (index == PICKER_FIND_STORED) {
        index = -1;
        // Stops at the first match. The search goes through PickerPreset, so a custom text stored
        // earlier is compared in the last slot, in place of the shared preset there.
        for (int i = 0; i < d.count && index < 0; i++)
            if (Same(d, PickerPreset(picker, i), d.setting)) index = i;
        if (index < 0) {
            StringCchCopyW(o.CustomPreset[picker], 50, d.setting);
            o.HasCustomPreset[picker] = 1;
            index = d.count - 1;
        }
    }
    // An index out of range goes to the first option, not to the nearest one: with 3 options, 3
    // becomes 0.
    if (index < 0 || index >= d.count) index = 0;
    WCHAR chosen[50];
    StringCchCopyW(chosen, 50, PickerPreset(picker, index));
    // Bounded by the setting's own size: a time format keeps at most 19 characters and the
    // terminator.
    StringCchCopyW(d.setting, d.chars, chosen);
    return index;
}

Image& LabelAt(ItemLocator at) {
    return g_settings.images.ItemLabels[at.category][at.item];
}

// A name from a table, or an empty label for an index past its end.
template <size_t N>
void OptionLabel(ItemLocator at, const WCHAR (*names)[N], int count, int index, LabelStyle style) {
    // Count must not exceed the rows of the table; the template only deduces the row width.
    RenderLabel(LabelAt(at), index >= 0 && index < count ? names[index] : u"", style);
}

// "format\nsample" of a time or date picture; an output that fails is an empty sample.
void RenderSample(ItemLocator at, const WCHAR* format, const WCHAR* sample) {
    WCHAR text[128];
    _snwprintf(text, 128, u"%s\n%s", format, sample);
    RenderLabel(LabelAt(at), text, LabelSample);
}

void TimeSample(const WCHAR* format, WCHAR* out, int chars) {
    // A null time means the current one. The call returns 0 for a bad picture or a buffer too
    // small, and the text is then emptied so that no partial result is shown.
    if (GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, format, out, chars) == 0) out[0] = 0;
}

void RenderAptTimeLabel() {
    WCHAR sample[20];
    TimeSample(g_values.AppointmentTimeFormat, sample, 20);
    RenderSample(kAptTimeRow, g_values.AppointmentTimeFormat, sample);
}

} // namespace

// Pick uses this for the search as well as for the final text, so both see the custom text. With 3
// options, index 2 gives the shared preset until HasCustomPreset is set.
const WCHAR* PickerPreset(int picker, int index) {
    PickerDef d = Def(picker);
    const OptionTexts& o = g_settings.options;
    if (index == d.count - 1 && o.HasCustomPreset[picker]) return o.CustomPreset[picker];
    return SharedPreset(picker, index);
}

void SelectShowWeather(int index) {
    g_values.ShowWeather = (BYTE)index;
    // The label uses the index narrowed to a byte, like the setting, so the two cannot disagree.
    OptionLabel(kWeatherRow, g_settings.options.WeatherSourceNames, 8, (BYTE)index, LabelGrey);
}

void SelectDisplayMode(int index) {
    g_values.DisplayMode = (BYTE)index;
    OptionLabel(kDisplayModeRow, g_settings.options.DisplayModeNames, 3, (BYTE)index, LabelBlue);
}

void SelectTextSize(int index) {
    g_values.TextSize = (BYTE)index;
    // The names come from LoadUiTexts, which must have run before this label is drawn.
    OptionLabel(kTextSizeRow, g_settings.options.TextSizeNames, 5, (BYTE)index, LabelBlue);
}

void SelectAlignAppointment(int index) {
    g_values.AlignAppointment = (BYTE)index;
    OptionLabel(kAlignRow, g_settings.options.AlignNames, 3, (BYTE)index, LabelBlue);
}

void SelectSliderPosition(int index) {
    g_values.SliderPosition = (BYTE)index;
    OptionLabel(kSliderRow, g_settings.options.AlignNames, 3, (BYTE)index, LabelBlue);
}

void SelectPasswordTime(int index) {
    // The setting holds a converted value while the label is still chosen by the option index.
    g_values.PasswordTime = PasswordTimeFromIndex((BYTE)index);
    OptionLabel(kPasswordTimeRow, g_settings.options.PasswordTimeNames, 7, (BYTE)index, LabelGrey);
}

int SelectClockPath(int index) {
    index = Pick(PickClockPath, index);
    // Must follow Pick, which may have just replaced the path shown here.
    RenderLabel(LabelAt(kClockRow), g_values.ClockPath, LabelGrey);
    return index;
}

int SelectClock2Path(int index) {
    index = Pick(PickClock2Path, index);
    RenderLabel(LabelAt(kClock2Row), g_values.Clock2Path, LabelGrey);
    return index;
}

int SelectDateFormat(int index) {
    index = Pick(PickDateFormat, index);
    UpdateDateSample();
    return index;
}

int SelectTimeFormat(int index) {
    index = Pick(PickTimeFormat, index);
    g_settings.ui.LastTimeSample[0] = 0;
    // The flag forces a new label even when the sample stays the same: at 10:30 both "h:mm" and
    // "hh:mm" give "10:30", yet the label also shows the format. Clearing the last sample would
    // not be enough, since a failed sample is empty too.
    g_settings.ui.TimeSampleStale = 1;
    UpdateTimeSamples();
    return index;
}

int SelectTime2Format(int index) {
    index = Pick(PickTime2Format, index);
    g_settings.ui.LastTime2Sample[0] = 0;
    g_settings.ui.Time2SampleStale = 1;
    UpdateTimeSamples();
    return index;
}

int SelectAppointmentTimeFormat(int index) {
    index = Pick(PickAptTimeFormat, index);
    RenderAptTimeLabel();
    return index;
}

int SelectAppointmentDateFormat(int index) {
    index = Pick(PickAptDateFormat, index);
    WCHAR sample[MAX_PATH];
    const WCHAR* format = g_values.AppointmentDateFormat;
    // An empty format stands for the system's short date. That flag goes with a null format, so
    // the empty string itself is not passed on.
    int n = format[0] ? GetDateFormatW(LOCALE_USER_DEFAULT, 0, nullptr, format, sample, MAX_PATH)
                      : GetDateFormatW(LOCALE_SYSTEM_DEFAULT, DATE_SHORTDATE, nullptr, nullptr,
                                       sample, MAX_PATH);
    if (n == 0) sample[0] = 0;
    RenderSample(kAptDateRow, format, sample);
    return index;
}

void UpdateDateSample() {
    WCHAR sample[MAX_PATH];
    if (GetDateFormatW(LOCALE_USER_DEFAULT, 0, nullptr, g_values.DateFormat, sample, MAX_PATH) == 0)
        sample[0] = 0;
    RenderSample(kDateRow, g_values.DateFormat, sample);
    SetRedrawFlag();
}

// Compares each sample with the one last drawn, so pictures are rendered and a redraw is requested
// only when the visible text changes, say from "10:30" to "10:31", or when a picker has marked it
// stale.
void UpdateTimeSamples() {
    SettingsGlobals& g = g_settings;
    PageUiState& ui = g.ui;
    WCHAR sample[20];
    TimeSample(g_values.TimeFormat, sample, 20);
    if (ui.TimeSampleStale || _wcsicmp(sample, ui.LastTimeSample) != 0) {
        ui.TimeSampleStale = 0;
        StringCchCopyW(ui.LastTimeSample, 20, sample);
        SetRedrawFlag();
        RenderClockText(g.images.ClockImage, sample);
        RenderSample(ItemLocator{2, 1}, g_values.TimeFormat, sample);
        // The appointment label also shows the current time but has no comparison of its own, so
        // it is refreshed along with the main sample.
        RenderAptTimeLabel();
        UpdateSleepTimerLabel();
    }
    TimeSample(g_values.Time2Format, sample, 20);
    if (ui.Time2SampleStale || _wcsicmp(sample, ui.LastTime2Sample) != 0) {
        ui.Time2SampleStale = 0;
        StringCchCopyW(ui.LastTime2Sample, 20, sample);
        SetRedrawFlag();
        RenderSample(ItemLocator{2, 3}, g_values.Time2Format, sample);
    }
    // Runs on every call, whether or not a sample has changed.
    UpdateSleepTimerLabel();
}
