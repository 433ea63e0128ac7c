// What the test windows and the test program window_peer do with the tests' messages.
#pragma once

#include "window/window.h"

enum : UINT {
    PEER_PING = WM_APP + 1,        // posted, w = reply window: posts PEER_PONG (this window, l + 1)
    PEER_PONG = WM_APP + 2,        // also the hello of a peer that found the test's window
    PEER_DOUBLE = WM_APP + 3,      // sent: returns l * 2
    PEER_NESTED = WM_APP + 4,      // sent, w = window: returns SendMessage(w, PEER_ADD100, l) + 1
    PEER_ADD100 = WM_APP + 5,      // sent: returns l + 100
    PEER_SEND_DOUBLE = WM_APP + 6, // posted, w = window: sends it PEER_DOUBLE(l), posts PEER_RESULT
    PEER_RESULT = WM_APP + 7,      // w = the reporting window, l = the result
    PEER_POST_SELF = WM_APP + 8,   // posted, w = window: posts PEER_PING(w, l) to itself
    PEER_SEND_NESTED = WM_APP + 9, // posted, w = window: sends it PEER_NESTED(l), posts PEER_RESULT
    PEER_DESTROY = WM_APP + 10,    // posted: destroys the window
    PEER_HANG = WM_APP + 11,       // posted, w = window: posts it PEER_RESULT, then never returns
    PEER_RESTORE = WM_APP + 12,    // to a window window_peer subclassed: it restores the former
};

// The answers every test window gives, window_peer's and the tests' own: true with the
// result for the messages above that both handle.
inline bool PeerAnswer(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
    switch (msg) {
    case PEER_PING:
        PostMessageW((HWND)w, PEER_PONG, (WPARAM)hwnd, l + 1);
        *result = 0;
        return true;
    case PEER_DOUBLE:
        *result = l * 2;
        return true;
    case PEER_NESTED:
        *result = SendMessageW((HWND)w, PEER_ADD100, (WPARAM)hwnd, l) + 1;
        return true;
    case PEER_ADD100:
        *result = l + 100;
        return true;
    }
    return false;
}
