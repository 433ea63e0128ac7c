// The picture of the contact who calls or writes, from the phone's contact store.
#pragma once

#include "common/display.h"
#include "common/image.h"

// Box kinds of LoadContactPicture.
enum : BYTE { ContactBoxSized = 2, ContactBoxHalfScreen = 3 };

// The picture of the contact with that phone number, fitted into the box of kind (2:
// size × size; 3: half the screen each way; others: the screen) keeping its aspect.
bool LoadContactPicture(Image& image, const Display& display, BYTE kind, LPCWSTR number, LONG size);
// The picture of the contact matched by flags (FMCF_...), its width made size.
bool LoadContactPictureSized(Image& image, const Display& display, LPCWSTR text, LONG size,
                             DWORD match_flags);
