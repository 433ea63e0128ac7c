// The call log: what each kind of call leaves in the phone's store, in the order the
// layer hands it out, across a restart of the phone.
#include "test_phone.h"

#include "pim/call_log_ops.h"
#include "text/utf.h"

#include <gtest/gtest.h>

namespace {

struct Expected {
    uint32_t flags;
    const char16_t* number;
    const char16_t* name;
    const char16_t* label;
};

std::string Ctl(TestPhone& phone, const std::vector<std::string>& args) {
    std::string out;
    EXPECT_EQ(TestPhoneCtl(phone, args, &out), 0)
        << args[0] << " " << (args.size() > 1 ? args[1] : "");
    return out;
}

void Advance(TestPhone& phone, int ms) {
    Ctl(phone, {"clock", "advance", std::to_string(ms)});
}

} // namespace

TEST(CallLog, EveryKindOfCallIsRecordedNewestFirstAndOutlivesThePhone) {
    TestPhone phone;
    ASSERT_TRUE(TestPhoneStart(phone));
    Ctl(phone, {"clock", "freeze"});
    Ctl(phone, {"contact", "add", "Ann Example", "5551234"});

    // Answered, then ended by the other side: connected, the contact's name and label.
    Ctl(phone, {"call", "incoming", "5551234"});
    Advance(phone, 1000);
    Ctl(phone, {"call", "answer"});
    Advance(phone, 5000);
    Ctl(phone, {"call", "hangup"});
    Advance(phone, 1000);
    // Missed: neither bit; the network's name without a label.
    Ctl(phone, {"call", "incoming", "5550000", "--name", "Net Name"});
    Advance(phone, 1000);
    Ctl(phone, {"call", "hangup"});
    Advance(phone, 1000);
    // Withheld and ignored on the phone.
    Ctl(phone, {"call", "incoming", "5550001", "--withheld"});
    Ctl(phone, {"call", "ignore"});
    Advance(phone, 1000);
    // Dialled and connected, then dialled and unanswered.
    Ctl(phone, {"call", "dial", "5551234", "--after", "500"});
    Advance(phone, 2000);
    Ctl(phone, {"call", "hangup"});
    Advance(phone, 1000);
    Ctl(phone, {"call", "dial", "5559999", "--outcome", "noanswer", "--after", "500"});
    Advance(phone, 500);
    // A data call is no call of the log.
    std::string data = Ctl(phone, {"call", "data", "incoming"});
    Ctl(phone, {"call", "hangup", data.substr(0, data.find('\n'))});

    const Expected want[] = {
        {1, u"5559999", u"", u""},
        {3, u"5551234", u"Ann Example", u"m"},
        {0, u"", u"", u""},
        {0, u"5550000", u"Net Name", u""},
        {2, u"5551234", u"Ann Example", u"m"},
    };
    auto check = [&](const char* when) {
        PimCallLog log;
        ASSERT_TRUE(PimReadCallLog(log)) << when;
        ASSERT_EQ(log.records.size(), std::size(want)) << when;
        for (size_t i = 0; i < std::size(want); i++) {
            const PimCallRecord& r = log.records[i];
            EXPECT_EQ(r.flags, want[i].flags) << when << " record " << i;
            EXPECT_EQ(r.number, want[i].number) << when << " record " << i;
            EXPECT_EQ(r.name, want[i].name) << when << " record " << i;
            EXPECT_EQ(r.label, want[i].label) << when << " record " << i;
            if (i > 0) {
                EXPECT_GT(log.records[i - 1].start, r.start) << when << " record " << i;
            }
        }
        // FILETIME ticks: the answered call rang 6 s before it ended.
        EXPECT_EQ(log.records[4].end - log.records[4].start, 6000ull * 10000);
        EXPECT_EQ(log.records[0].end - log.records[0].start, 500ull * 10000);
    };
    check("before the restart");
    std::string listed = Ctl(phone, {"calllog", "list"});
    EXPECT_NE(listed.find(" 2 5551234 \"Ann Example\" m\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find(" 0 - \"\" -\n"), std::string::npos) << listed;

    ASSERT_TRUE(TestPhoneRestart(phone));
    check("after the restart");
    EXPECT_EQ(Ctl(phone, {"calllog", "list"}), listed);

    Ctl(phone, {"calllog", "clear"});
    PimCallLog log;
    ASSERT_TRUE(PimReadCallLog(log));
    EXPECT_TRUE(log.records.empty());
    EXPECT_EQ(Ctl(phone, {"calllog", "list"}), "");
}
