// What the store's tests share: a phone with the install folder, the store's globals
// reset, registry helpers, the registry dump, and an answerer for message boxes.
#pragma once

#include "device_queries.h"
#include "settings_log.h"
#include "store_ui.h"
#include "store_values.h"

#include "file/files.h"
#include "registry/registry.h"
#include "test_phone.h"
#include "text/utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The fixture and helpers let a test set up the registry, run the store's code and look at what it
// left. The Put helpers write raw values under the settings key, the code under test moves them to
// and from g_values, and GetRaw, Dump and FileBytes read the outcome back. The store's globals
// live as long as the process, so SetUp resets them for each test. A test that expects a message
// box needs a BoxAnswerer in scope before the call that shows it, since its thread gives the
// answer.
struct StorePhone : ::testing::Test {
    ScopedTestPhone phone;
    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        // CreateDirectoryW makes one level at a time, so the parent comes first. Its result is not
        // checked; only the install folder has to be new.
        CreateDirectoryW(u"\\Program Files", nullptr);
        ASSERT_TRUE(CreateDirectoryW(u"\\Program Files\\Veyra", nullptr));
        ResetStoreGlobals();
        GetExeDirectory();
        g_values.VibrationLED = FindVibrationLed();
    }
    std::string Install() const { return phone.phone.folder + "/fs/Program Files/Veyra/"; }
    // Returns what the command printed, so it serves both to change the phone and to read its
    // state.
    std::string Ctl(const std::vector<std::string>& args) {
        std::string out;
        TestPhoneCtl(phone.phone, args, &out);
        return out;
    }
    std::string Dump() { return Ctl({"reg", "dump", "HKCU\\Software\\Kestrin\\Veyra"}); }
    std::string FileBytes(const std::string& name) {
        std::ifstream f(Install() + name, std::ios::binary);
        if (!f) return "<none>";
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
};

// Creates the key when it is missing, so a test that needs a first run must not call it. The
// caller closes the handle.
inline HKEY OpenSettingsKey() {
    HKEY key = 0;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
}

inline void PutRaw(LPCWSTR name, DWORD type, const void* data, DWORD size) {
    HKEY key = OpenSettingsKey();
    EXPECT_EQ(RegSetValueExW(key, name, 0, type, (const BYTE*)data, size), ERROR_SUCCESS);
    RegCloseKey(key);
}
inline void PutByte(LPCWSTR name, BYTE v) {
    PutRaw(name, REG_BINARY, &v, 1);
}
inline void PutDword(LPCWSTR name, DWORD v) {
    PutRaw(name, REG_DWORD, &v, 4);
}
// A text without its terminator, as the settings program and the service write them.
inline void PutText(LPCWSTR name, const std::u16string& text, bool with_nul = false) {
    // The registry counts bytes: 19 characters take 38, or 40 with the zero. c_str() has a zero
    // after the text, so reading one unit more is in bounds.
    PutRaw(name, REG_SZ, text.c_str(), (DWORD)((text.size() + (with_nul ? 1 : 0)) * 2));
}

// Type and bytes of a value; false when it is missing.
inline bool GetRaw(LPCWSTR subkey, LPCWSTR name, DWORD* type, std::vector<BYTE>* data) {
    HKEY key = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    // The first query, without a buffer, only asks for the size; the second fetches the bytes.
    LONG e = RegQueryValueExW(key, name, nullptr, type, nullptr, &size);
    if (e == ERROR_SUCCESS) {
        data->assign(size, 0);
        e = RegQueryValueExW(key, name, nullptr, type, data->data(), &size);
    }
    RegCloseKey(key);
    return e == ERROR_SUCCESS;
}

inline bool HasValue(LPCWSTR name) {
    DWORD type;
    std::vector<BYTE> data;
    return GetRaw(SETTINGS_KEY, name, &type, &data);
}

// Answers every message box that appears with ok, keeping the lines `devicectl msgbox`
// listed them with, until it goes away.
struct BoxAnswerer {
    // Held by reference and used by the thread, so the phone must outlive the answerer.
    TestPhone& phone;
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::vector<std::string> boxes;
    std::thread worker;
    explicit BoxAnswerer(TestPhone& p) : phone(p) {
        worker = std::thread([this] {
            std::string last;
            while (!stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5)); // poll interval
                std::string out;
                TestPhoneCtl(phone, {"msgbox"}, &out);
                std::istringstream s(out);
                std::string line;
                // No output means that no box is showing, and the loop polls again.
                if (std::getline(s, line) && !line.empty()) {
                    std::string id = line.substr(0, line.find(' '));
                    if (id == last) continue; // not yet gone after the answer
                    last = id;
                    {
                        std::lock_guard<std::mutex> g(lock);
                        // The line is kept before the box is answered. Once the call that showed
                        // the box returns, Boxes() therefore already has it.
                        boxes.push_back(line);
                    }
                    TestPhoneCtl(phone, {"msgbox", "answer", id, "ok"});
                }
            }
        });
    }
    ~BoxAnswerer() {
        // The thread sees the flag at its next pass. It must be joined here, because destroying a
        // running std::thread ends the process.
        stop = true;
        worker.join();
    }
    // Returns a copy made under the lock, as the thread may be adding a line at the same time.
    std::vector<std::string> Boxes() {
        std::lock_guard<std::mutex> g(lock);
        return boxes;
    }
};

inline void PutSubkeyText(LPCWSTR subkey, LPCWSTR name, const std::u16string& text) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)text.c_str(), (DWORD)(text.size() * 2));
    RegCloseKey(key);
}

// What the service writes into a new key on a phone with two LEDs: every default, the
// six exceptions and fourteen free slots, eighteen empty LumoEXE values.
inline void WriteServiceDefaults(bool exceptions = true, bool lumo = true) {
    for (size_t i = 0; i < kSettingCount; i++) {
        const SettingDef& d = kSettings[i];
        // Settings the service neither creates nor restores stay missing, as they would on the
        // phone.
        if (d.service != SERVICE_CREATES && d.service != SERVICE_RESTORES) continue;
        if (d.kind == SETTING_BYTE)
            PutByte(d.name, SettingNameEquals(d.name, u"VibrationLED") ? 1 : (BYTE)d.value);
        else if (d.kind == SETTING_DWORD)
            PutDword(d.name, d.value);
        else if (d.kind == SETTING_TEXT)
            PutText(d.name, d.text ? d.text : u"");
    }
    WCHAR name[16];
    for (int n = 0; exceptions && n < EXCEPTION_SLOTS; n++) {
        ExceptionValueName(n, name, 16);
        PutSubkeyText(SETTINGS_EXCEPTIONS_KEY, name, kExceptionDefaults[n]);
    }
    // Each kind has two values, one for the program and one for its parameters.
    for (int n = 0; lumo && n < LUMOEXE_KINDS; n++)
        for (bool parameters : {false, true}) {
            LumoExeValueName(n, parameters, name, 16);
            PutSubkeyText(SETTINGS_LUMOEXE_KEY, name, u"");
        }
}
