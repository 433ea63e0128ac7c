// The steps the browser's spine calls into: the lists, the grid and its worker's pass, the
// viewer, the zoom, the orientation and the device extras.
#pragma once

#include "base/types.h"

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
// Non-zero when the picture was deleted; on 0 GetLastError holds the reason.
int DeletePicture();
void SetAsWallpaper(LPCWSTR bitmap_name, LPCWSTR value_name);

// Orientation, G-sensor and the navigation wheel.
BYTE HasGSensor();
// 1 when the sensor's service runs: the watch is made and *value (when given) holds the
// current report.
int StartGSensor(HWND window = 0, DWORD* value = nullptr);
int StopGSensor();
BYTE HasNavWheel();
int OpenNavWheel(HWND window = 0);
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
// After a change of orientation: the viewer's picture found again by its path; 0 when it
// is gone (the viewer has then slid back to the grid).
int RefreshViewerAfterSize();

// Zoom.
void StartZoom(UINT key);
void StepZoom(UINT key);
void LeaveZoom();
void RepeatZoomButton();
void ReStretchScreen(BYTE slot);

// The device's orientation to the one the browser draws in: they are kept equal.
UINT RemapBrowserKey(UINT key);
void RemapBrowserPoint(LONG& x, LONG& y);
