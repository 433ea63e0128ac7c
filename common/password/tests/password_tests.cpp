// Records: their two forms, a fresh salt each time, verification of right and wrong
// entries, and values that are neither form.
#include "password.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<BYTE> Bytes(const char* s) {
    // strlen leaves out the terminating zero, so Bytes("1234") is exactly the four bytes of the
    // legacy form; a fifth byte would make it neither form.
    return std::vector<BYTE>(s, s + strlen(s));
}

TEST(PasswordRecord, ClassifiesTheTwoFormsAndNothingElse) {
    std::vector<BYTE> hashed(PASSWORD_RECORD_BYTES, 0x55);
    hashed[0] = PASSWORD_RECORD_FORMAT;
    // Keeps the full hashed length and changes only the first byte, so the format byte alone
    // decides this row.
    std::vector<BYTE> wrong_format = hashed;
    wrong_format[0] = 2;
    struct Row {
        std::vector<BYTE> bytes;
        PasswordRecordKind kind;
    } rows[] = {
        {Bytes("1234"), PASSWORD_LEGACY},
        {Bytes("0000"), PASSWORD_LEGACY},
        {Bytes("12a4"), PASSWORD_NONE},
        {Bytes("123"), PASSWORD_NONE},
        {Bytes("12345"), PASSWORD_NONE},
        {{}, PASSWORD_NONE},
        {hashed, PASSWORD_HASHED},
        {wrong_format, PASSWORD_NONE},
        {std::vector<BYTE>(PASSWORD_RECORD_BYTES - 1, 1), PASSWORD_NONE},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ClassifyPasswordRecord(r.bytes.data(), r.bytes.size()), r.kind)
            << r.bytes.size() << " bytes";
    // The size fits the legacy form, so only the check of the pointer can give PASSWORD_NONE here.
    EXPECT_EQ(ClassifyPasswordRecord(nullptr, 4), PASSWORD_NONE);
}

TEST(PasswordRecord, MadeRecordsAreSaltedAndVerify) {
    BYTE a[PASSWORD_RECORD_BYTES], b[PASSWORD_RECORD_BYTES];
    ASSERT_TRUE(MakePasswordRecord(u"1234", a));
    ASSERT_TRUE(MakePasswordRecord(u"1234", b));
    EXPECT_EQ(ClassifyPasswordRecord(a, sizeof a), PASSWORD_HASHED);
    // The format bytes are equal and the PIN is the same, so any difference comes from the fresh
    // salt and the hash made with it.
    EXPECT_NE(memcmp(a, b, sizeof a), 0) << "two records of one PIN share their salt";
    EXPECT_TRUE(VerifyPassword(a, sizeof a, u"1234"));
    EXPECT_TRUE(VerifyPassword(b, sizeof b, u"1234"));
    EXPECT_FALSE(VerifyPassword(a, sizeof a, u"1235"));
    EXPECT_FALSE(VerifyPassword(a, sizeof a, u"12a4"));
    // One byte short, 48 instead of 49, is neither form, so even the right PIN must fail.
    EXPECT_FALSE(VerifyPassword(a, sizeof a - 1, u"1234"));
}

TEST(PasswordRecord, LegacyDigitsVerifyAndBadPinsMakeNoRecord) {
    std::vector<BYTE> legacy = Bytes("9071");
    EXPECT_TRUE(VerifyPassword(legacy.data(), legacy.size(), u"9071"));
    EXPECT_FALSE(VerifyPassword(legacy.data(), legacy.size(), u"9070"));
    // The entry equals the stored characters one for one; it must still fail, because a record
    // with a letter in it is not a legacy record and matches nothing.
    std::vector<BYTE> bad = Bytes("90x1");
    EXPECT_FALSE(VerifyPassword(bad.data(), bad.size(), u"90x1"));
    BYTE r[PASSWORD_RECORD_BYTES];
    // A letter, three digits and an empty string. Only the result is checked; the test expects
    // nothing of r after a failure.
    for (const char16_t* pin : {u"12a4", u"123", u""})
        EXPECT_FALSE(MakePasswordRecord(pin, r));
    EXPECT_FALSE(MakePasswordRecord(nullptr, r));
}

} // namespace
