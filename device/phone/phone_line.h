// The phone's lines and calls: the line devices of the profile, the programs that opened
// them, the calls with their states, and what each change tells the programs (line
// events) and the registry (the phone's state values).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

enum CallState : uint32_t {
    CALL_OFFERING = 0x2,
    CALL_DIALING = 0x10,
    CALL_BUSY = 0x40,
    CALL_CONNECTED = 0x100,
    CALL_ONHOLD = 0x400,
    CALL_DISCONNECTED = 0x4000,
};

struct LineDevice {
    std::string name;
    uint32_t media = 0;
};

struct LineEvent {
    uint32_t device, msg, p1, p2, p3;
};

struct LineApp {
    uint32_t pid = 0;
    std::deque<LineEvent> events;
};

struct LineOpen {
    uint32_t app = 0, device = 0, privileges = 0, media = 0, pid = 0;
    std::string module;
};

struct PhoneCall {
    uint32_t id = 0;
    uint32_t device = 0;
    uint32_t state = 0;
    bool outgoing = false, data = false, connected = false, identified = false;
    std::string number, name, label;
    uint32_t id_flags = 0;
    uint64_t since = 0;
    uint64_t connected_at = 0; // the phone tick it first connected
    int64_t start_utc_ms = 0;
    std::string dropped_by, digits, placed;
    uint32_t placed_by_pid = 0;
};

struct PhoneLines {
    std::vector<LineDevice> devices;
    std::map<uint32_t, LineApp> apps;
    std::map<uint32_t, LineOpen> opens;
    std::map<uint32_t, uint32_t> open_counts; // per device: opens so far
    std::map<uint32_t, PhoneCall> calls;
    uint32_t next_handle = 0x4C000001;
    uint32_t next_call = 1;
    uint32_t next_request = 1;
    // The network's answer to calls programs place.
    std::string outcome = "connect";
    uint64_t outcome_after = 2000;
    // Failure switches.
    uint32_t reinit_left = 0;
    bool no_devices = false, privilege_fails = false;
};

extern PhoneLines g_lines;

// Moves a call to a new state, tells every line open that watches calls, and updates the
// phone's state values; a call that ends is logged and forgotten.
void CallSetState(PhoneCall& call, uint32_t state);
// The caller identification of a ringing call arrives.
void CallIdentify(PhoneCall& call);
// Queues an event for every open of the call's device with monitor or owner privilege.
void LinePostToWatchers(uint32_t device, const LineEvent& e);
void LinePost(uint32_t app, const LineEvent& e);
// The phone's state values from the calls there are.
void PhoneStateUpdate();
// The call with that id, or the first in that state; null when none.
PhoneCall* CallFind(uint32_t id);
PhoneCall* CallInState(uint32_t state);
// How the network answers a dialled call: "connect", "busy" or "noanswer", after ms.
void ScheduleOutcome(uint32_t id, const std::string& outcome, uint64_t after);
