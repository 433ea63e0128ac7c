// The control tool's text commands for the phone's simulated programs ("app", the
// player, the phone program): the words of the command line in, a text and a status out.
#pragma once

#include "ipc/ops.h"
#include "ipc/wire.h"

#include <string>
#include <vector>

enum : uint32_t {
    OP_APP_COMMAND = OP_RANGE_PROCESSES + 50, // AppCommand -> AppCommandResult
};

struct AppCommand {
    std::vector<std::string> words; // the command's name first
};

struct AppCommandResult {
    uint32_t status = 0; // 0 done; 1 failed (text says why); 2 bad usage
    std::string text;
};

inline void AppPutCommand(WireWriter& w, const AppCommand& c) {
    WirePutU32(w, (uint32_t)c.words.size());
    for (const std::string& s : c.words)
        WirePutStr8(w, s);
}

inline AppCommand AppGetCommand(WireReader& r) {
    AppCommand c;
    uint32_t n = WireGetU32(r);
    for (uint32_t i = 0; i < n && r.ok && i < 256; i++)
        c.words.push_back(WireGetStr8(r));
    if (n > 256) r.ok = false;
    return c;
}

inline void AppPutCommandResult(WireWriter& w, const AppCommandResult& c) {
    WirePutU32(w, c.status);
    WirePutStr8(w, c.text);
}

inline AppCommandResult AppGetCommandResult(WireReader& r) {
    AppCommandResult c;
    c.status = WireGetU32(r);
    c.text = WireGetStr8(r);
    return c;
}
