// Pocket Outlook as the suite uses it: the application object, logging on and off,
// finding a contact by a phone number, e-mail address or file-as name, and a contact's
// properties opened as streams. The contacts live in the phone (its device folder).
#pragma once

#include "base/types.h"
#include "com/stream.h"
#include "com/unknown.h"
#include "oleaut/bstr.h"
#include "oleaut/variant_time.h"

extern const CLSID CLSID_Application;
extern const IID IID_IPOutlookApp;
extern const IID IID_IPOutlookApp2;
extern const IID IID_IItem;
extern const IID IID_IContact;
extern const IID IID_IAppointment;
extern const IID IID_ITask;
extern const IID IID_IDispatch;

typedef DWORD CEPROPID;
typedef DWORD CEOID;

// Contact properties: the identifier in the high word, the value's type in the low word.
#define PIMPR_FILEAS 0x00010001u                    // text: the name the contact is filed as
#define PIMPR_EMAIL1_ADDRESS 0x00020001u            // text
#define PIMPR_MOBILE_TELEPHONE_NUMBER 0x00030001u   // text
#define PIMPR_HOME_TELEPHONE_NUMBER 0x00040001u     // text
#define PIMPR_BUSINESS_TELEPHONE_NUMBER 0x00050001u // text
#define PIMPR_PICTURE 0x00FF0064u                   // bytes: a picture file

// What FindMatchingContact compares the text with.
#define FMCF_FINDPHONE 0x00000001u
#define FMCF_FINDEMAIL 0x00000002u
#define FMCF_FINDFILEAS 0x00000004u

// Access for IItem::OpenProperty.
#define PIM_GENERIC_READ 0x80000000u

// The store's own failures.
#define E_PIM_NOTLOGGEDON ((HRESULT)0x80040B01)
#define E_PIM_NOTFOUND ((HRESULT)0x80040B02)

// The default folders.
enum : int { PIM_DEFAULT_CALENDAR = 9, PIM_DEFAULT_TASKS = 13 };

// A folder's property: 1 asks the store to post PIM_ITEM_*_REMOTE to the logon window
// for changes other programs make in that folder, 0 ends it.
#define PIMPR_FOLDERNOTIFICATIONS 0x10010013u

// What the store posts to the logon window: wParam the item, lParam the folder.
enum : UINT {
    PIM_ITEM_CREATED_REMOTE_MSG = 0x8000 + 0x105,
    PIM_ITEM_DELETED_REMOTE_MSG = 0x8000 + 0x106,
    PIM_ITEM_CHANGED_REMOTE_MSG = 0x8000 + 0x107,
};

// A property of a store item or of a database record: its type is the low word of propid.
struct CEPROPVAL {
    CEPROPID propid;
    WORD wLenData;
    WORD wFlags;
    union {
        short iVal;
        USHORT uiVal;
        LONG lVal;
        ULONG ulVal;
        FILETIME filetime;
        LPWSTR lpwstr;
    } val;
};

struct IItem : IUnknown {
    virtual HRESULT GetOid(CEOID* oid) = 0;
    // A property's value as a stream of bytes (a text property: its UTF-16 characters
    // without a terminator). E_PIM_NOTFOUND when the item has no such value.
    virtual HRESULT OpenProperty(CEPROPID property, DWORD access, IStream** stream) = 0;
    // Writes properties; a folder takes PIMPR_FOLDERNOTIFICATIONS.
    virtual HRESULT SetProps(ULONG flags, WORD count, CEPROPVAL* values) = 0;
};

// A contact found (FindMatchingContact's item asked for IID_IContact).
struct IContact : IUnknown {
    // The name the contact is filed as, which the caller frees with SysFreeString (an
    // empty text when it has none).
    virtual HRESULT get_FileAs(BSTR* name) = 0;
};

// An item of a collection, asked for as the interface of its kind.
struct IDispatch : IUnknown {};

struct IRecurrencePattern : IUnknown {
    // 0 daily, 1 weekly, 2 monthly, 5 yearly.
    virtual HRESULT get_RecurrenceType(LONG* type) = 0;
    virtual HRESULT get_PatternStartDate(DATE* start) = 0;
};

struct IAppointment : IDispatch {
    virtual HRESULT get_Start(DATE* start) = 0; // local time
    virtual HRESULT get_End(DATE* end) = 0;
    virtual HRESULT get_AllDayEvent(VARIANT_BOOL* all_day) = 0;
    virtual HRESULT get_IsRecurring(VARIANT_BOOL* recurring) = 0;
    virtual HRESULT get_Location(BSTR* location) = 0;
    virtual HRESULT get_Subject(BSTR* subject) = 0;
    virtual HRESULT GetRecurrencePattern(IRecurrencePattern** pattern) = 0;
};

// A task without a due date has PIM_NO_DATE (4501-01-01).
constexpr DATE PIM_NO_DATE = 949998.0;

struct ITask : IDispatch {
    virtual HRESULT get_DueDate(DATE* due) = 0;
    virtual HRESULT get_Subject(BSTR* subject) = 0;
    virtual HRESULT get_Importance(LONG* importance) = 0; // 0 low, 1 normal, 2 high
    virtual HRESULT get_Complete(VARIANT_BOOL* complete) = 0;
};

// Items of a folder, as a collection made once (a restriction makes a new one).
struct IPOutlookItemCollection : IUnknown {
    // By "[Start]", "[End]" or "[DueDate]".
    virtual HRESULT Sort(BSTR field, VARIANT_BOOL descending) = 0;
    // Each occurrence of a recurring appointment becomes an item of the collections
    // Restrict makes from this one.
    virtual HRESULT put_IncludeRecurrences(VARIANT_BOOL include) = 0;
    // Clauses "[Field] OP VALUE" joined by " AND ": Field Start, End, AllDayEvent (the
    // calendar) or DueDate, Complete (tasks); OP = <> < <= > >=; VALUE an OLE date as a
    // number, or TRUE or FALSE. Anything else: E_INVALIDARG.
    virtual HRESULT Restrict(BSTR restriction, IPOutlookItemCollection** items) = 0;
    virtual HRESULT get_Count(int* count) = 0;
    // From 1.
    virtual HRESULT Item(int index, IDispatch** item) = 0;
};

struct IFolder : IUnknown {
    virtual HRESULT get_Items(IPOutlookItemCollection** items) = 0;
};

struct IPOutlookApp : IUnknown {
    // Opens the phone's store; the window is where the store would show its own boxes
    // (the emulation shows none).
    virtual HRESULT Logon(HWND window) = 0;
    virtual HRESULT Logoff() = 0;
};

// The interface the suite asks for, with the calendar and tasks. A folder is asked for
// IItem to set its properties.
struct IPOutlookApp2 : IPOutlookApp {
    virtual HRESULT GetDefaultFolder(int folder, IFolder** out) = 0;
};

// The first contact whose phone number (FMCF_FINDPHONE), e-mail address (FMCF_FINDEMAIL)
// or file-as name (FMCF_FINDFILEAS) matches text, and the property that matched. S_OK
// with no item and property 0 when none matches. Phone numbers match when their digits
// are the same, or when both have at least 7 digits and the last 7 agree; addresses and
// names match without regard to case.
HRESULT FindMatchingContact(IPOutlookApp* app, LPCWSTR text, DWORD flags, IItem** contact,
                            CEPROPID* matched);

// The class's creator for CoCreateInstance.
HRESULT PimCreateApplication(REFIID iid, void** out);

// Application and item objects not yet released (for leak tests).
int PimLiveObjects();
