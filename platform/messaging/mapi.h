// The phone's messaging interface as the suite uses it: a session over the message stores
// (SMS, MMS and each e-mail account), their tables, receive folders and messages, property
// values allocated for the caller, and showing a message in the mail program. The stores
// live in the phone.
#pragma once

#include "base/types.h"
#include "com/unknown.h"

// A property tag is the property's identifier in the high word and its type in the low.
#define PROP_TAG(type, id) ((ULONG)(((ULONG)(id) << 16) | (ULONG)(type)))
#define PROP_TYPE(tag) ((ULONG)(tag)&0xFFFFu)
#define PROP_ID(tag) ((ULONG)(tag) >> 16)

#define PT_LONG 0x0003u
#define PT_ERROR 0x000Au
#define PT_SYSTIME 0x0040u
#define PT_UNICODE 0x001Fu
#define PT_BINARY 0x0102u

#define PR_DISPLAY_NAME 0x3001001Fu
#define PR_ENTRYID 0x0FFF0102u
#define PR_SENDER_NAME 0x0C1A001Fu
#define PR_SUBJECT 0x0037001Fu
#define PR_MESSAGE_DELIVERY_TIME 0x0E060040u
#define PR_MESSAGE_FLAGS 0x0E070003u
#define PR_SENDER_EMAIL_ADDRESS 0x0C1F001Fu

#define MSGFLAG_READ 0x00000001u

#define MAPI_UNICODE 0x80000000u
#define TABLE_SORT_ASCEND 0x00000000u
#define TABLE_SORT_DESCEND 0x00000001u

// Object types OpenEntry reports.
#define MAPI_STORE 0x00000001u
#define MAPI_FOLDER 0x00000003u
#define MAPI_MESSAGE 0x00000005u

#define MAPI_E_NOT_FOUND ((HRESULT)0x8004010F)
#define MAPI_E_LOGON_FAILED ((HRESULT)0x80040111)
#define MAPI_E_INVALID_ENTRYID ((HRESULT)0x80040107)
#define MAPI_E_NOT_ENOUGH_MEMORY E_OUTOFMEMORY

struct ENTRYID {
    BYTE abFlags[4];
    BYTE ab[1];
};
typedef ENTRYID* LPENTRYID;

struct SBinary {
    ULONG cb;
    LPBYTE lpb;
};

struct SPropValue {
    ULONG ulPropTag;
    ULONG dwAlignPad;
    union {
        LONG l;
        ULONG ul;
        LPWSTR lpszW;
        SBinary bin;
        FILETIME ft;
        HRESULT err;
    } Value;
};
typedef SPropValue* LPSPropValue;

struct SRow {
    ULONG ulAdrEntryPad;
    ULONG cValues;
    LPSPropValue lpProps;
};

struct SRowSet {
    ULONG cRows;
    SRow aRow[1];
};
typedef SRowSet* LPSRowSet;

struct SPropTagArray {
    ULONG cValues;
    ULONG aulPropTag[1];
};

// A tag array of n tags, for callers that list their columns.
template <ULONG N> struct SizedSPropTagArray {
    ULONG cValues = N;
    ULONG aulPropTag[N];
    const SPropTagArray* get() const { return reinterpret_cast<const SPropTagArray*>(this); }
};

struct SSortOrder {
    ULONG ulPropTag;
    ULONG ulOrder; // TABLE_SORT_*
};

struct SSortOrderSet {
    ULONG cSorts;
    ULONG cCategories;
    ULONG cExpanded;
    SSortOrder aSort[1];
};

extern const IID IID_IMAPITable;
extern const IID IID_IMsgStore;
extern const IID IID_IMAPIFolder;
extern const IID IID_IMessage;
extern const IID IID_IMAPISession;

// Rows of a table, read in order. The columns are those set, each a value of the row's
// property or PROP_TAG(PT_ERROR, id) where the row has none.
struct IMAPITable : IUnknown {
    virtual HRESULT SetColumns(const SPropTagArray* columns, ULONG flags) = 0;
    // One sort key, in either direction.
    virtual HRESULT SortTable(const SSortOrderSet* order, ULONG flags) = 0;
    // Up to count rows from the current one (an empty set at the end), from
    // MAPIAllocateBuffer: the caller frees them with FreeProws.
    virtual HRESULT QueryRows(LONG count, ULONG flags, LPSRowSet* rows) = 0;
};

struct IMAPIProp : IUnknown {
    // The values are written through to the store at once.
    virtual HRESULT SetProps(ULONG count, const SPropValue* values, void** problems) = 0;
};

struct IMAPIFolder : IMAPIProp {
    virtual HRESULT GetContentsTable(ULONG flags, IMAPITable** table) = 0;
};

struct IMessage : IMAPIProp {};

struct IMsgStore : IMAPIProp {
    // The folder new messages arrive in; the entry identifier from MAPIAllocateBuffer.
    virtual HRESULT GetReceiveFolder(LPCWSTR message_class, ULONG flags, ULONG* entry_size,
                                     LPENTRYID* entry, LPWSTR* explicit_class) = 0;
    // The folder or message the identifier names.
    virtual HRESULT OpenEntry(ULONG entry_size, const ENTRYID* entry, const IID* iid, ULONG flags,
                              ULONG* object_type, IUnknown** object) = 0;
};

struct IMAPISession : IUnknown {
    // One row per store: its display name and entry identifier.
    virtual HRESULT GetMsgStoresTable(ULONG flags, IMAPITable** table) = 0;
    virtual HRESULT OpenMsgStore(ULONG_PTR window, ULONG entry_size, const ENTRYID* entry,
                                 const IID* iid, ULONG flags, IMsgStore** store) = 0;
    virtual HRESULT Logoff(ULONG_PTR window, ULONG flags, ULONG reserved) = 0;
};

HRESULT MAPILogonEx(ULONG_PTR window, LPCWSTR profile, LPCWSTR password, ULONG flags,
                    IMAPISession** session);
HRESULT MAPIAllocateBuffer(ULONG size, void** buffer);
// A buffer of size bytes that goes with parent and is freed with it.
HRESULT MAPIAllocateMore(ULONG size, void* parent, void** buffer);
ULONG MAPIFreeBuffer(void* buffer);
void FreeProws(LPSRowSet rows);
// The mail program shows the message (which marks it read).
HRESULT MailDisplayMessage(const ENTRYID* entry, ULONG entry_size);

// Sessions, stores, folders, messages and tables not yet released, and buffers not yet
// freed (for leak tests).
int MapiLiveObjects();
int MapiLiveBuffers();
