#include "browser/browser_later.h"

#include "browser/browser_globals.h"
#include "browser/status_bar.h"
#include "browser/bars_menu.h"

std::map<std::string, int>& BrowserLaterCalls() {
    static std::map<std::string, int> calls;
    return calls;
}

int BrowserLaterCallCount(const char* name) {
    auto it = BrowserLaterCalls().find(name);
    return it == BrowserLaterCalls().end() ? 0 : it->second;
}

void ClearBrowserLaterCalls() {
    BrowserLaterCalls().clear();
}

namespace {
void Count(const char* name) {
    BrowserLaterCalls()[name]++;
}
} // namespace

void LoadTN() {
    Count("LoadTN");
}
void LoadFileList() {
    Count("LoadFileList");
}
void ScanSubFolders() {
    Count("ScanSubFolders");
}
void RefreshThumbnails() {
    Count("RefreshThumbnails");
}
void SetListScrollRange(LONG) {
    Count("SetListScrollRange");
}
void DrawListView() {
    Count("DrawListView");
    ClearBackBuffer(g_browser.display, 255);
    DrawBrowserStatusBar();
    DrawBarsAndMenu();
}
void DrawFolderRows(LONG) {
    Count("DrawFolderRows");
}
void HandlePress(LONG, LONG) {
    Count("HandlePress");
}
void HandleFileListPress(LONG, LONG) {
    Count("HandleFileListPress");
}
void HandleRelease(LONG, LONG) {
    Count("HandleRelease");
}
void HandleFileListRelease(LONG, LONG) {
    Count("HandleFileListRelease");
}
void LayoutThumbnailGrid() {
    Count("LayoutThumbnailGrid");
}
void DrawThumbnailPass() {
    Count("DrawThumbnailPass");
}
void AbortThumbnails() {
    Count("AbortThumbnails");
}
void StopFolderWatch() {
    Count("StopFolderWatch");
}

BYTE HasGSensor() {
    Count("HasGSensor");
    return 0;
}
int StartGSensor() {
    Count("StartGSensor");
    return 0;
}
int StopGSensor() {
    Count("StopGSensor");
    return 0;
}
BYTE HasNavWheel() {
    Count("HasNavWheel");
    return 0;
}
int OpenNavWheel() {
    Count("OpenNavWheel");
    return 0;
}
int CloseNavWheel() {
    Count("CloseNavWheel");
    return 0;
}
int CheckBrowserOrientation() {
    Count("CheckBrowserOrientation");
    return 0;
}
void OnNavWheel(WPARAM, LPARAM) {
    Count("OnNavWheel");
}

void OnGSensorChange(WPARAM) {
    Count("OnGSensorChange");
}
void ShowPreviousPicture(int, int) {
    Count("ShowPreviousPicture");
}
void ShowNextPicture(int, int) {
    Count("ShowNextPicture");
}
void RotateByDrag() {
    Count("RotateByDrag");
}
void RotateByDragReverse() {
    Count("RotateByDragReverse");
}
void RepeatArrowButton() {
    Count("RepeatArrowButton");
}
void RefreshViewerAfterSize() {
    Count("RefreshViewerAfterSize");
}

void StartZoom(UINT) {
    Count("StartZoom");
}
void StepZoom(UINT) {
    Count("StepZoom");
}
void LeaveZoom() {
    Count("LeaveZoom");
}
void RepeatZoomButton() {
    Count("RepeatZoomButton");
}
void ReStretchScreen() {
    Count("ReStretchScreen");
}

UINT RemapBrowserKey(UINT key) {
    return key;
}
void RemapBrowserPoint(LONG&, LONG&) {}
