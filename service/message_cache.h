// The message caches the lock screen previews (the newest unread SMS, MMS or e-mail of a
// store) and the two actions on that message: open it in the mail program, mark it read.
#pragma once

#include "messaging/mapi.h"

enum MapiOperation : int { MapiCopyNewest = 0, MapiOpenNewest = 1, MapiMarkNewestRead = 2 };

// Logs on, runs the operation on every store of that display name, logs off. The logon's
// result (its failure when it fails).
HRESULT MapiStoreAction(LPCWSTR store, int operation);
void ForEachMatchingStore(IMAPISession* session, LPCWSTR store, int operation);
void CopyNewestMessage(IMsgStore* store, LPCWSTR name);
void OpenNewestUnread(IMsgStore* store);
void MarkNewestRead(IMsgStore* store);

// The longest text a cache keeps (sender, subject, address), in characters.
constexpr size_t kCachedTextLimit = 254;
