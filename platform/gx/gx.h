// The game-input part of "GX.dll": a program takes every hardware key with GXOpenInput
// and gives them back with GXCloseInput. The library exists only on phones whose profile
// has it (the default has none; a test profile has only GXOpenInput).
#pragma once

#include "base/types.h"

int GXOpenInput();
int GXCloseInput();

// The exports' names in the library.
constexpr const WCHAR* GX_OPEN_INPUT_EXPORT = u"?GXOpenInput@@YAHXZ";
constexpr const WCHAR* GX_CLOSE_INPUT_EXPORT = u"?GXCloseInput@@YAHXZ";
