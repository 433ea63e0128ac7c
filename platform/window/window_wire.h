// The records of the window requests that carry plain fields: each lists its fields
// once, in wire order, and WinPut/WinGet write and read them by that list, so the layer
// and the device cannot disagree on a layout.
#pragma once

#include "ipc/wire.h"

#include <cstdint>
#include <string>
#include <vector>

struct WinFieldWriter {
    WireWriter& w;
    void operator()(const uint32_t& v) { WirePutU32(w, v); }
    void operator()(const int32_t& v) { WirePutI32(w, v); }
    void operator()(const uint64_t& v) { WirePutU64(w, v); }
    void operator()(const int64_t& v) { WirePutI64(w, v); }
    void operator()(const std::u16string& v) { WirePutStr16(w, v); }
    void operator()(const std::string& v) { WirePutStr8(w, v); }
    template <class T> void operator()(const std::vector<T>& v) {
        WirePutU32(w, (uint32_t)v.size());
        for (const T& x : v)
            Put(x);
    }
    void Put(const uint32_t& x) { WirePutU32(w, x); }
    template <class T> void Put(const T& t) { const_cast<T&>(t).Fields(*this); }
};

// Lists are read up to what the frame holds: a count larger than the bytes left fails.
struct WinFieldReader {
    WireReader& r;
    void operator()(uint32_t& v) { v = WireGetU32(r); }
    void operator()(int32_t& v) { v = WireGetI32(r); }
    void operator()(uint64_t& v) { v = WireGetU64(r); }
    void operator()(int64_t& v) { v = WireGetI64(r); }
    void operator()(std::u16string& v) { v = WireGetStr16(r); }
    void operator()(std::string& v) { v = WireGetStr8(r); }
    template <class T> void operator()(std::vector<T>& v) {
        uint32_t n = WireGetU32(r);
        v.clear();
        for (uint32_t i = 0; i < n && r.ok; i++) {
            T x{};
            Get(x);
            if (r.ok) v.push_back(std::move(x));
        }
    }
    void Get(uint32_t& x) { x = WireGetU32(r); }
    template <class T> void Get(T& t) { t.Fields(*this); }
};

template <class T> void WinPut(WireWriter& w, const T& t) {
    WinFieldWriter f{w};
    f.Put(t);
}

template <class T> T WinGet(WireReader& r) {
    T t{};
    WinFieldReader f{r};
    f.Get(t);
    return t;
}

// ---- Requests and replies of one or two plain fields, shared by several requests. ----
struct WinWireHandle { // a window, a hook, a box or a message number
    uint32_t handle = 0;
    template <class V> void Fields(V& v) { v(handle); }
    bool operator==(const WinWireHandle&) const = default;
};
struct WinWireError {
    uint32_t error = 0;
    template <class V> void Fields(V& v) { v(error); }
    bool operator==(const WinWireError&) const = default;
};
struct WinWireHandles {
    std::vector<uint32_t> hwnds;
    template <class V> void Fields(V& v) { v(hwnds); }
    bool operator==(const WinWireHandles&) const = default;
};
struct WinWireText {
    std::string text;
    template <class V> void Fields(V& v) { v(text); }
    bool operator==(const WinWireText&) const = default;
};
