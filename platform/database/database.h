// The phone's property databases as the suite reads them: mounting a database volume,
// opening one of its databases in a sort order and reading its records property by
// property. The phone keeps one volume, "pim.vol", with one database, the call log
// "clog.db"; both are read-only here.
#pragma once

#include "base/types.h"
#include "pim/pim.h"             // CEPROPID, CEOID, CEPROPVAL
#include "system/message_text.h" // LocalFree, for the grown buffers

// A mounted volume's identity.
struct CEGUID {
    DWORD Data1, Data2, Data3, Data4;
};
typedef CEGUID* PCEGUID;

struct CEVOLUMEOPTIONS; // not supported: pass null
struct CENOTIFYREQUEST; // not supported: pass null

// Property types (the low word of a CEPROPID).
#define CEVT_I2 2
#define CEVT_I4 3
#define CEVT_UI2 18
#define CEVT_UI4 19
#define CEVT_LPWSTR 31
#define CEVT_FILETIME 64
#define TypeFromPropID(propid) ((WORD)((propid)&0xFFFF))

// CEPROPVAL::wFlags of a property the record does not have.
#define CEDB_PROPNOTFOUND 0x0100

// Flags of CeReadRecordPropsEx: the buffer may be grown (LocalAlloc memory, freed with
// LocalFree by the caller).
#define CEDB_ALLOWREALLOC 0x00000001u

// Sort orders.
#define CEDB_SORT_DESCENDING 0x00000001u
#define CEDB_MAXSORTPROP 3
#define SORTORDERSPECEX_VERSION 2
struct SORTORDERSPECEX {
    WORD wVersion; // SORTORDERSPECEX_VERSION
    WORD wNumProps;
    WORD wKeyFlags;
    WORD wReserved;
    CEPROPID rgPropID[CEDB_MAXSORTPROP];
    DWORD rgdwFlags[CEDB_MAXSORTPROP];
};

// The call log's records (database "clog.db" of "pim.vol").
#define CALLLOG_PROP_START 0x00020040u  // FILETIME, UTC
#define CALLLOG_PROP_FLAGS 0x00040003u  // bit 0 outgoing, bit 1 connected
#define CALLLOG_PROP_NUMBER 0x0006001Fu // text
#define CALLLOG_PROP_NAME 0x0007001Fu   // text: the contact's name, when known
#define CALLLOG_PROP_LABEL 0x000A001Fu  // text: the number's short label

// Only existing volumes mount (dwFlags OPEN_EXISTING); FALSE with ERROR_FILE_NOT_FOUND
// for any other name, ERROR_INVALID_PARAMETER for a null guid or name.
BOOL CeMountDBVolEx(PCEGUID pceguid, LPCWSTR lpszVol, CEVOLUMEOPTIONS* pOptions, DWORD dwFlags);
BOOL CeUnmountDBVol(PCEGUID pceguid);

// The database by name (poid is ignored when a name is given) in the order of the first
// sort property of pSort (none: the phone's order, newest first). Records are those the
// phone holds at the open. INVALID_HANDLE_VALUE with ERROR_INVALID_PARAMETER for a volume
// that is not mounted, ERROR_FILE_NOT_FOUND for a database the volume does not hold,
// ERROR_DEVICE_NOT_CONNECTED without a phone. Closed with CloseHandle.
HANDLE CeOpenDatabaseEx2(PCEGUID pceguid, CEOID* poid, LPCWSTR lpszName, SORTORDERSPECEX* pSort,
                         DWORD dwFlags, CENOTIFYREQUEST* pRequest);

// The record at the current position, then the position moves on. The buffer receives
// one CEPROPVAL per property and, after them, the texts they point to. rgPropID null:
// every property the record has (*lpcPropID set to their count); otherwise those asked
// for, missing ones flagged CEDB_PROPNOTFOUND. Without CEDB_ALLOWREALLOC a buffer too
// small gives ERROR_INSUFFICIENT_BUFFER (and *lpcbBuffer the size needed). Returns the
// record's id, or 0 with ERROR_NO_MORE_ITEMS after the last one.
CEOID CeReadRecordPropsEx(HANDLE hDbase, DWORD dwFlags, LPWORD lpcPropID, CEPROPID* rgPropID,
                          LPBYTE* lplpBuffer, LPDWORD lpcbBuffer, HANDLE hHeap);

// The buffers CeReadRecordPropsEx grows.
LPVOID LocalAlloc(UINT uFlags, size_t uBytes);
LPVOID LocalReAlloc(LPVOID hMem, size_t uBytes, UINT uFlags);
#define LMEM_FIXED 0x0000u
#define LMEM_MOVEABLE 0x0002u
#define LMEM_ZEROINIT 0x0040u
#define LPTR 0x0040u

// Databases open in this program (tests check that each open is closed).
int DatabaseOpenCount();
