// Open keys are handles private to the program: each maps to the phone's id of the key.
#include "registry/registry_link.h"
#include "registry/registry_ops.h"

#include <mutex>
#include <unordered_map>

namespace {

// Never destroyed: programs use these from the destructors of their own globals.
std::mutex& g_lock = *new std::mutex;
std::unordered_map<HKEY, uint64_t>& g_keys = *new std::unordered_map<HKEY, uint64_t>;
// A range of the program-local handles of its own, so that a key is never mistaken
// for another area's handle.
HKEY g_next = LOCAL_HANDLE_BASE + 0x01000000u;

} // namespace

HKEY RegHandleNew(uint64_t key_id) {
    std::lock_guard<std::mutex> lock(g_lock);
    HKEY h;
    do {
        h = g_next;
        g_next += 4;
        if (g_next < LOCAL_HANDLE_BASE + 0x01000000u || g_next >= 0x7FFFFFF0u)
            g_next = LOCAL_HANDLE_BASE + 0x01000000u;
    } while (g_keys.count(h));
    g_keys[h] = key_id;
    return h;
}

bool RegHandleKeyId(HKEY key, uint64_t* key_id) {
    if (uint64_t root = RegRootId(key)) {
        *key_id = root;
        return true;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_keys.find(key);
    if (it == g_keys.end()) return false;
    *key_id = it->second;
    return true;
}

bool RegHandleClose(HKEY key) {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_keys.erase(key) > 0;
}
