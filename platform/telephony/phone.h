// The telephony phone device: the handset, speaker and headset of the one phone, with the
// volume and gain of each hook-switch device. Bit 0 of a hook-switch mode marks the device
// that carries the call; exactly one device has it.
#pragma once

#include "base/types.h"

typedef HANDLE HPHONEAPP;
typedef HANDLE HPHONE;

typedef void(CALLBACK* PHONECALLBACK)(DWORD device, DWORD msg, DWORD_PTR instance, DWORD_PTR param1,
                                      DWORD_PTR param2, DWORD_PTR param3);

// Phone errors.
#define PHONEERR_BADDEVICEID ((LONG)0x90000004)
#define PHONEERR_INCOMPATIBLEAPIVERSION ((LONG)0x9000000C)
#define PHONEERR_INVALAPPHANDLE ((LONG)0x90000011)
#define PHONEERR_INVALHOOKSWITCHDEV ((LONG)0x90000019)
#define PHONEERR_INVALPHONEHANDLE ((LONG)0x9000001A)
#define PHONEERR_INVALPRIVILEGE ((LONG)0x9000001D)
#define PHONEERR_INVALPARAM ((LONG)0x9000001C)
#define PHONEERR_INVALPOINTER ((LONG)0x9000001E)
#define PHONEERR_OPERATIONFAILED ((LONG)0x90000029)
#define PHONEERR_STRUCTURETOOSMALL ((LONG)0x9000002F)

#define PHONEINITIALIZEEXOPTION_USEHIDDENWINDOW 0x1u
#define PHONEINITIALIZEEXOPTION_USEEVENT 0x2u

#define PHONEPRIVILEGE_MONITOR 0x1u
#define PHONEPRIVILEGE_OWNER 0x2u

#define PHONEHOOKSWITCHDEV_HANDSET 0x1u
#define PHONEHOOKSWITCHDEV_SPEAKER 0x2u
#define PHONEHOOKSWITCHDEV_HEADSET 0x4u

// Bit 0: the device carries the call; the others report 0.
#define PHONEHOOKSWITCHMODE_CARRIER 0x1u

constexpr DWORD PHONE_API_VERSION = 0x20000;

struct PHONEINITIALIZEEXPARAMS {
    DWORD dwTotalSize, dwNeededSize, dwUsedSize;
    DWORD dwOptions;
    DWORD_PTR hEvent;
    DWORD dwCompletionKey;
};

struct PHONEEXTENSIONID {
    DWORD dwExtensionID0, dwExtensionID1, dwExtensionID2, dwExtensionID3;
};

struct PHONESTATUS {
    DWORD dwTotalSize, dwNeededSize, dwUsedSize;
    DWORD dwStatusFlags;
    DWORD dwNumOwners, dwNumMonitors;
    DWORD dwRingMode, dwRingVolume;
    DWORD dwHandsetHookSwitchMode, dwHandsetVolume, dwHandsetGain;
    DWORD dwSpeakerHookSwitchMode, dwSpeakerVolume, dwSpeakerGain;
    DWORD dwHeadsetHookSwitchMode, dwHeadsetVolume, dwHeadsetGain;
};

// One phone device. params->dwTotalSize must cover the layer's record and the option be
// the event or the hidden window one.
LONG phoneInitializeEx(HPHONEAPP* app, HINSTANCE instance, PHONECALLBACK callback, LPCWSTR name,
                       DWORD* devices, DWORD* api_version, PHONEINITIALIZEEXPARAMS* params);
LONG phoneShutdown(HPHONEAPP app);
// PHONE_API_VERSION when it lies between low and high.
LONG phoneNegotiateAPIVersion(HPHONEAPP app, DWORD device, DWORD low, DWORD high, DWORD* version,
                              PHONEEXTENSIONID* extension_id);
LONG phoneOpen(HPHONEAPP app, DWORD device, HPHONE* phone, DWORD version, DWORD ext_version,
               DWORD_PTR instance, DWORD privilege);
LONG phoneClose(HPHONE phone);
LONG phoneGetStatus(HPHONE phone, PHONESTATUS* status);
// Volume and gain 0..0xFFFF per hook-switch device (one of PHONEHOOKSWITCHDEV_*).
LONG phoneGetVolume(HPHONE phone, DWORD hookswitch_dev, DWORD* volume);
LONG phoneSetVolume(HPHONE phone, DWORD hookswitch_dev, DWORD volume);
LONG phoneSetGain(HPHONE phone, DWORD hookswitch_dev, DWORD gain);
