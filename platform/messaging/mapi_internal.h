// What the messaging objects share inside the layer: rows of property values as the
// tables hold them, entry identifiers and the count of live objects.
#pragma once

#include "messaging/mapi.h"

#include "com/com.h"

#include <atomic>
#include <string>
#include <vector>

struct PropCell {
    ULONG tag = 0;
    ULONG number = 0;        // PT_LONG
    uint64_t time = 0;       // PT_SYSTIME (a FILETIME)
    std::u16string text;     // PT_UNICODE
    std::vector<BYTE> bytes; // PT_BINARY
};
typedef std::vector<PropCell> PropRow;

PropCell NumberCell(ULONG tag, ULONG value);
PropCell TimeCell(ULONG tag, uint64_t filetime);
PropCell TextCell(ULONG tag, const std::u16string& text);
PropCell BytesCell(ULONG tag, const std::vector<BYTE>& bytes);

// A table over rows; the caller holds the one reference.
IMAPITable* NewMapiTable(std::vector<PropRow> rows);

// Entry identifiers: four flag bytes, the kind ('S' store, 'F' folder, 'M' message) and
// the phone's id of the object.
std::vector<BYTE> MakeEntryId(char kind, uint32_t id);
bool ParseEntryId(const ENTRYID* entry, ULONG size, char kind, uint32_t* id);

extern std::atomic<int> g_mapi_live;
