// A test-only program that is slow to start and takes its time over each step of the phone's clock:
// it sleeps 100 ms of phone time, works 20 ms of real time, and counts the step in the registry.
#include "kernel/thread.h"
#include "registry/registry.h"

#include <unistd.h>

int main() {
    // Late to connect, so that the phone hears from the control tool first and meets this
    // program's requests after that one's in every round.
    usleep(200000);
    HKEY key = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\StepsPeer", 0, nullptr, 0, 0, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return 2;
    for (DWORD steps = 1; steps <= 100; steps++) {
        Sleep(100);
        usleep(20000);
        RegSetValueExW(key, u"Steps", 0, REG_DWORD, (const BYTE*)&steps, sizeof steps);
    }
    RegCloseKey(key);
    return 0;
}
