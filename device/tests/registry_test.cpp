// The phone's registry as a whole: what survives a killed device, an unreadable
// database, and the control tool's reg command.
#include "ipc/link.h"
#include "registry/registry.h"
#include "registry/state.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sqlite3.h>
#include <sstream>
#include <sys/stat.h>

namespace {

// Keys of the tests' own (the phone seeds values of its own elsewhere).
const char16_t* kSettings = u"Test\\Kestrin\\Veyra";
const char16_t* kTestKey = u"Test\\State\\Phone";

// Gives each number its own value name, such as "Value7" for 7. Copying char by char into UTF-16
// is right here because the text is plain ASCII.
std::u16string Name(DWORD i) {
    std::string s = "Value" + std::to_string(i);
    return std::u16string(s.begin(), s.end());
}

// Reads in binary so that the bytes compare exactly. A file that cannot be opened gives an empty
// string and no error.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Makes one of each kind of change (values set, a key tree deleted, a value deleted), kills the
// device, and reads everything back from the restarted one. A deletion must last as well as a
// write does.
TEST(DeviceRegistry, CompletedWritesSurviveAKilledDevice) {
    TestPhone phone;
    ASSERT_TRUE(TestPhoneStart(phone));
    for (DWORD i = 0; i < 40; i++) {
        ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kTestKey, Name(i).c_str(), i * 3), S_OK);
    }
    HKEY k;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettings, 0, nullptr, 0, 0, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    // 12 bytes are the six UTF-16 characters of H':'mm without a closing zero. The size read back
    // after the restart must be 12 too, so no zero may be added on the way.
    ASSERT_EQ(RegSetValueExW(k, u"TimeFormat", 0, REG_SZ, (const BYTE*)u"H':'mm", 12),
              ERROR_SUCCESS);
    HKEY gone;
    // One call creates both Gone and Below, so the delete that follows has to remove a key that
    // still has a subkey.
    ASSERT_EQ(RegCreateKeyExW(k, u"Gone\\Below", 0, nullptr, 0, 0, nullptr, &gone, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(gone);
    ASSERT_EQ(RegDeleteKeyW(k, u"Gone"), ERROR_SUCCESS);
    HKEY phone_key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kTestKey, 0, 0, &phone_key), ERROR_SUCCESS);
    // The value was written as "Value2". Deleting it in lower case shows that value names ignore
    // case, and the loop after the restart expects just this one to be missing.
    ASSERT_EQ(RegDeleteValueW(phone_key, u"value2"), ERROR_SUCCESS);
    RegCloseKey(phone_key);

    // The handle k is left open across the kill on purpose, as it is used again after the restart.
    TestPhoneKill(phone);
    ASSERT_TRUE(TestPhoneRestart(phone));

    for (DWORD i = 0; i < 40; i++) {
        // The stored numbers run from 0 to 117, so 12345 left in v cannot pass for one of them if
        // a read fills in nothing.
        DWORD v = 12345;
        HRESULT hr = RegistryGetDWORD(HKEY_LOCAL_MACHINE, kTestKey, Name(i).c_str(), &v);
        if (i == 2) {
            EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
        } else {
            EXPECT_EQ(hr, S_OK) << i;
            EXPECT_EQ(v, i * 3);
        }
    }
    // The handle opened before still names the same key of the restarted phone.
    BYTE text[32];
    // Goes in as the room in the buffer and comes back as the size of the stored data.
    DWORD size = sizeof text;
    ASSERT_EQ(RegQueryValueExW(k, u"timeformat", nullptr, nullptr, text, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(RegOpenKeyExW(k, u"Gone", 0, 0, &gone), ERROR_FILE_NOT_FOUND);
    RegCloseKey(k);
    TestPhoneStop(phone);
}

// Overwrites the database with garbage while the device is down and expects the next start to set
// that file aside and begin with an empty registry. Two rounds are run, so the second must find a
// new name and leave the first saved file alone.
TEST(DeviceRegistry, AnUnreadableDatabaseIsMovedAsideAndLogged) {
    TestPhone phone;
    ASSERT_TRUE(TestPhoneStart(phone));
    std::string db = phone.folder + "/registry.db";
    for (int n = 1; n <= 2; n++) {
        SCOPED_TRACE(n);
        ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kSettings, u"Before", 1), S_OK);
        TestPhoneKill(phone);
        // The round's number is part of the garbage, so the comparison below also shows that each
        // saved file holds its own round's bytes.
        std::string garbage = "not a registry " + std::to_string(n) + std::string(5000, 'x');
        std::ofstream(db, std::ios::binary | std::ios::trunc) << garbage;
        // SQLite keeps recent writes in the -wal file and its index in -shm. Both go, so that
        // nothing of the old database is left beside the garbage.
        std::remove((db + "-wal").c_str());
        std::remove((db + "-shm").c_str());
        ASSERT_TRUE(TestPhoneRestart(phone));

        DWORD v = 0;
        // The value was written just before the kill, so not finding it proves that the registry
        // started anew.
        EXPECT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, kSettings, u"Before", &v),
                  HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
        ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kSettings, u"After", 2), S_OK);
        ASSERT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, kSettings, u"After", &v), S_OK);
        EXPECT_EQ(v, 2u);
        std::string aside = db + ".corrupt-" + std::to_string(n);
        EXPECT_EQ(ReadFile(aside), garbage);
        bool logged = false;
        for (const std::string& line : TestPhoneDeviceLog(phone))
            logged = logged || line.find("moved it to " + aside) != std::string::npos;
        EXPECT_TRUE(logged);
    }
    // Two rounds must leave the numbers 1 and 2 only. A third file would mean that a good database
    // had been moved too.
    EXPECT_FALSE(Exists(db + ".corrupt-3"));
    TestPhoneStop(phone);
}

// The folded path of a key as the database stores it (UTF-16LE, upper case).
std::vector<char> FoldedPath(const std::string& path) {
    std::vector<char> blob;
    for (char c : path) {
        // The cast keeps toupper within the range it is defined for. Each character becomes two
        // bytes, low byte first, so 'a' gives 0x41 0x00, which holds for ASCII paths only.
        blob.push_back((char)toupper((unsigned char)c));
        blob.push_back(0);
    }
    return blob;
}

// Edits the stopped phone's database so that two keys are each other's parent, then asks for one
// to be deleted. Walking down such a tree would never end, so the device must notice the cycle,
// log it, delete nothing and go on answering.
TEST(DeviceRegistry, AKeyCycleInTheFileFailsTheDeleteCleanly) {
    TestPhone phone;
    ASSERT_TRUE(TestPhoneStart(phone));
    HKEY k;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\A\\B", 0, nullptr, 0, 0, nullptr, &k,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(k);
    // The device is asked to end and waited for before the file is edited, so that it does not
    // have the database open at the same time.
    kill(phone.device_pid, SIGTERM);
    ASSERT_EQ(TestPhoneWaitExit(phone.device_pid, 5000), 0);
    phone.device_pid = -1;
    // A's parent becomes B: the two keys form a cycle (the file still passes its check).
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((phone.folder + "/registry.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    // ?1 is A's path and ?2 is B's. A gets B's id as its parent while B's own row still names A.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "UPDATE keys SET parent = (SELECT id FROM keys WHERE path = ?2) "
                                 "WHERE path = ?1",
                                 -1, &s, nullptr),
              SQLITE_OK);
    std::vector<char> a = FoldedPath("HKEY_CURRENT_USER\\Software\\A");
    std::vector<char> b = FoldedPath("HKEY_CURRENT_USER\\Software\\A\\B");
    // Paths are stored as blobs, so they are bound as blobs. SQLITE_TRANSIENT makes SQLite take
    // its own copy of the bytes.
    sqlite3_bind_blob(s, 1, a.data(), (int)a.size(), SQLITE_TRANSIENT);
    sqlite3_bind_blob(s, 2, b.data(), (int)b.size(), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
    // An UPDATE that matches no row also ends with SQLITE_DONE. The count of 1 shows that the
    // folded path really found A.
    EXPECT_EQ(sqlite3_changes(db), 1);
    // The statement must be finalized first, since sqlite3_close refuses to close a connection
    // that still has one.
    sqlite3_finalize(s);
    sqlite3_close(db);
    ASSERT_TRUE(TestPhoneRestart(phone));

    EXPECT_EQ(TestPhoneCtl(phone, {"reg", "delete", "HKCU\\Software\\A"}), 1);
    std::string out;
    EXPECT_EQ(TestPhoneCtl(phone, {"status"}, &out), 0) << "the phone still answers";
    std::string log = ReadFile(phone.folder + "/run/device.log");
    EXPECT_NE(log.find("form a cycle; the key is not deleted"), std::string::npos) << log;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\A\\B", 0, 0, &k), ERROR_SUCCESS)
        << "nothing was deleted";
    RegCloseKey(k);
    TestPhoneStop(phone);
}

// Damages the write-ahead log of a killed phone and expects the next start to succeed, with a log
// line that names the dropped file and its size.
TEST(DeviceRegistry, ADamagedWriteAheadLogIsDroppedWithALogLine) {
    TestPhone phone;
    ASSERT_TRUE(TestPhoneStart(phone));
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kSettings, u"InTheLog", 1), S_OK);
    TestPhoneKill(phone);
    std::string wal = phone.folder + "/registry.db-wal";
    std::string bytes = ReadFile(wal);
    // A write-ahead log starts with a 32-byte header, so a longer file has at least some frame
    // data to damage.
    ASSERT_GT(bytes.size(), 32u) << "the write is still in the log";
    // Its header stays; every frame after it is damaged.
    for (size_t i = 32; i < bytes.size(); i++)
        bytes[i] = (char)(bytes[i] ^ 0x5A);
    // XOR with a number other than zero changes every byte it touches but not the length, so
    // bytes.size() is still the size that the device reports.
    std::ofstream(wal, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_TRUE(TestPhoneRestart(phone));
    DWORD v = 0;
    RegistryGetDWORD(HKEY_CURRENT_USER, kSettings, u"InTheLog", &v);
    std::string log = ReadFile(phone.folder + "/run/device.log");
    EXPECT_NE(log.find("registry.db-wal (" + std::to_string(bytes.size()) +
                       " bytes) did not check and was dropped"),
              std::string::npos)
        << log;
    TestPhoneStop(phone);
}

// Gives each test a running phone of its own. The assertion in SetUp keeps the test body from
// running when the phone did not start.
struct DeviceRegistryCtl : ::testing::Test {
    ScopedTestPhone p;
    void SetUp() override { ASSERT_TRUE(p.ok); }
    // Puts "reg" before the arguments and returns the tool's exit code, 0 for success and 1 for a
    // refusal in the tests below.
    int Ctl(const std::vector<std::string>& args, std::string* out = nullptr) {
        std::vector<std::string> all = {"reg"};
        all.insert(all.end(), args.begin(), args.end());
        return TestPhoneCtl(p.phone, all, out);
    }
};

TEST_F(DeviceRegistryCtl, WritesReadsDumpsAndDeletes) {
    const std::string key = "HKCU\\Test\\Kestrin\\Veyra";
    // Numbers may be given in hex: 0x1f4 is 500, which is read back below both by a program's call
    // and by the tool.
    ASSERT_EQ(Ctl({"set", key, "WakeUpDelayMS", "dword", "0x1f4"}), 0);
    ASSERT_EQ(Ctl({"set", key, "TimeFormat", "sz", "H':'mm"}), 0);
    ASSERT_EQ(Ctl({"set", key, "AutoStart", "binary", "01"}), 0);
    // The root's long name and other letter case reach the same key. The dump further down still
    // shows the spelling the key was created with.
    ASSERT_EQ(Ctl({"set", "HKEY_CURRENT_USER\\test\\kestrin\\VEYRA\\Exceptions", "List", "multi_sz",
                   "a.exe", "b.exe"}),
              0);
    // A program's text without its zero, seen by the tool.
    HKEY k;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettings, 0, 0, &k), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, u"ClockPath", 0, REG_SZ, (const BYTE*)u"clock\\", 12),
              ERROR_SUCCESS);
    DWORD size = 0;
    // A null buffer asks for the size alone. Six characters and the zero make 7 * 2 = 14 bytes.
    ASSERT_EQ(RegQueryValueExW(k, u"TimeFormat", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 14u); // the tool writes the zero
    RegCloseKey(k);
    DWORD v = 0;
    ASSERT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, kSettings, u"wakeupdelayms", &v), S_OK);
    EXPECT_EQ(v, 500u);

    std::string out;
    ASSERT_EQ(Ctl({"get", key, "WAKEUPDELAYMS"}, &out), 0);
    EXPECT_EQ(out, "dword 500 (0x1f4)\n");
    // Case, a doubled backslash and a trailing one make no difference to the path. The dump gives
    // a key, its values in the order they were first set, then its subkeys. ClockPath, stored
    // without a zero, is the sz value printed without \0.
    ASSERT_EQ(Ctl({"dump", "hkcu\\Test\\\\Kestrin\\"}, &out), 0);
    EXPECT_EQ(out, "HKCU\\Test\\Kestrin\n"
                   "HKCU\\Test\\Kestrin\\Veyra\n"
                   "HKCU\\Test\\Kestrin\\Veyra \"WakeUpDelayMS\" dword 500 (0x1f4)\n"
                   "HKCU\\Test\\Kestrin\\Veyra \"TimeFormat\" sz \"H':'mm\\0\"\n"
                   "HKCU\\Test\\Kestrin\\Veyra \"AutoStart\" binary 01\n"
                   "HKCU\\Test\\Kestrin\\Veyra \"ClockPath\" sz \"clock\\\\\"\n"
                   "HKCU\\Test\\Kestrin\\Veyra\\Exceptions\n"
                   "HKCU\\Test\\Kestrin\\Veyra\\Exceptions \"List\" multi_sz "
                   "\"a.exe\\0b.exe\\0\\0\"\n");

    // Each of these must fail with exit code 1. Among them are a number one above the largest
    // DWORD, a negative one, a digit that is not hex, an odd count of hex digits, an unknown type,
    // an unknown root and an attempt to delete a whole root.
    struct Bad {
        std::vector<std::string> args;
    } bad[] = {
        {{"set", key, "X", "dword", "0x100000000"}},
        {{"set", key, "X", "dword", "-1"}},
        {{"set", key, "X", "binary", "0g"}},
        {{"set", key, "X", "binary", "123"}},
        {{"set", key, "X", "float", "1"}},
        {{"set", "HKXX\\Software", "X", "dword", "1"}},
        {{"get", key, "Missing"}},
        {{"get", key + "\\Nothing", "X"}},
        {{"delete", "HKCU"}},
        {{"delete", key, "Missing"}},
        {{"frobnicate"}},
    };
    for (auto& b : bad)
        EXPECT_EQ(Ctl(b.args), 1) << b.args[0] << " " << b.args.back();
    ASSERT_EQ(Ctl({"get", key, "X"}), 1); // no refused write stored anything

    ASSERT_EQ(Ctl({"delete", key, "timeformat"}), 0);
    EXPECT_EQ(Ctl({"get", key, "TimeFormat"}), 1);
    // Deletes the parent of key, so key and its Exceptions subkey go with it and the dump after it
    // has nothing to show.
    ASSERT_EQ(Ctl({"delete", "HKCU\\Test\\Kestrin"}), 0);
    EXPECT_EQ(Ctl({"dump", key}), 1);
    ASSERT_EQ(Ctl({"--help"}, &out), 0);
    EXPECT_NE(out.find("reg dump KEY"), std::string::npos);
}

} // namespace
