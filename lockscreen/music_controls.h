// The music player's controls on the lock screen: the track's lines in place of the date,
// the bar with backward, play or pause and forward buttons and the volume, and the one
// pressed-button highlight the bar, the notice icons and the dialer share.
#pragma once

#include "base/types.h"

struct LockGlobals;

// The seven control images, once, and the buttons placed.
void LoadMusicControls(LockGlobals& g);
void FreeMusicControls(LockGlobals& g);
// PlayX, BackwardX, ForwardX and MusicVolumeBarX from the screen and the images: the one
// formula of the layout and of the controls.
void PlaceMusicButtons(LockGlobals& g);
// MusicShown from "LastPavoControl" (open when it is missing), never with PavoControl off.
void ShowWMPControl(LockGlobals& g);
// Reads the player's track afresh and rebuilds the lines that replace the date.
void UpdateMusicTitle(LockGlobals& g);
void DrawMusicControls(LockGlobals& g, BYTE content_alpha);
// Draws the highlight centred in the box while pressed; after the release the one at
// (x, y) fades by 7 a frame and is gone on the fifth.
void DrawPressedHighlight(LockGlobals& g, BYTE pressed, LONG x, LONG y, LONG width, LONG height,
                          BYTE content_alpha);
