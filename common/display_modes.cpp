// The built-in table of device names that need a particular display mode.
#include "common/display.h"

#include "text/wstring.h"

namespace {

struct ModeOverride {
    const WCHAR* prefix;
    BYTE mode; // 0: keep the request
};

// In order: the first prefix that matches decides. "HTC Touch HD" comes before "HTC" so
// that one model keeps the user's choice; "SAMSUNG SCH-i770" before "SAMSUNG" likewise.
const ModeOverride DeviceModeOverrides[] = {
    {u"HTC Touch HD", 0},
    {u"HTC", 1},
    {u"ELF", 1},
    {u"MDA", 1},
    {u"Xda", 1},
    {u"TITA", 1},
    {u"VOGU", 1},
    {u"NIKI", 1},
    {u"Kaiser", 1},
    {u"Polaris", 1},
    {u"P3050", 1},
    {u"DIA", 1},
    {u"RAPH", 1},
    {u"BLACK", 1},
    {u"X1", 1},
    {u"Palm Treo 800w", 3},
    {u"Asus CANNES", 2},
    {u"PM300", 1},
    {u"SAMSUNG SCH-i770", 2},
    {u"SAMSUNG", 1},
    {u"SEDN100", 1},
};

} // namespace

BYTE OverrideDisplayMode(LPCWSTR oem_text, BYTE request) {
    if (!oem_text) return request;
    for (const ModeOverride& row : DeviceModeOverrides) {
        if (_wcsnicmp(oem_text, row.prefix, wcslen(row.prefix)) == 0)
            return row.mode ? row.mode : request;
    }
    return request;
}
