/*
 * Exercises module loading, module paths and process calls in a program that has no running phone
 * behind it. The module test points the link at a temporary folder holding only a profile, then
 * registers exports that return different numbers, so calling a looked-up pointer shows which
 * export was found. The other tests cover the program's own path and the errors given when nothing
 * is connected. The device folder and VEYRA_MODULE are process-wide, so whoever sets them resets
 * them before the next test.
 */
#include "ipc/link.h"
#include "process/modules.h"
#include "process/process.h"
#include "process/toolhelp.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

int Open() {
    return 1;
}
int Close() {
    return 2;
}
int RadioOn() {
    return 3;
}

// A phone folder whose profile leaves GX.dll out; no phone runs on it.
struct ProfileFolder {
    std::string dir;
    ProfileFolder() {
        dir = TestMakeTempFolder("modules");
        // The stream is a temporary, so the profile is flushed and closed when this statement
        // ends, before the link is given the folder.
        std::ofstream(dir + "/profile.ini")
            << "[modules]\nddraw.dll = 1\nGX.dll = 0\nHTCUtil.dll = 0\n";
        LinkSetDeviceFolder(dir);
    }
    ~ProfileFolder() {
        // With an error code, remove_all reports a failed removal instead of throwing, which would
        // end the program inside a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        LinkSetDeviceFolder("");
    }
};

TEST(Modules, TableOfModulesAsTheProfileAllows) {
    ProfileFolder folder;
    PlatformRegisterModule(u"HTCAPI.dll", {{"HTCNavOpen", (void*)&Open}});
    // The same module in another case: its exports join the first registration, and the first
    // spelling is the one the path shows later.
    PlatformRegisterModule(u"htcapi.DLL", {{"HTCNavClose", (void*)&Close}});
    // A null name with a number makes an export that is found by ordinal only.
    PlatformRegisterModule(u"oemradio.dll", {{nullptr, (void*)&RadioOn, 276}});
    PlatformRegisterModule(u"GX.dll", {{"?GXOpenInput@@YAHXZ", (void*)&Open}});

    // A full path without an extension must still find HTCAPI.dll.
    HMODULE htc = LoadLibraryW(u"\\Windows\\htcapi");
    ASSERT_NE(htc, 0u);
    EXPECT_GE(htc, LOCAL_HANDLE_BASE);
    EXPECT_EQ(LoadLibraryW(u"HTCAPI.DLL"), htc);
    FARPROC open = GetProcAddressW(htc, u"HTCNavOpen");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open(), 1);
    EXPECT_EQ(GetProcAddressW(htc, u"HTCNavClose")(), 2);
    EXPECT_EQ(GetProcAddressW(htc, u"htcnavopen"), nullptr); // export names keep their case
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
    WCHAR path[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameW(htc, path, MAX_PATH), 19u);
    EXPECT_EQ(std::u16string(path), u"\\Windows\\HTCAPI.dll");

    HMODULE radio = LoadLibraryW(u"oemradio.dll");
    ASSERT_NE(radio, 0u);
    // An ordinal travels as the pointer's value, not as text.
    EXPECT_EQ(GetProcAddressW(radio, (LPCWSTR)276)(), 3);
    EXPECT_EQ(GetProcAddressW(radio, (LPCWSTR)273), nullptr);

    // Registered, but this phone has none.
    EXPECT_EQ(LoadLibraryW(u"GX.dll"), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryW(u"HTCUtil.dll"), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);

    // Two loads, two frees; then the handle is gone.
    EXPECT_TRUE(FreeLibrary(htc));
    EXPECT_NE(GetProcAddressW(htc, u"HTCNavOpen"), nullptr);
    EXPECT_TRUE(FreeLibrary(htc));
    EXPECT_FALSE(FreeLibrary(htc));
    EXPECT_EQ(GetProcAddressW(htc, u"HTCNavOpen"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

TEST(Modules, ProgramPathAndBufferLimits) {
    unsetenv("VEYRA_MODULE");
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(0, path, MAX_PATH);
    EXPECT_EQ(std::u16string(path), u"\\Program Files\\Veyra\\platform_process_tests.exe");
    EXPECT_EQ(n, std::u16string(path).size());
    setenv("VEYRA_MODULE", "\\Program Files\\Veyra\\veyra.exe", 1);
    // Ten characters of room hold nine of the path and the zero; the whole path has 30.
    EXPECT_EQ(GetModuleFileNameW(0, path, 10), 9u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(path), u"\\Program ");
    EXPECT_EQ(GetModuleFileNameW(0, path, MAX_PATH), 30u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    unsetenv("VEYRA_MODULE");
}

TEST(Processes, WithoutAPhoneCallsFail) {
    LinkSetDeviceFolder("");
    PROCESS_INFORMATION pi;
    WCHAR args[] = u"-show";
    EXPECT_FALSE(CreateProcessW(u"\\Program Files\\Veyra\\Corvel2.exe", args, nullptr, nullptr,
                                FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DEVICE_NOT_CONNECTED);
    SHELLEXECUTEINFO sei{};
    // One byte short, so the size is refused with its own error before the lack of a phone
    // matters.
    sei.cbSize = sizeof sei - 1;
    sei.lpFile = u"tmail.exe";
    EXPECT_FALSE(ShellExecuteEx(&sei));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0), INVALID_HANDLE_VALUE);
    DWORD code = 0;
    // The program's own state can be asked for without a phone.
    EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_FALSE(GetExitCodeProcess(0x1234, &code));
}

} // namespace
