/*
 * Waits for a finished picture by polling the frame counter and snapshots, and paints the raw
 * screen memory. A test reads the counter first, acts, then passes that number to the wait, so an
 * older frame cannot satisfy it.
 */
#include "test_screen.h"

#include "gdi/gdi.h"
#include "screen/screen.h"
#include "test_phone.h"

uint32_t ScreenFramesPresented() {
    return ScreenCounterValue(CNT_FRAMES_PRESENTED);
}

bool WaitForStillScreen(uint32_t frames_before, ScreenPicture* shot,
                        const std::function<bool(const ScreenPicture&)>& want, int timeout_ms) {
    return WaitFor(
        [&] {
            // Read before the first snapshot, so a frame presented during either snapshot fails
            // the comparison below and the poll tries again.
            uint32_t frames = ScreenFramesPresented();
            if (frames == frames_before) return false;
            ScreenPicture again;
            if (!ScreenUserSnapshot(shot) || !want(*shot)) return false;
            // A frame still being written shows up as a change between the two.
            return ScreenUserSnapshot(&again) && ScreenFramesPresented() == frames &&
                   again.pixels == shot->pixels;
        },
        timeout_ms);
}

bool FillScreenMemory(uint16_t colour) {
    HDC dc = GetDC(0);
    RawFrameBufferInfo info{};
    bool ok = ExtEscape(dc, GETRAWFRAMEBUFFER, 0, nullptr, sizeof info, (LPSTR)&info) > 0 &&
              info.pFramePointer && info.wBPP == 16;
    if (ok) {
        for (int y = 0; y < info.cyPixels; y++) {
            // Both strides count bytes, so the address is worked out on a byte pointer before it
            // is used as a 16-bit pixel.
            uint8_t* row = (uint8_t*)info.pFramePointer + (ptrdiff_t)y * info.cyStride;
            for (int x = 0; x < info.cxPixels; x++)
                *(uint16_t*)(row + (ptrdiff_t)x * info.cxStride) = colour;
        }
    }
    ReleaseDC(0, dc);
    return ok;
}
