// DTMF key tones.
#pragma once

#include "base/types.h"
#include "sound/wave_out.h"

// The pair of a tone code ('0'..'9', 'w' for *, 'x' for #); false for any other code.
bool DtmfPair(WPARAM code, DWORD* high, DWORD* low);
// 0, or -1 when the output cannot be opened.
int PlayTonePair(DWORD high, DWORD low);
void CALLBACK DtmfWaveCallback(HWAVEOUT out, UINT msg, DWORD_PTR instance, DWORD_PTR param1,
                               DWORD_PTR param2);
