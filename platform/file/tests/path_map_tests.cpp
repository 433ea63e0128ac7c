/*
 * Tests how phone paths become host paths and back. PhonePathSplit is checked first on text alone,
 * then PathResolveUnder against real files below a given root, and last PhonePathToHost and
 * HostPathToPhone, which take their root from the current device folder. That folder is shared
 * state, so the last test ends its PhoneFolder before it clears the setting.
 */
#include "base/errors.h"
#include "file/path_map.h"
#include "phone_folder.h"
#include "text/utf.h"

#include <gtest/gtest.h>

namespace {

TEST(PathMap, SplitAppliesDotsAndRefusesEscapes) {
    struct Case {
        std::u16string phone;
        DWORD error; // 0: splits
        std::vector<std::u16string> parts;
    } cases[] = {
        {u"\\Program Files\\Veyra", 0, {u"Program Files", u"Veyra"}},
        {u"Program Files/Veyra/gfx", 0, {u"Program Files", u"Veyra", u"gfx"}},
        {u"\\a\\.\\\\b\\", 0, {u"a", u"b"}},
        {u"\\a\\..\\b", 0, {u"b"}},
        {u"\\", 0, {}},
        {u"", 0, {}},
        {u"\\..", ERROR_ACCESS_DENIED, {}},
        {u"\\a\\..\\..\\etc", ERROR_ACCESS_DENIED, {}},
        {u"\\a:b", ERROR_INVALID_NAME, {}},
        {u"\\a\\*.png", ERROR_INVALID_NAME, {}},
        {u"\\a\\b|c", ERROR_INVALID_NAME, {}},
    };
    // Empty and "." components vanish, and ".." takes away the component before it. In
    // \a\..\..\etc the first ".." removes a and the second finds nothing left to remove, so the
    // split is refused. The parts are compared only on success.
    for (auto& c : cases) {
        std::vector<std::u16string> parts;
        DWORD error = 0;
        bool ok = PhonePathSplit(c.phone, parts, error);
        EXPECT_EQ(ok, c.error == 0) << Utf16ToUtf8(c.phone);
        if (ok)
            EXPECT_EQ(parts, c.parts);
        else
            EXPECT_EQ(error, c.error);
    }
}

TEST(PathMap, ResolvesEachComponentWithoutRegardToCase) {
    PhoneFolder f;
    f.Put("Program Files/Veyra/gfx/Knob.png");
    // Two names that differ only in case need a host file system that tells them apart. An exact
    // match wins; for \Dup, which has none, DUP is taken because D (0x44) sorts before d (0x64).
    f.Put("dup");
    f.Put("DUP");
    const std::string root = f.fs;
    struct Case {
        std::u16string phone;
        bool for_create;
        DWORD error;
        std::string host; // below fs/
        bool exists;
    } cases[] = {
        {u"\\program files\\VEYRA\\GFX\\knob.PNG", false, 0, "/Program Files/Veyra/gfx/Knob.png",
         true},
        {u"/Program Files/veyra/gfx/KNOB.png", false, 0, "/Program Files/Veyra/gfx/Knob.png", true},
        {u"\\PROGRAM FILES\\veyra\\New File.TXT", true, 0, "/Program Files/Veyra/New File.TXT",
         false},
        {u"\\Program Files\\Veyra\\New File.TXT", false, ERROR_FILE_NOT_FOUND, "", false},
        {u"\\Program Files\\Missing\\new.txt", true, ERROR_PATH_NOT_FOUND, "", false},
        {u"\\Program Files\\Veyra\\gfx\\Knob.png\\x", true, ERROR_PATH_NOT_FOUND, "", false},
        {u"\\", false, 0, "", true},
        {u"\\dup", false, 0, "/dup", true},
        {u"\\Dup", false, 0, "/DUP", true}, // no exact match: the first in byte order
        {u"\\..\\etc\\passwd", false, ERROR_ACCESS_DENIED, "", false},
        {u"\\Program Files\\..\\..\\x", true, ERROR_ACCESS_DENIED, "", false},
    };
    for (auto& c : cases) {
        std::string host;
        // Starts as the opposite of the expected value, so a resolver that leaves it unset fails
        // the check.
        bool exists = !c.exists;
        // With for_create the last component may be missing and keeps the spelling it was given,
        // while the folders before it must exist and take their stored spelling.
        DWORD error = PathResolveUnder(root, c.phone, c.for_create, host, &exists);
        EXPECT_EQ(error, c.error) << c.host;
        if (error == 0) {
            EXPECT_EQ(host, root + c.host);
            EXPECT_EQ(exists, c.exists) << c.host;
        }
    }
}

TEST(PathMap, ResolverOfTheProgramsPhoneAndTheReverse) {
    std::string host;
    {
        PhoneFolder f;
        f.Put("My Documents/My Pictures/a.jpg");
        ASSERT_TRUE(PhonePathToHost(u"\\my documents\\MY PICTURES\\A.JPG", host, false));
        EXPECT_EQ(host, f.fs + "/My Documents/My Pictures/a.jpg");
        std::u16string phone;
        // The way back starts from the host path, so it gives the stored spelling and not the one
        // asked for above.
        ASSERT_TRUE(HostPathToPhone(host, phone));
        EXPECT_EQ(phone, u"\\My Documents\\My Pictures\\a.jpg");
        ASSERT_TRUE(HostPathToPhone(f.fs, phone));
        EXPECT_EQ(phone, u"\\");
        // This path begins with the same characters as the root but lies in a sibling folder, so
        // comparing the prefix alone is not enough.
        EXPECT_FALSE(HostPathToPhone(f.fs + "x/a", phone));
        EXPECT_FALSE(HostPathToPhone("/etc/passwd", phone));
        EXPECT_FALSE(PhonePathToHost(u"\\nothing", host, false));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    }
    LinkSetDeviceFolder("");
    // With no device folder even a path meant for creation fails, as there is nothing to resolve
    // it under.
    EXPECT_FALSE(PhonePathToHost(u"\\Windows", host, true));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

} // namespace
