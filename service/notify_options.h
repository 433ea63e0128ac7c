// The system's notification pop-ups, switched off while locked so that the lock screen
// shows the notices instead; the options in force before are kept in memory and, against
// a crash, in the settings key's Backup subkey.
#pragma once

#include "base/types.h"

constexpr int NOTIFY_CLASSES = 5; // reminders, SMS, MMS, e-mail, missed calls
constexpr DWORD NOTIFY_POPUP_BIT = 8;

// The "Options" key of a class (table order) under HKEY_CURRENT_USER.
LPCWSTR NotifyClassKey(int index);
// Its Backup value name.
LPCWSTR NotifyBackupName(int index);

// The saved options of the classes that were read, into their Backup values.
void WriteOptionBackup();
// Deletes the five Backup values.
void DeleteOptionBackup();
