// The telephony line interface and the SIM phone book, as the suite uses them. Records
// with variable parts carry them after the fixed record, found by size and offset fields
// that count bytes from the record's start.
#pragma once

#include "base/types.h"

// These handles are all the same type to the compiler, so passing a call where a line is wanted
// compiles without a word.
typedef HANDLE HLINEAPP;
typedef HANDLE HLINE;
typedef HANDLE HCALL;
typedef HANDLE HSIM;

typedef void(CALLBACK* LINECALLBACK)(DWORD device, DWORD msg, DWORD_PTR instance, DWORD_PTR param1,
                                     DWORD_PTR param2, DWORD_PTR param3);

// Line errors.
#define LINEERR_NODEVICE ((LONG)0x80000042)
// The top bit is set in the line errors, so as a LONG each is negative. That keeps them apart from
// the request identifiers of lineMakeCall, which are above 0.
#define LINEERR_NOMEM ((LONG)0x80000044)
#define LINEERR_OPERATIONFAILED ((LONG)0x80000048)
#define LINEERR_REINIT ((LONG)0x80000052)
#define LINEERR_STRUCTURETOOSMALL ((LONG)0x8000004D)
#define LINEERR_INVALPOINTER ((LONG)0x80000035)
#define LINEERR_INVALCALLHANDLE ((LONG)0x80000018)

// Line messages.
enum : DWORD {
    // Messages are plain numbers to be compared for equality, not bits: LINE_CLOSE, 3, is not a
    // mix of 1 and 2.
    LINE_CALLINFO = 1,
    LINE_CALLSTATE = 2,
    LINE_CLOSE = 3,
    LINE_REPLY = 12,
};

// Call states.
enum : DWORD {
    // Each state is a single bit, so several can be tested with one mask: CONNECTED or ONHOLD is
    // 0x100 | 0x400 = 0x500.
    LINECALLSTATE_OFFERING = 0x2,
    LINECALLSTATE_DIALING = 0x10,
    LINECALLSTATE_BUSY = 0x40,
    LINECALLSTATE_SPECIALINFO = 0x80,
    LINECALLSTATE_CONNECTED = 0x100,
    LINECALLSTATE_ONHOLD = 0x400,
    LINECALLSTATE_DISCONNECTED = 0x4000,
};

#define LINECALLINFOSTATE_CALLERID 0x8000u

// Separate bits, so a record can carry both a name and an address: 0x4 | 0x8 = 0xC.
#define LINECALLPARTYID_BLOCKED 0x1u
#define LINECALLPARTYID_OUTOFAREA 0x2u
#define LINECALLPARTYID_NAME 0x4u
#define LINECALLPARTYID_ADDRESS 0x8u

// Media modes are bits too and can be joined in one argument, for example interactive and
// automated voice as 0x4 | 0x8 = 0xC.
#define LINEMEDIAMODE_UNKNOWN 0x2u
#define LINEMEDIAMODE_INTERACTIVEVOICE 0x4u
#define LINEMEDIAMODE_AUTOMATEDVOICE 0x8u
#define LINEMEDIAMODE_DATAMODEM 0x10u

#define LINECALLPRIVILEGE_NONE 0x1u
#define LINECALLPRIVILEGE_MONITOR 0x2u
#define LINECALLPRIVILEGE_OWNER 0x4u

#define LINEBEARERMODE_VOICE 0x1u
#define LINEADDRESSMODE_DIALABLEADDR 0x2u
#define LINECALLPARAMFLAGS_IDLE 0x2u
#define LINECALLSELECT_LINE 0x1u
#define LINEINITIALIZEEXOPTION_USEHIDDENWINDOW 0x1u

// The size fields count bytes. By the TAPI convention the caller fills in dwTotalSize before the
// call and picks the notification mechanism in dwOptions.
struct LINEINITIALIZEEXPARAMS {
    DWORD dwTotalSize, dwNeededSize, dwUsedSize;
    DWORD dwOptions;
    DWORD_PTR hEvent;
    DWORD dwCompletionKey;
};

// The caller sets dwTotalSize to the bytes it allocated. When dwNeededSize comes back larger, the
// variable part did not fit and the call is repeated with a bigger block. The fixed part is seven
// DWORDs, 28 bytes, so the name can start no earlier than offset 28.
struct LINEDEVCAPS {
    DWORD dwTotalSize, dwNeededSize, dwUsedSize;
    DWORD dwLineNameSize, dwLineNameOffset; // UTF-16, with its terminator
    DWORD dwNumAddresses;
    DWORD dwMediaModes;
};

struct LINECALLINFO {
    DWORD dwTotalSize, dwNeededSize, dwUsedSize;
    HLINE hLine;
    DWORD dwMediaMode;
    DWORD dwCallerIDFlags;
    // Sizes are in bytes and include the terminator: the number 123 takes (3 + 1) * 2 = 8, so
    // divide by two and take one off for the length.
    DWORD dwCallerIDSize, dwCallerIDOffset;         // UTF-16, with its terminator
    DWORD dwCallerIDNameSize, dwCallerIDNameOffset; // UTF-16, with its terminator
    DWORD dwCalledIDSize, dwCalledIDOffset;
    DWORD dwConnectedIDSize, dwConnectedIDOffset;
    DWORD dwReason;
};

struct LINECALLLIST {
    DWORD dwTotalSize, dwNeededSize, dwUsedSize;
    DWORD dwCallsNumEntries;
    // The size is in bytes, while dwCallsNumEntries counts handles; loop over the latter.
    DWORD dwCallsSize, dwCallsOffset; // an array of HCALL
};

// Input to the line functions, so it has a total size but no needed or used size. An address text
// stored after the record must be counted in dwTotalSize.
struct LINECALLPARAMS {
    DWORD dwTotalSize;
    DWORD dwBearerMode;
    DWORD dwMinRate, dwMaxRate;
    DWORD dwMediaMode;
    DWORD dwCallParamFlags;
    DWORD dwAddressMode;
    DWORD dwAddressID;
    DWORD dwDisplayableAddressSize, dwDisplayableAddressOffset; // UTF-16, with its terminator
};

struct LINETRANSLATEOUTPUT {
    DWORD dwTotalSize, dwNeededSize, dwUsedSize;
    // The form to hand to lineMakeCall; the displayable one below is meant for the screen.
    DWORD dwDialableStringSize, dwDialableStringOffset;       // UTF-16, with its terminator
    DWORD dwDisplayableStringSize, dwDisplayableStringOffset; // UTF-16, with its terminator
};

LONG lineInitializeEx(HLINEAPP* app, HINSTANCE instance, LINECALLBACK callback, LPCWSTR name,
                      DWORD* devices, DWORD* api_version, LINEINITIALIZEEXPARAMS* params);
LONG lineShutdown(HLINEAPP app);
LONG lineNegotiateAPIVersion(HLINEAPP app, DWORD device, DWORD low, DWORD high, DWORD* version,
                             void* extension_id);
LONG lineGetDevCaps(HLINEAPP app, DWORD device, DWORD version, DWORD ext_version,
                    LINEDEVCAPS* caps);
LONG lineOpen(HLINEAPP app, DWORD device, HLINE* line, DWORD version, DWORD ext_version,
              DWORD_PTR instance, DWORD privileges, DWORD media_modes,
              const LINECALLPARAMS* params);
LONG lineClose(HLINE line);
LONG lineGetNewCalls(HLINE line, DWORD address, DWORD select, LINECALLLIST* list);
LONG lineGetCallInfo(HCALL call, LINECALLINFO* info);
LONG lineSetCallPrivilege(HCALL call, DWORD privilege);
LONG lineTranslateAddress(HLINEAPP app, DWORD device, DWORD version, LPCWSTR address, DWORD card,
                          DWORD flags, LINETRANSLATEOUTPUT* out);
// A request identifier above 0, or an error; the outcome comes as LINE_REPLY.
LONG lineMakeCall(HLINE line, HCALL* call, LPCWSTR dialable, DWORD country,
                  const LINECALLPARAMS* params);
// The user information is counted bytes, with its length in size, unlike the UTF-16 texts
// elsewhere in this interface.
LONG lineDrop(HCALL call, LPCSTR user_info, DWORD size);
LONG lineDeallocateCall(HCALL call);

// ---- The SIM card ----
#define SIM_INIT_SIMCARD_NOTIFICATIONS 0x1u
#define SIM_PBSTORAGE_SIM 0x10u
#define SIM_NOTIFY_PBE_STORED 0x104u
#define SIM_NOTIFY_PBE_DELETED 0x105u
// The failure bit is set, so FAILED holds for it and SimReadPhonebookEntry passes it on without
// touching the entry.
#define SIM_E_NOTFOUND ((HRESULT)0x88000001)

// Array sizes that include the terminator, so a text holds at most 255 units.
constexpr size_t MAX_LENGTH_ADDRESS = 256;
constexpr size_t MAX_LENGTH_PHONEBOOKENTRYTEXT = 256;

// Runs on the serving thread, not on the one that called SimInitialize, so state shared with the
// rest of the program needs its own locking. The data is a 4-byte entry position that must be
// copied before the callback returns.
typedef void(CALLBACK* SIMCALLBACK)(DWORD notify_code, const void* data, DWORD size, DWORD param);

struct SIMPHONEBOOKENTRY {
    // Set by the caller before a read; a value below the size of this record is refused with
    // E_INVALIDARG.
    DWORD cbSize;
    DWORD dwParams;
    WCHAR lpszAddress[MAX_LENGTH_ADDRESS];
    DWORD dwAddressType, dwNumPlan;
    WCHAR lpszText[MAX_LENGTH_PHONEBOOKENTRYTEXT];
};

HRESULT SimInitialize(DWORD flags, SIMCALLBACK callback, DWORD param, HSIM* sim);
// May be called from within the callback, where it returns without waiting for the serving thread.
// From other threads it waits for that thread to finish.
HRESULT SimDeinitialize(HSIM sim);
HRESULT SimGetPhonebookStatus(HSIM sim, DWORD location, DWORD* used, DWORD* total);
HRESULT SimReadPhonebookEntry(HSIM sim, DWORD location, DWORD index, SIMPHONEBOOKENTRY* entry);
