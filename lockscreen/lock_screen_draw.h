// The theme, texts, layout and frame composer as the core calls them.
#pragma once

#include "base/types.h"

struct LockGlobals;

// ---- Theme files, graphics and texts ----
// True when every required theme image exists; otherwise missing holds the full path of
// the first one missing (a path that does not fit counts as missing).
bool CheckThemeFiles(LockGlobals& g, LPWSTR missing, size_t missing_chars);
void LoadGraphics(LockGlobals& g);
void LoadLangStrings(LockGlobals& g);
void UpdateOwnerLine(LockGlobals& g);
void LoadSliderArrows(LockGlobals& g);
// The gfx picture of that name as the knob, with KnobWidth from it; false (the knob kept)
// when it does not exist.
bool LoadKnobPicture(LockGlobals& g, LPCWSTR name);
// The bottom curtain height pixels high (empty with BottomCurtain off).
void MakeBottomCurtain(LockGlobals& g, LONG height);

// ---- Layout ----
void LayoutScreen(LockGlobals& g);
void LayoutTopBar(LockGlobals& g);
void SetTopCurtainHeight(LockGlobals& g, LONG height);
void PlaceTopBarItems(LockGlobals& g, LONG height);
void LayoutCallerInfo(LockGlobals& g);
void BuildSliderLabels(LockGlobals& g);

// ---- The wallpaper ----
void UpdateWallpaper(LockGlobals& g);
void LoadWallpaper(LockGlobals& g);
// The picture fitted to the screen and centred on black: a screen-sized wallpaper.
BOOL LoadStillWallpaper(LockGlobals& g, LPCWSTR path);
// WallpaperImage into the back buffer at alpha / 32 brightness (black when empty).
BOOL DrawWallpaper(LockGlobals& g, BYTE alpha);
BOOL DrawAlbumWallpaper(LockGlobals& g, BYTE alpha);
// The album art while it is shown, else the wallpaper.
void ReloadWallpaper(LockGlobals& g);

// ---- Frames ----
// Draws and presents one frame; the result of the presentation.
BOOL DrawFrame(LockGlobals& g, BYTE content_alpha, BYTE wallpaper_alpha);
// The background: the charging screen, the animated wallpaper, the album or the wallpaper.
void DrawMainWallpaper(LockGlobals& g, BYTE wallpaper_alpha);
void DrawMainScreenComposite(LockGlobals& g, BYTE content_alpha, BYTE wallpaper_alpha);
void DrawMainScreen(LockGlobals& g, BYTE content_alpha);
void StepFrameAnimations(LockGlobals& g);
void StepPulseCounters(LockGlobals& g);
void AdvanceShimmer(LockGlobals& g);
bool IsKnobAtRest(const LockGlobals& g);
bool IsMusicControlShown(const LockGlobals& g);
void SetLabelFadeByKnob(LockGlobals& g);
void SetCallerLabelFadeByKnob(LockGlobals& g);

// ---- Start-up pieces of the text and slider code ----
// The plain or the shadowed renderers, by the TextShadow setting.
void ChooseTextRenderer(LockGlobals& g);
// Both slider labels bound to the display with their highlight width.
void BindSliderLabels(LockGlobals& g);
// The knob's rest x: KnobRestX with SliderPosition, else KnobStartX.
LONG KnobRestPosition(const LockGlobals& g);
// Track and knob back at the bottom of the screen (after the power-off screen had them
// at the top).
void PlaceSliderAtBottom(LockGlobals& g);
