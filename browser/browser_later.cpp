/*
 * Stands in for browser steps by adding one to a counter under the step's name and returning a
 * fixed value, without touching the browser's state. The counters share one map, which lasts for
 * the whole process, so a test clears it before the action it measures and then asks for counts by
 * name. Arguments are not recorded. The two remapping functions are the exception: they count
 * nothing and hand their input back unchanged.
 */
#include "browser/browser_later.h"

#include "browser/browser_globals.h"

std::map<std::string, int>& BrowserLaterCalls() {
    // Built at the first call, so it exists however early a step is reached.
    static std::map<std::string, int> calls;
    return calls;
}

int BrowserLaterCallCount(const char* name) {
    // Looks up with find, because indexing would add an entry for every name asked about. A name
    // not yet counted gives 0.
    auto it = BrowserLaterCalls().find(name);
    return it == BrowserLaterCalls().end() ? 0 : it->second;
}

void ClearBrowserLaterCalls() {
    BrowserLaterCalls().clear();
}

namespace {
void Count(const char* name) {
    // Indexing creates a missing entry at 0, so the first call leaves 1.
    BrowserLaterCalls()[name]++;
}
} // namespace

void OpenViewer(LONG) {
    Count("OpenViewer");
}
void LeaveViewer() {
    Count("LeaveViewer");
}
int DeletePicture() {
    Count("DeletePicture");
    // Reports success, so the delete choice closes without its error box.
    return 1;
}
void SetAsWallpaper(LPCWSTR, LPCWSTR) {
    Count("SetAsWallpaper");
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
