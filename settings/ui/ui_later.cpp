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

int LoadKeypadGraphics() {
    Count("LoadKeypadGraphics");
    return 1;
}
void KeypadPenDown(LONG, LONG) {
    Count("KeypadPenDown");
}
void CheckReleaseKeypad(LONG, LONG) {
    Count("CheckReleaseKeypad");
}
void ReleaseKeypadKey(WPARAM) {
    Count("ReleaseKeypadKey");
}
LONG KeypadBoxWidth() {
    Count("KeypadBoxWidth");
    return 0;
}
void ReplaceKeypadPrompt(LPCWSTR) {
    Count("ReplaceKeypadPrompt");
}
int LoadSleepTimerGraphics() {
    Count("LoadSleepTimerGraphics");
    return 1;
}
void SleepTimerPenDown(LONG, LONG) {
    Count("SleepTimerPenDown");
}
void SleepTimerPenUp(LONG, LONG) {
    Count("SleepTimerPenUp");
}
bool InsideWheelBand(LONG) {
    Count("InsideWheelBand");
    return false;
}
void ScrollWheel(LONG, LONG) {
    Count("ScrollWheel");
}
void SnapHourWheel() {
    Count("SnapHourWheel");
}
void SnapMinuteWheel() {
    Count("SnapMinuteWheel");
}
void ThemePagePenDown(LONG, LONG) {
    Count("ThemePagePenDown");
}
void ThemePagePenUp(LONG, LONG) {
    Count("ThemePagePenUp");
}
void ClearSpecialPagePresses() {
    Count("ClearSpecialPagePresses");
}
void UnloadThemePageGraphics() {
    Count("UnloadThemePageGraphics");
}
void DrawKeypadPage(LONG) {
    Count("DrawKeypadPage");
}
void DrawSleepTimerPage() {
    Count("DrawSleepTimerPage");
}
void DrawThemePage() {
    Count("DrawThemePage");
}
void DrawProgressOverlay() {
    Count("DrawProgressOverlay");
}
void UnloadKeypadGraphics() {
    Count("UnloadKeypadGraphics");
}
void UnloadSleepTimerGraphics() {
    Count("UnloadSleepTimerGraphics");
}
int LoadThemePageGraphics() {
    Count("LoadThemePageGraphics");
    return 1;
}
