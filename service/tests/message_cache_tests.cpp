// The message caches and actions on a phone whose stores the test fills: which message a
// copy takes, what it writes, and what open and mark do to the store.
#include "message_cache.h"

#include "ipc/link.h"
#include "messaging/messaging_ops.h"
#include "registry/registry.h"
#include "registry/state.h"
#include "settings_schema.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct MessageCache : ::testing::Test {
    ScopedTestPhone phone;
    void SetUp() override { ASSERT_TRUE(phone.ok); }
    void TearDown() override {
        EXPECT_EQ(MapiLiveObjects(), 0);
        EXPECT_EQ(MapiLiveBuffers(), 0);
    }
    // A message arriving now; the clock then moves on so the next one is newer.
    uint32_t Arrive(uint32_t kind, const std::u16string& from, const std::u16string& subject,
                    uint32_t flags = 0, uint32_t present = MSG_HAS_ALL,
                    const std::u16string& account = u"") {
        MsgWireArrival a;
        a.kind = kind;
        a.account = account;
        a.from = from;
        a.subject = subject;
        a.flags = flags;
        a.present = present;
        WireWriter w;
        MsgPutArrival(w, a);
        std::vector<uint8_t> reply;
        EXPECT_TRUE(LinkCall(OP_MSG_ARRIVE, w, reply));
        WireReader r = WireReaderOf(reply);
        uint32_t id = WireGetU32(r);
        EXPECT_NE(id, 0u);
        EXPECT_EQ(TestPhoneCtl(phone.phone, {"clock", "advance", "1000"}), 0);
        return id;
    }
    uint32_t Flags(uint32_t id) {
        WireWriter w;
        WirePutU32(w, id);
        std::vector<uint8_t> reply;
        EXPECT_TRUE(LinkCall(OP_MSG_MESSAGE, w, reply));
        WireReader r = WireReaderOf(reply);
        WireGetU32(r);
        return MsgGetMessage(r).flags;
    }
    std::u16string Text(LPCWSTR key, LPCWSTR name) {
        WCHAR text[400] = {u'?', 0};
        if (FAILED(RegistryGetString(HKEY_CURRENT_USER, key, name, text, 400))) return u"<none>";
        return text;
    }
    // The key's values in the order they were written.
    std::vector<std::u16string> Names(LPCWSTR key) {
        std::vector<std::u16string> names;
        HKEY h = 0;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, 0, &h) != ERROR_SUCCESS) return names;
        for (DWORD i = 0;; i++) {
            WCHAR name[64];
            DWORD n = 64;
            if (RegEnumValueW(h, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.push_back(name);
        }
        RegCloseKey(h);
        return names;
    }
    bool Exists(LPCWSTR key) {
        HKEY h = 0;
        bool ok = RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, 0, &h) == ERROR_SUCCESS;
        if (ok) RegCloseKey(h);
        return ok;
    }
};

TEST_F(MessageCache, TheNewestUnreadAndWhatMarkingDoes) {
    uint32_t older = Arrive(MSG_STORE_SMS, u"5550001", u"Older");
    uint32_t newer = Arrive(MSG_STORE_SMS, u"5550002", u"Newer");
    EXPECT_EQ(MapiStoreAction(u"SMS", MapiCopyNewest), S_OK);
    EXPECT_EQ(Text(SETTINGS_SMS_KEY, u"Subject"), u"Newer");
    EXPECT_EQ(Names(SETTINGS_SMS_KEY),
              (std::vector<std::u16string>{u"Sender", u"Subject", u"Time"}));

    EXPECT_EQ(MapiStoreAction(u"SMS", MapiMarkNewestRead), S_OK);
    EXPECT_EQ(Flags(newer), 1u);
    EXPECT_EQ(Flags(older), 0u);
    EXPECT_EQ(MapiStoreAction(u"SMS", MapiCopyNewest), S_OK);
    EXPECT_EQ(Text(SETTINGS_SMS_KEY, u"Subject"), u"Older");

    EXPECT_EQ(MapiStoreAction(u"SMS", MapiOpenNewest), S_OK);
    EXPECT_EQ(Flags(older), 1u) << "shown, so read";
    std::string list;
    TestPhoneCtl(phone.phone, {"message", "list"}, &list);
    EXPECT_NE(list.find("shown"), std::string::npos);

    // Nothing unread: the copy leaves the cache deleted; open and mark do nothing.
    EXPECT_EQ(MapiStoreAction(u"SMS", MapiCopyNewest), S_OK);
    EXPECT_FALSE(Exists(SETTINGS_SMS_KEY));
    EXPECT_EQ(MapiStoreAction(u"SMS", MapiMarkNewestRead), S_OK);
    EXPECT_EQ(MapiStoreAction(u"SMS", 3), S_OK) << "another operation does nothing";
}

TEST_F(MessageCache, OnlyMessagesWithoutFlagsAndWithATimeAreCopied) {
    Arrive(MSG_STORE_MMS, u"5550001", u"Plain");
    Arrive(MSG_STORE_MMS, u"5550002", u"No time", 0, MSG_HAS_ALL & ~MSG_HAS_TIME);
    Arrive(MSG_STORE_MMS, u"5550003", u"Flagged", 0x4);
    EXPECT_EQ(MapiStoreAction(u"MMS", MapiCopyNewest), S_OK);
    EXPECT_EQ(Text(SETTINGS_MMS_KEY, u"Subject"), u"Plain");

    Arrive(MSG_STORE_MMS, u"5550004", u"No sender", 0, MSG_HAS_ALL & ~MSG_HAS_SENDER);
    EXPECT_EQ(MapiStoreAction(u"MMS", MapiCopyNewest), S_OK);
    EXPECT_EQ(Text(SETTINGS_MMS_KEY, u"Subject"), u"No sender");
    EXPECT_EQ(Text(SETTINGS_MMS_KEY, u"Sender"), u"");
}

TEST_F(MessageCache, EmailKeepsTheAccountAndAddressAndCutsLongTexts) {
    std::u16string subject(300, u'x');
    Arrive(MSG_STORE_EMAIL, u"Ann Lee <ann@example.com>", subject, 0, MSG_HAS_ALL, u"Work");
    EXPECT_EQ(MapiStoreAction(u"Work", MapiCopyNewest), S_OK);
    EXPECT_EQ(Names(SETTINGS_MESSAGE_KEY),
              (std::vector<std::u16string>{u"Account", u"Sender", u"Subject", u"Time", u"Email"}));
    EXPECT_EQ(Text(SETTINGS_MESSAGE_KEY, u"Account"), u"Work");
    EXPECT_EQ(Text(SETTINGS_MESSAGE_KEY, u"Sender"), u"Ann Lee");
    EXPECT_EQ(Text(SETTINGS_MESSAGE_KEY, u"Email"), u"ann@example.com");
    EXPECT_EQ(Text(SETTINGS_MESSAGE_KEY, u"Subject").size(), kCachedTextLimit);

    // A second account of the same name is visited too, and decides last.
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"message", "account", "add", "Work"}), 0);
    Arrive(MSG_STORE_EMAIL, u"bob@example.com", u"From the second", 0, MSG_HAS_ALL, u"Work");
    EXPECT_EQ(MapiStoreAction(u"Work", MapiCopyNewest), S_OK);
    EXPECT_EQ(Text(SETTINGS_MESSAGE_KEY, u"Subject"), u"From the second");
    EXPECT_EQ(Text(SETTINGS_MESSAGE_KEY, u"Sender"), u"bob@example.com");

    // No store of that name (an empty Account): nothing happens.
    EXPECT_EQ(MapiStoreAction(u"", MapiCopyNewest), S_OK);
    EXPECT_TRUE(Exists(SETTINGS_MESSAGE_KEY));
}

TEST_F(MessageCache, ASurrogatePairIsNeverSplit) {
    std::u16string subject(253, u'a');
    subject += u"\U0001F600tail"; // the pair would straddle the limit
    Arrive(MSG_STORE_SMS, u"5550001", subject);
    EXPECT_EQ(MapiStoreAction(u"SMS", MapiCopyNewest), S_OK);
    EXPECT_EQ(Text(SETTINGS_SMS_KEY, u"Subject"), std::u16string(253, u'a'));
}

TEST_F(MessageCache, AFailedLogonIsReturned) {
    ASSERT_EQ(TestPhoneCtl(phone.phone, {"message", "fail", "logon", "on"}), 0);
    EXPECT_EQ(MapiStoreAction(u"SMS", MapiCopyNewest), MAPI_E_LOGON_FAILED);
}

} // namespace
