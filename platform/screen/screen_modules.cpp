// The libraries through which programs reach the screen, looked up at run time:
// "ddraw.dll" (DirectDrawCreate) and "GX.dll" (GXOpenInput, GXCloseInput). Whether each
// exists is the profile's to say ([modules]); a profile with "GX.dll = open-only" has a
// GX.dll without GXCloseInput. The phone's screen state tells a program started on it
// which variant it has; without a phone both are offered in full.
#include "screen/screen_modules.h"

#include "ddraw/ddraw.h"
#include "gx/gx.h"
#include "process/modules.h"
#include "screen/screen.h"

void RegisterScreenModules() {
    ScreenPage* page = ScreenMap();
    uint32_t gx = page ? page->switches[SW_GX].load() : 1;
    bool ddraw_absent = page && page->switches[SW_DDRAW_ABSENT].load();
    if (!ddraw_absent)
        PlatformRegisterModule(u"ddraw.dll", {{"DirectDrawCreate", (void*)&DirectDrawCreate}});
    if (gx == 2)
        PlatformRegisterModule(u"GX.dll", {{"?GXOpenInput@@YAHXZ", (void*)&GXOpenInput}});
    else
        PlatformRegisterModule(u"GX.dll", {{"?GXOpenInput@@YAHXZ", (void*)&GXOpenInput},
                                           {"?GXCloseInput@@YAHXZ", (void*)&GXCloseInput}});
}
