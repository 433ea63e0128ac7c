#include "state_watches.h"

#include "protocol/music_player.h"
#include "protocol/protocol.h"
#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"

namespace {
constexpr HKEY LM = HKEY_LOCAL_MACHINE;
constexpr HKEY CU = HKEY_CURRENT_USER;
constexpr const WCHAR* PHONE = u"System\\State\\Phone";
constexpr const WCHAR* HARDWARE = u"System\\State\\Hardware";
constexpr const WCHAR* PAVO = PLAYER_KEY;
} // namespace

// In registration order; the FlexMail watches (26 to 35) follow watch 25.
const StateWatch kStateWatches[] = {
    {0, LM, PHONE, u"Signal Strength Raw", WM_CHANGE_SN_PHONESIGNALSTRENGTH, 0, WATCH_ALWAYS},
    {1, CU, PHONE, u"Missed Call Count", WM_CHANGE_PHONEMISSEDCALLS, 0, WATCH_ALWAYS},
    {2, CU, u"System\\State\\Messages\\SMS\\Unread", u"Count", WM_CHANGE_MESSAGINGSMSUNREAD, 0,
     WATCH_SMS},
    {3, CU, u"System\\State\\Messages\\MMS\\Unread", u"Count", WM_CHANGE_MESSAGINGMMSUNREAD, 0,
     WATCH_ALWAYS},
    {4, CU, u"System\\State\\Messages\\VMail\\Total\\Unread", u"Count",
     WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD, 0, WATCH_ALWAYS},
    {5, CU, u"System\\State\\Messages\\TotalEmail\\Unread", u"Count",
     WM_CHANGE_MESSAGINGTOTALEMAILUNREAD, 0, WATCH_ALWAYS},
    {6, CU, u"ControlPanel\\Keybd", u"StylusOutStatus", WM_CHANGE_STYLUSOUT, 0, WATCH_STYLUS},
    {7, LM, u"Services\\Windows Live\\Plugins\\Messaging\\IMCall", u"UnreadCount",
     WM_CHANGE_WLMUNREAD, 0, WATCH_ALWAYS},
    {8, LM, HARDWARE, u"Bluetooth", WM_CHANGE_BT_STATE, 0x14, WATCH_ALWAYS},
    {9, LM, PHONE, u"Cellular System Connected", WM_CHANGE_CELLSYSTEMCONNECTED, 0, WATCH_ALWAYS},
    {10, LM, PHONE, u"Current Operator Name", WM_CHANGE_SN_PHONEOPERATORNAME, 0, WATCH_ALWAYS},
    {11, CU, u"System\\State\\Shell\\Alarms", u"Next", WM_ChangeNextAlarm, 0, WATCH_ALWAYS},
    {12, LM, PHONE, u"Status", WM_CHANGE_SN_PHONEOPERATORNAME, 0x10, WATCH_ALWAYS},
    {13, CU, u"System\\State\\Tasks", u"Active", WM_CHANGE_TASKSACTIVE, 0, WATCH_TASKS},
    {14, LM, HARDWARE, u"Headset", WM_CHANGE_HEADPHONE, 0, WATCH_ALWAYS},
    {15, CU, u"ControlPanel\\Notifications\\ShellOverrides", u"Mode", WM_CHANGE_SN_PHONERINGER, 0,
     WATCH_ALWAYS},
    {16, LM, HARDWARE, u"Bluetooth", WM_CHANGE_SN_BLUETOOTH, 0x01, WATCH_ALWAYS},
    {17, LM, HARDWARE, u"Wifi", WM_CHANGE_SN_WIFI, 0x02, WATCH_ALWAYS},
    {18, LM, u"Drivers\\BuiltIn\\RIL", u"CFU_State", WM_CHANGE_CFUSTATE, 0, WATCH_ALWAYS},
    {19, LM, u"System\\State\\Connections", u"Count", WM_CHANGE_CONNECTIONSCOUNT, 0, WATCH_ALWAYS},
    {20, CU, PAVO, PLAYER_CURRENT_TITLE, WM_CHANGE_MUSICTITLE, 0, WATCH_ALWAYS},
    {21, CU, PAVO, PLAYER_CURRENT_ALBUM, WM_CHANGE_MUSICALBUM, 0, WATCH_ALWAYS},
    {22, CU, PAVO, PLAYER_STATUS, WM_CHANGE_MUSICSTATUS, 0, WATCH_ALWAYS},
    {23, CU, PAVO, PLAYER_MUSIC_VOLUME, WM_CHANGE_MUSICVOLUME, 0, WATCH_ALWAYS},
    {24, CU, u"Software\\HTC\\Manila", u"Weather.LastUpdateTime", WM_CHANGE_WEATHER, 0,
     WATCH_WEATHER},
    {25, LM, HARDWARE, u"Bluetooth", WM_CHANGE_BT_MSHEADPHONE, 0x04, WATCH_ALWAYS},
    {37, LM, u"System\\GDI\\Rotation", u"SlideKey", WM_CHANGE_KEYBOARDSLIDE, 0, WATCH_KEYBOARD},
    {38, CU, SETTINGS_KEY, u"Wallpaper", WM_CHANGE_WALLPAPER, 0, WATCH_ALWAYS},
    {39, CU, SETTINGS_KEY, u"WallpaperL", WM_CHANGE_WALLPAPER, 0, WATCH_ALWAYS},
    {40, CU, u"System\\State\\Shell\\Reminders", u"Active", WM_CHANGE_REMINDERACTIVE, 0,
     WATCH_ALWAYS},
    {41, CU, u"System\\State\\Appointments", u"Current", WM_CHANGE_APPOINTMENT, 0,
     WATCH_APPOINTMENT},
    {42, CU, u"System\\State\\Appointments\\HomeScreen", u"Subject", WM_CHANGE_APPOINTMENT, 0,
     WATCH_APPOINTMENT},
    {43, CU, u"ControlPanel\\Owner", u"Name", WM_CHANGE_OWNER, 0, WATCH_ALWAYS},
    {44, CU, u"ControlPanel\\Owner", u"Telephone", WM_CHANGE_OWNER, 0, WATCH_ALWAYS},
    {45, LM, u"System\\State\\ActiveSync", u"Synchronizing", WM_CHANGE_ACTIVESYNC, 0, WATCH_ALWAYS},
    {46, LM, PHONE, u"Incoming Caller Name", WM_CHANGE_INCOMINGCALLERNAME, 0, WATCH_CALLER_ID},
    {47, LM, PHONE, u"Incoming Caller PropName", WM_CHANGE_INCOMINGPROPNAME, 0, WATCH_CALLER_ID},
    {48, LM, PHONE, u"Caller Number", WM_CHANGE_CALLERNUMBER, 0, WATCH_CALLER_ID},
    {49, LM, PHONE, u"Caller Name", WM_CHANGE_CALLERNAME, 0, WATCH_CALLER_ID},
};
const size_t kStateWatchCount = sizeof kStateWatches / sizeof kStateWatches[0];

static bool Readable(HKEY root, LPCWSTR subkey, LPCWSTR value) {
    DWORD v = 0;
    return SUCCEEDED(RegistryGetDWORD(root, subkey, value, &v));
}

bool HasStylusSensor() {
    return Readable(HKEY_CURRENT_USER, u"ControlPanel\\Keybd", u"StylusOutStatus");
}

WatchProbes ProbeWatches() {
    WatchProbes p{};
    p.stylus_sensor = HasStylusSensor();
    if (Readable(HKEY_LOCAL_MACHINE, u"System\\GDI\\Rotation", u"SlideKey"))
        p.keyboard = 1;
    else if (Readable(HKEY_LOCAL_MACHINE, u"Software\\OEM\\Keyboard", u"SlidingOut"))
        p.keyboard = 2;
    return p;
}

bool ResolveWatch(const StateWatch& w, const ServiceGlobals& g, const WatchProbes& probes,
                  ResolvedWatch& out) {
    out = ResolvedWatch{w.root, w.subkey, w.value};
    switch (w.rule) {
    case WATCH_ALWAYS:
        return true;
    case WATCH_SMS:
        out.root = g.KoreanSMSpatch ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        return true;
    case WATCH_STYLUS:
        return probes.stylus_sensor;
    case WATCH_TASKS:
        if (g.ShowTask == 2) out.value = u"Due Today";
        return g.ShowTask == 1 || g.ShowTask == 2;
    case WATCH_WEATHER:
        if (g.ShowWeather == 5) {
            out.subkey = SETTINGS_KEY;
            out.value = u"UserWeather";
        }
        return g.ShowWeather == 7 || g.ShowWeather == 5;
    case WATCH_KEYBOARD:
        if (probes.keyboard == 2) {
            out.subkey = u"Software\\OEM\\Keyboard";
            out.value = u"SlidingOut";
        }
        return probes.keyboard != 0;
    case WATCH_APPOINTMENT:
        return g.ShowAppointment != 0;
    case WATCH_CALLER_ID:
        return g.CallerID != 0;
    }
    return false;
}

static HRESULT Register(const StateWatch& w, const ResolvedWatch& r) {
    ServiceGlobals& g = g_service;
    NOTIFICATIONCONDITION cond{};
    cond.ctComparisonType = REG_CT_ANYCHANGE;
    cond.dwMask = w.mask;
    cond.TargetValue.dw = 0;
    HREGNOTIFY handle = 0;
    HRESULT hr = RegistryNotifyWindow(r.root, r.subkey, r.value, g.ServiceWindow, w.message, 0,
                                      w.mask ? &cond : nullptr, &handle);
    if (FAILED(hr)) {
        // Always logged: a watch that is missing changes what the lock screen shows.
        WriteServiceLog(u"ERROR: can't register SNAPI %d", w.number);
        return hr;
    }
    g.StateWatchHandles[w.number] = handle;
    if (w.number == 21) RegistryBatchNotification(handle, 500, 500);
    return hr;
}

HRESULT RegisterStateWatches() {
    DebugLog(u"Register SNAPI");
    CloseStateWatches();
    WatchProbes probes = ProbeWatches();
    HRESULT last = S_OK;
    for (size_t i = 0; i < kStateWatchCount; i++) {
        const StateWatch& w = kStateWatches[i];
        ResolvedWatch r;
        if (ResolveWatch(w, g_service, probes, r)) last = Register(w, r);
        if (w.number == 25) WatchFlexMailStores(FLEXMAIL_FIRST_WATCH);
    }
    DebugLog(u"Finsih Register SNAPI %d", last);
    return last;
}

void CloseStateWatches() {
    for (HREGNOTIFY& h : g_service.StateWatchHandles) {
        if (h) RegistryCloseNotification(h);
        h = 0;
    }
}

void ReregisterSmsWatch() {
    ServiceGlobals& g = g_service;
    HREGNOTIFY& slot = g.StateWatchHandles[2];
    if (slot) RegistryCloseNotification(slot);
    slot = 0;
    const StateWatch& w = kStateWatches[2];
    ResolvedWatch r;
    ResolveWatch(w, g, WatchProbes{}, r);
    Register(w, r);
    DWORD count = 0;
    if (SUCCEEDED(RegistryGetDWORD(r.root, r.subkey, r.value, &count))) g.SmsCount = (LONG)count;
}
