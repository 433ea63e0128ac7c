/*
 * Turns a system error code into the system's own text, logs it and shows it. FormatMessageW
 * allocates the text, so it is freed only after the message box has closed; without a text both
 * get an empty string.
 */
#include "common/system_error.h"

#include "common/log.h"
#include "system/message_text.h"
#include "window/msgbox.h"

void ShowSystemError(DWORD code, LPCWSTR caption) {
    LPWSTR text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, (LPWSTR)&text, 0, nullptr);
    WriteLog(u"%s", text ? text : u"");
    MessageBoxW(0, text ? text : u"", caption, MB_OK);
    if (text) LocalFree(text);
}
