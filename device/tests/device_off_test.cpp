// The vendor's switch-off library stops the phone and names the program that asked.
#include "process/modules.h"
#include "test_phone.h"

#include <gtest/gtest.h>

TEST(DeviceOff, TheVendorsLibraryStopsThePhoneAndNamesTheProgram) {
    ScopedTestPhone s("htc");
    ASSERT_TRUE(s.ok);
    HMODULE lib = LoadLibraryW(u"HTCUtil.dll");
    ASSERT_NE(lib, (HMODULE)0);
    FARPROC off = GetProcAddressW(lib, u"HTCUtilDeviceOff");
    ASSERT_NE(off, (FARPROC)0);
    off();
    // The control tool failing is the sign that the phone has stopped, so status is asked until it
    // no longer exits with 0.
    EXPECT_TRUE(WaitFor([&] { return TestPhoneCtl(s.phone, {"status"}) != 0; }));
    bool named = false;
    // Both marks must stand on the same line; a switch-off entry and this program's name on
    // separate lines do not count.
    for (const std::string& line : TestPhoneJournal(s.phone))
        named |= line.find(" deviceoff 0x") != std::string::npos &&
                 line.find("device_off_test") != std::string::npos;
    EXPECT_TRUE(named);
    FreeLibrary(lib);
}
