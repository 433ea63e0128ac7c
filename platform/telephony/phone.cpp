// The phone device over the phone's hook-switch devices. Nothing here is kept in the
// program: handles, volumes and the carrier live in the phone, shared by every program.
#include "telephony/phone.h"

#include "ipc/link.h"
#include "telephony/phone_ops.h"

namespace {

// Sends a request whose answer is a PhoneReply. A failed link and an answer cut short both become
// a reply with PHONEERR_OPERATIONFAILED, so callers need to test just the result. The codes are
// negative as LONG; the casts to uint32_t and back keep their bits.
PhoneReply Call(uint32_t op, const PhoneRequest& q) {
    WireWriter w;
    PhonePutRequest(w, q);
    std::vector<uint8_t> reply;
    if (!LinkCall(op, w, reply)) return PhoneReply{(uint32_t)PHONEERR_OPERATIONFAILED, 0};
    WireReader r = WireReaderOf(reply);
    PhoneReply p = PhoneGetReply(r);
    if (!r.ok) return PhoneReply{(uint32_t)PHONEERR_OPERATIONFAILED, 0};
    return p;
}

// Accepts exactly one device. The values are bits, but a combination such as handset and speaker
// (0x3) is refused.
bool IsHookDevice(DWORD dev) {
    return dev == PHONEHOOKSWITCHDEV_HANDSET || dev == PHONEHOOKSWITCHDEV_SPEAKER ||
           dev == PHONEHOOKSWITCHDEV_HEADSET;
}

} // namespace

LONG phoneInitializeEx(HPHONEAPP* app, HINSTANCE, PHONECALLBACK, LPCWSTR, DWORD* devices,
                       DWORD* api_version, PHONEINITIALIZEEXPARAMS* params) {
    if (!app || !devices || !api_version || !params) return PHONEERR_INVALPOINTER;
    if (params->dwTotalSize < sizeof(PHONEINITIALIZEEXPARAMS)) return PHONEERR_STRUCTURETOOSMALL;
    // The option must be one of the two values, so both bits together (0x3) are refused as well.
    if (params->dwOptions != PHONEINITIALIZEEXOPTION_USEEVENT &&
        params->dwOptions != PHONEINITIALIZEEXOPTION_USEHIDDENWINDOW)
        return PHONEERR_INVALPARAM;
    PhoneReply p = Call(OP_PHONE_INIT, PhoneRequest{});
    // The caller's variables are written only after the phone has agreed, so a failure leaves them
    // unchanged.
    if (p.result) return (LONG)p.result;
    *app = p.value;
    *devices = 1;
    // A version of 0 or above PHONE_API_VERSION is replaced, while a lower one such as 0x10004
    // stays. phoneOpen accepts PHONE_API_VERSION alone, so the version to open with comes from
    // phoneNegotiateAPIVersion.
    if (*api_version == 0 || *api_version > PHONE_API_VERSION) *api_version = PHONE_API_VERSION;
    params->dwNeededSize = params->dwUsedSize = sizeof(PHONEINITIALIZEEXPARAMS);
    // No event of this phone is ever signalled: it only reports on request.
    params->hEvent = 0;
    return 0;
}

LONG phoneShutdown(HPHONEAPP app) {
    return (LONG)Call(OP_PHONE_SHUTDOWN, PhoneRequest{app, 0, 0}).result;
}

LONG phoneNegotiateAPIVersion(HPHONEAPP app, DWORD device, DWORD low, DWORD high, DWORD* version,
                              PHONEEXTENSIONID* extension_id) {
    if (!version) return PHONEERR_INVALPOINTER;
    // Answered without a request to the phone: the handle is tested for 0 only, not for being
    // known.
    if (!app) return PHONEERR_INVALAPPHANDLE;
    if (device != 0) return PHONEERR_BADDEVICEID;
    // There is a single version to offer, so it must lie in the range: 0x10004 to 0x20000 passes,
    // 0x10003 to 0x10004 fails.
    if (low > PHONE_API_VERSION || high < PHONE_API_VERSION) return PHONEERR_INCOMPATIBLEAPIVERSION;
    *version = PHONE_API_VERSION;
    if (extension_id) *extension_id = PHONEEXTENSIONID{};
    return 0;
}

LONG phoneOpen(HPHONEAPP app, DWORD device, HPHONE* phone, DWORD version, DWORD, DWORD_PTR,
               DWORD privilege) {
    if (!phone) return PHONEERR_INVALPOINTER;
    if (device != 0) return PHONEERR_BADDEVICEID;
    if (version != PHONE_API_VERSION) return PHONEERR_INCOMPATIBLEAPIVERSION;
    // One privilege at a time; owner and monitor together (0x3) are refused.
    if (privilege != PHONEPRIVILEGE_OWNER && privilege != PHONEPRIVILEGE_MONITOR)
        return PHONEERR_INVALPRIVILEGE;
    PhoneReply p = Call(OP_PHONE_OPEN, PhoneRequest{app, device, privilege});
    if (p.result) return (LONG)p.result;
    *phone = p.value;
    return 0;
}

LONG phoneClose(HPHONE phone) {
    return (LONG)Call(OP_PHONE_CLOSE, PhoneRequest{phone, 0, 0}).result;
}

LONG phoneGetStatus(HPHONE phone, PHONESTATUS* status) {
    if (!status) return PHONEERR_INVALPOINTER;
    if (status->dwTotalSize < sizeof(PHONESTATUS)) {
        // Tells the caller how much to allocate for another try.
        status->dwNeededSize = sizeof(PHONESTATUS);
        return PHONEERR_STRUCTURETOOSMALL;
    }
    WireWriter w;
    PhonePutRequest(w, PhoneRequest{phone, 0, 0});
    std::vector<uint8_t> reply;
    // Doesn't go through Call, because this answer is a PhoneStatusReply with more fields than a
    // PhoneReply.
    if (!LinkCall(OP_PHONE_STATUS, w, reply)) return PHONEERR_OPERATIONFAILED;
    WireReader r = WireReaderOf(reply);
    PhoneStatusReply s = PhoneGetStatus(r);
    if (!r.ok) return PHONEERR_OPERATIONFAILED;
    if (s.result) return (LONG)s.result;
    // Saved before the record is cleared. Fields the phone doesn't report, such as dwNumMonitors
    // and dwRingMode, stay 0.
    DWORD total = status->dwTotalSize;
    *status = PHONESTATUS{};
    status->dwTotalSize = total;
    status->dwNeededSize = status->dwUsedSize = sizeof(PHONESTATUS);
    status->dwNumOwners = s.owners;
    // The indexes follow the order of the answer: 0 handset, 1 speaker, 2 headset.
    status->dwHandsetHookSwitchMode = s.mode[0];
    status->dwHandsetVolume = s.volume[0];
    status->dwHandsetGain = s.gain[0];
    status->dwSpeakerHookSwitchMode = s.mode[1];
    status->dwSpeakerVolume = s.volume[1];
    status->dwSpeakerGain = s.gain[1];
    status->dwHeadsetHookSwitchMode = s.mode[2];
    status->dwHeadsetVolume = s.volume[2];
    status->dwHeadsetGain = s.gain[2];
    return 0;
}

LONG phoneGetVolume(HPHONE phone, DWORD hookswitch_dev, DWORD* volume) {
    if (!volume) return PHONEERR_INVALPOINTER;
    // A wrong device is refused before any request is sent, and *volume is written only on
    // success.
    if (!IsHookDevice(hookswitch_dev)) return PHONEERR_INVALHOOKSWITCHDEV;
    PhoneReply p = Call(OP_PHONE_GET_VOLUME, PhoneRequest{phone, hookswitch_dev, 0});
    if (p.result) return (LONG)p.result;
    *volume = p.value;
    return 0;
}

LONG phoneSetVolume(HPHONE phone, DWORD hookswitch_dev, DWORD volume) {
    if (!IsHookDevice(hookswitch_dev)) return PHONEERR_INVALHOOKSWITCHDEV;
    // Out of range is refused, not clamped: 0xFFFF passes and 0x10000 fails.
    if (volume > 0xFFFF) return PHONEERR_INVALPARAM;
    return (LONG)Call(OP_PHONE_SET_VOLUME, PhoneRequest{phone, hookswitch_dev, volume}).result;
}

LONG phoneSetGain(HPHONE phone, DWORD hookswitch_dev, DWORD gain) {
    if (!IsHookDevice(hookswitch_dev)) return PHONEERR_INVALHOOKSWITCHDEV;
    // Same range as the volume. There is no call that reads one gain back; phoneGetStatus reports
    // all three.
    if (gain > 0xFFFF) return PHONEERR_INVALPARAM;
    return (LONG)Call(OP_PHONE_SET_GAIN, PhoneRequest{phone, hookswitch_dev, gain}).result;
}
