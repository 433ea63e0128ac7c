// What the emulated imaging library lets tests see and steer.
#pragma once

// Imaging objects (factories, images, bitmaps, decoders) not yet released.
int ImagingLiveObjects();
// How many times a decoder's Decode answers E_PENDING before it decodes, for every
// decoder made from now on. Without a call it is the phone profile's
// imaging.decode_pending (0 when absent).
void ImagingSetPendingDecodes(int count);
