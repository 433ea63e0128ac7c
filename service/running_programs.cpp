// The exception and music tests walk the phone's process list; the player operations
// post to its window.
#include "running_programs.h"

#include "lock_screen.h"
#include "protocol/music_player.h"
#include "service_globals.h"
#include "service_operations.h"
#include "service_log.h"
#include "service_platform.h"
#include "process/toolhelp.h"

namespace {

// Leaving the heap lists out keeps the snapshot small; only process entries are read from it.
constexpr DWORD kSnapFlags = TH32CS_SNAPPROCESS | TH32CS_SNAPNOHEAPS;
constexpr WCHAR kPlayerKey[] = u"Software\\Kestrin\\Pavo";
constexpr WPARAM kPlayerPlayPause = 301;
// Each name is compared whole with a process's file name, without regard to case, so an entry here
// must carry ".exe" and no folder.
constexpr const WCHAR* kMusicPlayers[] = {u"pavo.exe", u"wmplayer.exe", u"player.exe",
                                          u"PocketMusic.exe", u"PocketPlayer.exe"};
constexpr DWORD kAudioManagerPlaying = 4;
constexpr DWORD kBluetoothRadio = 3;

// Calls visit for each process until it returns true; false without a snapshot.
template <class Visit> bool ForEachProcess(Visit visit) {
    HANDLE snap = CreateToolhelp32Snapshot(kSnapFlags, 0);
    if (snap == INVALID_HANDLE_VALUE || snap == 0) return false;
    PROCESSENTRY32 pe{};
    // Process32First fails unless the size is set beforehand.
    pe.dwSize = sizeof pe;
    bool found = false;
    // After a match the loop still steps once before it sees found, so pe has moved on by then.
    // Visit has to log or copy what it needs from the entry during its own call.
    for (BOOL ok = Process32First(snap, &pe); ok && !found; ok = Process32Next(snap, &pe))
        found = visit(pe);
    CloseToolhelp32Snapshot(snap);
    return found;
}

// Writes the slots in two lines of ten: b is 0, then 10, so slots 0 to 19 are read and
// EXCEPTION_SLOTS must not fall below 20. Long names can be cut at the log's line limit.
void LogExceptionList() {
    const ServiceGlobals& g = g_service;
    for (int half = 0; half < 2; half++) {
        const auto& s = g.ExceptionSlots;
        int b = half * 10;
        DebugLog(u"Check if running %s,%s,%s,%s,%s,%s,%s,%s,%s,%s", s[b], s[b + 1], s[b + 2],
                 s[b + 3], s[b + 4], s[b + 5], s[b + 6], s[b + 7], s[b + 8], s[b + 9]);
    }
}

} // namespace

bool ExceptionEntryMatches(LPCWSTR entry, LPCWSTR exe_file) {
    if (!entry || !entry[0] || !exe_file) return false;
    LPCWSTR slash = wcsrchr(entry, u'\\');
    LPCWSTR name = slash ? slash + 1 : entry;
    // An entry that ends in a backslash, such as "\Windows\", leaves an empty name and matches
    // nothing.
    return name[0] != 0 && _wcsicmp(name, exe_file) == 0;
}

// Takes the foreground window's process id once, then compares each process with each slot. With
// ExceptionEXEisFG off, the first process with a listed name settles it, in front or not.
bool ExceptionIsRunning() {
    const ServiceGlobals& g = g_service;
    WriteServiceLog(u"ExceptionIsRunning ?");
    LogExceptionList();
    DWORD front_pid = 0;
    HWND front = GetForegroundWindow();
    if (front) GetWindowThreadProcessId(front, &front_pid);
    return ForEachProcess([&](const PROCESSENTRY32& pe) {
        for (const auto& entry : g.ExceptionSlots) {
            if (!ExceptionEntryMatches(entry, pe.szExeFile)) continue;
            if (!g.ExceptionEXEisFG) {
                DebugLog(u"%s is running", entry);
                return true;
            }
            // In foreground mode the name alone is not enough: another process of the same name
            // may be the one in front, so the walk goes on until name and id both fit. Without a
            // foreground window nothing matches.
            if (front && pe.th32ProcessID == front_pid) {
                DebugLog(u"%s is running FG", entry);
                return true;
            }
        }
        return false;
    });
}

// Asks the audio manager's registry status first and walks the process list only when that does
// not report playing. A listed player counts as soon as its process exists, even if it is paused.
bool MusicIsRunning() {
    DebugLog(u"MusicIsRunning ?");
    DWORD status = 0;
    if (SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE,
                                   u"Software\\HTC\\AudioManager_Eng\\information", u"status",
                                   &status)) &&
        status == kAudioManagerPlaying) {
        DebugLog(u"AudioManager is playing");
        return true;
    }
    bool found = ForEachProcess([](const PROCESSENTRY32& pe) {
        for (LPCWSTR player : kMusicPlayers)
            if (_wcsicmp(pe.szExeFile, player) == 0) {
                DebugLog(u"%s is running", pe.szExeFile);
                return true;
            }
        return false;
    });
    if (!found) DebugLog(u"No Music is running");
    return found;
}

void PostToPlayer(UINT msg, WPARAM wparam, LPARAM lparam) {
    // Window class and title must both equal PLAYER_WINDOW. Posting returns at once, so the caller
    // never learns whether the player acted on the message.
    HWND player = FindWindowW(PLAYER_WINDOW, PLAYER_WINDOW);
    if (player) PostMessageW(player, msg, wparam, lparam);
}

void PausePlayerAndClose() {
    WCHAR title[MAX_PATH + 1] = {};
    if (FAILED(
            RegistryGetString(HKEY_CURRENT_USER, kPlayerKey, u"CurrentTitle", title, MAX_PATH + 1)))
        title[0] = 0;
    if (title[0]) {
        // Starts at 1 so that a failed read cannot pass for 0, the one value that sends the
        // play/pause command.
        DWORD status = 1;
        if (SUCCEEDED(RegistryGetDWORD(HKEY_CURRENT_USER, kPlayerKey, u"Status", &status)) &&
            status == 0)
            PostToPlayer(WM_COMMAND, kPlayerPlayPause, 0);
    }
    // Blocks the calling thread, even when no command was posted.
    Sleep(200);
    PostToPlayer(WM_CLOSE, 0, 0);
}

void WakePlayer() {
    ServiceGlobals& g = g_service;
    if (IsPhoneBusy()) return;
    DebugLog(u"Awaking Pavo");
    DebugLog(u"Incoming=%d Talking=%d OnHold=%d Dialing=%d", +g.Incoming, +g.Talking, IsOnHold(),
             +g.Dialing);
    // The lock screen is hidden before the launch, and only if it is really in front. Calling
    // SetTimer again with the same id restarts the eight seconds instead of adding a second timer.
    if (g.Locked && IsLockScreenInFront()) {
        HideLockScreen();
        SetTimer(g.ServiceWindow, TIMER_PLAYER_CHECK, 8000, nullptr);
    }
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    // Without this flag ShellExecuteEx returns no process handle, and the close below would have
    // nothing to work on.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = g.PlayerPath;
    info.nShow = SW_SHOWNORMAL;
    // The service never waits on the player: the handle is not kept.
    if (ShellExecuteEx(&info) && info.hProcess) CloseHandle(info.hProcess);
    DebugLog(u"Finish Awaking Pavo");
}

void ClosePlayer() {
    ServiceGlobals& g = g_service;
    if (IsPhoneBusy()) return;
    DebugLog(u"Closing Pavo");
    DebugLog(u"Incoming=%d Talking=%d OnHold=%d Dialing=%d", +g.Incoming, +g.Talking, IsOnHold(),
             +g.Dialing);
    PostToPlayer(WM_CLOSE, 0, 0);
    DebugLog(u"Finish Closing Pavo");
    // The value 2 asks for the radio change as well. The one-second wait blocks the caller and
    // happens even if no player window was found.
    if (g.HPclosePavo == 2) {
        Sleep(1000);
        SetRadioState(kBluetoothRadio, 0);
    }
}
