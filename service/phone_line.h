// The phone-line monitor: every voice line watched, its events turned into the call
// flags, the registry values of the ringing caller and messages to the service window
// and the lock screen; the lock screen's own calls placed and dropped.
#pragma once

#include "service_globals.h"

LONG QueryLineDevice(DWORD device, LineInfo& info);
void CollectLineCalls(HLINE line);
// 0 other, 1 voice, 2 data.
int FindCallMedia(HCALL call);
void CALLBACK LineCallback(DWORD device, DWORD msg, DWORD_PTR instance, DWORD_PTR param1,
                           DWORD_PTR param2, DWORD_PTR param3);
void PostCallState(UINT msg);
void TurnOnHookLater();
bool DropOfferedCall();
// The call information of a call in a buffer grown to what the line needs; null on failure.
LINECALLINFO* ReadCallInfo(HCALL call);
// The text at a record's offset, bounded by its size and by out_chars (with the
// terminator); false when it does not fit (the text is then empty).
bool RecordText(const void* record, DWORD total, DWORD size, DWORD offset, WCHAR* out,
                size_t out_chars);
