// veyra's entry before its window: the install-folder rule and the single instance.
#include "common/instance.h"
#include "lock_globals.h"
#include "lock_start.h"
#include "test_phone.h"

#include <gtest/gtest.h>

namespace {

// The tests pin two checks made before any window exists. IsInFolder compares whole folder names
// without regard to case, and a closing backslash on the parent changes nothing. LockMain returns
// 0, with no message box and no service process, when the mutex is already held.
TEST(InstallFolder, OnlyTheProgramFolderAndBelow) {
    struct Case {
        LPCWSTR dir;
        bool inside;
    } cases[] = {
        {u"\\Program Files\\Veyra", true},
        {u"\\program files\\veyra", true},
        {u"\\Program Files", true},
        {u"\\Program Files\\A\\B", true},
        {u"\\Program Files2\\Veyra", false},
        {u"\\Program Filesx", false},
        {u"\\Storage Card\\Veyra", false},
        {u"\\Program", false},
        {u"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsInFolder(c.dir, u"\\Program Files"), c.inside);
        EXPECT_EQ(IsInFolder(c.dir, u"\\Program Files\\"), c.inside);
    }
    EXPECT_FALSE(IsInFolder(u"\\Program Files\\Veyra", u""));
}

TEST(SingleInstance, ASecondCopyStartingMeanwhileEndsQuietly) {
    ScopedTestPhone phone;
    ASSERT_TRUE(phone.ok);
    // This mutex stands for the running copy and must exist before LockMain is called.
    InstanceMutex first;
    CreateInstanceMutex(first, LOCK_MUTEX);
    ASSERT_FALSE(IsAlreadyRunning(first));
    // g_lock is global, so it is reset before and after, to keep state from passing between tests.
    ResetLockGlobals(g_lock);
    EXPECT_EQ(LockMain(g_lock, 0, u"", 1), 0);
    std::string out;
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"msgbox"}, &out), 0);
    EXPECT_EQ(out, "") << "no box";
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"processes"}, &out), 0);
    EXPECT_EQ(out.find("Corvel2"), std::string::npos) << "no service started";
    ResetLockGlobals(g_lock);
}

} // namespace
