// The vendor's home screen: a full-screen program that runs from boot on phones that
// have it.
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

} // namespace
