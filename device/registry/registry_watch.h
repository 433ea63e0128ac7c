// Watches on registry values: a change by any writer posts the watcher's message.
// Internal to the registry area.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct RegCondition {
    uint32_t comparison = 0; // REG_CT_*
    uint32_t mask = 0;       // 0: every bit
    uint32_t target = 0;
};

// Watches the value name of subkey below key for program pid (cond may be null).
// The handle is a phone-wide value; ERROR_* on failure.
uint32_t RegWatchAdd(uint32_t pid, uint64_t key, std::u16string_view subkey,
                     std::u16string_view name, uint32_t hwnd, uint32_t msg, uint32_t user_data,
                     const RegCondition* cond, uint32_t* handle);
uint32_t RegWatchClose(uint32_t handle);
uint32_t RegWatchBatch(uint32_t handle, uint32_t idle_ms, uint32_t max_ms);
void RegWatchEndProcess(uint32_t pid);
void RegWatchClear();
size_t RegWatchCount();

// Called by the tree after a committed write: a value of the key with that folded path
// changed, or the key and everything below it went away.
void RegWatchValueChanged(const std::u16string& path, const std::u16string& fold);
void RegWatchKeyDeleted(const std::u16string& path);
// Posts the batched notifications whose time has come (run on the phone's schedule).
void RegWatchRunDue();
