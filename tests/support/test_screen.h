// Waiting for what the phone's screen shows: a frame that is complete and stays.
#pragma once

#include "screen/snapshot.h"

#include <cstdint>
#include <functional>

// Frames presented on the phone's screen so far (GDI and DirectDraw writes, counted by the
// layer when each write is finished); 0 without a phone.
uint32_t ScreenFramesPresented();

// Waits until a frame presented after `frames_before` is on the screen, shows what want
// asks for, and stays: two snapshots in a row agree and no frame came between them. shot
// gets the last snapshot taken.
bool WaitForStillScreen(uint32_t frames_before, ScreenPicture* shot,
                        const std::function<bool(const ScreenPicture&)>& want,
                        int timeout_ms = 15000);

// Fills the phone's screen memory with one RGB565 colour, as a frame drawn before would
// have left it; false without a phone.
bool FillScreenMemory(uint16_t colour);
