// One line per class. The table names each area's creator directly: a self-registering
// object in a static library would be left out of programs that only call
// CoCreateInstance.
#include "com/class_table.h"

#include "imaging/imaging.h"
#include "pim/pim.h"

namespace {

struct ComClass {
    const CLSID* clsid;
    ComCreateProc create;
};

const ComClass kClasses[] = {
    {&CLSID_ImagingFactory, ImagingCreateFactory},
    {&CLSID_Application, PimCreateApplication},
};

} // namespace

ComCreateProc ComFindClass(REFCLSID clsid) {
    for (const ComClass& c : kClasses)
        if (*c.clsid == clsid) return c.create;
    return nullptr;
}
