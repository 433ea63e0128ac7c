// Steps of the browser that later work fills: the lists, the grid and its worker's pass,
// the viewer, the zoom and the device extras. Each does nothing yet and counts its calls
// by name, so the routing tests see what was reached.
#pragma once

#include "base/types.h"

#include <map>
#include <string>

std::map<std::string, int>& BrowserLaterCalls();
int BrowserLaterCallCount(const char* name);
void ClearBrowserLaterCalls();

// Lists and grid (browser_lists, browser_list_view, thumbnail_worker).
void LoadTN(BYTE resort_only = 0);
void LoadFileList();
void ScanSubFolders();
void RefreshThumbnails();
void SetListScrollRange(LONG count);
void DrawListView();
void DrawFolderRows(LONG offset);
void HandlePress(LONG x, LONG y);
void HandleFileListPress(LONG x, LONG y);
void HandleRelease(LONG x, LONG y);
void HandleFileListRelease(LONG x, LONG y);
void LayoutThumbnailGrid();
// One pass of the worker over the pictures; returns early on ThumbnailAbort.
void DrawThumbnailPass();
// Ends a running pass and waits until it has ended; drops a pass asked for but not begun.
void AbortThumbnails();
// The shell's watch of the browsed folder: 1 when registered.
int StartFolderWatch(HWND window, LPCWSTR folder);
void StopFolderWatch();

// Viewer steps the grid calls.
void OpenViewer(LONG index);
void LeaveViewer();
// 1 when the picture was deleted.
int DeletePicture();
void SetAsWallpaper(LPCWSTR bitmap_name, LPCWSTR value_name);

// Orientation, G-sensor and the navigation wheel.
BYTE HasGSensor();
int StartGSensor();
int StopGSensor();
BYTE HasNavWheel();
int OpenNavWheel();
int CloseNavWheel();
// 1 when the orientation changed (and the layout was made anew).
int CheckBrowserOrientation();
void OnNavWheel(WPARAM wparam, LPARAM lparam);

// Viewer.
void OnGSensorChange(WPARAM wparam);
void ShowPreviousPicture(int fast, int flags);
void ShowNextPicture(int fast, int flags);
void RotateByDrag();
void RotateByDragReverse();
void RepeatArrowButton();
void RefreshViewerAfterSize();

// Zoom.
void StartZoom(UINT key);
void StepZoom(UINT key);
void LeaveZoom();
void RepeatZoomButton();
void ReStretchScreen();

// The device's orientation to the one the browser draws in: they are kept equal.
UINT RemapBrowserKey(UINT key);
void RemapBrowserPoint(LONG& x, LONG& y);
