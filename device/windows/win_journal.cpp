// The phone's journal: every message that crosses programs and every message box, one
// line each, so that tests can assert sequences. Begun anew when the phone starts; it
// rotates at a size (`devicectl journal` reads across the copies).
#include "windows/win_state.h"

#include "core/rotating_log.h"

namespace {
RotatingLog g_journal;
}

void JournalBegin() {
    RotatingLogClose(g_journal);
    if (g_device.folder.empty()) return;
    std::string path = g_device.folder + "/run/journal.log";
    if (!RotatingLogOpen(g_journal, path, true))
        DeviceLog("cannot write the journal %s", path.c_str());
}

void JournalWrite(const std::string& text) {
    RotatingLogWrite(g_journal, std::to_string(DeviceTick()) + " " + text);
}

std::string JournalModule(uint32_t pid) {
    if (pid == 0) return "device";
    if (pid == WIN_SYSTEM_PID) return "shell";
    DevProcess* p = DeviceProcess(pid);
    if (!p) return "?";
    std::string m = p->module;
    size_t cut = m.find_last_of("\\/");
    if (cut != std::string::npos) m = m.substr(cut + 1);
    for (char& ch : m)
        if (ch == ' ') ch = '_';
    return m.empty() ? "?" : m;
}

std::string JournalQuote(const std::u16string& s) {
    std::string out = "\"";
    for (char ch : WinUtf8(s)) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else {
            out += ch;
        }
    }
    return out + "\"";
}
