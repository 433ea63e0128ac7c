// What the theme workers hand to the interface thread: they never draw and never touch
// SettingsValues, so every text, label refresh and in-memory copy waits in this queue
// until RunStoreUiTasks runs it on the interface thread (at each tick and first thing in
// both done steps).
#pragma once

#include "store_ui.h"

#include "base/types.h"

#include <string>

enum class StoreTaskKind : BYTE { ThemeText, OverlayStart, KeepAwake, ImportedText };

struct StoreUiTask {
    StoreTaskKind kind;
    ThemeTextLine line; // ThemeText
    bool on;            // KeepAwake
    int field;          // ImportedText: the index among the theme registry values
    WCHAR text[MAX_PATH];
};

// The most tasks that wait; a job posts a few dozen at most.
constexpr size_t STORE_TASK_LIMIT = 64;

// Any thread. False (the task dropped, with a log line) when the queue is full.
bool PostStoreUiTask(const StoreUiTask& task);
bool PostThemeText(ThemeTextLine line, LPCWSTR text);
bool PostOverlayStart();
bool PostKeepAwake(bool on);
bool PostImportedText(int field, LPCWSTR text);
// The interface thread: runs every waiting task in the order posted. Returns the count.
int RunStoreUiTasks();
size_t PendingStoreUiTasks();
// A task as the probe prints it: "task theme_text status Loading theme...".
std::string DescribeStoreUiTask(const StoreUiTask& task);
// Called with every task as it is posted (the probe prints them); null: none.
extern void (*g_store_task_echo)(const StoreUiTask& task);
