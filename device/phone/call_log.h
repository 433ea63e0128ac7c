// The phone's call log: every ended voice call, kept in the store (area "calllog") so
// that it outlives a restart of the phone and every program reads the same list.
#pragma once

#include "phone/phone_line.h"
#include "pim/call_log_ops.h"

#include <string>
#include <vector>

// Records the call as it ends now.
void CallLogAdd(const PhoneCall& call);
// Every record, newest first (by start, then by the order recorded).
std::vector<PimCallRecord> CallLogNewestFirst();
bool CallLogClear();
// `calllog list`: START END FLAGS NUMBER "NAME" LABEL, times UTC in ISO form.
std::string CallLogText();
