// The panel loaders and unloaders as the tests of their callers see them: by the debug
// line each writes; -1 for a name that writes none.
#pragma once

#include "common/host.h"
#include "common/log.h"
#include "lock_globals.h"
#include "lock_operations.h"

#include <cstring>
#include <string>
#include <vector>

inline std::vector<std::u16string> g_panel_lines;

inline void CapturePanelLine(LogFile&, LPCWSTR text) {
    g_panel_lines.push_back(text);
}

// Captures the debug lines for its life (DebugOn set on the globals given).
struct PanelLog {
    explicit PanelLog(LockGlobals& g) {
        g.settings.DebugOn = 1;
        g_common_host.log = &g.log;
        g_common_host.write_line = CapturePanelLine;
        g_panel_lines.clear();
    }
    ~PanelLog() { g_common_host.write_line = nullptr; }
    PanelLog(const PanelLog&) = delete;
    PanelLog& operator=(const PanelLog&) = delete;
};

inline void ResetPanelCalls() {
    g_panel_lines.clear();
}

inline int PanelCalls(const char* name) {
    static const struct {
        const char* name;
        const char16_t* line;
    } kLines[] = {
        {"LoadReminderPanel", u"Nt loading gfx"},
        {"LoadMessagePanel", u"Message loading gfx "},
        {"UnloadReminderPanel", u"Nt Unloading gfx"},
        {"UnloadMessagePanel", u"Msg Unloading gfx"},
        {"UnloadTaskPanel", u"Task Unloading gfx"},
        {"UnloadMissedCallPanel", u"MissedCall Unloading gfx"},
    };
    for (const auto& k : kLines) {
        if (strcmp(k.name, name) != 0) continue;
        int n = 0;
        const std::u16string want = k.line;
        for (const std::u16string& l : g_panel_lines)
            if (l.compare(0, want.size(), want) == 0) n++;
        return n;
    }
    return -1;
}
