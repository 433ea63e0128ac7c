// Requests of the phone device (OP_RANGE_TELEPHONY), shared by the layer and the device.
// Every answer is a PhoneReply: a result (0 or a PHONEERR_* code) and a value.
#pragma once

#include "ipc/ops.h"
#include "ipc/wire.h"

#include <cstdint>

enum : uint32_t {
    OP_PHONE_INIT = OP_RANGE_TELEPHONY + 70,     // PhoneRequest{} -> PhoneReply{app}
    OP_PHONE_SHUTDOWN = OP_RANGE_TELEPHONY + 71, // PhoneRequest{app} -> PhoneReply
    OP_PHONE_OPEN = OP_RANGE_TELEPHONY + 72,     // PhoneRequest{app, device, privilege} -> {phone}
    OP_PHONE_CLOSE = OP_RANGE_TELEPHONY + 73,    // PhoneRequest{phone} -> PhoneReply
    OP_PHONE_STATUS = OP_RANGE_TELEPHONY + 74,   // PhoneRequest{phone} -> PhoneStatusReply
    OP_PHONE_GET_VOLUME = OP_RANGE_TELEPHONY + 75, // PhoneRequest{phone, dev} -> {volume}
    OP_PHONE_SET_VOLUME = OP_RANGE_TELEPHONY + 76, // PhoneRequest{phone, dev, volume}
    OP_PHONE_SET_GAIN = OP_RANGE_TELEPHONY + 78,   // PhoneRequest{phone, dev, gain}
    OP_PHONE_HOOK = OP_RANGE_TELEPHONY + 79,       // PhoneRequest{0, dev}: the carrier
    OP_PHONE_REPORT = OP_RANGE_TELEPHONY + 80,     // -> u32 0, str8 the report of `sounds volume`
};

struct PhoneRequest {
    uint32_t handle = 0; // the app or the phone
    uint32_t a = 0;      // a device number or a hook-switch device
    uint32_t b = 0;      // a privilege, a volume or a gain
};

inline void PhonePutRequest(WireWriter& w, const PhoneRequest& r) {
    WirePutU32(w, r.handle);
    WirePutU32(w, r.a);
    WirePutU32(w, r.b);
}

inline PhoneRequest PhoneGetRequest(WireReader& r) {
    PhoneRequest q;
    q.handle = WireGetU32(r);
    q.a = WireGetU32(r);
    q.b = WireGetU32(r);
    return q;
}

struct PhoneReply {
    uint32_t result = 0;
    uint32_t value = 0;
};

inline void PhonePutReply(WireWriter& w, const PhoneReply& r) {
    WirePutU32(w, r.result);
    WirePutU32(w, r.value);
}

inline PhoneReply PhoneGetReply(WireReader& r) {
    PhoneReply p;
    p.result = WireGetU32(r);
    p.value = WireGetU32(r);
    return p;
}

// The three hook-switch devices in the order handset, speaker, headset.
struct PhoneStatusReply {
    uint32_t result = 0;
    uint32_t owners = 0;
    uint32_t mode[3] = {}, volume[3] = {}, gain[3] = {};
};

inline void PhonePutStatus(WireWriter& w, const PhoneStatusReply& s) {
    WirePutU32(w, s.result);
    WirePutU32(w, s.owners);
    for (int i = 0; i < 3; i++) {
        WirePutU32(w, s.mode[i]);
        WirePutU32(w, s.volume[i]);
        WirePutU32(w, s.gain[i]);
    }
}

inline PhoneStatusReply PhoneGetStatus(WireReader& r) {
    PhoneStatusReply s;
    s.result = WireGetU32(r);
    s.owners = WireGetU32(r);
    for (int i = 0; i < 3; i++) {
        s.mode[i] = WireGetU32(r);
        s.volume[i] = WireGetU32(r);
        s.gain[i] = WireGetU32(r);
    }
    return s;
}
