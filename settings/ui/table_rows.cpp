/*
 * Holds each settings page as a constant array of rows and answers lookups in it. kCategories ties
 * the arrays to category numbers; CategoryRows hands out one page by number, FindSettingRow
 * searches the pages for a setting name, and SettingToItem converts a stored value to the unit its
 * row counts in. A row is known by its position: the depends numbers, the copied labels and the
 * indices FindSettingRow returns all rest on the order within an array, so inserting or moving a
 * row calls for a check of all three.
 */
#include "table_rows.h"

#include "settings_table.h"

#include "store_reset.h"

#include "text/wcase.h"
#include "text/wstring.h"

namespace {

// Named apart from DeviceNone so that it can serve as the default argument of R: a row without a
// device test just leaves the argument out.
constexpr BYTE NO_DEVICE = DeviceNone;

// Short forms: a row with a label key, and a row copying an earlier label.
constexpr RowDef R(LPCWSTR key, LPCWSTR def, BYTE kind, int32_t max, BYTE depends, LPCWSTR setting,
                   BYTE device = NO_DEVICE) {
    // The -1 marks a row that has its own label; 0 would not do, since it is a valid row to copy
    // from.
    return RowDef{key, def, kind, max, depends, setting, device, -1};
}
// from counts rows from 0, while depends counts them from 1 and keeps 0 for no dependency. So
// Copy(3, ...) in kPower takes the label of kPower[3], "Power Off in", but a row that depends on
// that same kPower[3] says 4.
constexpr RowDef Copy(int from, BYTE kind, int32_t max, BYTE depends, LPCWSTR setting) {
    return RowDef{nullptr, nullptr, kind, max, depends, setting, NO_DEVICE, from};
}

// The depends numbers are places in this array plus one: PasswordTime has 2 and so hangs on
// PasswordLock at index 1, and the rows with 4 hang on LockNotification at index 3. A row inserted
// above them shifts the targets, and the numbers must follow.
const RowDef kGeneral[] = {
    R(u"s_Autostart=", u"Lock when device wakes up", 1, 0, 0, u"Autostart"),
    R(u"s_PasswordLock=", u"Password Lock", 9, 0, 0, u"PasswordLock"),
    R(u"s_RequirePassword=", u"Require Password", 54, 6, 2, u"PasswordTime"),
    R(u"s_LockNotification=", u"Lock System Notification", 1, 0, 0, u"LockNotification"),
    R(u"s_AutoDismissNotification=", u"Dismiss a Notification once it's been viewed", 1, 0, 4,
      u"AutoDismissNotification"),
    R(u"s_ShowSMSPreview=", u"Show SMS Preview", 1, 0, 4, u"ShowSMSPreview"),
    R(u"s_ShowMMSPreview=", u"Show MMS Preview", 1, 0, 4, u"ShowMMSPreview"),
    R(u"s_ShowEmailPreview=", u"Show Email Preview", 1, 0, 4, u"ShowEmailPreview"),
    R(u"s_AutoMarkReadSMS=", u"Mark a SMS as read once it's been viewed", 1, 0, 4,
      u"AutoMarkReadSMS"),
    R(u"s_AutoMarkReadEmail=", u"Mark an Email as read once it's been viewed", 1, 0, 4,
      u"AutoMarkReadEmail"),
    R(u"s_Slide2Dismiss=", u"Slide to dismiss/cancel", 1, 0, 4, u"Slide2Dismiss"),
};

// The external-power half repeats the battery half with its own settings. Its labels are copied,
// but its depends numbers are not: BlankScreen has 4 for OffLCD at index 3, ACBlankScreen has 11
// for ACOffLCD at index 10. The two heading rows have no setting name, so FindSettingRow passes
// over them.
const RowDef kPower[] = {
    R(u"s_OnBattery=", u"On Battery Power:", 0, 0, 0, nullptr),
    R(u"s_Blankstart=", u"Lock when Screen is Blank", 1, 0, 0, u"BlankStart"),
    R(u"s_Idlestart=", u"Lock when Backlight turns off", 1, 0, 0, u"IdleStart"),
    R(u"s_OffLCD=", u"Power Off in", 2, 0, 0, u"OffLCD"),
    R(u"s_BlankScreen=", u"but only Blank Screen", 1, 0, 4, u"BlankScreen"),
    R(u"s_BlankOnTalk=", u"Blank Screen on Talk", 1, 0, 0, u"BlankOnTalk"),
    R(u"s_InCallLock=", u"Lock on Talk", 24, 2, 0, u"InCallLock"),
    R(u"s_OnExternal=", u"On External Power:", 0, 0, 0, nullptr),
    Copy(1, 1, 0, 0, u"ACBlankStart"),
    Copy(2, 1, 0, 0, u"ACIdleStart"),
    Copy(3, 2, 0, 0, u"ACOffLCD"),
    Copy(4, 1, 0, 11, u"ACBlankScreen"),
    Copy(5, 1, 0, 0, u"ACBlankOnTalk"),
    Copy(6, 24, 2, 0, u"ACInCallLock"),
};

// Every row here has depends 0, so moving one within the page leaves no depends number to adjust.
const RowDef kInformation[] = {
    R(u"s_DateFormat=", u"Date Format", 30, 2, 0, u"DateFormat"),
    R(u"s_TimeFormat=", u"Time Format", 31, 2, 0, u"TimeFormat"),
    R(u"s_ClockPath=", u"Clock Font Folder", 53, 5, 0, u"ClockPath"),
    R(u"s_Time2Format=", u"Time Format of 2nd Clock", 35, 2, 0, u"Time2Format"),
    R(u"s_Clock2Path=", u"2nd Clock Font Folder", 55, 5, 0, u"Clock2Path"),
    R(u"s_ShowAlarm=", u"Next Alarm Info", 1, 0, 0, u"ShowAlarm"),
    R(u"s_ShowTask=", u"Task Count", 19, 2, 0, u"ShowTask"),
    R(u"s_ShowMMS=", u"Unread MMS", 1, 0, 0, u"ShowMMS"),
    R(u"s_ShowWeather=", u"Today's Weather Forecast from", 50, 7, 0, u"ShowWeather"),
    R(u"s_ShowOwnerInfo=", u"Owner Information", 1, 0, 0, u"ShowOwnerInfo"),
    R(u"s_DigitalBattery=", u"Digital Battery", 1, 0, 0, u"DigitalBattery"),
};

// The rows with depends 1 hang on ShowAppointment at index 0. The last row has 0 instead, as its
// format is labelled for alarms too and must stay usable with no appointments shown.
const RowDef kAppointment[] = {
    R(u"s_ShowAppointment=", u"No. of Appointment", 13, 6, 0, u"ShowAppointment"),
    R(u"s_AppointmentDays=", u"Appointment Next Day(s)", 14, 0, 1, u"AppointmentDays"),
    R(u"s_ShowAllDay=", u"Show All-Day Appointment", 1, 0, 1, u"ShowAllDay"),
    R(u"s_ShowTodayPast=", u"Show today past Appointment", 1, 0, 1, u"ShowTodayPast"),
    R(u"s_AppointmentLine=", u"Appointment line", 1, 0, 1, u"AppointmentLine"),
    R(u"s_AlignAppointment=", u"Appointment Alignment", 21, 2, 1, u"AlignAppointment"),
    R(u"s_AppointmentDateFormat=", u"Appointment Date Format", 34, 2, 1, u"AppointmentDateFormat"),
    R(u"s_AppointmentTimeFormat=", u"Alarm/Appointment Time Format", 32, 2, 0,
      u"AppointmentTimeFormat"),
};

// Dependencies form chains here: CanonicalPrefix has 8 for CanonicalFormat at index 7, which has 1
// for CallerID at index 0. IsItemDisabled looks at a parent and a grandparent only, so a chain
// must not grow longer than this one. The volume rows have 10 for VolumeControl at index 9.
const RowDef kPhone[] = {
    R(u"s_CallerID=", u"Caller ID", 3, 3, 0, u"CallerID"),
    R(u"s_Slide2Answer=", u"Slide to Answer (S2A)", 4, 2, 1, u"Slide2Answer"),
    R(u"s_Slide2End=", u"Slide to End", 1, 0, 2, u"Slide2End"),
    R(u"s_S2AAnsKey=", u"S2A Hard Answer Key", 1, 0, 2, u"S2AAnsKey"),
    R(u"s_S2AEndKey=", u"S2A Hard End Key", 1, 0, 2, u"S2AEndKey"),
    R(u"s_PowerButtonEndCall=", u"Power Button to end an incoming call", 1, 0, 1,
      u"PowerButtonEndCall"),
    R(u"s_SendBusySMS=", u"Ask to send a busy SMS", 1, 0, 1, u"SendBusySMS"),
    R(u"s_CanonicalFormat=", u"Canonical number format", 1, 0, 1, u"CanonicalFormat"),
    R(u"s_CountryCode=", u"Country/Region Code", 18, 0, 8, u"CanonicalPrefix"),
    R(u"s_VolumeControl=", u"Volume Control", 1, 0, 0, u"VolumeControl"),
    R(u"s_TransparentVC=", u"Volume Control with Transparent BG", 1, 0, 10, u"TransparentVC"),
    R(u"s_NoVolumeKeyLock=", u"Don't lock Volume Keys", 1, 0, 10, u"NoVolumeKeyLock"),
    R(u"s_InCallVC=", u"InCall Volume Control", 1, 0, 10, u"InCallVolumeControl"),
};

// The first two rows have a label but no setting name, so a lookup by name cannot reach them.
// BatteryOnTop hangs on ShowBattery (index 2, so 3) and WallpaperRandom on WallpaperChangeTime
// (index 6, so 7).
const RowDef kWallpaper[] = {
    R(u"s_FileDirectoryPortrait=", u"File/Directory (Portrait)", 61, 0, 0, nullptr),
    R(u"s_FileDirectoryLandscape=", u"File/Directory (Landscape)", 62, 0, 0, nullptr),
    R(u"s_ShowBattery=", u"Full-screen Battery", 5, 2, 0, u"ShowBattery"),
    R(u"s_BatteryOnTop=", u"Full-screen Battery on top of wallpaper", 1, 0, 3, u"BatteryOnTop"),
    R(u"s_GifSpeed=", u"Override GIF Speed (1-slow; 10-fast)", 11, 10, 0, u"GifSpeed"),
    R(u"s_GifEndless=", u"Endless GIF Animation", 1, 0, 0, u"GifEndless"),
    R(u"s_WallpaperChangeTime=", u"Change JPG wallpaper every", 12, 0, 0, u"WallpaperChangeTime"),
    R(u"s_WallpaperRandom=", u"Change JPG wallpaper randomly", 1, 0, 7, u"WallpaperRandom"),
};

const RowDef kAppearance[] = {
    R(u"s_NoSoftKey=", u"Hide all Soft Keys & Slider", 1, 0, 0, u"NoSoftKey"),
    R(u"s_SliderPosition=", u"Slider Position", 25, 1, 0, u"SliderPosition"),
    R(u"s_SlideTextMirror=", u"Slide text mirror", 1, 0, 2, u"SlideTextMirror"),
    R(u"s_TopmostCurtain=", u"Topmost Curtain", 1, 0, 0, u"TopmostCurtain"),
    R(u"s_TopCurtain=", u"Top Curtain", 23, 2, 0, u"TopCurtain"),
    R(u"s_BottomCurtain=", u"Bottom Curtain", 1, 0, 0, u"BottomCurtain"),
    R(u"s_CurtainAlpha=", u"Curtain Opacity (0-clear; 32-opaque)", 17, 32, 0, u"CurtainAlpha"),
    R(u"s_TextShadow=", u"Text Shadow", 16, 2, 0, u"TextShadow"),
    R(u"s_TextSize=", u"Text Size", 22, 4, 0, u"TextSize"),
};

// The last row has neither label nor setting; its kind alone tells it apart.
const RowDef kPavo[] = {
    R(u"s_PavoControl=", u"Pavo Control buttons", 1, 0, 0, u"PavoControl"),
    R(u"s_HPstartPavo=", u"When Headphone is connected, start Pavo", 1, 0, 0, u"HPstartPavo"),
    R(u"s_HPclosePavo=", u"When Headphone is disconnected, close:", 8, 2, 2, u"HPclosePavo"),
    R(u"s_NoPavo=", u"When unlock, don't call the running Pavo", 1, 0, 0, u"NoPavo"),
    R(u"s_PavoAlbum=", u"Change wallpaper to Pavo current album pic", 1, 0, 0, u"PavoAlbum"),
    R(nullptr, nullptr, 65, 0, 0, nullptr),
};

const RowDef kFeedback[] = {
    R(u"s_LockSound=", u"Lock Sound", 63, 0, 0, nullptr),
    R(u"s_UnlockSound=", u"Unlock Sound", 64, 0, 0, nullptr),
    R(u"s_SliderInertia=", u"Inertia of Slider (1-heavy; 10-light)", 11, 10, 0, u"SliderInertia"),
    R(u"s_VibrationLED=", u"Vibration LED", 15, 0, 0, u"VibrationLED"),
    R(u"s_HapticFeedback=", u"Haptic Feedback", 1, 0, 0, u"HapticFeedback"),
    R(u"s_VibrateOnConnect=", u"Vibrate on connect", 1, 0, 0, u"VibrateOnConnect"),
};

// Both rows are identical and nameless, so they can be told apart only by their index.
const RowDef kTheme[] = {
    R(nullptr, nullptr, 99, 0, 0, nullptr),
    R(nullptr, nullptr, 99, 0, 0, nullptr),
};

const RowDef kLanguage[] = {
    R(nullptr, nullptr, 98, 0, 0, nullptr),
};

// The label key and the setting name are separate strings and may differ, as with s_DpadOrBack=
// and DpadOn; lookups go by the setting name. Each closing row hangs on the opening row before it,
// StylusInLock with 4 on index 3 and KeyboardCloseLock with 6 on index 5, and both rows of a pair
// carry the same device test.
const RowDef kOthers[] = {
    R(u"s_DpadOrBack=", u"Unlock by Right DPAD or Back key", 1, 0, 0, u"DpadOn"),
    R(u"s_UnlockOnRotate=", u"Unlock after screen rotated", 1, 0, 0, u"UnlockOnRotate"),
    R(u"s_ActionOnAC=", u"Action when connect to external power", 7, 2, 0, u"ActionOnAC"),
    R(u"s_StylusOutUnlock=", u"Unlock when Stylus is pulled out", 1, 0, 0, u"StylusOutUnlock",
      DeviceStylus),
    R(u"s_StylusInLock=", u"Lock when Stylus is put back", 1, 0, 4, u"StylusInLock", DeviceStylus),
    R(u"s_KeyboardOpenUnlock=", u"Unlock when Keyboard is opened", 1, 0, 0, u"KeyboardOpenUnlock",
      DeviceKeyboard),
    R(u"s_KeyboardCloseLock=", u"Lock when Keyboard is closed", 1, 0, 6, u"KeyboardCloseLock",
      DeviceKeyboard),
    R(u"s_UnlockRunEXE=", u"Run other app when unlock", 66, 0, 0, nullptr),
    R(u"s_Unlock2Home=", u"Unlock to Home screen", 1, 0, 0, u"Unlock2Home"),
    R(u"s_IgnoreScreenRotation=", u"Ignore screen rotation", 1, 0, 0, u"IgnoreScreenRotation"),
};

// The delay rows count in steps, not in stored milliseconds: a maximum of 40 stands for 4000 ms at
// 100 ms a step, and the 60 of DelayBootUpMS for 60 seconds. SettingToItem does the conversion, so
// a new row with a scaled unit needs a case there too.
const RowDef kAdvanced[] = {
    R(u"s_NoPowerSuspend=", u"Don't Suspend Power", 1, 0, 0, u"NoPowerSuspend"),
    R(u"s_DisplayMode=", u"Display Mode", 20, 2, 0, u"DisplayMode"),
    R(u"s_KoreanSMSpatch=", u"SMS patch for devices in Korea", 1, 0, 0, u"KoreanSMSpatch"),
    R(u"s_NoKeyBoardHook=", u"Don't use KeyBoard Hook", 1, 0, 0, u"NoKeyBoardHook"),
    R(u"s_NoManilaLock=", u"Don't lock TouchFLO 3D", 1, 0, 0, u"NoManilaLock", DeviceManila),
    R(u"s_NoSystemLock=", u"Don't lock system", 1, 0, 0, u"NoSystemLock"),
    R(u"s_Replace65Lock=", u"Replace WM6.5 system manual lock", 1, 0, 0, u"Replace65Lock",
      DeviceStartMenu65),
    R(u"s_ExceptionEXEFG=", u"Check Exceptional EXEs run in foreground only", 1, 0, 0,
      u"ExceptionEXEisFG"),
    R(u"s_ExceptionEXE=", u"Exceptional EXEs List", 29, 0, 0, nullptr),
    R(u"s_WakeUpDelayMS=", u"On wake up, delay (ms) start of Veyra", 6, 40, 0, u"WakeupDelayMS"),
    R(u"s_BlankOnTalkDelayMS=", u"Delay (ms) Blank Screen on Talk", 6, 40, 0,
      u"BlankOnTalkDelayMS"),
    R(u"s_DelayBootUpMS=", u"Boot-up Delay", 10, 60, 0, u"DelayBootUpMS"),
};

const RowDef kAbout[] = {
    R(nullptr, nullptr, 98, 0, 0, nullptr),
    R(nullptr, nullptr, 99, 0, 0, nullptr),
};

struct Category {
    const RowDef* rows;
    int count;
};
// Takes the array by reference so that its length is deduced; count then follows the array when a
// row is added or removed.
template <size_t N> constexpr Category Cat(const RowDef (&rows)[N]) {
    return Category{rows, (int)N};
}
// The position in this list is the category number used by CategoryRows and FindSettingRow, so the
// order must agree with the numbers used elsewhere, such as 0 for kGeneral. An entry too many does
// not compile, but one too few would leave an empty page with null rows.
const Category kCategories[CATEGORY_COUNT] = {
    Cat(kGeneral),   Cat(kPower),      Cat(kInformation), Cat(kAppointment), Cat(kPhone),
    Cat(kWallpaper), Cat(kAppearance), Cat(kPavo),        Cat(kFeedback),    Cat(kTheme),
    Cat(kLanguage),  Cat(kOthers),     Cat(kAdvanced),    Cat(kAbout),
};

} // namespace

// An unknown category gives null together with a count of 0, so a caller that loops up to the
// count never touches the pointer.
const RowDef* CategoryRows(int category, int* count) {
    if (category < 0 || category >= CATEGORY_COUNT) {
        *count = 0;
        return nullptr;
    }
    *count = kCategories[category].count;
    return kCategories[category].rows;
}

// Compares names without regard to case and stops at the first match, so a setting name should
// stand in one row only. For example, "acofflcd" gives category 1, item 10. The two outputs are
// written on success only.
bool FindSettingRow(LPCWSTR setting, int* category, int* item) {
    if (!setting) return false;
    for (int c = 0; c < CATEGORY_COUNT; c++) {
        for (int i = 0; i < kCategories[c].count; i++) {
            LPCWSTR name = kCategories[c].rows[i].setting;
            if (name && _wcsicmp(name, setting) == 0) {
                *category = c;
                *item = i;
                return true;
            }
        }
    }
    return false;
}

// The division drops the remainder: a stored 1250 for WakeupDelayMS gives 12, which stands for
// 1200 ms, and 3500 for DelayBootUpMS gives 3. The row's maximum is not applied here.
int32_t SettingToItem(LPCWSTR setting, DWORD value) {
    if (_wcsicmp(setting, u"WakeupDelayMS") == 0 || _wcsicmp(setting, u"BlankOnTalkDelayMS") == 0)
        return (int32_t)(value / 100);
    if (_wcsicmp(setting, u"DelayBootUpMS") == 0) return (int32_t)(value / 1000);
    // The options of this row are not even steps of one unit, so the index comes from a lookup
    // instead of a division.
    if (_wcsicmp(setting, u"PasswordTime") == 0) return PasswordTimeToIndex(value);
    return (int32_t)value;
}
