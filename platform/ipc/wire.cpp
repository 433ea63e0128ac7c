/*
 * Packs values into byte buffers and moves them over a socket as length-prefixed frames. Writers
 * append to a buffer that WireSendFrame sends whole; WireRecvFrame fills a buffer that a
 * WireReader then walks from front to back. Fields carry no tags, so both ends must put and get
 * them in the same order.
 */
#include "ipc/wire.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

void WirePutU32(WireWriter& w, uint32_t v) {
    uint8_t b[4];
    // Bytes go out in the host's own order, which both ends of a local socket share.
    memcpy(b, &v, 4);
    w.buf.insert(w.buf.end(), b, b + 4);
}

void WirePutU64(WireWriter& w, uint64_t v) {
    uint8_t b[8];
    memcpy(b, &v, 8);
    w.buf.insert(w.buf.end(), b, b + 8);
}

void WirePutBytes(WireWriter& w, const void* data, size_t n) {
    WirePutU32(w, (uint32_t)n);
    const uint8_t* p = (const uint8_t*)data;
    if (n) w.buf.insert(w.buf.end(), p, p + n);
}

void WirePutStr16(WireWriter& w, std::u16string_view s) {
    WirePutBytes(w, s.data(), s.size() * sizeof(char16_t));
}

void WirePutStr8(WireWriter& w, std::string_view s) {
    WirePutBytes(w, s.data(), s.size());
}

// The reader only points into the vector, which must outlive it and not be resized meanwhile.
WireReader WireReaderOf(const std::vector<uint8_t>& v) {
    WireReader r;
    r.p = v.data();
    r.n = v.size();
    return r;
}

// Failure sticks: once ok is false, later reads yield zeros too, so a caller can read a whole
// struct and check ok once.
static bool Take(WireReader& r, void* out, size_t n) {
    if (!r.ok || r.n < n) {
        r.ok = false;
        memset(out, 0, n);
        return false;
    }
    memcpy(out, r.p, n);
    r.p += n;
    r.n -= n;
    return true;
}

uint32_t WireGetU32(WireReader& r) {
    uint32_t v;
    Take(r, &v, 4);
    return v;
}

uint64_t WireGetU64(WireReader& r) {
    uint64_t v;
    Take(r, &v, 8);
    return v;
}

std::vector<uint8_t> WireGetBytes(WireReader& r) {
    uint32_t n = WireGetU32(r);
    // The length is compared with what remains before anything is allocated.
    if (!r.ok || r.n < n) {
        r.ok = false;
        return {};
    }
    std::vector<uint8_t> v(r.p, r.p + n);
    r.p += n;
    r.n -= n;
    return v;
}

std::u16string WireGetStr16(WireReader& r) {
    std::vector<uint8_t> b = WireGetBytes(r);
    // An odd last byte is dropped: 5 bytes give 2 units.
    std::u16string s(b.size() / 2, u'\0');
    if (!s.empty()) memcpy(s.data(), b.data(), s.size() * 2);
    return s;
}

std::string WireGetStr8(WireReader& r) {
    std::vector<uint8_t> b = WireGetBytes(r);
    return std::string(b.begin(), b.end());
}

static bool WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n) {
        // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that would end the
        // program.
        ssize_t k = send(fd, p, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= (size_t)k;
    }
    return true;
}

static bool ReadAll(int fd, uint8_t* p, size_t n) {
    while (n) {
        ssize_t k = read(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        // Zero means the peer closed, which is a failure even in the middle of a frame.
        if (k <= 0) return false;
        p += k;
        n -= (size_t)k;
    }
    return true;
}

bool WireSendFrame(int fd, uint32_t op, const std::vector<uint8_t>& body) {
    // The length counts the op but not itself: an 8-byte body gives 12, and 16 bytes are sent.
    uint32_t len = (uint32_t)(4 + body.size());
    std::vector<uint8_t> frame;
    frame.reserve(8 + body.size());
    frame.insert(frame.end(), (const uint8_t*)&len, (const uint8_t*)&len + 4);
    frame.insert(frame.end(), (const uint8_t*)&op, (const uint8_t*)&op + 4);
    frame.insert(frame.end(), body.begin(), body.end());
    return WriteAll(fd, frame.data(), frame.size());
}

bool WireRecvFrame(int fd, uint32_t& op, std::vector<uint8_t>& body) {
    uint32_t len;
    if (!ReadAll(fd, (uint8_t*)&len, 4)) return false;
    // Checked before resizing: below 4 the subtraction would wrap, and the upper limit bounds the
    // allocation. After a false return the stream may be mid-frame, so the connection cannot be
    // reused.
    if (len < 4 || len > WIRE_MAX_FRAME) return false;
    if (!ReadAll(fd, (uint8_t*)&op, 4)) return false;
    body.resize(len - 4);
    return body.empty() || ReadAll(fd, body.data(), body.size());
}
