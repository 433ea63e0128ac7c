// The wireless devices of "ossvcs.dll", bound at run time by ordinal: 276 lists them,
// 273 switches one, 280 frees the list; 218 exists and is never called by the suite.
#pragma once

#include "base/types.h"

struct RADIODEVICE {
    WCHAR name[32];
    DWORD state;       // 0 off, 1 on
    DWORD type;        // 1 WLAN, 2 phone, 3 Bluetooth
    RADIODEVICE* next; // 0 ends the list
};

enum : DWORD { RADIODEVICES_WLAN = 1, RADIODEVICES_PHONE = 2, RADIODEVICES_BLUETOOTH = 3 };
enum : DWORD { RADIODEVICES_DONT_SAVE = 0, RADIODEVICES_PRE_SAVE = 1 };

typedef HRESULT (*GetWirelessDevicesProc)(RADIODEVICE** list, DWORD flags);
typedef HRESULT (*ChangeRadioStateProc)(RADIODEVICE* device, DWORD state, DWORD save_action);
typedef HRESULT (*FreeDeviceListProc)(RADIODEVICE* list);

constexpr WORD RADIO_ORDINAL_LIST = 276;
constexpr WORD RADIO_ORDINAL_SET = 273;
constexpr WORD RADIO_ORDINAL_FREE = 280;
constexpr WORD RADIO_ORDINAL_UNUSED = 218;

// Offers "ossvcs.dll" (and the vendor's "HTCUtil.dll" with "HTCUtilDeviceOff") to LoadLibraryW (the
// module table does this before its first load).
void RegisterRadioModule();
