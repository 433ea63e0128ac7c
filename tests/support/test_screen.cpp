#include "test_screen.h"

#include "screen/screen.h"
#include "test_phone.h"

uint32_t ScreenFramesPresented() {
    return ScreenCounterValue(CNT_FRAMES_PRESENTED);
}

bool WaitForStillScreen(uint32_t frames_before, ScreenPicture* shot,
                        const std::function<bool(const ScreenPicture&)>& want, int timeout_ms) {
    return WaitFor(
        [&] {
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
