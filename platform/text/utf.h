// UTF-16 <-> UTF-8 for the layer's own use (host paths, sockets, logs on the host).
// Malformed input never fails: each ill-formed part becomes U+FFFD.
#pragma once

#include "base/types.h"

#include <string>
#include <string_view>

// NULL gives "".
std::string Utf16ToUtf8(const WCHAR* s);
std::string Utf16ToUtf8(std::u16string_view s);
std::u16string Utf8ToUtf16(std::string_view s);
