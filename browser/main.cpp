// VeyraC: the suite's picture and file browser.
#include "browser/browser_shell.h"
#include "entry/entry.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR command_line, int show) {
    return BrowserMain(instance, command_line, show);
}
