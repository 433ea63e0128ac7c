// Operation numbers of the link between a program and its phone. Each area owns a
// range and defines its own numbers in its own header; only the core ops live here.
// Every request and reply is a struct with its put and get below its number, so that
// both ends read one layout.
#pragma once

#include "ipc/wire.h"

#include <cstdint>
#include <string>

// Bumped whenever a layout changes: a peer of another version is refused at its hello.
constexpr uint32_t LINK_PROTOCOL_VERSION = 2;

enum : uint32_t {
    // Core: the link itself, the clock, the device's control.
    OP_HELLO = 1,       // LinkHello -> LinkHelloReply (LINK_BAD_VERSION: LinkVersion)
    OP_PING = 2,        // -> nothing
    OP_SLEEP = 3,       // LinkSleep -> nothing, after that many phone milliseconds
    OP_CLOCK_SET = 4,   // LinkClockSet -> nothing
    OP_SHUTDOWN = 5,    // -> nothing; the device ends every program and exits
    OP_STATUS = 6,      // -> LinkText
    OP_THREAD_NAME = 7, // LinkText name -> nothing

    // Ranges for the areas (first number of each; 100 numbers each).
    OP_RANGE_OBJECTS = 100,    // events, mutexes, waits, threads
    OP_RANGE_REGISTRY = 200,   // registry and state broker
    OP_RANGE_WINDOWS = 300,    // windows, messages, timers (300..499)
    OP_RANGE_PROCESSES = 500,  // processes, modules, started programs
    OP_RANGE_SCREEN = 600,     // screen, input
    OP_RANGE_POWER = 700,      // power, battery, LEDs
    OP_RANGE_TELEPHONY = 800,  // phone line
    OP_RANGE_PIM = 900,        // contacts, calendar, tasks
    OP_RANGE_MESSAGING = 1000, // message stores
    OP_RANGE_SHELL = 1100,     // shell, notifications, sound
    OP_RANGE_STATE = 1200,     // state values, journal, message boxes
    OP_RANGE_MISC = 1300,
};

// Reply status: the first u32 of every reply.
enum : uint32_t {
    LINK_OK = 0,
    LINK_UNKNOWN_OP = 1,
    LINK_BAD_REQUEST = 2,
    LINK_BAD_VERSION = 3, // the hello's protocol version is not the phone's
};

// Who is on the other end of a link.
enum LinkKind : uint32_t {
    LINK_PROGRAM = 0, // a program of the phone (listed among its processes)
    LINK_CONTROL = 1, // devicectl or a test driving the phone from outside
};

enum ClockAction : uint32_t {
    CLOCK_FREEZE = 0,
    CLOCK_RUN = 1,
    CLOCK_ADVANCE = 2,         // value: milliseconds
    CLOCK_SET_LOCAL = 3,       // value: local time in ms since 1970
    CLOCK_ADVANCE_SETTLED = 4, // value: ms; replies LinkText, empty or why it did not settle
};

// The first request of every connection: who is on this end.
struct LinkHello {
    uint32_t version = LINK_PROTOCOL_VERSION; // first, so that any other layout is caught
    uint32_t host_pid = 0;
    uint32_t host_tid = 0;
    uint32_t kind = LINK_PROGRAM; // LinkKind
    std::string module;           // the program's phone path or host name, UTF-8
};

inline void LinkPutHello(WireWriter& w, const LinkHello& h) {
    WirePutU32(w, h.version);
    WirePutU32(w, h.host_pid);
    WirePutU32(w, h.host_tid);
    WirePutU32(w, h.kind);
    WirePutStr8(w, h.module);
}

inline LinkHello LinkGetHello(WireReader& r) {
    LinkHello h;
    h.version = WireGetU32(r);
    h.host_pid = WireGetU32(r);
    h.host_tid = WireGetU32(r);
    h.kind = WireGetU32(r);
    h.module = WireGetStr8(r);
    return h;
}

struct LinkHelloReply {
    uint32_t pid = 0; // the phone's ids of the program and the thread
    uint32_t tid = 0;
};

inline void LinkPutHelloReply(WireWriter& w, const LinkHelloReply& h) {
    WirePutU32(w, h.pid);
    WirePutU32(w, h.tid);
}

inline LinkHelloReply LinkGetHelloReply(WireReader& r) {
    LinkHelloReply h;
    h.pid = WireGetU32(r);
    h.tid = WireGetU32(r);
    return h;
}

// The answer to a hello of another version: the version this phone speaks.
struct LinkVersion {
    uint32_t version = LINK_PROTOCOL_VERSION;
};

inline void LinkPutVersion(WireWriter& w, const LinkVersion& v) {
    WirePutU32(w, v.version);
}

inline LinkVersion LinkGetVersion(WireReader& r) {
    LinkVersion v;
    v.version = WireGetU32(r);
    return v;
}

struct LinkSleep {
    uint64_t ms = 0; // phone milliseconds
};

inline void LinkPutSleep(WireWriter& w, const LinkSleep& s) {
    WirePutU64(w, s.ms);
}

inline LinkSleep LinkGetSleep(WireReader& r) {
    LinkSleep s;
    s.ms = WireGetU64(r);
    return s;
}

struct LinkClockSet {
    uint32_t action = CLOCK_FREEZE; // ClockAction
    int64_t value = 0;
};

inline void LinkPutClockSet(WireWriter& w, const LinkClockSet& c) {
    WirePutU32(w, c.action);
    WirePutI64(w, c.value);
}

inline LinkClockSet LinkGetClockSet(WireReader& r) {
    LinkClockSet c;
    c.action = WireGetU32(r);
    c.value = WireGetI64(r);
    return c;
}

// A text: a report of lines, a name.
struct LinkText {
    std::string text;
};

inline void LinkPutText(WireWriter& w, const LinkText& t) {
    WirePutStr8(w, t.text);
}

inline LinkText LinkGetText(WireReader& r) {
    LinkText t;
    t.text = WireGetStr8(r);
    return t;
}

// The answer that only says whether it worked: an ERROR_* code.
struct LinkError {
    uint32_t error = 0;
};

inline void LinkPutError(WireWriter& w, const LinkError& e) {
    WirePutU32(w, e.error);
}

inline LinkError LinkGetError(WireReader& r) {
    LinkError e;
    e.error = WireGetU32(r);
    return e;
}
