// The vendor's home screen: a full-screen program that runs from boot on phones that
// have it (profile vendor.htc).
#include "apps/apps.h"

#include "core/device.h"

namespace {

const AppKind kManila = [] {
    AppKind k;
    k.exe = "manila.exe";
    k.cls = u"Manila";
    k.title = u"Manila";
    return k;
}();
DEVICE_APP(kManila);

void StartAtBoot(uint32_t) {
    if (ProfileBool(g_device.profile, "vendor.htc", false)) AppStart("manila.exe");
}
// After the shell's windows (50) and the seeded values (60).
DEVICE_HOOK(HOOK_START, 95, StartAtBoot);

} // namespace
