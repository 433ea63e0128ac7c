/*
 * Hands messages to the service's window without keeping its handle, so a service that was
 * restarted in between is still reached.
 */
#include "lock_service.h"

#include "protocol/protocol.h"
#include "window/message.h"
#include "window/window.h"

void PostToService(UINT message, WPARAM wparam, LPARAM lparam) {
    if (HWND service = FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW))
        PostMessageW(service, message, wparam, lparam);
}

// Blocks until the service has handled the message; a 0 can also be the service's own answer.
LRESULT SendToService(UINT message, WPARAM wparam, LPARAM lparam) {
    if (HWND service = FindWindowW(SERVICE_WINDOW, SERVICE_WINDOW))
        return SendMessageW(service, message, wparam, lparam);
    return 0;
}
