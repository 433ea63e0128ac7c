/*
 * Looks a contact up in the phone's Outlook store, opens its picture property as a stream and
 * decodes that into an Image. The two public functions only choose the box and the match flags;
 * the shared helper does the COM work and undoes each step in reverse order. A null text, no
 * match, an empty stream or a failed decode gives false.
 */
#include "common/contact_picture.h"

#include "com/com.h"
#include "common/image_load.h"
#include "pim/pim.h"

namespace {

bool Load(Image& image, const Display& display, LPCWSTR text, DWORD flags, LONG box_width,
          LONG box_height, BOOL in_box) {
    // The text is tested first, so a null one returns before COM is initialised and leaves nothing
    // to balance.
    if (!text || FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return false;
    bool found = false;
    IPOutlookApp2* app = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IPOutlookApp2, (void**)&app))) {
        if (SUCCEEDED(app->Logon(0))) {
            IItem* contact = nullptr;
            CEPROPID matched = 0;
            if (SUCCEEDED(FindMatchingContact(app, text, flags, &contact, &matched)) && contact) {
                IStream* picture = nullptr;
                DWORD bytes = 0;
                if (SUCCEEDED(contact->OpenProperty(PIMPR_PICTURE, PIM_GENERIC_READ, &picture)) &&
                    SUCCEEDED(GetStreamSize(picture, &bytes)) && bytes > 0) {
                    found = SUCCEEDED(DecodeImageStream(image, display, picture, &box_width,
                                                        &box_height, in_box));
                }
                // Released apart from the decode's result, as the stream may have opened and then
                // proved empty.
                if (picture) picture->Release();
                contact->Release();
            }
            app->Logoff();
        }
        app->Release();
    }
    // Balanced whatever failed, so callers' screens do not pile up initialisations.
    CoUninitialize();
    return found;
}

} // namespace

bool LoadContactPicture(Image& image, const Display& display, BYTE kind, LPCWSTR number,
                        LONG size) {
    // The logical size is what is drawn: it is already turned with the screen.
    LONG w = display.logical_width, h = display.logical_height;
    if (kind == ContactBoxSized) {
        w = h = size;
    } else if (kind == ContactBoxHalfScreen) {
        // A 240 × 320 logical screen gives a 120 × 160 box; odd sizes round down.
        w /= 2;
        h /= 2;
    }
    return Load(image, display, number, FMCF_FINDPHONE, w, h, FALSE);
}

bool LoadContactPictureSized(Image& image, const Display& display, LPCWSTR text, LONG size,
                             DWORD match_flags) {
    return Load(image, display, text, match_flags, size, size, TRUE);
}
