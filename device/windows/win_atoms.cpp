// Message numbers by name (RegisterWindowMessageW): one table for the whole phone, so
// that every program that names a message gets the same number.
#include "windows/win_state.h"

#include "text/wcase.h"

namespace {

constexpr uint32_t FIRST = 0xC000, LAST = 0xFFFF;

std::map<std::u16string, uint32_t> g_atoms; // by the name in lower case

uint32_t OpRegister(DevConn&, WireReader& in, WireWriter& out) {
    std::u16string name = WinGet<WinWireName>(in).name;
    if (!in.ok) return LINK_BAD_REQUEST;
    for (char16_t& ch : name)
        ch = towlower(ch);
    uint32_t msg = 0;
    auto it = g_atoms.find(name);
    if (it != g_atoms.end()) {
        msg = it->second;
    } else if (!name.empty() && g_atoms.size() <= LAST - FIRST) {
        msg = FIRST + (uint32_t)g_atoms.size();
        g_atoms[name] = msg;
    }
    WinPut(out, WinWireHandle{msg});
    return LINK_OK;
}

DEVICE_OP(OP_WIN_REGISTER_MESSAGE, "win.register_message", OpRegister);

} // namespace
