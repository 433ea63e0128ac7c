// Pocket Outlook as the suite uses it: the application object, logging on and off,
// finding a contact by a phone number, e-mail address or file-as name, and a contact's
// properties opened as streams. The contacts live in the phone (its device folder).
#pragma once

#include "base/types.h"
#include "com/stream.h"
#include "com/unknown.h"

extern const CLSID CLSID_Application;
extern const IID IID_IPOutlookApp;
extern const IID IID_IPOutlookApp2;
extern const IID IID_IItem;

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

struct IItem : IUnknown {
    virtual HRESULT GetOid(CEOID* oid) = 0;
    // A property's value as a stream of bytes (a text property: its UTF-16 characters
    // without a terminator). E_PIM_NOTFOUND when the item has no such value.
    virtual HRESULT OpenProperty(CEPROPID property, DWORD access, IStream** stream) = 0;
};

struct IPOutlookApp : IUnknown {
    // Opens the phone's store; the window is where the store would show its own boxes
    // (the emulation shows none).
    virtual HRESULT Logon(HWND window) = 0;
    virtual HRESULT Logoff() = 0;
};

// The interface the suite asks for; the calendar and tasks extend it.
struct IPOutlookApp2 : IPOutlookApp {};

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
