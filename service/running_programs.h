// Programs whose running changes the service's decisions: the user's exception list
// (no automatic lock while one runs) and the music players (no suspend while one plays),
// and the operations on the suite's own player.
#pragma once

#include "base/types.h"

// Whether an exception entry names this executable: the entry's text after its last
// backslash, compared without regard to case (so "\Windows\iexplore.exe" matches too).
bool ExceptionEntryMatches(LPCWSTR entry, LPCWSTR exe_file);

// Posts to the window "Pavo" when it exists.
void PostToPlayer(UINT msg, WPARAM wparam, LPARAM lparam);
// Pauses a playing track, then closes the player 200 ms later in every case.
void PausePlayerAndClose();
