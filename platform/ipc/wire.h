// Framing and encoding of the requests and replies between a program and its phone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct WireWriter {
    std::vector<uint8_t> buf;
};

void WirePutU32(WireWriter& w, uint32_t v);
void WirePutU64(WireWriter& w, uint64_t v);
inline void WirePutI32(WireWriter& w, int32_t v) {
    WirePutU32(w, (uint32_t)v);
}
inline void WirePutI64(WireWriter& w, int64_t v) {
    WirePutU64(w, (uint64_t)v);
}
void WirePutBytes(WireWriter& w, const void* data, size_t n); // length-prefixed
void WirePutStr16(WireWriter& w, std::u16string_view s);      // length-prefixed UTF-16
void WirePutStr8(WireWriter& w, std::string_view s);          // length-prefixed bytes

// Reading never runs past the end: a short message sets ok to false and yields zeros.
struct WireReader {
    const uint8_t* p = nullptr;
    size_t n = 0;
    bool ok = true;
};

WireReader WireReaderOf(const std::vector<uint8_t>& v);
uint32_t WireGetU32(WireReader& r);
uint64_t WireGetU64(WireReader& r);
inline int32_t WireGetI32(WireReader& r) {
    return (int32_t)WireGetU32(r);
}
inline int64_t WireGetI64(WireReader& r) {
    return (int64_t)WireGetU64(r);
}
std::vector<uint8_t> WireGetBytes(WireReader& r);
std::u16string WireGetStr16(WireReader& r);
std::string WireGetStr8(WireReader& r);

// A frame is u32 length, u32 op or status, then the body. Blocking, restarts on EINTR.
bool WireSendFrame(int fd, uint32_t op, const std::vector<uint8_t>& body);
bool WireRecvFrame(int fd, uint32_t& op, std::vector<uint8_t>& body);

constexpr uint32_t WIRE_MAX_FRAME = 64u << 20;
