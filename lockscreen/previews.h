// Notification previews: the reaction to a tapped notice icon, dismissing a preview with
// its mark-read and notification removal, and the panel box painter.
#pragma once

#include "base/types.h"

struct LockGlobals;

// The panel box and its fade, stepped once a frame.
void DrawPanelBox(LockGlobals& g, BYTE content_alpha);

void UnreadAction(LockGlobals& g, BYTE kind);
void DismissPreview(LockGlobals& g);
void DismissMessagePreview(LockGlobals& g);
// The shell notification of MessageKind removed; false when there is none.
bool RemoveMessageNotification(LockGlobals& g);
void DismissReminderBubble(LockGlobals& g);
void PostMarkReadMessage(LockGlobals& g, WPARAM kind);
// The shell's notification key of a message kind (0 SMS, 1 MMS, 2 e-mail).
LPCWSTR MessageNotificationKey(BYTE message_kind);
