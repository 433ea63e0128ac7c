// Corvel2: the suite's background service.
#include "entry/entry.h"
#include "service_start.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR command_line, int show) {
    return ServiceMain(instance, command_line, show);
}
