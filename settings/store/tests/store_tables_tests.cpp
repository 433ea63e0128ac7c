// The save and export orders against the schema, the fields' widths, and the Require
// Password item's option index.
#include "store_order.h"
#include "store_reset.h"
#include "store_values.h"

#include "text/utf.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The constant tables behind Save and export are checked against the settings schema, with no
// phone needed. CheckOrder takes either order and requires each entry to be in the schema with the
// same kind, to have a field in memory and to occur once. The other tests compare the fields with
// the schema and convert the password time to an option and back.
void CheckOrder(const StoreOrderEntry* order, size_t count) {
    std::set<std::u16string> seen;
    for (size_t i = 0; i < count; i++) {
        std::string name = Utf16ToUtf8(order[i].name);
        const SettingDef* def = FindSetting(order[i].name);
        ASSERT_NE(def, nullptr) << name;
        EXPECT_EQ(def->kind, order[i].kind) << name;
        EXPECT_TRUE(FindStoreField(order[i].name, nullptr)) << name;
        std::u16string folded;
        // Registry names ignore case, so two entries that differ only in case would write the same
        // value. Only A to Z are folded.
        for (const WCHAR* p = order[i].name; *p; p++)
            folded += (char16_t)((*p >= u'A' && *p <= u'Z') ? *p + 32 : *p);
        EXPECT_TRUE(seen.insert(folded).second) << name << " twice";
    }
}

TEST(StoreOrders, AreSchemaEntriesOfTheirKinds) {
    // Adding or removing an entry means changing these counts too.
    ASSERT_EQ(kSaveOrderCount, 99u);
    ASSERT_EQ(kExportOrderCount, 103u);
    CheckOrder(kSaveOrder, kSaveOrderCount);
    CheckOrder(kExportOrder, kExportOrderCount);
    // All texts come first in the save order, and SAVE_TEXT_COUNT marks where they end.
    for (size_t i = 0; i < kSaveOrderCount; i++)
        EXPECT_EQ(kSaveOrder[i].kind == SETTING_TEXT, i < SAVE_TEXT_COUNT) << i;
    // Neither the password nor the sleep timer is ever written by Save or exported.
    for (const WCHAR* name : {u"SavedPassword", u"SleepTimer", u"DebugOn", u"DialedID"}) {
        for (size_t i = 0; i < kExportOrderCount; i++)
            EXPECT_FALSE(SettingNameEquals(kExportOrder[i].name, name));
        for (size_t i = 0; i < kSaveOrderCount; i++)
            EXPECT_FALSE(SettingNameEquals(kSaveOrder[i].name, name));
    }
}

TEST(StoreFields, HaveTheSchemasWidths) {
    size_t count = 0;
    const StoreField* fields = StoreFields(&count);
    for (size_t i = 0; i < count; i++) {
        const SettingDef* def = FindSetting(fields[i].name);
        std::string name = Utf16ToUtf8(fields[i].name);
        ASSERT_NE(def, nullptr) << name;
        EXPECT_EQ(def->kind, fields[i].kind) << name;
        if (def->kind == SETTING_TEXT) {
            // For a text, the schema's size must equal the room in its buffer, in characters.
            EXPECT_EQ(def->size, fields[i].chars) << name;
        }
    }
}

TEST(PasswordTimeIndex, BothWays) {
    struct {
        DWORD seconds;
        int index;
    } to[] = {{0, 0},    {59, 0},    {60, 1},    {299, 1},   {300, 2},   {900, 3},
              {3600, 4}, {14399, 4}, {14400, 5}, {43200, 6}, {86400, 6}, {100000, 6}};
    // Seconds round down to an option: 299 gives option 1, which is 60 seconds, and everything
    // from 43200 up gives 6.
    for (auto r : to)
        EXPECT_EQ(PasswordTimeToIndex(r.seconds), r.index) << r.seconds;
    DWORD from[] = {0, 60, 300, 900, 3600, 14400, 43200, 0};
    // Index 7 is one past the last option and gives 0, as does -1 below.
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(PasswordTimeFromIndex(i), from[i]) << i;
    EXPECT_EQ(PasswordTimeFromIndex(-1), 0u);
}

} // namespace
