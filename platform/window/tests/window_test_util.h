// Test windows on threads of their own: each runs a message loop and records what its
// procedure receives; code can be run on the window's thread.
#pragma once

#include "window/window.h"

#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SeenMessage {
    UINT msg;
    WPARAM w;
    LPARAM l;
    std::thread::id thread;
};

struct WindowThread {
    HWND hwnd = 0;
    std::thread thread;
    std::thread::id id;
    std::mutex lock;
    std::vector<SeenMessage> seen;
    std::promise<void> gate; // opened before the loop when the thread starts gated
};

// Class "TestWindow"; visible windows become the foreground window. With gated the
// loop waits for WindowThreadOpen, so messages pile up in the queue.
bool WindowThreadStart(WindowThread& t, const char16_t* title, bool visible = false,
                       bool gated = false);
void WindowThreadOpen(WindowThread& t);
// Closes the window (the loop ends on WM_DESTROY) and joins the thread.
void WindowThreadStop(WindowThread& t);
// Runs fn on the window's thread (inside its procedure) and returns its result.
LRESULT WindowThreadRun(WindowThread& t, const std::function<LRESULT()>& fn);
std::vector<SeenMessage> WindowThreadSeen(WindowThread& t);
// The messages with number msg seen so far.
std::vector<SeenMessage> WindowThreadSeenOf(WindowThread& t, UINT msg);
bool WaitForMessage(WindowThread& t, UINT msg, size_t count = 1, int timeout_ms = 20000);

struct TestPhone;
struct ScopedTestPhone;
// The phone started and answers: its socket file appears a moment before it listens.
bool PhoneReady(const ScopedTestPhone& phone);
// devicectl's output, or "" when it failed.
std::string CtlOutput(TestPhone& phone, const std::vector<std::string>& args);
