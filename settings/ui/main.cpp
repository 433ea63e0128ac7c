// VeyraSettings: the suite's settings program.
#include "entry/entry.h"
#include "settings_shell.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR command_line, int show) {
    return SettingsMain(instance, command_line, show);
}
