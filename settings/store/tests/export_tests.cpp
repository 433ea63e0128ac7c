// "veyra Settings.reg": the default set byte for byte, the subkey sections, long and
// unsafe texts, the password kept out, a file that cannot be made, and the file read
// back by an independent reader against the registry.
#include "store_phone.h"

#include "password.h"
#include "settings_export.h"
#include "store_load.h"
#include "store_order.h"
#include "store_reset.h"
#include "store_save.h"

#include "common/host.h"

#include "kernel/kernel.h"
#include "test_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using Export = StorePhone;

// Saves the settings on a test phone and checks the text file that the save leaves beside the
// registry values. Most tests fill the registry, load it into the program's globals, save, and
// then read the file back as UTF-8 lines. The default set is compared twice: byte for byte with a
// stored fixture, and through a Python reader whose JSON must equal JSON built here straight from
// the registry. Loading has to come before saving, since the save works from the loaded globals.
std::string ReadHostFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The export as UTF-8 lines (after the mark, split on CR LF).
std::vector<std::string> ExportLines(const std::string& bytes) {
    std::u16string text;
    // Starts after the two-byte mark and joins each low and high byte. Without the unsigned casts
    // a signed char such as 0xE1 would become 0xFFE1 and spoil the high half of the unit.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += (char16_t)((unsigned char)bytes[i] | ((unsigned char)bytes[i + 1] << 8));
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u"\r\n", start);
        if (end == std::u16string::npos) end = text.size();
        lines.push_back(Utf16ToUtf8(text.substr(start, end - start)));
        // Steps over CR LF. A closing CR LF therefore adds no empty last line, while blank lines
        // between sections stay as empty strings and count in the line numbers the tests use.
        start = end + 2;
    }
    return lines;
}

std::string Json(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        // Only quotes and backslashes are escaped, so a\b becomes "a\\b"; control characters would
        // pass through unchanged.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string RunCommand(const std::string& command) {
    std::string out;
    int rc = RunShellCommand(command, &out);
    // A failed command returns its exit code and output as text, which cannot equal the expected
    // JSON, so the failed comparison shows the reason.
    return rc == 0 ? out : "exit " + std::to_string(rc) + ": " + out;
}

std::string RegistryText(LPCWSTR subkey, LPCWSTR name) {
    DWORD type;
    std::vector<BYTE> data;
    if (!GetRaw(subkey, name, &type, &data)) return "<missing>";
    std::u16string s(data.size() / 2, 0);
    memcpy(s.data(), data.data(), s.size() * 2);
    // Cuts at the first terminator, so a value stored with or without one gives the same text. A
    // missing value gives a visible marker instead of an empty string.
    return Utf16ToUtf8(s.substr(0, s.find(u'\0')));
}

// The sections and pairs the reader should find, built from the registry.
std::string ExpectedJson() {
    std::string j =
        "[{\"key\": " + Json("HKEY_CURRENT_USER\\Software\\Kestrin\\Veyra") + ", \"values\": [";
    for (size_t i = 0; i < kExportOrderCount; i++) {
        const StoreOrderEntry& e = kExportOrder[i];
        DWORD type;
        std::vector<BYTE> data;
        std::string value;
        // Text keeps its own quotes here and Json then quotes it again, because the reader reports
        // values as they are written in the file. Numbers are rebuilt from little-endian bytes: 88
        // 13 00 00 becomes dword:00001388.
        if (e.kind == SETTING_TEXT) {
            value = "\"" + RegistryText(SETTINGS_KEY, e.name) + "\"";
        } else if (GetRaw(SETTINGS_KEY, e.name, &type, &data)) {
            char b[32];
            if (e.kind == SETTING_BYTE)
                snprintf(b, sizeof b, "hex:%02x", data[0]);
            else
                snprintf(b, sizeof b, "dword:%08x",
                         data[0] | data[1] << 8 | data[2] << 16 | (unsigned)data[3] << 24);
            value = b;
        }
        j += (i ? ", [" : "[") + Json(Utf16ToUtf8(e.name)) + ", " + Json(value) + "]";
    }
    j += "]}, {\"key\": " + Json("HKEY_CURRENT_USER\\Software\\Kestrin\\Veyra\\Exceptions") +
         ", \"values\": [";
    WCHAR name[16];
    for (int n = 0; n < EXCEPTION_SLOTS; n++) {
        ExceptionValueName(n, name, 16);
        j += (n ? ", [" : "[") + Json(Utf16ToUtf8(name)) + ", " +
             Json("\"" + RegistryText(SETTINGS_EXCEPTIONS_KEY, name) + "\"") + "]";
    }
    j += "]}, {\"key\": " + Json("HKEY_CURRENT_USER\\Software\\Kestrin\\Veyra\\LumoEXE") +
         ", \"values\": [";
    for (int n = 0; n < 2 * LUMOEXE_KINDS; n++) {
        // Each kind has two values, so n = 5 asks for kind 2, value 1.
        LumoExeValueName(n / 2, n % 2, name, 16);
        j += (n ? ", [" : "[") + Json(Utf16ToUtf8(name)) + ", " +
             Json("\"" + RegistryText(SETTINGS_LUMOEXE_KEY, name) + "\"") + "]";
    }
    return j + "]}]\n";
}

TEST_F(Export, TheDefaultSetIsTheFixtureByteForByte) {
    WriteServiceDefaults();
    LoadStoredSettings();
    ASSERT_TRUE(SaveSettings());
    std::string got = FileBytes("veyra Settings.reg");
    // The fixture catches a change of layout or order, while the reader at the end catches a file
    // that disagrees with the registry.
    EXPECT_EQ(got, ReadHostFile(STORE_FIXTURES "/defaults.reg"));
    auto lines = ExportLines(got);
    ASSERT_GT(lines.size(), 106u);
    EXPECT_EQ(lines[3], "\"Autostart\"=hex:01");
    EXPECT_EQ(lines[5], "\"PasswordTime\"=dword:00000000");
    EXPECT_EQ(lines[105], "\"DelayBootUpMS\"=dword:00001388");
    EXPECT_EQ(
        RunCommand("/usr/bin/python3 " STORE_CHECK_SCRIPT " '" + Install() + "veyra Settings.reg'"),
        ExpectedJson());
}

TEST_F(Export, Sections) {
    struct Row {
        const char* what;
        bool exceptions, lumo;
        // The main section takes 106 lines. A further section adds a blank line, its header and
        // its values: two exceptions make 106 + 2 + 2 = 110, and LumoEXE adds 2 + 18 for 130.
        // Without the Exceptions key the expected count stays 106 even though LumoEXE is there.
        size_t lines; // the whole file
    } rows[] = {
        {"only two exceptions", true, true, 106 + 2 + 2 + 2 + 18},
        {"no Exceptions key", false, true, 106},
        {"no LumoEXE key", true, false, 106 + 2 + 2},
    };
    for (const Row& r : rows) {
        // The rows share one phone, so globals and registry are cleared first; otherwise the
        // exceptions of the first row would still be there in the second.
        ResetStoreGlobals();
        GetExeDirectory();
        RegDeleteKeyW(HKEY_CURRENT_USER, SETTINGS_KEY);
        WriteServiceDefaults(false, r.lumo);
        if (r.exceptions) {
            PutSubkeyText(SETTINGS_EXCEPTIONS_KEY, u"ExceptionEXE00", u"a.exe");
            PutSubkeyText(SETTINGS_EXCEPTIONS_KEY, u"ExceptionEXE03", u"b.exe");
        }
        LoadStoredSettings();
        ASSERT_TRUE(SaveSettings()) << r.what;
        auto lines = ExportLines(FileBytes("veyra Settings.reg"));
        EXPECT_EQ(lines.size(), r.lines) << r.what;
        if (r.exceptions) {
            // Guards the indexes up to 109 below. Index 106 is the blank line before the header.
            ASSERT_GE(lines.size(), 110u) << r.what;
            EXPECT_EQ(lines[107], "[HKEY_CURRENT_USER\\Software\\Kestrin\\Veyra\\Exceptions]");
            EXPECT_EQ(lines[108], "\"ExceptionEXE00\"=\"a.exe\"");
            EXPECT_EQ(lines[109], "\"ExceptionEXE03\"=\"b.exe\"");
        }
    }
}

TEST_F(Export, LongAndUnsafeTextsAndNoPassword) {
    WriteServiceDefaults();
    // One backslash and 258 letters make 259 characters, the longest text that fits MAX_PATH with
    // its terminator.
    std::u16string long_path = u"\\" + std::u16string(258, u'p');
    PutText(u"Wallpaper", long_path);
    // Written out as it stands, this text would end its own line and add a second Autostart line.
    // The whole value must be left out and the log must name it.
    PutText(u"WallpaperL", u"\\a\n\"Autostart\"=hex:00");
    PutText(u"LockSound", u"\\My Documents\\lock.wav");
    PutByte(u"PasswordLock", 1);
    BYTE record[PASSWORD_RECORD_BYTES];
    ASSERT_TRUE(MakePasswordRecord(u"2580", record));
    PutRaw(u"SavedPassword", REG_BINARY, record, sizeof record);
    PutByte(u"DebugOn", 1);
    OpenSettingsLogFile(g_settings_log, SETTINGS_LOG_NAME);
    InstallSettingsLog();
    LoadStoredSettings();
    ASSERT_TRUE(SaveSettings());
    CloseLogFile(g_settings_log);
    std::string bytes = FileBytes("veyra Settings.reg");
    auto lines = ExportLines(bytes);
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "\"Wallpaper\"=\"" + Utf16ToUtf8(long_path) + "\""),
        lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\"LockSound\"=\"\\My Documents\\lock.wav\""),
              lines.end())
        << "backslashes as stored";
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find("WallpaperL"), std::string::npos) << l;
        EXPECT_EQ(l.find("SavedPassword"), std::string::npos) << l;
    }
    char hex[3 * PASSWORD_RECORD_BYTES] = {};
    // Two hex digits per hash byte, each call's terminator overwritten by the next. The search
    // below uses the first 16 digits, which are the first eight hash bytes, over all lines joined
    // so that a line break cannot hide them.
    for (size_t i = 0; i < PASSWORD_HASH_BYTES; i++)
        snprintf(hex + 2 * i, 3, "%02x", record[1 + PASSWORD_SALT_BYTES + i]);
    std::string text;
    for (const std::string& l : lines)
        text += l;
    EXPECT_EQ(text.find(std::string(hex, 16)), std::string::npos);
    EXPECT_EQ(std::string(bytes).find(std::string((const char*)record + 17, 8)), std::string::npos);
    std::string log = FileBytes("veyra Settings.log");
    std::u16string want = u"Left out WallpaperL: control character";
    std::string want_bytes((const char*)want.data(), want.size() * 2);
    EXPECT_NE(log.find(want_bytes), std::string::npos);
    // The log file is closed by now, so the global hook must not outlive this test.
    g_common_host.log = nullptr;
}

TEST_F(Export, AReadOnlyExportLeavesTheSaveWhole) {
    WriteServiceDefaults();
    LoadStoredSettings();
    ASSERT_TRUE(SaveSettings());
    // The first save has to create the file before it can be made read-only. The second save then
    // cannot rewrite it, yet it must still succeed and store the changed ShowBattery in the
    // registry.
    ASSERT_TRUE(
        SetFileAttributesW(u"\\Program Files\\Veyra\\veyra Settings.reg", FILE_ATTRIBUTE_READONLY));
    std::string before = FileBytes("veyra Settings.reg");
    CopyValuesToItems();
    StandInSetItem(u"ShowBattery", 2);
    EXPECT_TRUE(SaveSettings());
    DWORD type;
    std::vector<BYTE> data;
    ASSERT_TRUE(GetRaw(SETTINGS_KEY, u"ShowBattery", &type, &data));
    EXPECT_EQ(data, std::vector<BYTE>{2});
    EXPECT_EQ(FileBytes("veyra Settings.reg"), before);
}

TEST_F(Export, ClosingTwiceClosesOnce) {
    TextFile f;
    OpenTextFile(f, u"theme.reg");
    ASSERT_NE(f.file, (HANDLE)0);
    HANDLE h = f.file;
    WriteRegByteLine(f, u"TextSize", 2);
    // Closing clears the stored handle, which is what makes the second close harmless. The copy in
    // h shows that the handle itself was really closed.
    CloseAndClearTextFile(f);
    EXPECT_EQ(f.file, (HANDLE)0);
    CloseTextFile(f); // nothing left to close
    EXPECT_FALSE(CloseHandle(h)) << "the handle was closed by the first close";
    auto lines = ExportLines(FileBytes("theme.reg"));
    EXPECT_EQ(lines, std::vector<std::string>{"\"TextSize\"=hex:02"});
}

} // namespace
