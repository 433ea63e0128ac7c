// The weather block's refresh: the worker, the dispatcher over the sources, the two text
// renderers the readers use and the hand-over of their result to the window.
#pragma once

#include "lock_globals.h"

DWORD WINAPI WeatherThreadProc(LPVOID param);
// Runs the current source's reader once and reports to the window (WM_WeatherReady).
void UpdateWeather(LockGlobals& g);
// WM_CHANGE_WEATHER: the worker refreshes (once more after a running refresh); without a
// worker the interface thread does.
void RequestWeatherRefresh(LockGlobals& g);
// The wake timer: the worker refreshes unless a refresh already runs.
void WakeWeatherWorker(LockGlobals& g);
// WM_WeatherReady: the pending images and their positions become the shown ones.
void WeatherHandOver(LockGlobals& g, WPARAM fade);
// The window is closing: a refresh still under way does nothing more.
void StopWeather(LockGlobals& g);
// One line into the pending text (the small size, weight 600).
void RenderWeatherText(LockGlobals& g, LPCWSTR text);
// The current temperature in the main size and the forecast in the small one, side by
// side on one bottom line.
void RenderWeatherText2(LockGlobals& g, LPCWSTR current, LPCWSTR forecast);
// A theme picture of the weather folder into the pending icon; false when there is none.
bool LoadWeatherIcon(LockGlobals& g, LPCWSTR name);
// Cell n of the 31-icon strip "weather.png" into the pending icon; false when the strip
// is missing or n lies outside it.
bool CutWeatherStripCell(LockGlobals& g, int n);
// The last step of every reader: the code the refresh read (0: no weather).
void SetWeatherCode(LockGlobals& g, int code);
// Whether the refresh should stop (the window is closing).
bool WeatherStopping(const LockGlobals& g);

// A stand-in for the source's reader (tests hold a refresh with it); none: the reader.
extern void (*g_weather_reader_override)(LockGlobals& g);

// The readers, one per source.
void ReadSpbWeather(LockGlobals& g);
void ReadWeatherPanel(LockGlobals& g);
void ReadPocketWeather(LockGlobals& g);
void ReadHtcHomeWeather(LockGlobals& g);
void ReadUserWeather(LockGlobals& g);
void ReadManila2DWeather(LockGlobals& g);
void ReadManilaWeather(LockGlobals& g);
