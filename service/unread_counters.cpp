// The counters read once at start, the FlexMail total over its storages, the reminder
// count, the data-connection class, the last e-mail account's copy and "-reset".
#include "message_cache.h"
#include "pim_caches.h"
#include "protocol/protocol.h"
#include "service_globals.h"
#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"

namespace {

constexpr WCHAR kFlexMailStorages[] = u"Software\\WebIS\\Mail2\\Storages";
constexpr WCHAR kReminders[] = u"System\\State\\Shell\\Reminders";
constexpr WCHAR kUnreadCount[] = u"Count";
constexpr WCHAR kVoicemailUnread[] = u"System\\State\\Messages\\VMail\\Total\\Unread";
constexpr WCHAR kSmsUnread[] = u"System\\State\\Messages\\SMS\\Unread";
constexpr WCHAR kMmsUnread[] = u"System\\State\\Messages\\MMS\\Unread";
constexpr WCHAR kEmailUnread[] = u"System\\State\\Messages\\TotalEmail\\Unread";
constexpr WCHAR kPlayerKey[] = u"Software\\Kestrin\\Pavo";
constexpr int kFlexMailStorageMax = 10;
constexpr int kReminderMax = 100;

// 0 when the value cannot be read.
DWORD ReadCount(HKEY root, LPCWSTR key, LPCWSTR value) {
    DWORD v = 0;
    if (FAILED(RegistryGetDWORD(root, key, value, &v))) v = 0;
    return v;
}

// The storage's key path, or false when the name would not fit: a name from another
// program is never cut into the path of a different key.
bool StoragePath(LPCWSTR name, WCHAR* out, size_t out_chars) {
    int n = swprintf(out, out_chars, u"%s\\%s", kFlexMailStorages, name);
    return n > 0 && (size_t)n < out_chars;
}

// Calls visit(index, subkey name) for the first storages; the number visited.
template <class Visit> int ForEachFlexMailStorage(Visit visit) {
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kFlexMailStorages, 0, KEY_ALL_ACCESS, &key) !=
        ERROR_SUCCESS)
        return 0;
    int index = 0;
    for (; index < kFlexMailStorageMax; index++) {
        WCHAR name[MAX_PATH];
        DWORD chars = MAX_PATH;
        if (RegEnumKeyExW(key, (DWORD)index, name, &chars, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        DebugLog(u"Found FM %d Path:%s", index, name);
        visit(index, name);
    }
    RegCloseKey(key);
    return index;
}

} // namespace

void ReadAllCounters() {
    ServiceGlobals& g = g_service;
    g.MissedCallCount =
        (LONG)ReadCount(HKEY_CURRENT_USER, u"System\\State\\Phone", u"Missed Call Count");
    g.VoicemailCount = (LONG)ReadCount(HKEY_CURRENT_USER, kVoicemailUnread, kUnreadCount);
    g.SmsCount = (LONG)ReadCount(g.KoreanSMSpatch ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                                 kSmsUnread, kUnreadCount);
    if (g.LockNotification && g.SmsCount != 0) MapiStoreAction(u"SMS", MapiCopyNewest);
    g.MmsCount = (LONG)ReadCount(HKEY_CURRENT_USER, kMmsUnread, kUnreadCount);
    if (g.LockNotification && g.MmsCount != 0) MapiStoreAction(u"MMS", MapiCopyNewest);
    g.EmailCount = (LONG)ReadCount(HKEY_CURRENT_USER, kEmailUnread, kUnreadCount);
    if (g.LockNotification && g.EmailCount != 0) CopyLastEmailAccount();
    if (g.ShowTask == 1)
        g.TaskCount = (LONG)ReadCount(HKEY_CURRENT_USER, u"System\\State\\Tasks", u"Active");
    else if (g.ShowTask == 2)
        g.TaskCount = (LONG)ReadCount(HKEY_CURRENT_USER, u"System\\State\\Tasks", u"Due Today");
    else
        g.TaskCount = 0;
    if (g.TaskCount != 0) RebuildTasks(5, g.ShowTask);
    g.MusicStatus = (BYTE)ReadCount(HKEY_CURRENT_USER, kPlayerKey, u"Status");
    g.MusicVolume = (BYTE)ReadCount(HKEY_CURRENT_USER, kPlayerKey, u"MusicVolume");
    g.FlexMailCount = SumFlexMailUnread();
    DebugLog(u"FM Unread:%d", g.FlexMailCount);
    g.WindowsLiveCount = (LONG)ReadCount(
        HKEY_LOCAL_MACHINE, u"Services\\Windows Live\\Plugins\\Messaging\\IMCall", u"UnreadCount");
    g.CellClass = SignalClass(
        ReadCount(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Cellular System Connected"));
    g.ReminderCount = CountReminders();
    g.ReminderCountSent = g.ReminderCount;
    g.ActiveSyncState =
        (BYTE)ReadCount(HKEY_LOCAL_MACHINE, u"System\\State\\ActiveSync", u"Synchronizing");
}

LONG SumFlexMailUnread() {
    LONG sum = 0;
    ForEachFlexMailStorage([&](int, LPCWSTR name) {
        WCHAR path[MAX_PATH];
        if (!StoragePath(name, path, MAX_PATH)) return;
        DWORD unread = 0;
        if (SUCCEEDED(RegistryGetDWORD(HKEY_CURRENT_USER, path, u"TotalUnreadMessages", &unread)))
            sum += (LONG)unread;
    });
    return sum;
}

int WatchFlexMailStores(int first_watch) {
    ServiceGlobals& g = g_service;
    return ForEachFlexMailStorage([&](int index, LPCWSTR name) {
        int slot = first_watch + index;
        if (slot < 0 || slot >= STATE_WATCH_SLOTS) return;
        WCHAR path[MAX_PATH];
        if (!StoragePath(name, path, MAX_PATH)) {
            WriteServiceLog(u"ERROR: FlexMail storage %d skipped", index);
            return;
        }
        // Every storage is watched: one that cannot be leaves the rest watched.
        HRESULT hr =
            RegistryNotifyWindow(HKEY_CURRENT_USER, path, u"TotalUnreadMessages", g.ServiceWindow,
                                 WM_CHANGE_FLEXMAILUNREAD, 0, nullptr, &g.StateWatchHandles[slot]);
        if (FAILED(hr)) {
            g.StateWatchHandles[slot] = 0;
            WriteServiceLog(u"ERROR: can't register SNAPI %d", slot);
        }
    });
}

LONG CountReminders() {
    DebugLog(u"Get Reminder");
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kReminders, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        DebugLog(u"Get Reminder %d", 0);
        return 0;
    }
    LONG count = 0;
    for (; count < kReminderMax; count++) {
        WCHAR name[MAX_PATH];
        DWORD chars = MAX_PATH;
        if (RegEnumKeyExW(key, (DWORD)count, name, &chars, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        DebugLog(u"Found Reminder %d Path:%s", count, name);
    }
    RegCloseKey(key);
    DebugLog(u"Get Reminder %d", count);
    return count;
}

BYTE SignalClass(DWORD bits) {
    for (int bit = 6; bit >= 0; bit--)
        if (bits & (1u << bit)) return (BYTE)(bit + 1);
    return 0;
}

void CopyLastEmailAccount() {
    WCHAR account[MAX_PATH + 1] = {};
    if (FAILED(RegistryGetString(HKEY_CURRENT_USER, u"System\\State\\Messages",
                                 u"Last Received Account", account, MAX_PATH + 1)))
        account[0] = 0;
    DebugLog(u"Last Email A/C:%s", account);
    MapiStoreAction(account, MapiCopyNewest);
}

void ResetUnreadCounts() {
    // The SMS count is the user's own, under HKEY_CURRENT_USER, whatever the Korean patch.
    for (LPCWSTR key : {kVoicemailUnread, kSmsUnread, kMmsUnread, kEmailUnread})
        RegistrySetDWORD(HKEY_CURRENT_USER, key, kUnreadCount, 0);
}
