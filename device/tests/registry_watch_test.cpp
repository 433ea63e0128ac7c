// The registry area inside this process, with the window area's message poster stood in
// for: which writes reach a watcher, with which value, and the store other areas use.
#include "core/device.h"
#include "registry/registry_db.h"
#include "registry/registry_ops.h"
#include "registry/registry_store.h"
#include "registry/registry_tree.h"
#include "registry/registry_watch.h"
#include "registry/state.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Runs the registry area directly on a database in a temporary folder and records the messages its
// watches post. Record stands in DevicePostMessage and appends to g_posted, and Take hands that
// list over and empties it, so a test writes a value and then compares just the messages of that
// write. The device clock is frozen and moved by hand, which makes the batching times exact. The
// tests cover plain, masked, comparing and batched watches, how watches end, and the store
// functions that take a full path.
struct Posted {
    uint32_t hwnd, msg;
    uint64_t wparam;
    int64_t lparam;
    bool operator==(const Posted&) const = default;
};
std::vector<Posted> g_posted;

bool Record(uint32_t hwnd, uint32_t msg, uint64_t wparam, int64_t lparam) {
    g_posted.push_back({hwnd, msg, wparam, lparam});
    return true;
}

// The store functions take a path with its root, while Watch takes one below HKLM without it. Both
// name the same keys.
const char16_t* kPhone = u"HKLM\\System\\State\\Phone";
const char16_t* kHardware = u"HKLM\\System\\State\\Hardware";
constexpr uint32_t HWND_SERVICE = 0x104;

struct RegistryWatch : ::testing::Test {
    std::string dir;
    void SetUp() override {
        dir = TestMakeTempFolder("reg");
        ASSERT_FALSE(dir.empty());
        DeviceClockInit(0);
        // With the clock frozen, time stands still until a test calls DeviceClockAdvance, so a
        // batch cannot fall due because the machine is slow.
        DeviceClockFreeze(true);
        ASSERT_TRUE(RegDbOpen(dir));
        DevicePostMessage = Record;
        g_posted.clear();
    }
    void TearDown() override {
        // Takes the recorder out first, then drops the watches, then closes the database, and
        // removes the folder only when nothing uses it any more.
        DevicePostMessage = nullptr;
        RegWatchClear();
        RegDbClose();
        std::filesystem::remove_all(dir);
    }
    // A watch under HKLM (the key need not exist).
    uint32_t Watch(const char16_t* subkey, const char16_t* name, uint32_t msg,
                   const RegCondition* cond = nullptr, uint32_t pid = 0x100, uint32_t user = 0) {
        // Stays 0 if adding fails. That failure is reported by the EXPECT, and the test goes on.
        uint32_t h = 0;
        EXPECT_EQ(
            RegWatchAdd(pid, REG_ID_LOCAL_MACHINE, subkey, name, HWND_SERVICE, msg, user, cond, &h),
            ERROR_SUCCESS);
        return h;
    }
    std::vector<Posted> Take() { return std::exchange(g_posted, {}); }
};

Posted Msg(uint32_t msg, uint64_t w, int64_t l = 0) {
    return {HWND_SERVICE, msg, w, l};
}

// Runs one list of writes against two watches. The message's wparam is the new number, or 0 for a
// text or a value that is gone, and its lparam is the user number given to the watch, such as
// 0x55.
TEST_F(RegistryWatch, EveryChangeOfTheValuePostsItsNewValue) {
    Watch(u"system\\state\\PHONE", u"Missed Call Count", 0x8001);
    Watch(u"System\\State\\Phone", u"Current Operator Name", 0x8002, nullptr, 0x100, 0x55);
    struct Step {
        std::function<void()> write;
        std::vector<Posted> posted;
    } steps[] = {
        {[] { RegStoreSetDword(kPhone, u"missed call count", 2); }, {Msg(0x8001, 2)}},
        {[] { RegStoreSetDword(kPhone, u"Missed Call Count", 2); }, {}}, // no change
        {[] { RegStoreSetDword(kPhone, u"Other", 9); }, {}},
        {[] { RegStoreSetString(kPhone, u"Current Operator Name", u"Op"); },
         {Msg(0x8002, 0, 0x55)}},
        {[] {
             // Writes through an open key of the tree and not through the store, to show that a
             // watcher hears of it either way.
             uint64_t key;
             ASSERT_EQ(
                 RegTreeOpen(REG_ID_LOCAL_MACHINE, u"System\\State\\Phone", false, &key, nullptr),
                 ERROR_SUCCESS);
             // A DWORD is stored with its low byte first, so these four bytes are 7.
             uint8_t b[4] = {7, 0, 0, 0};
             RegTreeSet(key, u"", u"MISSED CALL COUNT", REG_DWORD, b, 4);
         },
         {Msg(0x8001, 7)}},
        {[] { RegStoreDeleteValue(kPhone, u"Missed Call Count"); }, {Msg(0x8001, 0)}},
        {[] { RegStoreSetDword(kPhone, u"Missed Call Count", 0); }, {Msg(0x8001, 0)}},
        {[] { RegTreeDeleteKey(REG_ID_LOCAL_MACHINE, u"System\\State"); },
         {Msg(0x8001, 0), Msg(0x8002, 0, 0x55)}},
        {[] { RegTreeDeleteKey(REG_ID_LOCAL_MACHINE, u"System"); }, {}},
    };
    // The steps build on each other and cannot be reordered. Setting 0 after the delete posts
    // again because a missing value became a present one, and deleting System posts nothing
    // because State, with both values, is already gone.
    for (size_t i = 0; i < std::size(steps); i++) {
        steps[i].write();
        EXPECT_EQ(Take(), steps[i].posted) << "step " << i;
    }
}

TEST_F(RegistryWatch, MaskedWatchesFireOnlyWhenTheirBitsChange) {
    // The second number is the mask of bits to watch. 0x14 covers bits 0x10 and 0x04, so going
    // from 0x01 to 0x05 fires watches 1 and 3, going on to 0x15 fires watch 1 alone, and 0x17
    // changes only bit 0x02, which no watch has.
    RegCondition bt_state{REG_CT_ANYCHANGE, 0x14, 0}, bt_on{REG_CT_ANYCHANGE, 0x01, 0},
        bt_headset{REG_CT_ANYCHANGE, 0x04, 0};
    Watch(u"System\\State\\Hardware", u"Bluetooth", 1, &bt_state);
    Watch(u"System\\State\\Hardware", u"Bluetooth", 2, &bt_on);
    Watch(u"System\\State\\Hardware", u"Bluetooth", 3, &bt_headset);
    struct Step {
        uint32_t value;
        std::vector<Posted> posted;
    } steps[] = {
        {0x01, {Msg(2, 0x01)}},
        {0x05, {Msg(1, 0x05), Msg(3, 0x05)}},
        {0x15, {Msg(1, 0x15)}},
        {0x17, {}},
        {0x00, {Msg(1, 0), Msg(2, 0), Msg(3, 0)}},
    };
    for (auto& s : steps) {
        // The message carries the whole value and not the masked part, as 0x15 for the watch on
        // 0x14 shows.
        RegStoreSetDword(kHardware, u"Bluetooth", s.value);
        EXPECT_EQ(Take(), s.posted) << s.value;
    }
    // A one-byte flag is a number too.
    uint8_t flag = 1;
    // The value was 0 after the last step, so the byte 1 changes bit 0x01 and only watch 2 fires.
    RegStoreSet(kHardware, u"Bluetooth", REG_BINARY, &flag, 1);
    EXPECT_EQ(Take(), std::vector<Posted>{Msg(2, 1)});
}

TEST_F(RegistryWatch, ComparisonsFireWhenAChangeMakesThemHold) {
    // A mask of 0 compares the whole value, so the first holds at 2. The second compares the low
    // byte with 3: 4 fires, 0x104 has the same low byte 4 and stays silent, and 5 fires again
    // although the comparison held before.
    RegCondition equal{REG_CT_EQUAL, 0, 2}, above{REG_CT_GREATER, 0xFF, 3};
    Watch(u"System\\State\\Phone", u"Signal", 1, &equal);
    Watch(u"System\\State\\Phone", u"Signal", 2, &above);
    struct Step {
        uint32_t value;
        std::vector<Posted> posted;
    } steps[] = {
        {1, {}},          {2, {Msg(1, 2)}},
        {4, {Msg(2, 4)}}, {0x104, {}}, // the masked bits did not change
        {5, {Msg(2, 5)}}, {2, {Msg(1, 2)}},
    };
    for (auto& s : steps) {
        RegStoreSetDword(kPhone, u"Signal", s.value);
        EXPECT_EQ(Take(), s.posted) << s.value;
    }
    // A comparison type that does not exist is refused when the watch is added, not when a value
    // changes.
    RegCondition bad{99, 0, 0};
    uint32_t h = 0;
    EXPECT_EQ(RegWatchAdd(1, REG_ID_LOCAL_MACHINE, u"x", u"y", HWND_SERVICE, 1, 0, &bad, &h),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegWatchAdd(1, 9999, u"x", u"y", HWND_SERVICE, 1, 0, nullptr, &h), ERROR_KEY_DELETED);
}

TEST_F(RegistryWatch, WatchesEndWhenClosedOrWhenTheirProgramEnds) {
    // The first watch belongs to the default program 0x100 and the others to 0x200 and 0x300. One
    // is closed by handle and one ends with its program, which leaves the third.
    uint32_t closed = Watch(u"System\\State\\Phone", u"Count", 1);
    Watch(u"System\\State\\Phone", u"Count", 2, nullptr, 0x200);
    Watch(u"System\\State\\Phone", u"Count", 3, nullptr, 0x300);
    EXPECT_EQ(RegWatchClose(closed), ERROR_SUCCESS);
    EXPECT_EQ(RegWatchClose(closed), ERROR_INVALID_HANDLE);
    RegWatchEndProcess(0x200);
    EXPECT_EQ(RegWatchCount(), 1u);
    RegStoreSetDword(kPhone, u"Count", 1);
    EXPECT_EQ(Take(), std::vector<Posted>{Msg(3, 1)});
    // A window that is gone does not end the watch.
    DevicePostMessage = [](uint32_t, uint32_t, uint64_t, int64_t) { return false; };
    RegStoreSetDword(kPhone, u"Count", 2);
    DevicePostMessage = Record;
    // Only the message for 3 is recorded. The one for 2, which the poster refused, is not sent
    // again later.
    RegStoreSetDword(kPhone, u"Count", 3);
    EXPECT_EQ(Take(), std::vector<Posted>{Msg(3, 3)});
}

TEST_F(RegistryWatch, BatchedWatchPostsOnceABurstSettlesOrRunsTooLong) {
    uint32_t h = Watch(u"Software\\Pavo", u"CurrentAlbum", 7);
    // 500 ms without a change settles a burst, and 1500 ms after its first change it is posted in
    // any case.
    ASSERT_EQ(RegWatchBatch(h, 500, 1500), ERROR_SUCCESS);
    const char16_t* pavo = u"HKLM\\Software\\Pavo";
    RegStoreSetDword(pavo, u"CurrentAlbum", 1);
    DeviceClockAdvance(300);
    RegStoreSetDword(pavo, u"CurrentAlbum", 2);
    // The last change came at 300 ms, so the post is due at 800. This stops at 799, and the next
    // step of 1 ms reaches it. One message goes out, with the latest value 2.
    DeviceClockAdvance(499);
    RegWatchRunDue();
    EXPECT_EQ(Take(), std::vector<Posted>{});
    DeviceClockAdvance(1);
    RegWatchRunDue();
    EXPECT_EQ(Take(), std::vector<Posted>{Msg(7, 2)});

    // Changes every 400 ms never settle: the first goes out 1500 ms after it came.
    for (uint32_t v = 10; v < 13; v++) {
        RegStoreSetDword(pavo, u"CurrentAlbum", v);
        DeviceClockAdvance(400);
        RegWatchRunDue();
        EXPECT_EQ(Take(), std::vector<Posted>{}) << v;
    }
    RegStoreSetDword(pavo, u"CurrentAlbum", 13);
    // This change came at 1200 ms and would settle at 1700, but the limit counted from the first
    // change is 1500. 1200 + 299 is still 1 ms short of it.
    DeviceClockAdvance(299);
    RegWatchRunDue();
    EXPECT_EQ(Take(), std::vector<Posted>{});
    DeviceClockAdvance(1);
    RegWatchRunDue();
    EXPECT_EQ(Take(), std::vector<Posted>{Msg(7, 13)});

    // Two zeros turn batching off: the next change is posted at once, without a call to
    // RegWatchRunDue.
    ASSERT_EQ(RegWatchBatch(h, 0, 0), ERROR_SUCCESS);
    RegStoreSetDword(pavo, u"CurrentAlbum", 15);
    EXPECT_EQ(Take(), std::vector<Posted>{Msg(7, 15)});
    EXPECT_EQ(RegWatchBatch(h + 1, 1, 1), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryWatch, StoreSeedsOnlyMissingValuesAndReadsByFullPath) {
    Watch(u"System\\State\\Phone", u"Status", 1);
    // A seed that stores a value reaches watchers like any other write.
    EXPECT_TRUE(RegStoreSeedDword(kPhone, u"Status", 5));
    EXPECT_EQ(Take(), std::vector<Posted>{Msg(1, 5)});
    // Returns true although nothing is stored: a value that is already there, in whatever letter
    // case, counts as success and keeps its 5.
    EXPECT_TRUE(RegStoreSeedDword(kPhone, u"STATUS", 9));
    EXPECT_EQ(Take(), std::vector<Posted>{}); // kept, so nothing changed
    EXPECT_TRUE(RegStoreSeedString(u"HKEY_LOCAL_MACHINE\\System\\State\\Phone",
                                   u"Current Operator Name", u"Emulated Mobile"));
    EXPECT_TRUE(RegStoreSeedString(kPhone, u"Current Operator Name", u"Other"));

    uint32_t v = 0;
    EXPECT_TRUE(RegStoreGetDword(u"hklm\\SYSTEM\\state\\phone", u"status", &v));
    EXPECT_EQ(v, 5u);
    std::u16string text;
    EXPECT_TRUE(RegStoreGetString(kPhone, u"Current Operator Name", &text));
    EXPECT_EQ(text, u"Emulated Mobile");
    uint32_t type = 0;
    std::vector<uint8_t> data;
    ASSERT_TRUE(RegStoreGet(kPhone, u"Current Operator Name", &type, &data));
    EXPECT_EQ(type, (uint32_t)REG_SZ);
    // "Emulated Mobile" has 15 characters, and with the zero that makes 16 * 2 = 32 bytes.
    // RegStoreGetString above gives the text without that zero.
    EXPECT_EQ(data.size(), 32u); // with its zero

    // Reading fails for a number asked for as text, for a missing value and for the same path
    // under another root. Writing fails for an unknown root.
    EXPECT_FALSE(RegStoreGetString(kPhone, u"Status", &text));
    EXPECT_FALSE(RegStoreGetDword(kPhone, u"Missing", &v));
    EXPECT_FALSE(RegStoreSetDword(u"HKXX\\System", u"Status", 1));
    EXPECT_FALSE(RegStoreGetDword(u"HKCU\\System\\State\\Phone", u"Status", &v));
    EXPECT_TRUE(RegStoreDeleteValue(kPhone, u"Status"));
    // Deleting a value that is already gone also returns true, but it changes nothing, so the two
    // deletes post one message.
    EXPECT_TRUE(RegStoreDeleteValue(kPhone, u"Status"));
    EXPECT_EQ(Take(), std::vector<Posted>{Msg(1, 0)});
}

} // namespace
