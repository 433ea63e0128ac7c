#include "ui_later.h"

std::map<std::string, int>& LaterCalls() {
    static std::map<std::string, int> calls;
    return calls;
}

int LaterCallCount(const char* name) {
    auto it = LaterCalls().find(name);
    return it == LaterCalls().end() ? 0 : it->second;
}

void ClearLaterCalls() {
    LaterCalls().clear();
}

namespace {
void Count(const char* name) {
    LaterCalls()[name]++;
}
} // namespace

void SettingsPenDown(LONG, LONG) {
    Count("SettingsPenDown");
}
void SettingsPenMove(LONG, LONG) {
    Count("SettingsPenMove");
}
void SettingsPenUp(LONG, LONG) {
    Count("SettingsPenUp");
}
void SettingsKeyDown(WPARAM, LPARAM) {
    Count("SettingsKeyDown");
}
void SettingsKeyUp(WPARAM, LPARAM) {
    Count("SettingsKeyUp");
}
void SlideBackFromKeypad() {
    Count("SlideBackFromKeypad");
}
void SlideBackFromSleepTimer() {
    Count("SlideBackFromSleepTimer");
}
void ShowKeypadMessage(LPCWSTR text) {
    Count("ShowKeypadMessage");
    ReplaceKeypadPrompt(text);
}
