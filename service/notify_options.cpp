// Saving, disabling and restoring the five notification classes' "Options". Only the
// classes whose value could be read at the lock are touched, so a missing value is never
// created, and every value is put back exactly as it was found.
#include "notify_options.h"

#include "service_globals.h"
#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"

namespace {

constexpr WCHAR kOptions[] = u"Options";

struct NotifyClass {
    LPCWSTR key;
    LPCWSTR backup;
    DWORD ServiceGlobals::*member;
};

const NotifyClass kClasses[NOTIFY_CLASSES] = {
    {u"ControlPanel\\Notifications\\{15F11F90-8A5F-454c-89FC-BA9B7AAB0CAD}", u"LastReminderOption",
     &ServiceGlobals::ReminderOption},
    {u"ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}",
     u"LastSMSReminderOption", &ServiceGlobals::SmsOption},
    {u"ControlPanel\\Notifications\\{C3465585-39EF-4c9b-B2A3-5558BF27BFB0}",
     u"LastMMSReminderOption", &ServiceGlobals::MmsOption},
    {u"ControlPanel\\Notifications\\{A877D65A-239C-47a7-9304-0D347F580408}",
     u"LastEmailReminderOption", &ServiceGlobals::EmailOption},
    {u"ControlPanel\\Notifications\\{A877D660-239C-47a7-9304-0D347F580408}",
     u"LastMissedCallOption", &ServiceGlobals::MissedCallOption},
};

bool WasRead(int i) {
    return (g_service.OptionsRead & (1u << i)) != 0;
}

void DeleteBackupValue(LPCWSTR name) {
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_BACKUP_KEY, 0, KEY_ALL_ACCESS, &key) !=
        ERROR_SUCCESS)
        return;
    RegDeleteValueW(key, name);
    RegCloseKey(key);
}

} // namespace

LPCWSTR NotifyClassKey(int index) {
    return index >= 0 && index < NOTIFY_CLASSES ? kClasses[index].key : u"";
}

LPCWSTR NotifyBackupName(int index) {
    return index >= 0 && index < NOTIFY_CLASSES ? kClasses[index].backup : u"";
}

void SaveReminderOption() {
    ServiceGlobals& g = g_service;
    if (!g.LockNotification || g.OptionsSaved) return;
    g.OptionsRead = 0;
    for (int i = 0; i < NOTIFY_CLASSES; i++) {
        DWORD v = 0;
        if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, kClasses[i].key, kOptions, &v))) continue;
        g.*kClasses[i].member = v;
        g.OptionsRead |= (BYTE)(1u << i);
    }
    WriteOptionBackup();
    g.OptionsSaved = 1;
    DebugLog(u"SaveReminderOption R=%0X S=%0X C=%0X M=%0X E=%0X", g.ReminderOption, g.SmsOption,
             g.MissedCallOption, g.MmsOption, g.EmailOption);
}

void WriteOptionBackup() {
    ServiceGlobals& g = g_service;
    for (int i = 0; i < NOTIFY_CLASSES; i++)
        if (WasRead(i))
            RegistrySetDWORD(HKEY_CURRENT_USER, SETTINGS_BACKUP_KEY, kClasses[i].backup,
                             g.*kClasses[i].member);
}

void DeleteOptionBackup() {
    for (const NotifyClass& c : kClasses)
        DeleteBackupValue(c.backup);
}

void DisableReminderOption() {
    ServiceGlobals& g = g_service;
    if (!g.LockNotification || !g.OptionsSaved || g.OptionsDisabled) return;
    for (int i = 0; i < NOTIFY_CLASSES; i++)
        if (WasRead(i))
            RegistrySetDWORD(HKEY_CURRENT_USER, kClasses[i].key, kOptions,
                             g.*kClasses[i].member & ~NOTIFY_POPUP_BIT);
    g.OptionsDisabled = 1;
    DebugLog(u"DisableReminderOption");
}

// Whenever options are saved, whatever LockNotification says now: switching it off
// while locked must not leave the pop-ups off.
void RestoreReminderOption() {
    ServiceGlobals& g = g_service;
    if (!g.OptionsSaved) return;
    DebugLog(u"RestoreReminderOption");
    for (int i = 0; i < NOTIFY_CLASSES; i++)
        if (WasRead(i))
            RegistrySetDWORD(HKEY_CURRENT_USER, kClasses[i].key, kOptions, g.*kClasses[i].member);
    DeleteOptionBackup();
    g.OptionsDisabled = 0;
    for (const NotifyClass& c : kClasses)
        g.*c.member = 0;
    g.OptionsRead = 0;
    g.OptionsSaved = 0;
}

void RestoreReminderBackup() {
    for (const NotifyClass& c : kClasses) {
        DWORD v = 0;
        if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, SETTINGS_BACKUP_KEY, c.backup, &v)))
            continue;
        RegistrySetDWORD(HKEY_CURRENT_USER, c.key, kOptions, v);
        DeleteBackupValue(c.backup);
    }
}
