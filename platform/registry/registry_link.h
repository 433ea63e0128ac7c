// The layer's side of the registry: the program's table of open keys and the call to
// the phone that every registry function makes.
#pragma once

#include "base/types.h"
#include "ipc/wire.h"

#include <string_view>
#include <vector>

// A new program-local handle for the phone's key id.
HKEY RegHandleNew(uint64_t key_id);
// The key id of a root or an open handle; false for anything else.
bool RegHandleKeyId(HKEY key, uint64_t* key_id);
// Forgets an open handle; false when it is none.
bool RegHandleClose(HKEY key);

// Sends the request and reads the phone's ERROR_* code from the reply; r then reads the
// fields after it. ERROR_DEVICE_NOT_CONNECTED without a phone.
LONG RegCall(uint32_t op, const WireWriter& w, std::vector<uint8_t>& reply, WireReader& r);
// A value of key\subkey read from or written to the phone; ERROR_INVALID_HANDLE when key
// is neither a root nor open.
LONG RegGetOnPhone(HKEY key, const WCHAR* subkey, const WCHAR* name, DWORD* type,
                   std::vector<uint8_t>* data);
LONG RegSetOnPhone(HKEY key, const WCHAR* subkey, const WCHAR* name, DWORD type, const void* data,
                   size_t size);

// A name argument: NULL is the empty name.
inline std::u16string_view RegName(const WCHAR* s) {
    return s ? std::u16string_view(s) : std::u16string_view();
}
