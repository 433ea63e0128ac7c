// Starting the program of an unlock target. Every start goes through ShellExecuteEx and is
// left to run on its own; the process handle is not kept.
#include "unlock_launchers.h"

#include "cache_text.h"
#include "common/log.h"
#include "kernel/handle.h"
#include "lock_globals.h"
#include "lock_service.h"
#include "process/process.h"
#include "protocol/protocol.h"
#include "settings_schema.h"
#include "shell/shell.h"
#include "text/wprintf.h"
#include "window/message.h"
#include "window/window.h"

namespace {

// Turns an unlock target into a started program, a posted message or an updated notification. Each
// target's function asks LaunchTargetOverride before its own action and stops when that returns
// true, so the user's program replaces the built-in one. Otherwise it builds a path or command
// line, in some cases from the registry, and hands it to StartProgram. A default whose registry
// value can't be read starts nothing. SendBusySms has no override and goes straight to the
// messaging program.
constexpr size_t kPathChars = MAX_PATH; // 259 characters and the terminator
constexpr WCHAR kReminderNotifications[] =
    u"System\\State\\Shell\\Notifications\\{15F11F90-8A5F-454C-89FC-BA9B7AAB0CAD}";
// The same GUID as in the key path above. The two must stay equal, because the id found under that
// key is used together with this class.
constexpr CLSID kReminderClass = {
    0x15F11F90, 0x8A5F, 0x454C, {0x89, 0xFC, 0xBA, 0x9B, 0x7A, 0xAB, 0x0C, 0xAD}};
constexpr DWORD kReminderFlags = 56;

void StartProgram(LPCWSTR file, LPCWSTR parameters) {
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    // Asks for the process handle back, which makes this function its owner; that is why it is
    // closed below.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = file;
    info.lpParameters = parameters && parameters[0] ? parameters : nullptr;
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteEx(&info);
    if (info.hProcess) CloseHandle(info.hProcess); // nothing waits for it
}

void StartMessaging(const std::u16string& line) {
    StartProgram(u"tmail.exe", line.c_str());
}

// A decimal notification id, nothing else; 0 for any other name.
DWORD NotificationId(LPCWSTR name) {
    unsigned long long v = 0;
    if (!name[0]) return 0;
    for (const WCHAR* p = name; *p; p++) {
        if (*p < u'0' || *p > u'9') return 0;
        v = v * 10 + (unsigned)(*p - u'0');
        // Tested after each digit, so v is at most 0xFFFFFFFF before the next multiplication and
        // the 64-bit sum can't overflow. "4294967295" is accepted, "4294967296" gives 0.
        if (v > 0xFFFFFFFFull) return 0;
    }
    return (DWORD)v;
}

} // namespace

std::u16string QuotedArgumentText(const std::u16string& text) {
    std::u16string out;
    for (char16_t ch : text)
        if (ch != u'"') out += ch;
    while (!out.empty() && out.back() == u'\\')
        out.pop_back();
    return out;
}

bool LaunchTargetOverride(LockGlobals&, BYTE kind) {
    WCHAR name[16], file[kPathChars] = u"", parameters[kPathChars] = u"";
    HKEY key = 0;
    if (!LumoExeValueName(kind, false, name, 16) ||
        RegOpenKeyExW(HKEY_CURRENT_USER, SETTINGS_LUMOEXE_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // An empty file name counts as no override, so the caller goes on with its default.
    bool set = ReadSettingText(key, name, file, kPathChars) && file[0];
    bool parameters_fit = true;
    if (set && LumoExeValueName(kind, true, name, 16)) {
        DWORD type = 0, bytes = 0;
        bool present =
            RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS;
        // A command line longer than its field would start the program with part of it.
        parameters_fit = !present || ReadSettingText(key, name, parameters, kPathChars);
    }
    RegCloseKey(key);
    if (!set) return false;
    // Parameters that are stored but can't be read whole start nothing, yet the result is still
    // true: an override exists, so the caller must not run its default instead.
    if (parameters_fit) StartProgram(file, parameters);
    return true;
}

void LaunchCallLog(LockGlobals& g) {
    if (LaunchTargetOverride(g, NotifyMissedCalls)) return;
    // Talks to a phone program that is already running. Without its window nothing happens, and
    // the post does not wait for an answer.
    if (HWND phone = FindWindowW(u"MSCprog", nullptr)) PostMessageW(phone, WM_APP + 0x1A, 0, 0);
}

void LaunchPhone(LockGlobals& g) {
    if (LaunchTargetOverride(g, NotifyVoicemail)) return;
    StartProgram(u"cprog.exe", nullptr);
}

void LaunchMessaging(LockGlobals& g, int kind) {
    // A range test on the numeric order of the kinds, so the three messaging kinds must stay
    // consecutive.
    if (kind < NotifySms || kind > NotifyEmail) return;
    if (LaunchTargetOverride(g, (BYTE)kind)) return;
    // With LockNotification set, the service gets the kind and nothing is started here. The two
    // inbox functions look up the override again because they can also be called directly.
    if (g.settings.LockNotification)
        PostToService(WM_OpenMessage, (WPARAM)kind, 0);
    else if (kind == NotifySms)
        OpenSmsInbox(g);
    else
        OpenMessagingInbox(g, kind);
}

void OpenSmsInbox(LockGlobals& g) {
    if (LaunchTargetOverride(g, NotifySms)) return;
    StartMessaging(u"-service \"SMS\" -open \"inbox\"");
}

void OpenMessagingInbox(LockGlobals& g, int kind) {
    if (LaunchTargetOverride(g, (BYTE)kind)) return;
    std::u16string account = u"MMS";
    // MMS has a fixed account name and skips the registry. Other kinds open the account that last
    // received a message, and without that value there is no inbox to name.
    if (kind != NotifyMms && !ReadKeyText(HKEY_CURRENT_USER, u"System\\State\\Messages",
                                          u"Last Received Account", kPathChars - 1, account))
        return;
    // An account called My "Work" becomes -service "My Work" -open "inbox", still one argument.
    StartMessaging(u"-service \"" + QuotedArgumentText(account) + u"\" -open \"inbox\"");
}

void LaunchFlexMail(LockGlobals& g) {
    if (LaunchTargetOverride(g, NotifyFlexMail)) return;
    std::u16string dir;
    if (!ReadKeyText(HKEY_LOCAL_MACHINE, u"Software\\Apps\\WebIS FlexMail 4", u"InstallDir",
                     kCacheTextMaxChars, dir) ||
        dir.empty())
        return;
    WCHAR path[kPathChars];
    // The file name with its backslash takes 13 characters, so an install folder of up to 246 fits
    // in the 259 available.
    if (swprintf(path, kPathChars, u"%s\\flexmail.exe", dir.c_str()) < 0) return; // too long
    StartProgram(path, nullptr);
}

void LaunchWindowsLive(LockGlobals& g) {
    if (LaunchTargetOverride(g, NotifyWindowsLive)) return;
    std::u16string program;
    if (!ReadKeyText(HKEY_LOCAL_MACHINE, u"Services\\Windows Live\\Paths", u"AppLauncher",
                     kCacheTextMaxChars, program) ||
        program.empty() || program.size() >= kPathChars)
        return;
    StartProgram(program.c_str(), nullptr);
}

void LaunchReminder(LockGlobals& g) {
    if (LaunchTargetOverride(g, NotifyReminder)) return;
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kReminderNotifications, 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return;
    WCHAR name[21] = u"";
    DWORD chars = 21;
    // Looks at the first subkey alone. A name of more than 20 characters fails here and ends as id
    // 0; a 32-bit id needs at most 10 digits.
    LONG rc = RegEnumKeyExW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    const DWORD id = rc == ERROR_SUCCESS ? NotificationId(name) : 0;
    WriteLog(u"Refresh Notification a=%d", (int)id);
    // 0 stands for no subkey, a failed read and a name that is not a number, so no update is sent
    // for it.
    if (id == 0) return;
    SHNOTIFICATIONDATA data{};
    data.cbStruct = sizeof data;
    data.dwID = id;
    data.clsid = kReminderClass;
    data.grfFlags = kReminderFlags;
    // SHNUM_FLAGS limits the update to grfFlags. The class and the id pick the notification, and
    // its other contents stay as they are.
    HRESULT hr = SHNotificationUpdate(SHNUM_FLAGS, &data);
    WriteLog(u"Refresh Notification %d(%0X) o=%0X", (int)id, (unsigned)hr, (unsigned)SHNUM_FLAGS);
}

void LaunchTasks(LockGlobals& g) {
    if (LaunchTargetOverride(g, NotifyTask)) return;
    StartProgram(u"tasks.exe", nullptr);
}

void SendBusySms(LockGlobals& g) {
    std::u16string number;
    if (!ReadKeyText(HKEY_CURRENT_USER, SETTINGS_KEY, u"IncomingNumber", kPathChars - 1, number))
        return;
    // Number and body each go through QuotedArgumentText, because a quote inside the body would
    // otherwise end the argument early and cut the message.
    StartMessaging(u"-service \"SMS\" -to \"" + QuotedArgumentText(number) + u"\" -body \"" +
                   QuotedArgumentText(g.gfx.texts.BusySMSBody) + u"\"");
}
