// One phone with the suite installed for the tests of a binary, and the globals pointed
// at its install folder with a back buffer of the phone's screen size.
#pragma once

#include "lock_test_support.h"
#include "test_phone.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

struct PhoneTheme : ::testing::Test {
    static ScopedTestPhone* phone;
    static void SetUpTestSuite() { phone = new ScopedTestPhone("default", true); }
    static void TearDownTestSuite() {
        delete phone;
        phone = nullptr;
    }
    void TearDown() override { ResetLockGlobals(g_lock); }

    static std::string Install() { return phone->phone.folder + "/fs/Program Files/Veyra"; }
    static std::string Gfx(const std::string& name) { return Install() + "/gfx/" + name; }

    LockGlobals& Start(LONG w = 480, LONG h = 800) {
        EXPECT_TRUE(phone->ok);
        LockGlobals& g = UseTestGlobals(w, h);
        std::u16string dir = u"\\Program Files\\Veyra";
        std::copy(dir.begin(), dir.end(), g.InstallDir);
        g.InstallDir[dir.size()] = 0;
        return g;
    }
};
inline ScopedTestPhone* PhoneTheme::phone = nullptr;

// Moves a theme file out of the way for the life of the object.
struct HiddenFile {
    std::string path;
    explicit HiddenFile(const std::string& p) : path(p) {
        std::filesystem::rename(path, path + ".away");
    }
    ~HiddenFile() {
        std::error_code ec;
        std::filesystem::rename(path + ".away", path, ec);
    }
};

// A UTF-16 language file with these lines.
inline void WriteLangFile(const std::string& path, const std::u16string& lines) {
    std::ofstream out(path, std::ios::binary);
    std::u16string text = u"\xFEFF" + lines;
    out.write((const char*)text.data(), (std::streamsize)(text.size() * 2));
}
