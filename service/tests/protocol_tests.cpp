/*
 * Holds the protocol's message numbers and the command-line switches to fixed expectations. The
 * first test walks kProtocolMessages, checks that numbers and names are unique and that the lookup
 * agrees with the table, then pins some numbers as literals. The other two feed lines to the
 * service's and the lock screen's switch parsers, often pairing a text that just matches with one
 * that is a character short.
 */
#include "protocol/protocol.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(Protocol, EveryMessageHasOneNumberAndOneName) {
    std::set<UINT> numbers;
    std::set<std::string> names;
    for (const ProtocolMessage& m : kProtocolMessages) {
        EXPECT_GT(m.number, PROTOCOL_BASE) << m.name;
        // insert reports false in second when the value was already there, which is how a
        // duplicate shows.
        EXPECT_TRUE(numbers.insert(m.number).second) << "number twice: " << m.name;
        EXPECT_TRUE(names.insert(m.name).second) << "name twice: " << m.name;
        EXPECT_STREQ(ProtocolMessageName(m.number), m.name);
    }
    EXPECT_EQ(ProtocolMessageName(PROTOCOL_BASE), nullptr);
    // A gap in the numbering: the lookup gives null and not a neighbour's name.
    EXPECT_EQ(ProtocolMessageName(PROTOCOL_BASE + 0x14), nullptr);
    // The numbers other programs rely on without sharing code.
    EXPECT_EQ(WM_Locked, 0x8019u);
    EXPECT_EQ(WM_Unlocked, 0x8018u);
    EXPECT_EQ(WM_AddClient, 0x8032u);
    EXPECT_EQ(WM_ADD_SLEEPTIMER, 0x8061u);
    EXPECT_EQ(WM_LOCK_PASSWORD, 0x8052u);
    EXPECT_EQ(PIM_ITEM_CHANGED_REMOTE, 0x8107u);
    // Only the settings-browser meanings share a number with the service's protocol.
    EXPECT_STREQ(ProtocolMessageName(WM_BrowseMode), "WM_MarkReadMessage");
    EXPECT_STREQ(ProtocolMessageName(WM_ExceptionChosen), "WM_CHANGE_MUSICALBUM");
}

TEST(Protocol, ServiceSwitchesComparePrefixesWithoutCase) {
    struct Case {
        const WCHAR* line;
        ServiceSwitch expected;
    } cases[] = {
        {u"-slide", SERVICE_SWITCH_SLIDE},   {u"-SLIDE now", SERVICE_SWITCH_SLIDE},
        {u"-slid", SERVICE_SWITCH_NONE},     {u"-reset", SERVICE_SWITCH_RESET},
        {u"-unlock", SERVICE_SWITCH_UNLOCK}, {u"-unlockxyz", SERVICE_SWITCH_UNLOCK},
        {u"-unloc", SERVICE_SWITCH_NONE},    {u"-Password", SERVICE_SWITCH_PASSWORD},
        {u"-passwor", SERVICE_SWITCH_NONE},  {u"-nomsg", SERVICE_SWITCH_NOMSG},
        {u"-noms", SERVICE_SWITCH_NOMSG}, // five characters are enough
        {u"-nom", SERVICE_SWITCH_NONE},      {u"-show", SERVICE_SWITCH_SHOW},
        {u"-ShowMe", SERVICE_SWITCH_SHOW},   {u"-sho", SERVICE_SWITCH_NONE},
        {u" -show", SERVICE_SWITCH_NONE}, // the switch must begin the line
        {u"show", SERVICE_SWITCH_NONE},      {u"", SERVICE_SWITCH_NONE},
        {nullptr, SERVICE_SWITCH_NONE},      {u"-hide", SERVICE_SWITCH_NONE},
    };
    for (const Case& c : cases) {
        std::string shown;
        // The null row prints as an empty text; the loop must not read through it.
        for (const WCHAR* p = c.line; p && *p; p++)
            shown += (char)*p;
        EXPECT_EQ(ParseServiceSwitch(c.line), c.expected) << "'" << shown << "'";
    }
}

TEST(Protocol, LockScreenSwitches) {
    EXPECT_EQ(ParseLockSwitch(u"-VC"), LOCK_SWITCH_VC);
    EXPECT_EQ(ParseLockSwitch(u"-vcx"), LOCK_SWITCH_VC);
    EXPECT_EQ(ParseLockSwitch(u"-po"), LOCK_SWITCH_PO);
    // The two parsers differ: -hide means something only to the lock screen and -show only to the
    // service.
    EXPECT_EQ(ParseLockSwitch(u"-hide"), LOCK_SWITCH_HIDE);
    EXPECT_EQ(ParseLockSwitch(u"-hid"), LOCK_SWITCH_NONE);
    EXPECT_EQ(ParseLockSwitch(u"-show"), LOCK_SWITCH_NONE);
    // The start lines are run through the parsers, so changing a constant without its parser fails
    // here.
    EXPECT_EQ(ParseLockSwitch(LOCK_START_HIDDEN), LOCK_SWITCH_HIDE);
    EXPECT_EQ(ParseServiceSwitch(SERVICE_START_SHOW), SERVICE_SWITCH_SHOW);
}

} // namespace
