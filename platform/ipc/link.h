// The link between a program and the phone it runs on: one connection per thread to
// the device's socket, opened on first use. Every call is a request and one reply.
#pragma once

#include "ipc/ops.h"
#include "ipc/wire.h"

#include <string>

// The device folder: $VEYRA_DEVICE unless set by LinkSetDeviceFolder. Empty without one.
std::string LinkDeviceFolder();
// For control tools and tests: the folder to use and what kind of peer this is.
// Must be called before the first call of any thread.
void LinkSetDeviceFolder(const std::string& folder);
void LinkSetKind(LinkKind kind);
// Changes whenever the folder is set anew (cached views of the phone compare it).
uint32_t LinkGeneration();

// Sends one request and waits for its reply. False when there is no phone, the phone
// went away or it did not know the request; reply then is empty.
bool LinkCall(uint32_t op, const WireWriter& request, std::vector<uint8_t>& reply);
// As LinkCall, for requests whose reply has no body.
bool LinkCall(uint32_t op, const WireWriter& request);

bool LinkAvailable();
// The phone's ids of this program and thread (0 without a phone).
uint32_t LinkProcessId();
uint32_t LinkThreadId();
// Closes this thread's connection (the phone then treats the thread as ended).
void LinkCloseThread();
