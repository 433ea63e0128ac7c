// Empty theme, layout and frame routines, linked only while the real ones are missing.
#include "lock_globals.h"
#include "lock_screen_draw.h"

// Satisfies the linker with bodies that draw nothing and leave LockGlobals untouched, so code
// calling these routines can be built and run without them. The fixed results let callers go on:
// the theme check succeeds and DrawFrame returns 1. The signatures have to match the declarations
// in the headers, and linking the real routines as well would define the same names twice.
bool CheckThemeFiles(LockGlobals&, LPWSTR, size_t) {
    return true;
}
void LoadGraphics(LockGlobals&) {}
void LoadLangStrings(LockGlobals&) {}
void UpdateOwnerLine(LockGlobals&) {}
void LoadSliderArrows(LockGlobals&) {}
void MakeBottomCurtain(LockGlobals&) {}
void LayoutScreen(LockGlobals&) {}
void LayoutTopBar(LockGlobals&) {}
void SetTopCurtainHeight(LockGlobals&, LONG) {}
void PlaceTopBarItems(LockGlobals&, LONG) {}
void LayoutCallerInfo(LockGlobals&) {}
void BuildSliderLabels(LockGlobals&) {}
void UpdateWallpaper(LockGlobals&) {}
void LoadWallpaper(LockGlobals&) {}
void ReloadWallpaper(LockGlobals&) {}
BOOL DrawFrame(LockGlobals&, BYTE, BYTE) {
    return 1;
}
void DrawMainScreenComposite(LockGlobals&, BYTE, BYTE) {}
void DrawMainScreen(LockGlobals&, BYTE) {}
void StepFrameAnimations(LockGlobals&) {}
void StepPulseCounters(LockGlobals&) {}
void AdvanceShimmer(LockGlobals&) {}
// With this and the next query false, code that waits for a resting knob or visible music controls
// does not see either.
bool IsKnobAtRest(const LockGlobals&) {
    return false;
}
bool IsMusicControlShown(const LockGlobals&) {
    return false;
}
void SetLabelFadeByKnob(LockGlobals&) {}
void SetCallerLabelFadeByKnob(LockGlobals&) {}
void ChooseTextRenderer(LockGlobals&) {}
void BindSliderLabels(LockGlobals&) {}
LONG KnobRestPosition(const LockGlobals&) {
    return 0;
}
void PlaceSliderAtBottom(LockGlobals&) {}
