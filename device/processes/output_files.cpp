// The output files of the programs the phone starts (run/NAME.out) stay bounded while
// they run: past the size, what a file holds moves to NAME.out.1 and the file starts
// anew. The program's descriptor appends, so it writes on at the new end (a line written
// between the copy and the cut is lost: the price of not owning its descriptor).
#include "processes/processes.h"

#include "core/device.h"
#include "core/rotating_log.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kCheckEveryMs = 10000; // phone time

void Check() {
    ProcBoundOutputs();
    DeviceSchedule(DeviceTick() + kCheckEveryMs, Check);
}

void Start(uint32_t) {
    DeviceSchedule(DeviceTick() + kCheckEveryMs, Check);
}

DEVICE_HOOK(HOOK_START, 90, Start);

} // namespace

void ProcBoundOutput(const std::string& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec || size <= (uintmax_t)LOG_ROTATE_BYTES) return;
    fs::copy_file(path, RotatingLogCopy(path, 1), fs::copy_options::overwrite_existing, ec);
    if (ec || truncate(path.c_str(), 0) != 0)
        DeviceLog("cannot start %s anew: %s", path.c_str(), ec ? ec.message().c_str() : "truncate");
}

void ProcBoundOutputs() {
    if (g_device.folder.empty()) return;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(g_device.folder + "/run", ec))
        if (e.path().extension() == ".out") ProcBoundOutput(e.path().string());
}
