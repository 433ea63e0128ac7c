// What the kernel objects of the phone share among their files: one namespace of names
// for every program, the abandoned state of mutexes, and the parked waits.
#pragma once

#include "core/handles.h"
#include "ipc/wire.h"

#include <string>

// Answers a create of a named object when the name is taken (reply: u32 error, u32
// handle): an object of kind gets a new handle for pid and ERROR_ALREADY_EXISTS, one of
// another kind fails with ERROR_INVALID_HANDLE. False when the name is free.
bool NameOpenExisting(uint32_t pid, DevHandleKind kind, const std::u16string& name,
                      WireWriter& out);
void NameAdd(const std::u16string& name, DevHandleKind kind, uint32_t obj);
void NameRemove(DevHandleKind kind, uint32_t obj);

// Whether the mutex's last owner ended while holding it (the next taker is told).
bool MutexAbandoned(uint32_t obj);

// Lets the waits parked on obj, oldest first, complete against its state right now (an
// auto-reset event is taken by the first). How a pulse reaches exactly the threads
// waiting at that instant.
void WaitsSettle(DevHandleKind kind, uint32_t obj);

// The object a name stands for; false when no object has it.
bool NameFind(const std::u16string& name, DevHandleKind* kind, uint32_t* obj);
// Sets an event as SetEvent would (the notification queue sets named events).
void EventSetObject(uint32_t obj);
// A named event the phone itself holds open (a service of the phone's): a program's create
// of the name gets ERROR_ALREADY_EXISTS. on_set runs on every set or pulse by a program.
uint32_t EventCreateHeld(const std::u16string& name, bool manual, void (*on_set)(uint32_t obj));
void EventResetObject(uint32_t obj);
