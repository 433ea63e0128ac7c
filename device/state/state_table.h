// The system state values the phone keeps in its registry, by short name: what a fresh
// phone holds and what `devicectl state` changes as the world would (an SMS arriving, a
// headset plugged in). Shared by the device, which seeds them, and by devicectl.
#pragma once

#include <cstdint>
#include <string_view>

// Describes the phone's state values as a constant table, so that seeding them and changing them
// by short name work from the same keys, types and defaults. Each row of kStateValues ties a short
// name to a registry key and value name, and its StateKind decides whether number or text is the
// default that counts. Its StateSeed decides whether a starting phone gets the value at all.
// Seeding walks the whole table, while FindStateValue picks one row by its name. Nothing here
// changes at run time; the current values are in the registry.
enum StateKind : uint8_t { STATE_NUMBER, STATE_TEXT };

// The hardware and vendor cases are matched against the phone's profile when it starts, and a row
// whose condition fails is left out, so a reader of the registry finds no value there rather than
// a zero. A new case needs its own test in the seeding loop, because a case the loop does not know
// is seeded like SEED_ALWAYS.
enum StateSeed : uint8_t {
    SEED_ALWAYS,   // every phone has it
    SEED_STYLUS,   // only a phone with a stylus sensor (profile hardware.stylus_sensor)
    SEED_KEYBOARD, // only a phone with a sliding keyboard (profile hardware.keyboard)
    SEED_NEVER,    // appears only when set (its presence means something)
    SEED_HTC,      // only a phone of the vendor with the home screen (profile vendor.htc)
};

// The strings are pointers to literals, so rows can be copied or pointed to freely without anyone
// owning the text. The order of the fields matters, because the table fills them by position.
struct StateValue {
    const char* name;    // short name for devicectl
    // Begins with HKLM or HKCU, which has to be split off before the rest can be used as a subkey.
    const char16_t* key; // with its root
    const char16_t* value;
    StateKind kind;
    // Counts for STATE_NUMBER alone, where it is stored as a DWORD; text rows hold 0 here as a
    // filler.
    uint32_t number;      // default of a number
    // Counts for STATE_TEXT alone; number rows carry an empty string as a filler. Null and empty
    // differ: the "operator" row is null and takes the profile's name, while "caller-name" is
    // empty and is seeded as an empty string.
    const char16_t* text; // default of a text (nullptr: the profile's operator)
    StateSeed seed;
};

// Short names must stay unique, since a lookup stops at the first match. Value names need not be:
// "sms", "mms" and "email" all use "Count" and differ by key, and "sms" and "sms-hklm" hold the
// same count under two roots, each a value of its own. A SEED_NEVER row still has a default, such
// as the 1 of "syncing", but seeding does not write it. The options rows hold 0x0D, which is 8 + 4
// + 1: bubble, vibrate and sound together.
inline constexpr StateValue kStateValues[] = {
    {"signal", u"HKLM\\System\\State\\Phone", u"Signal Strength Raw", STATE_NUMBER, 80, u"",
     SEED_ALWAYS},
    {"operator", u"HKLM\\System\\State\\Phone", u"Current Operator Name", STATE_TEXT, 0, nullptr,
     SEED_ALWAYS},
    {"phone-status", u"HKLM\\System\\State\\Phone", u"Status", STATE_NUMBER, 0, u"", SEED_ALWAYS},
    {"cellular", u"HKLM\\System\\State\\Phone", u"Cellular System Connected", STATE_NUMBER, 0, u"",
     SEED_ALWAYS},
    {"active-calls", u"HKLM\\System\\State\\Phone", u"Active Call Count", STATE_NUMBER, 0, u"",
     SEED_ALWAYS},
    {"missed", u"HKCU\\System\\State\\Phone", u"Missed Call Count", STATE_NUMBER, 0, u"",
     SEED_ALWAYS},
    {"incoming-number", u"HKLM\\System\\State\\Phone", u"Incoming Caller Number", STATE_TEXT, 0,
     u"", SEED_ALWAYS},
    {"incoming-name", u"HKLM\\System\\State\\Phone", u"Incoming Caller Name", STATE_TEXT, 0, u"",
     SEED_ALWAYS},
    {"incoming-label", u"HKLM\\System\\State\\Phone", u"Incoming Caller PropName", STATE_TEXT, 0,
     u"", SEED_ALWAYS},
    {"caller-number", u"HKLM\\System\\State\\Phone", u"Caller Number", STATE_TEXT, 0, u"",
     SEED_ALWAYS},
    {"caller-name", u"HKLM\\System\\State\\Phone", u"Caller Name", STATE_TEXT, 0, u"", SEED_ALWAYS},
    {"phone-notification", u"HKCU\\ControlPanel\\Notifications\\Phone", u"Default", STATE_TEXT, 0,
     u"Phone: Incoming call", SEED_ALWAYS},
    {"sms", u"HKCU\\System\\State\\Messages\\SMS\\Unread", u"Count", STATE_NUMBER, 0, u"",
     SEED_ALWAYS},
    {"sms-hklm", u"HKLM\\System\\State\\Messages\\SMS\\Unread", u"Count", STATE_NUMBER, 0, u"",
     SEED_ALWAYS},
    {"mms", u"HKCU\\System\\State\\Messages\\MMS\\Unread", u"Count", STATE_NUMBER, 0, u"",
     SEED_ALWAYS},
    {"voicemail", u"HKCU\\System\\State\\Messages\\VMail\\Total\\Unread", u"Count", STATE_NUMBER, 0,
     u"", SEED_ALWAYS},
    {"email", u"HKCU\\System\\State\\Messages\\TotalEmail\\Unread", u"Count", STATE_NUMBER, 0, u"",
     SEED_ALWAYS},
    {"syncing", u"HKCU\\System\\State\\Messages\\Syncing", u"Syncing Account", STATE_NUMBER, 1, u"",
     SEED_NEVER},
    {"wlm", u"HKLM\\Services\\Windows Live\\Plugins\\Messaging\\IMCall", u"UnreadCount",
     STATE_NUMBER, 0, u"", SEED_ALWAYS},
    {"bluetooth", u"HKLM\\System\\State\\Hardware", u"Bluetooth", STATE_NUMBER, 0, u"",
     SEED_ALWAYS},
    {"wifi", u"HKLM\\System\\State\\Hardware", u"Wifi", STATE_NUMBER, 0, u"", SEED_ALWAYS},
    {"headset", u"HKLM\\System\\State\\Hardware", u"Headset", STATE_NUMBER, 0, u"", SEED_ALWAYS},
    {"ringer", u"HKCU\\ControlPanel\\Notifications\\ShellOverrides", u"Mode", STATE_NUMBER, 0, u"",
     SEED_ALWAYS},
    {"ring-volume", u"HKCU\\ControlPanel\\SoundCategories\\Ring", u"InitVol", STATE_NUMBER, 3, u"",
     SEED_ALWAYS},
    {"cfu", u"HKLM\\Drivers\\BuiltIn\\RIL", u"CFU_State", STATE_NUMBER, 0, u"", SEED_ALWAYS},
    {"connections", u"HKLM\\System\\State\\Connections", u"Count", STATE_NUMBER, 0, u"",
     SEED_ALWAYS},
    {"tasks", u"HKCU\\System\\State\\Tasks", u"Active", STATE_NUMBER, 0, u"", SEED_ALWAYS},
    {"tasks-today", u"HKCU\\System\\State\\Tasks", u"Due Today", STATE_NUMBER, 0, u"", SEED_ALWAYS},
    {"reminders", u"HKCU\\System\\State\\Shell\\Reminders", u"Active", STATE_TEXT, 0, u"",
     SEED_NEVER},
    {"appointment-current", u"HKCU\\System\\State\\Appointments", u"Current", STATE_NUMBER, 0, u"",
     SEED_ALWAYS},
    {"appointment-subject", u"HKCU\\System\\State\\Appointments\\HomeScreen", u"Subject",
     STATE_TEXT, 0, u"", SEED_ALWAYS},
    {"activesync", u"HKLM\\System\\State\\ActiveSync", u"Synchronizing", STATE_NUMBER, 0, u"",
     SEED_ALWAYS},
    {"owner-name", u"HKCU\\ControlPanel\\Owner", u"Name", STATE_TEXT, 0, u"", SEED_ALWAYS},
    {"owner-phone", u"HKCU\\ControlPanel\\Owner", u"Telephone", STATE_TEXT, 0, u"", SEED_ALWAYS},
    {"lock", u"HKLM\\System\\State", u"Lock", STATE_NUMBER, 0, u"", SEED_ALWAYS},
    // The music player's values (0 in Status means playing).
    {"music-title", u"HKCU\\Software\\Kestrin\\Pavo", u"CurrentTitle", STATE_TEXT, 0, u"",
     SEED_ALWAYS},
    {"music-album", u"HKCU\\Software\\Kestrin\\Pavo", u"CurrentAlbum", STATE_TEXT, 0, u"",
     SEED_ALWAYS},
    {"music-status", u"HKCU\\Software\\Kestrin\\Pavo", u"Status", STATE_NUMBER, 1, u"",
     SEED_ALWAYS},
    {"music-volume", u"HKCU\\Software\\Kestrin\\Pavo", u"MusicVolume", STATE_NUMBER, 50, u"",
     SEED_ALWAYS},
    // The system's notification pop-up options per class: sound (1), vibrate (4), bubble (8).
    {"options-reminder",
     u"HKCU\\ControlPanel\\Notifications\\{15F11F90-8A5F-454c-89FC-BA9B7AAB0CAD}", u"Options",
     STATE_NUMBER, 0x0D, u"", SEED_ALWAYS},
    {"options-sms", u"HKCU\\ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}",
     u"Options", STATE_NUMBER, 0x0D, u"", SEED_ALWAYS},
    {"options-mms", u"HKCU\\ControlPanel\\Notifications\\{C3465585-39EF-4c9b-B2A3-5558BF27BFB0}",
     u"Options", STATE_NUMBER, 0x0D, u"", SEED_ALWAYS},
    {"options-email", u"HKCU\\ControlPanel\\Notifications\\{A877D65A-239C-47a7-9304-0D347F580408}",
     u"Options", STATE_NUMBER, 0x0D, u"", SEED_ALWAYS},
    {"options-missed-call",
     u"HKCU\\ControlPanel\\Notifications\\{A877D660-239C-47a7-9304-0D347F580408}", u"Options",
     STATE_NUMBER, 0x0D, u"", SEED_ALWAYS},
    {"samsung-mouse", u"HKLM\\System\\State\\Samsung\\Mouse", u"ActionMethod", STATE_NUMBER, 0, u"",
     SEED_NEVER},
    {"htc-long-press", u"HKCU\\Software\\HTC\\LongPressEndKey", u"AutoExecute", STATE_NUMBER, 1,
     u"", SEED_HTC},
    {"htc-audio", u"HKLM\\Software\\HTC\\AudioManager_Eng\\information", u"status", STATE_NUMBER, 0,
     u"", SEED_HTC},
    {"stylus", u"HKCU\\ControlPanel\\Keybd", u"StylusOutStatus", STATE_NUMBER, 0, u"", SEED_STYLUS},
    {"keyboard", u"HKLM\\System\\GDI\\Rotation", u"SlideKey", STATE_NUMBER, 0, u"", SEED_KEYBOARD},
};

// Compares whole names and minds the case: "sms" finds its own row and not "sms-hklm", and "SMS"
// finds none. The pointer leads into the constant table, so it stays valid for the whole run and
// must not be freed.
inline const StateValue* FindStateValue(std::string_view name) {
    for (const StateValue& v : kStateValues)
        if (name == v.name) return &v;
    // An unknown name gives null, which the caller has to check before using the row.
    return nullptr;
}
