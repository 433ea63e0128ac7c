// The programs started when a slide opens its target, the user's per-kind overrides
// (LumoEXE), the messaging program's command lines and the busy SMS.
#pragma once

#include "base/types.h"

#include <string>

struct LockGlobals;

// The override of that NotifyKind ("%dFile", with "%dParameters"): true when one is set
// (started, whatever the start gives).
bool LaunchTargetOverride(LockGlobals& g, BYTE kind);
void LaunchCallLog(LockGlobals& g);
void LaunchPhone(LockGlobals& g);
// kind 2 SMS, 3 MMS, 4 e-mail.
void LaunchMessaging(LockGlobals& g, int kind);
void OpenSmsInbox(LockGlobals& g);
void OpenMessagingInbox(LockGlobals& g, int kind);
void LaunchFlexMail(LockGlobals& g);
void LaunchWindowsLive(LockGlobals& g);
void LaunchReminder(LockGlobals& g);
void LaunchTasks(LockGlobals& g);
// The busy-SMS prompt's Send: the messaging program with the caller's number and the
// busy text.
void SendBusySms(LockGlobals& g);

// A text as one double-quoted argument of the messaging program: its double quotes
// dropped, and the backslashes that would stand right before the closing quote.
std::u16string QuotedArgumentText(const std::u16string& text);
