// The suite's protocol between its four programs: the window messages (each the
// application base WM_APP plus a fixed number, never registered at run time), the main
// windows and program files by name, the named events of the sleep timer, and the
// command-line switches of the service and of the lock screen with their parser.
// Header only: the service, the lock screen, the settings program and the browser all
// include it, so that a number means the same message everywhere.
#pragma once

#include "base/types.h"
#include "music_player.h"

#include <cstddef>

// WM_APP of the phone: every protocol message lies above it.
constexpr UINT PROTOCOL_BASE = 0x8000;

// ---- Lock screen -> service ----
constexpr UINT WM_OffDisplay = PROTOCOL_BASE + 0x02;
constexpr UINT WM_RequestBattery = PROTOCOL_BASE + 0x04;
constexpr UINT WM_PhoneKey = PROTOCOL_BASE + 0x06; // wParam: 0x70 answer, 0x71 ignore, 0x73 end
constexpr UINT WM_IdleOff = PROTOCOL_BASE + 0x07;
constexpr UINT WM_LockScreenReady = PROTOCOL_BASE + 0x09;
constexpr UINT WM_Unlocked = PROTOCOL_BASE + 0x18; // both ways
constexpr UINT WM_Locked = PROTOCOL_BASE + 0x19;
constexpr UINT WM_EndCallerKey = PROTOCOL_BASE + 0x1D;
constexpr UINT WM_ResendCounts = PROTOCOL_BASE + 0x23;
constexpr UINT WM_VolumeControl = PROTOCOL_BASE + 0x38; // both ways
constexpr UINT WM_Vibrate = PROTOCOL_BASE + 0x3D;
constexpr UINT WM_UnhideTaskBar = PROTOCOL_BASE + 0x48;
constexpr UINT WM_OpenMessage = PROTOCOL_BASE + 0x58; // wParam: 2 SMS, 3 MMS, 4 e-mail
constexpr UINT WM_PlayDtmf = PROTOCOL_BASE + 0x59;
constexpr UINT WM_EmergencyPad = PROTOCOL_BASE + 0x5B;
constexpr UINT WM_DialNumber = PROTOCOL_BASE + 0x5C; // wParam: 0 dial, 1 hang up
constexpr UINT WM_ShutDown = PROTOCOL_BASE + 0x5F;
constexpr UINT WM_DeviceOff = PROTOCOL_BASE + 0x60; // sent, not posted
constexpr UINT WM_MarkReadMessage = PROTOCOL_BASE + 0x62;

// ---- Service -> lock screen (lParam: the service's DisplayOff unless noted) ----
constexpr UINT WM_UpdateBattery = PROTOCOL_BASE + 0x03; // lParam: on external power
constexpr UINT WM_PowerOffDevice = PROTOCOL_BASE + 0x05;
constexpr UINT WM_EndCaller = PROTOCOL_BASE + 0x08;
constexpr UINT WM_CallConnection = PROTOCOL_BASE + 0x11;
constexpr UINT WM_StopAllTimer = PROTOCOL_BASE + 0x17;
constexpr UINT WM_CallDialing = PROTOCOL_BASE + 0x1A;
constexpr UINT WM_RunCaller = PROTOCOL_BASE + 0x21; // lParam: CallerState
constexpr UINT WM_Redraw = PROTOCOL_BASE + 0x22;
constexpr UINT WM_UpdateLastCall = PROTOCOL_BASE + 0x25;
constexpr UINT WM_ChangeWallpaper = PROTOCOL_BASE + 0x26;
constexpr UINT WM_PlayLockSound = PROTOCOL_BASE + 0x35;
constexpr UINT WM_UpdateInCall = PROTOCOL_BASE + 0x3C;
constexpr UINT WM_SetTalking = PROTOCOL_BASE + 0x3E;
constexpr UINT WM_SetDialing = PROTOCOL_BASE + 0x3F;
constexpr UINT WM_UPDATEAPPOINTMENT = PROTOCOL_BASE + 0x46;
constexpr UINT WM_ServiceLockState = PROTOCOL_BASE + 0x49;
constexpr UINT WM_BACKLIGHT_OFF = PROTOCOL_BASE + 0x4A;
constexpr UINT WM_BacklightOffNoFade = PROTOCOL_BASE + 0x4B;
constexpr UINT WM_PowerKeyEndCall = PROTOCOL_BASE + 0x4D;
constexpr UINT WM_SetLockedFlag = PROTOCOL_BASE + 0x4E;
constexpr UINT WM_CHANGE_REMINDER = PROTOCOL_BASE + 0x51;
constexpr UINT WM_LOCK_PASSWORD = PROTOCOL_BASE + 0x52;
constexpr UINT WM_ShowNotification = PROTOCOL_BASE + 0x53;
constexpr UINT WM_ShowMessage = PROTOCOL_BASE + 0x54; // wParam: 0 SMS, 1 MMS, 2 e-mail
constexpr UINT WM_RepeatLock = PROTOCOL_BASE + 0x56;
constexpr UINT WM_CallDisconnected = PROTOCOL_BASE + 0x5A;
constexpr UINT WM_CallBusy = PROTOCOL_BASE + 0x5E;

// ---- State changes: posted to the service by its watches, forwarded with the value ----
constexpr UINT WM_CHANGE_SN_PHONESIGNALSTRENGTH = PROTOCOL_BASE + 0x0A;
constexpr UINT WM_CHANGE_PHONEMISSEDCALLS = PROTOCOL_BASE + 0x0B;
constexpr UINT WM_CHANGE_MESSAGINGSMSUNREAD = PROTOCOL_BASE + 0x0C;
constexpr UINT WM_CHANGE_MESSAGINGMMSUNREAD = PROTOCOL_BASE + 0x0D;
constexpr UINT WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD = PROTOCOL_BASE + 0x0E;
constexpr UINT WM_CHANGE_MESSAGINGTOTALEMAILUNREAD = PROTOCOL_BASE + 0x0F;
constexpr UINT WM_CHANGE_APPOINTMENT = PROTOCOL_BASE + 0x10;
constexpr UINT WM_CallIncoming = PROTOCOL_BASE + 0x12;
constexpr UINT WM_CHANGE_SN_PHONEOPERATORNAME = PROTOCOL_BASE + 0x13;
constexpr UINT WM_ChangeNextAlarm = PROTOCOL_BASE + 0x16;
constexpr UINT WM_CHANGE_TASKSACTIVE = PROTOCOL_BASE + 0x1C;
constexpr UINT WM_CHANGE_SN_PHONERINGER = PROTOCOL_BASE + 0x1E;
constexpr UINT WM_CHANGE_SN_BLUETOOTH = PROTOCOL_BASE + 0x1F;
constexpr UINT WM_CHANGE_SN_WIFI = PROTOCOL_BASE + 0x20;
constexpr UINT WM_CHANGE_WALLPAPER = PROTOCOL_BASE + 0x2A;
constexpr UINT WM_CHANGE_CONNECTIONSCOUNT = PROTOCOL_BASE + 0x2C;
constexpr UINT WM_CHANGE_MUSICTITLE = PROTOCOL_BASE + 0x2D;
constexpr UINT WM_CHANGE_MUSICALBUM = PROTOCOL_BASE + 0x2E;
constexpr UINT WM_CHANGE_MUSICSTATUS = PROTOCOL_BASE + 0x2F;
constexpr UINT WM_CHANGE_MUSICVOLUME = PROTOCOL_BASE + 0x30;
constexpr UINT WM_CHANGE_WEATHER = PROTOCOL_BASE + 0x31;
constexpr UINT WM_CHANGE_BT_MSHEADPHONE = PROTOCOL_BASE + 0x34;
constexpr UINT WM_CHANGE_FLEXMAILUNREAD = PROTOCOL_BASE + 0x36;
constexpr UINT WM_CHANGE_WLMUNREAD = PROTOCOL_BASE + 0x37;
constexpr UINT WM_CHANGE_KEYBOARDSLIDE = PROTOCOL_BASE + 0x39;
constexpr UINT WM_CHANGE_CALLERNUMBER = PROTOCOL_BASE + 0x3A;
constexpr UINT WM_CHANGE_CALLERNAME = PROTOCOL_BASE + 0x3B;
constexpr UINT WM_CHANGE_CFUSTATE = PROTOCOL_BASE + 0x40;
constexpr UINT WM_CHANGE_CELLSYSTEMCONNECTED = PROTOCOL_BASE + 0x42;
constexpr UINT WM_CHANGE_ACTIVESYNC = PROTOCOL_BASE + 0x43;
constexpr UINT WM_CHANGE_OWNER = PROTOCOL_BASE + 0x45;
constexpr UINT WM_CHANGE_STYLUSOUT = PROTOCOL_BASE + 0x47;
constexpr UINT WM_CHANGE_INCOMINGPROPNAME = PROTOCOL_BASE + 0x4C;
constexpr UINT WM_CHANGE_HEADPHONE = PROTOCOL_BASE + 0x4F;
constexpr UINT WM_CHANGE_BT_STATE = PROTOCOL_BASE + 0x50;
constexpr UINT WM_CHANGE_INCOMINGCALLERNAME = PROTOCOL_BASE + 0x55;
constexpr UINT WM_CHANGE_REMINDERACTIVE = PROTOCOL_BASE + 0x57;

// ---- Settings program and browser <-> service ----
constexpr UINT WM_GetBattery = PROTOCOL_BASE + 0x24;   // wParam: the window to answer
constexpr UINT WM_AddClient = PROTOCOL_BASE + 0x32;    // wParam: the client window
constexpr UINT WM_RemoveClient = PROTOCOL_BASE + 0x33; // wParam: the client window
constexpr UINT WM_ADD_SLEEPTIMER = PROTOCOL_BASE + 0x61;
// No program of the suite sends it; the lock screen, settings and browser handle it.
constexpr UINT WM_CHANGE_BT_HEADPHONE = PROTOCOL_BASE + 0x27;

// ---- Entry points of the service for other tools ----
constexpr UINT WM_FindLockScreen = PROTOCOL_BASE + 0x01;
constexpr UINT WM_BatteryToLumo = PROTOCOL_BASE + 0x28;
constexpr UINT WM_StopWallpaperChange = PROTOCOL_BASE + 0x29;
constexpr UINT WM_RefreshSetting = PROTOCOL_BASE + 0x2B;

// ---- The calendar store's change notices (lParam: folder 9 calendar, 13 tasks) ----
// The store posts them to the service; the lock screen also posts the third with
// lParam 0 when the date changes.
constexpr UINT PIM_ITEM_CREATED_REMOTE = PROTOCOL_BASE + 0x105;
constexpr UINT PIM_ITEM_DELETED_REMOTE = PROTOCOL_BASE + 0x106;
constexpr UINT PIM_ITEM_CHANGED_REMOTE = PROTOCOL_BASE + 0x107;
constexpr LPARAM PIM_FOLDER_CALENDAR = 9;
constexpr LPARAM PIM_FOLDER_TASKS = 13;

// ---- Same numbers, another meaning: only between the settings program and the browser ----
constexpr UINT WM_BrowseMode = PROTOCOL_BASE + 0x62;      // browser <-> settings
constexpr UINT WM_ExceptionChosen = PROTOCOL_BASE + 0x2E; // browser -> settings
constexpr UINT WM_GSensorChanged = PROTOCOL_BASE + 0x3C;   // the browser to its own window
constexpr UINT WM_FILECHANGEINFO = PROTOCOL_BASE + 0x101;  // the shell to the browser
constexpr UINT WM_NavWheel = 0x0400 + 200;                 // the wheel to the browser (WM_USER+200)

// What the settings program asks the browser for (WM_BrowseMode's wParam, and the
// request behind the path a new browser is started with).
enum BrowseRequest : WPARAM {
    RequestWallpaper = 0,
    RequestWallpaperL = 1,
    RequestLockSound = 2,
    RequestUnlockSound = 3,
    RequestTheme = 4,
    RequestUnlockRunExe = 5,
    RequestExceptionExe = 6,
};

// Phone keys carried by WM_PhoneKey and WM_EndCallerKey.
constexpr WPARAM PHONE_KEY_ANSWER = 0x70;
constexpr WPARAM PHONE_KEY_IGNORE = 0x71;
constexpr WPARAM PHONE_KEY_END = 0x73;

// Every message of the service and lock-screen protocol with its one name (the
// settings-browser meanings of +0x2E and +0x62 are not in it).
struct ProtocolMessage {
    UINT number;
    const char* name;
};

inline constexpr ProtocolMessage kProtocolMessages[] = {
    {WM_FindLockScreen, "WM_FindLockScreen"},
    {WM_OffDisplay, "WM_OffDisplay"},
    {WM_UpdateBattery, "WM_UpdateBattery"},
    {WM_RequestBattery, "WM_RequestBattery"},
    {WM_PowerOffDevice, "WM_PowerOffDevice"},
    {WM_PhoneKey, "WM_PhoneKey"},
    {WM_IdleOff, "WM_IdleOff"},
    {WM_EndCaller, "WM_EndCaller"},
    {WM_LockScreenReady, "WM_LockScreenReady"},
    {WM_CHANGE_SN_PHONESIGNALSTRENGTH, "WM_CHANGE_SN_PHONESIGNALSTRENGTH"},
    {WM_CHANGE_PHONEMISSEDCALLS, "WM_CHANGE_PHONEMISSEDCALLS"},
    {WM_CHANGE_MESSAGINGSMSUNREAD, "WM_CHANGE_MESSAGINGSMSUNREAD"},
    {WM_CHANGE_MESSAGINGMMSUNREAD, "WM_CHANGE_MESSAGINGMMSUNREAD"},
    {WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD, "WM_CHANGE_MESSAGINGVOICEMAILTOTALUNREAD"},
    {WM_CHANGE_MESSAGINGTOTALEMAILUNREAD, "WM_CHANGE_MESSAGINGTOTALEMAILUNREAD"},
    {WM_CHANGE_APPOINTMENT, "WM_CHANGE_APPOINTMENT"},
    {WM_CallConnection, "WM_CallConnection"},
    {WM_CallIncoming, "WM_CallIncoming"},
    {WM_CHANGE_SN_PHONEOPERATORNAME, "WM_CHANGE_SN_PHONEOPERATORNAME"},
    {WM_ChangeNextAlarm, "WM_ChangeNextAlarm"},
    {WM_StopAllTimer, "WM_StopAllTimer"},
    {WM_Unlocked, "WM_Unlocked"},
    {WM_Locked, "WM_Locked"},
    {WM_CallDialing, "WM_CallDialing"},
    {WM_CHANGE_TASKSACTIVE, "WM_CHANGE_TASKSACTIVE"},
    {WM_EndCallerKey, "WM_EndCallerKey"},
    {WM_CHANGE_SN_PHONERINGER, "WM_CHANGE_SN_PHONERINGER"},
    {WM_CHANGE_SN_BLUETOOTH, "WM_CHANGE_SN_BLUETOOTH"},
    {WM_CHANGE_SN_WIFI, "WM_CHANGE_SN_WIFI"},
    {WM_RunCaller, "WM_RunCaller"},
    {WM_Redraw, "WM_Redraw"},
    {WM_ResendCounts, "WM_ResendCounts"},
    {WM_GetBattery, "WM_GetBattery"},
    {WM_UpdateLastCall, "WM_UpdateLastCall"},
    {WM_ChangeWallpaper, "WM_ChangeWallpaper"},
    {WM_CHANGE_BT_HEADPHONE, "WM_CHANGE_BT_HEADPHONE"},
    {WM_BatteryToLumo, "WM_BatteryToLumo"},
    {WM_StopWallpaperChange, "WM_StopWallpaperChange"},
    {WM_CHANGE_WALLPAPER, "WM_CHANGE_WALLPAPER"},
    {WM_RefreshSetting, "WM_RefreshSetting"},
    {WM_CHANGE_CONNECTIONSCOUNT, "WM_CHANGE_CONNECTIONSCOUNT"},
    {WM_CHANGE_MUSICTITLE, "WM_CHANGE_MUSICTITLE"},
    {WM_CHANGE_MUSICALBUM, "WM_CHANGE_MUSICALBUM"},
    {WM_CHANGE_MUSICSTATUS, "WM_CHANGE_MUSICSTATUS"},
    {WM_CHANGE_MUSICVOLUME, "WM_CHANGE_MUSICVOLUME"},
    {WM_CHANGE_WEATHER, "WM_CHANGE_WEATHER"},
    {WM_AddClient, "WM_AddClient"},
    {WM_RemoveClient, "WM_RemoveClient"},
    {WM_CHANGE_BT_MSHEADPHONE, "WM_CHANGE_BT_MSHEADPHONE"},
    {WM_PlayLockSound, "WM_PlayLockSound"},
    {WM_CHANGE_FLEXMAILUNREAD, "WM_CHANGE_FLEXMAILUNREAD"},
    {WM_CHANGE_WLMUNREAD, "WM_CHANGE_WLMUNREAD"},
    {WM_VolumeControl, "WM_VolumeControl"},
    {WM_CHANGE_KEYBOARDSLIDE, "WM_CHANGE_KEYBOARDSLIDE"},
    {WM_CHANGE_CALLERNUMBER, "WM_CHANGE_CALLERNUMBER"},
    {WM_CHANGE_CALLERNAME, "WM_CHANGE_CALLERNAME"},
    {WM_UpdateInCall, "WM_UpdateInCall"},
    {WM_Vibrate, "WM_Vibrate"},
    {WM_SetTalking, "WM_SetTalking"},
    {WM_SetDialing, "WM_SetDialing"},
    {WM_CHANGE_CFUSTATE, "WM_CHANGE_CFUSTATE"},
    {WM_CHANGE_CELLSYSTEMCONNECTED, "WM_CHANGE_CELLSYSTEMCONNECTED"},
    {WM_CHANGE_ACTIVESYNC, "WM_CHANGE_ACTIVESYNC"},
    {WM_CHANGE_OWNER, "WM_CHANGE_OWNER"},
    {WM_UPDATEAPPOINTMENT, "WM_UPDATEAPPOINTMENT"},
    {WM_CHANGE_STYLUSOUT, "WM_CHANGE_STYLUSOUT"},
    {WM_UnhideTaskBar, "WM_UnhideTaskBar"},
    {WM_ServiceLockState, "WM_ServiceLockState"},
    {WM_BACKLIGHT_OFF, "WM_BACKLIGHT_OFF"},
    {WM_BacklightOffNoFade, "WM_BacklightOffNoFade"},
    {WM_CHANGE_INCOMINGPROPNAME, "WM_CHANGE_INCOMINGPROPNAME"},
    {WM_PowerKeyEndCall, "WM_PowerKeyEndCall"},
    {WM_SetLockedFlag, "WM_SetLockedFlag"},
    {WM_CHANGE_HEADPHONE, "WM_CHANGE_HEADPHONE"},
    {WM_CHANGE_BT_STATE, "WM_CHANGE_BT_STATE"},
    {WM_CHANGE_REMINDER, "WM_CHANGE_REMINDER"},
    {WM_LOCK_PASSWORD, "WM_LOCK_PASSWORD"},
    {WM_ShowNotification, "WM_ShowNotification"},
    {WM_ShowMessage, "WM_ShowMessage"},
    {WM_CHANGE_INCOMINGCALLERNAME, "WM_CHANGE_INCOMINGCALLERNAME"},
    {WM_RepeatLock, "WM_RepeatLock"},
    {WM_CHANGE_REMINDERACTIVE, "WM_CHANGE_REMINDERACTIVE"},
    {WM_OpenMessage, "WM_OpenMessage"},
    {WM_PlayDtmf, "WM_PlayDtmf"},
    {WM_CallDisconnected, "WM_CallDisconnected"},
    {WM_EmergencyPad, "WM_EmergencyPad"},
    {WM_DialNumber, "WM_DialNumber"},
    {WM_CallBusy, "WM_CallBusy"},
    {WM_ShutDown, "WM_ShutDown"},
    {WM_DeviceOff, "WM_DeviceOff"},
    {WM_ADD_SLEEPTIMER, "WM_ADD_SLEEPTIMER"},
    {WM_MarkReadMessage, "WM_MarkReadMessage"},
    {PIM_ITEM_CREATED_REMOTE, "PIM_ITEM_CREATED_REMOTE"},
    {PIM_ITEM_DELETED_REMOTE, "PIM_ITEM_DELETED_REMOTE"},
    {PIM_ITEM_CHANGED_REMOTE, "PIM_ITEM_CHANGED_REMOTE"},
};

// The protocol name of a message number, or nullptr when the number is not one.
inline const char* ProtocolMessageName(UINT number) {
    for (const ProtocolMessage& m : kProtocolMessages)
        if (m.number == number) return m.name;
    return nullptr;
}

// WM_CLOSE's wParam to the service and to the lock screen.
constexpr WPARAM CLOSE_PLAIN = 0;         // end at once
constexpr WPARAM CLOSE_THEME_MISSING = 1; // a theme image is missing: the service's notice first

// ---- Main windows: class name and title are the same text ----
inline constexpr const WCHAR SERVICE_WINDOW[] = u"Corvel2";
inline constexpr const WCHAR LOCK_WINDOW[] = u"Veyra";
inline constexpr const WCHAR SETTINGS_WINDOW[] = u"VeyraSettings";
inline constexpr const WCHAR BROWSER_WINDOW[] = u"VeyraC";
// Outside the suite: a window that may take the battery message (the music player's
// window is in music_player.h).
inline constexpr const WCHAR LUMO_WINDOW[] = u"Lumo";

// ---- Program files in the install folder ----
inline constexpr const WCHAR SERVICE_EXE[] = u"Corvel2.exe";
inline constexpr const WCHAR LOCK_EXE[] = u"veyra.exe";
inline constexpr const WCHAR SETTINGS_EXE[] = u"VeyraSettings.exe";
inline constexpr const WCHAR BROWSER_EXE[] = u"VeyraC.exe";

// ---- Named events of the sleep timer (manual reset, created clear by the service) ----
// Set by the system's notification queue when the sleep time comes; also the application
// name by which the service finds its own notifications.
inline constexpr const WCHAR SLEEP_TIMER_EVENT[] = u"Corvel2Notify";
// Set by the service to end its listener thread.
inline constexpr const WCHAR SLEEP_TIMER_STOP_EVENT[] = u"CorvelNotifyStop";
// The notification queue's application form that sets a named event: this prefix and the
// event's name.
inline constexpr const WCHAR NAMED_EVENT_APP_PREFIX[] = u"\\\\.\\Notifications\\NamedEvents\\";

// ---- Named mutex of the theme swap ----
// Held by the settings program while a theme load changes the gfx folder, and by every
// program that puts an interrupted swap right at its start.
inline constexpr const WCHAR THEME_SWAP_MUTEX[] = u"VeyraThemeSwap";

// ---- Command-line switches ----
// A switch matches when the command line begins with it, compared without regard to case
// over a fixed number of characters, so any text may follow. Switches are ASCII, so
// folding ASCII letters is the whole comparison.
struct CommandSwitch {
    const WCHAR* text;
    size_t length; // characters compared
    int value;
};

enum ServiceSwitch {
    SERVICE_SWITCH_NONE = 0,
    SERVICE_SWITCH_SLIDE,    // show or start the lock screen; the process does not stay
    SERVICE_SWITCH_RESET,    // set the unread counters back; the process does not stay
    SERVICE_SWITCH_UNLOCK,   // WM_Unlocked to the lock screen; the process does not stay
    SERVICE_SWITCH_PASSWORD, // with a service running: WM_LOCK_PASSWORD to the lock screen
    SERVICE_SWITCH_NOMSG,    // with a service running: close both without the closing box
    SERVICE_SWITCH_SHOW,     // without a service: start it and lock at once
};

// In the order they are tried; the first that matches wins. "-nomsg" is compared over
// five characters, so "-noms" is enough.
inline constexpr CommandSwitch kServiceSwitches[] = {
    {u"-slide", 6, SERVICE_SWITCH_SLIDE},   {u"-reset", 6, SERVICE_SWITCH_RESET},
    {u"-unlock", 7, SERVICE_SWITCH_UNLOCK}, {u"-password", 9, SERVICE_SWITCH_PASSWORD},
    {u"-nomsg", 5, SERVICE_SWITCH_NOMSG},   {u"-show", 5, SERVICE_SWITCH_SHOW},
};

enum LockSwitch {
    LOCK_SWITCH_NONE = 0,
    LOCK_SWITCH_VC,   // open the volume overlay of a running lock screen
    LOCK_SWITCH_PO,   // open the power-off screen of a running lock screen
    LOCK_SWITCH_HIDE, // start hidden
};

inline constexpr CommandSwitch kLockSwitches[] = {
    {u"-vc", 3, LOCK_SWITCH_VC},
    {u"-po", 3, LOCK_SWITCH_PO},
    {u"-hide", 5, LOCK_SWITCH_HIDE},
};

inline WCHAR ProtocolFoldAscii(WCHAR c) {
    return (c >= u'A' && c <= u'Z') ? (WCHAR)(c + (u'a' - u'A')) : c;
}

// Whether command_line begins with the switch over its length (a shorter command line
// never matches: its terminator differs from the switch's character).
inline bool CommandSwitchMatches(LPCWSTR command_line, const CommandSwitch& sw) {
    if (!command_line) return false;
    for (size_t i = 0; i < sw.length; i++) {
        WCHAR a = ProtocolFoldAscii(command_line[i]);
        WCHAR b = ProtocolFoldAscii(sw.text[i]);
        if (a != b) return false;
        if (a == 0) return true; // both ended together within the length
    }
    return true;
}

template <size_t N>
inline int ParseCommandSwitch(LPCWSTR command_line, const CommandSwitch (&table)[N]) {
    for (const CommandSwitch& sw : table)
        if (CommandSwitchMatches(command_line, sw)) return sw.value;
    return 0;
}

inline ServiceSwitch ParseServiceSwitch(LPCWSTR command_line) {
    return (ServiceSwitch)ParseCommandSwitch(command_line, kServiceSwitches);
}

inline LockSwitch ParseLockSwitch(LPCWSTR command_line) {
    return (LockSwitch)ParseCommandSwitch(command_line, kLockSwitches);
}

// The command lines the service starts the lock screen with, and the lock screen the service.
inline constexpr const WCHAR LOCK_START_HIDDEN[] = u"-hide";
inline constexpr const WCHAR SERVICE_START_SHOW[] = u"-show";
