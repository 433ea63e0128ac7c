// Helpers of the service's end-to-end tests: a phone with the suite installed and the
// lock screen's stand-in as veyra.exe, starting Corvel2 there, and reading what a user or
// a test sees (the journal of messages, the stand-in's record, the service's log).
#pragma once

#include "protocol/protocol.h"
#include "registry/registry.h"
#include "registry/state.h"
#include "test_files.h"
#include "test_phone.h"
#include "text/utf.h"
#include "window/message.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

inline std::string InstallDir(const TestPhone& p) {
    return p.folder + "/fs/Program Files/Veyra";
}

// The stand-in replaces whatever veyra.exe the install put there.
inline bool InstallStandIn(const TestPhone& p) {
    std::error_code ec;
    std::filesystem::path target = InstallDir(p) + "/veyra.exe";
    std::filesystem::remove(target, ec);
    std::filesystem::create_symlink(TestBinDir() + "/../tests/veyra_standin", target, ec);
    return !ec;
}

// A settings key that exists skips the first-run notices.
inline void PresetSetting(LPCWSTR name, BYTE value) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrin\\Veyra", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (name) {
        ASSERT_EQ(RegSetValueExW(key, name, 0, REG_BINARY, &value, 1), ERROR_SUCCESS);
    }
    RegCloseKey(key);
}

inline int StartService(TestPhone& p, const std::vector<std::string>& args = {}) {
    std::vector<std::string> all = {"start", "\\Program Files\\Veyra\\Corvel2.exe"};
    all.insert(all.end(), args.begin(), args.end());
    return TestPhoneCtl(p, all);
}

// One line of the journal: "TICK KIND 0xPID MODULE -> 0xHWND CLASS 0xMSG 0xW 0xL".
struct JournalPost {
    std::string kind, from, to_class;
    unsigned msg = 0;
    unsigned long long w = 0;
    long long l = 0;
};

// A number of the journal in hex, "-" in front when negative; false unless it is whole.
inline bool JournalNumber(const std::string& text, long long* value) {
    bool negative = !text.empty() && text[0] == '-';
    const char* start = text.c_str() + (negative ? 1 : 0);
    char* end = nullptr;
    errno = 0;
    unsigned long long v = strtoull(start, &end, 16);
    if (end == start || *end || errno) return false;
    *value = negative ? -(long long)v : (long long)v;
    return true;
}

inline std::vector<JournalPost> Journal(const TestPhone& p) {
    std::vector<JournalPost> out;
    for (const std::string& line : TestPhoneJournal(p)) {
        std::istringstream s(line);
        std::string tick, kind, pid, module, arrow, hwnd, cls, msg, w, l;
        if (!(s >> tick >> kind >> pid >> module >> arrow >> hwnd >> cls >> msg >> w >> l))
            continue;
        if (arrow != "->") continue;
        JournalPost j;
        long long m, wp;
        if (!JournalNumber(msg, &m) || !JournalNumber(w, &wp) || !JournalNumber(l, &j.l)) continue;
        j.kind = kind;
        j.from = module;
        j.to_class = cls;
        j.msg = (unsigned)m;
        j.w = (unsigned long long)wp;
        out.push_back(j);
    }
    return out;
}

// The posts from one program to windows of one class with one message number.
inline std::vector<JournalPost> Posts(const TestPhone& p, const std::string& from,
                                      const std::string& to_class, unsigned msg) {
    std::vector<JournalPost> out;
    for (const JournalPost& j : Journal(p))
        if (j.kind == "post" && j.from == from && j.to_class == to_class && j.msg == msg)
            out.push_back(j);
    return out;
}

inline bool WaitForPost(const TestPhone& p, const std::string& from, const std::string& to_class,
                        unsigned msg, int ms = 20000) {
    return WaitFor([&] { return !Posts(p, from, to_class, msg).empty(); }, ms);
}

// Starts a service that starts the stand-in hidden, and waits for both.
inline void StartServiceWithLockScreen(TestPhone& p) {
    ASSERT_EQ(StartService(p), 0);
    ASSERT_TRUE(WaitForPost(p, "veyra.exe", "Corvel2", WM_ResendCounts));
}

// Lines of `devicectl DIR what`.
inline std::vector<std::string> CtlLines(TestPhone& p, const std::vector<std::string>& args) {
    std::string out;
    TestPhoneCtl(p, args, &out);
    std::vector<std::string> lines;
    std::istringstream s(out);
    std::string line;
    while (std::getline(s, line))
        lines.push_back(line);
    return lines;
}

// Waits for a message box on the phone; line gets the first as `devicectl msgbox` lists it.
// A box answered a moment ago may still be listed while its program closes it: skip_id
// leaves that one out.
inline bool WaitForMessageBox(TestPhone& p, std::string* line, const std::string& skip_id = "") {
    return WaitFor([&] {
        for (const std::string& box : CtlLines(p, {"msgbox"})) {
            if (!skip_id.empty() && box.substr(0, box.find(' ')) == skip_id) continue;
            *line = box;
            return true;
        }
        return false;
    });
}

// The windows of a class as `devicectl windows` lists them (the header line left out).
inline std::vector<std::string> WindowsOf(TestPhone& p, const std::string& cls) {
    std::vector<std::string> out;
    for (const std::string& line : CtlLines(p, {"windows"})) {
        std::istringstream s(line);
        std::string f[10];
        for (auto& x : f)
            s >> x;
        if (f[9] == cls) out.push_back(line);
    }
    return out;
}

// The service's log as UTF-8 lines, without the time in front. Only whole lines: the
// service may be writing the last one.
// A program's UTF-16 log as UTF-8 lines (whole lines only: the program may still be
// writing), each without what stands before its text: the first tab's part, or with
// after_last_tab everything up to the last tab (the time and the free memory).
inline std::vector<std::string> ProgramLogLines(const std::string& path, bool byte_order_mark,
                                                bool after_last_tab) {
    std::string bytes = FileBytes(path);
    std::u16string text;
    for (size_t i = byte_order_mark ? 2 : 0; i + 1 < bytes.size(); i += 2)
        text += (char16_t)((unsigned char)bytes[i] | ((unsigned char)bytes[i + 1] << 8));
    std::vector<std::string> lines;
    size_t start = 0, end;
    while ((end = text.find(u"\r\n", start)) != std::u16string::npos) {
        std::string line = Utf16ToUtf8(text.substr(start, end - start));
        size_t tab = after_last_tab ? line.rfind('\t') : line.find('\t');
        lines.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
        start = end + 2;
    }
    return lines;
}

inline std::vector<std::string> ServiceLog(const TestPhone& p) {
    return ProgramLogLines(InstallDir(p) + "/Corvel2.log", true, false);
}

// Waits for the service to have logged a line that starts with `prefix`: the sign it has
// taken the event, not only that the event was posted.
inline bool WaitForServiceLine(const TestPhone& p, const std::string& prefix) {
    return WaitFor([&] {
        for (const std::string& line : ServiceLog(p))
            if (line.rfind(prefix, 0) == 0) return true;
        return false;
    });
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l == text) return true;
    return false;
}

// The messages the stand-in got, by name: "WM_LOCK_PASSWORD 0x0 0x0" (tick left out).
inline std::vector<std::string> StandInRecord(const TestPhone& p) {
    std::vector<std::string> out;
    for (const std::string& line : WholeLines(p.folder + "/fs/Temp/veyra-standin.log")) {
        size_t space = line.find(' ');
        out.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    return out;
}

// Whether a phone program of that name still runs (`devicectl processes`).
inline bool Running(TestPhone& p, const std::string& module) {
    for (const std::string& line : CtlLines(p, {"processes"}))
        if (line.find("running") != std::string::npos && line.find(module) != std::string::npos)
            return true;
    return false;
}

// A phone with the suite and the stand-in installed, the test pointed at it.
struct ServicePhone {
    explicit ServicePhone(const std::string& profile = "default") : scoped(profile, true) {}
    ScopedTestPhone scoped;
    TestPhone& phone = scoped.phone;
    bool ok = scoped.ok && InstallStandIn(scoped.phone);
};

// A DWORD of the registry, or none when it cannot be read.
inline std::optional<DWORD> Dword(HKEY root, LPCWSTR key, LPCWSTR name) {
    DWORD v = 0;
    if (FAILED(RegistryGetDWORD(root, key, name, &v))) return std::nullopt;
    return v;
}

// The five notification classes whose "Options" the service turns down while locked:
// reminder, SMS, MMS, e-mail, missed call.
inline const WCHAR* const kOptionKeys[] = {
    u"ControlPanel\\Notifications\\{15F11F90-8A5F-454c-89FC-BA9B7AAB0CAD}",
    u"ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}",
    u"ControlPanel\\Notifications\\{C3465585-39EF-4c9b-B2A3-5558BF27BFB0}",
    u"ControlPanel\\Notifications\\{A877D65A-239C-47a7-9304-0D347F580408}",
    u"ControlPanel\\Notifications\\{A877D660-239C-47a7-9304-0D347F580408}",
};

inline bool AllOptionsAre(DWORD v) {
    for (LPCWSTR k : kOptionKeys)
        if (Dword(HKEY_CURRENT_USER, k, u"Options") != v) return false;
    return true;
}

// One column of the window table's first line for the class (RECT 7, SUBCLASS 8).
inline std::string Column(TestPhone& p, const std::string& cls, int column) {
    for (const std::string& line : WindowsOf(p, cls)) {
        std::istringstream f(line);
        std::string c;
        for (int i = 0; i <= column && f >> c; i++) {
        }
        return c;
    }
    return "";
}

// Whether `devicectl power` prints this line (the state, a holder, a history line).
inline bool PowerHas(TestPhone& p, const std::string& line) {
    for (const std::string& l : CtlLines(p, {"power"}))
        if (l == line) return true;
    return false;
}

// Whether a line of `devicectl power` holds text.
inline bool PowerHistoryHas(TestPhone& p, const std::string& text) {
    for (const std::string& line : CtlLines(p, {"power"}))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// The tick of the first line of `power` after `after` that ends with text; -1 when none.
inline long PowerLineTick(TestPhone& p, const std::string& text, long after = -1) {
    for (const std::string& line : CtlLines(p, {"power"})) {
        if (line.size() < text.size() ||
            line.compare(line.size() - text.size(), text.size(), text) != 0)
            continue;
        char* end = nullptr;
        long tick = strtol(line.c_str(), &end, 10);
        if (end != line.c_str() && *end == ' ' && tick > after) return tick;
    }
    return -1;
}

// Advances the frozen clock deadline by deadline, each once the programs have acted.
inline int Settle(TestPhone& p, long ms) {
    return TestPhoneCtl(p, {"clock", "advance", std::to_string(ms), "--settle"});
}

// The journal's lines of the service making the lock screen full screen.
inline size_t FullScreenLines(TestPhone& p) {
    size_t n = 0;
    for (const std::string& l : TestPhoneJournal(p))
        if (l.find(" fullscreen ") != std::string::npos &&
            l.find("Corvel2.exe") != std::string::npos &&
            l.find(" Veyra 0x2a ") != std::string::npos)
            n++;
    return n;
}
