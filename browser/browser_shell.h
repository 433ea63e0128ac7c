// The browser's spine: its start and end, window procedure, browse requests, whole-screen
// frames and the start and close slides.
#pragma once

#include "base/types.h"

constexpr LPCWSTR BROWSER_BANNER = u"VeyraC v2.26 by Kestrin";
constexpr LPCWSTR BROWSER_LOG_NAME = u"veyrac.log";

// The entry point's work: 0 when another browser runs, the settings window is missing or
// start-up fails; otherwise the quit message's wParam.
int BrowserMain(HINSTANCE instance, LPCWSTR command_line, int show);
WORD RegisterBrowserWindowClass(HINSTANCE instance); // the class atom
int InitBrowser(HINSTANCE instance, int show, LPCWSTR command_line);
LRESULT CALLBACK BrowserWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// The thumbnail worker: its events, thread and stop.
bool StartThumbnailWorker();
// 1 when the worker ended (or never ran), 0 when it did not end in time.
int StopThumbnailWorker();
// Asks the worker for a pass; requests made while it is busy are not lost.
void RequestThumbnailPass();
DWORD WINAPI DrawThumbnailThread(LPVOID events);

void StartBrowsing();
void ResetFolderParam();
// A path given in double quotes (as a shell passes one holding spaces) without them.
void UnquotePath(WCHAR* path);
// The command line into PathScratch (empty when it does not fit).
void TakeCommandLine(LPCWSTR command_line);
// The path of a request into PathScratch (empty for an unknown request).
void BuildRequestPath(WPARAM request);
void HandleBrowseRequest(WPARAM request);
void RequestClose();
int CloseBrowser(int mode);
void LoadBrowserSettings();
void LoadGfx();
void LoadLangTexts();
void RedrawScreen();
void DrawFolderListImage(struct Image& image);
void SlideInScreen();

// Case-insensitive test of a path's ending.
bool PathEndsWith(LPCWSTR path, LPCWSTR ending);
// "<InstallFolder>\gfx\<name>" into out (MAX_PATH); false when it does not fit.
bool BrowserGfxPath(LPCWSTR name, LPWSTR out);
