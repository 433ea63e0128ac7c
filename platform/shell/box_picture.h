// The screen as a person sees it: the screen memory, and over it, dimmed, every open
// message box drawn as the phone's dialog. For the viewer and the screenshot.
#pragma once

#include "screen/snapshot.h"
#include "shell/box_layout.h"

#include <vector>

// An open box as the phone lists it.
struct OpenBox {
    uint32_t id = 0, hwnd = 0, pid = 0, type = 0;
    std::u16string caption, text;
};

// The boxes open on the phone, oldest first; false when the phone did not answer.
bool ShellOpenBoxes(std::vector<OpenBox>* boxes);

// Dims the picture and draws the boxes over it, the newest on top; their layouts in
// the same order. Nothing changes without boxes.
std::vector<BoxLayout> ShellDrawBoxes(ScreenPicture& picture, int dpi,
                                      const std::vector<OpenBox>& boxes);

// The user view with the open boxes drawn over it; false without a phone. shown (when
// given) receives the boxes' layouts.
bool ShellScreenPicture(ScreenPicture* picture, std::vector<BoxLayout>* shown = nullptr);

// Presses a button of an open box, as the control tool's `msgbox answer` does; the
// phone's error (0: done).
uint32_t ShellAnswerBox(uint32_t id, int32_t button);
