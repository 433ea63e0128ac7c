// Operation numbers of the link between a program and its phone. Each area owns a
// range and defines its own numbers in its own header; only the core ops live here.
#pragma once

#include <cstdint>

enum : uint32_t {
    // Core: the link itself, the clock, the device's control.
    OP_HELLO =
        1, // u32 host pid, u32 host tid, u32 kind (LinkKind), str16 module -> u32 pid, u32 tid
    OP_PING = 2,        // -> nothing
    OP_SLEEP = 3,       // u64 ms -> nothing, after that many phone milliseconds
    OP_CLOCK_SET = 4,   // u32 action (ClockAction), i64 value -> nothing
    OP_SHUTDOWN = 5,    // -> nothing; the device ends every program and exits
    OP_STATUS = 6,      // -> str8 lines
    OP_THREAD_NAME = 7, // str8 name -> nothing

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
};

// Who is on the other end of a link.
enum LinkKind : uint32_t {
    LINK_PROGRAM = 0, // a program of the phone (listed among its processes)
    LINK_CONTROL = 1, // devicectl or a test driving the phone from outside
};

enum ClockAction : uint32_t {
    CLOCK_FREEZE = 0,
    CLOCK_RUN = 1,
    CLOCK_ADVANCE = 2,   // value: milliseconds
    CLOCK_SET_LOCAL = 3, // value: local time in ms since 1970
};
