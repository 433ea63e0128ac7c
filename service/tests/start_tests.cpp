// The command-line matrix, the first lock decision and the log's path.
#include "service_log.h"
#include "service_start.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tests the decisions the service takes when it starts, as pure functions fed from tables: the
// command line becomes a switch, the switch and the presence of a running service give the action,
// and the switch, tick count and password setting give the first lock. The log's path is worked
// out from the program's path alone.
TEST(ServiceStart, CommandLineMatrix) {
    struct Case {
        const WCHAR* line;
        StartAction alone;   // no service runs
        StartAction running; // a service runs
    } cases[] = {
        {u"", START_RUN_SERVICE, START_CLOSE_WITH_BOX},
        {u"-show", START_RUN_SERVICE, START_CLOSE_WITH_BOX},
        {u"-slide", START_SLIDE, START_SLIDE},
        {u"-reset", START_RESET, START_RESET},
        {u"-unlockNow", START_UNLOCK, START_UNLOCK},
        {u"-password", START_RUN_SERVICE, START_PASS_PASSWORD},
        {u"-nomsg", START_RUN_SERVICE, START_CLOSE_QUIET},
        {u"-NOMS", START_RUN_SERVICE, START_CLOSE_QUIET},
        {u"-hide", START_RUN_SERVICE, START_CLOSE_WITH_BOX},
        {u"anything", START_RUN_SERVICE, START_CLOSE_WITH_BOX},
    };
    for (const Case& c : cases) {
        // An unknown word gives the same actions as an empty line, and "-NOMS" shows that case and
        // the last letter of "-nomsg" don't matter.
        ServiceSwitch sw = ParseServiceSwitch(c.line);
        std::string shown;
        // Narrowed only for the failure message; the lines are plain ASCII.
        for (const WCHAR* p = c.line; *p; p++)
            shown += (char)*p;
        EXPECT_EQ(DecideStart(sw, false), c.alone) << "'" << shown << "' alone";
        EXPECT_EQ(DecideStart(sw, true), c.running) << "'" << shown << "' running";
    }
}

TEST(ServiceStart, FirstLockDecision) {
    struct Case {
        ServiceSwitch sw;
        DWORD tick;
        BYTE password;
        FirstLock expected;
    } cases[] = {
        {SERVICE_SWITCH_SHOW, 1000, 1, FIRST_LOCK_NOW},
        {SERVICE_SWITCH_SHOW, 10000000, 0, FIRST_LOCK_NOW}, // whatever the tick
        {SERVICE_SWITCH_NONE, 59999, 1, FIRST_LOCK_AFTER_BOOT},
        {SERVICE_SWITCH_NONE, 60000, 1, FIRST_START_HIDDEN},
        {SERVICE_SWITCH_NONE, 1000, 0, FIRST_START_HIDDEN},
        {SERVICE_SWITCH_PASSWORD, 1000, 1, FIRST_LOCK_AFTER_BOOT},
        {SERVICE_SWITCH_NOMSG, 1000, 0, FIRST_START_HIDDEN},
    };
    // Without the show switch, locking after boot needs both a password and a tick below 60000:
    // 59999 locks, while 60000 starts hidden.
    for (const Case& c : cases)
        EXPECT_EQ(DecideFirstLock(c.sw, c.tick, c.password), c.expected)
            << c.sw << " " << c.tick << " " << (int)c.password;
}

TEST(ServiceStart, LogPathBesideTheProgram) {
    WCHAR out[MAX_PATH];
    ASSERT_TRUE(
        ServiceLogPath(u"\\Program Files\\Veyra\\Corvel2.exe", u"Corvel2.log", out, MAX_PATH));
    EXPECT_EQ(std::u16string(out), u"\\Program Files\\Veyra\\Corvel2.log");
    // A program path without a folder gives the bare log name.
    ASSERT_TRUE(ServiceLogPath(u"Corvel2.exe", u"Corvel2.log", out, MAX_PATH));
    EXPECT_EQ(std::u16string(out), u"Corvel2.log");
    // A result that does not fit is refused, not cut.
    EXPECT_FALSE(ServiceLogPath(u"\\abcdef\\x.exe", u"Corvel2.log", out, 12));
}

} // namespace
