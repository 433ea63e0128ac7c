// Helpers of the lock screen's end-to-end tests: a phone with the suite installed (the
// real veyra), the settings key preset so the first-run notices stay shut, and what a
// user or a test sees of veyra (its log, its process, its window).
#pragma once

#include "service_phone.h"
#include "window/window.h"

#include <string>
#include <vector>

constexpr const char* VEYRA_EXE = "\\Program Files\\Veyra\\veyra.exe";

// veyra.log as UTF-8 lines without the time and memory in front.
inline std::vector<std::string> VeyraLog(const TestPhone& p) {
    return ProgramLogLines(InstallDir(p) + "/veyra.log", true, true);
}

// The exit codes of the ended processes of a module, in start order.
inline std::vector<int> EndedCodes(TestPhone& p, const std::string& module) {
    std::vector<int> codes;
    for (const std::string& line : CtlLines(p, {"processes"})) {
        std::istringstream s(line);
        std::string pid, host, state, code;
        if (!std::getline(s, pid, '\t') || !std::getline(s, host, '\t') ||
            !std::getline(s, state, '\t'))
            continue;
        if (line.size() < module.size() ||
            line.compare(line.size() - module.size(), module.size(), module) != 0)
            continue;
        if (state.rfind("ended", 0) == 0) codes.push_back(std::stoi(state.substr(6)));
    }
    return codes;
}

// Waits until n processes of the module have ended.
inline bool WaitForEnded(TestPhone& p, const std::string& module, size_t n, int ms = 10000) {
    return WaitFor([&] { return EndedCodes(p, module).size() >= n; }, ms);
}

// The flags of the first window of a class (all false when there is none).
struct WindowFlags {
    bool exists = false, visible = false, enabled = false, foreground = false;
};
inline WindowFlags FlagsOf(TestPhone& p, const std::string& cls) {
    WindowFlags f;
    for (const std::string& line : WindowsOf(p, cls)) {
        std::istringstream s(line);
        std::string hwnd, pid, parent, visible, enabled, topmost, foreground;
        s >> hwnd >> pid >> parent >> visible >> enabled >> topmost >> foreground;
        f.exists = true;
        f.visible = visible == "1";
        f.enabled = enabled == "1";
        f.foreground = foreground == "1";
        break;
    }
    return f;
}

// The index of the first post in the journal from veyra to the service with that number.
inline int PostIndex(const TestPhone& p, unsigned msg) {
    int i = 0;
    for (const JournalPost& j : Journal(p)) {
        if (j.kind == "post" && j.from == "veyra.exe" && j.to_class == "Corvel2" && j.msg == msg)
            return i;
        i++;
    }
    return -1;
}

inline void PresetDword(LPCWSTR name, DWORD value) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, (const BYTE*)&value, 4), ERROR_SUCCESS);
    RegCloseKey(key);
}

// A phone with the suite installed and the settings key preset.
struct LockPhone {
    explicit LockPhone(const std::string& profile = "default") : scoped(profile, true) {
        if (scoped.ok) PresetSetting(u"DebugOn", 1);
    }
    ScopedTestPhone scoped;
    TestPhone& phone = scoped.phone;
    bool ok() const { return scoped.ok; }
};

// With the phone's clock frozen the start-up curtains wait for it, a frame at least 50 ms:
// steps the clock a frame at a time until veyra reports the lock.
inline bool AdvanceUntilLocked(TestPhone& p) {
    return WaitFor(
        [&] {
            if (!Posts(p, "veyra.exe", "Corvel2", WM_Locked).empty()) return true;
            TestPhoneCtl(p, {"clock", "advance", "50"});
            return false;
        },
        10000);
}

// Posts a redraw with a mark to veyra's window and waits until its log shows it taken:
// everything veyra had to do before that message is done.
inline bool SyncWithVeyra(TestPhone& p, unsigned mark) {
    HWND veyra = FindWindowW(u"Veyra", u"Veyra");
    if (!veyra || !PostMessageW(veyra, WM_Redraw, mark, 0)) return false;
    char line[64];
    snprintf(line, sizeof line, "Message:0x%X 0x%X 0x0", WM_Redraw, mark);
    return WaitFor([&] { return HasLine(VeyraLog(p), line); });
}

// The lock screen's stored "LastLockTime" (a FILETIME); -1 when it cannot be read.
inline LONGLONG LastLockTime() {
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return -1;
    BYTE bytes[8] = {};
    DWORD type = 0, size = 8;
    LONG rc = RegQueryValueExW(key, u"LastLockTime", nullptr, &type, bytes, &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return -1;
    LONGLONG v = 0;
    for (int i = 0; i < 8; i++)
        v |= (LONGLONG)bytes[i] << (8 * i);
    return v;
}
