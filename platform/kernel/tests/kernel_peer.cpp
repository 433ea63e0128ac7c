// A second program for the kernel tests. "hold NAME": takes the named mutex NAME, sets
// the event NAME.ready made by the test, waits for NAME.quit and ends still holding the
// mutex. Exit status 0 when every step went as expected.
#include "base/errors.h"
#include "kernel/kernel.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || strcmp(argv[1], "hold") != 0) {
        fprintf(stderr, "usage: kernel_peer hold NAME\n");
        return 2;
    }
    std::u16string name(argv[2], argv[2] + strlen(argv[2]));
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    if (!mutex || GetLastError() != ERROR_SUCCESS) return 3;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, (name + u".ready").c_str());
    if (!ready || GetLastError() != ERROR_ALREADY_EXISTS) return 4;
    HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, (name + u".quit").c_str());
    if (!quit || GetLastError() != ERROR_ALREADY_EXISTS) return 5;
    SetEvent(ready);
    if (WaitForSingleObject(quit, INFINITE) != WAIT_OBJECT_0) return 6;
    return 0;
}
