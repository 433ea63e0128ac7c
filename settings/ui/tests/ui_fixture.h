// The settings pages in-process on a phone with the suite installed: fresh globals, the
// program folder, a screenless display of 480 x 800 and the pages behind the store.
#pragma once

#include "settings_globals.h"
#include "settings_shell.h"
#include "settings_table.h"
#include "page_operations.h"

#include "common/image_load.h"
#include "common/tests/test_display.h"
#include "registry/state.h"
#include "test_phone.h"
#include "text/wstring.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

inline void PrepareUi() {
    ResetSettingsGlobals();
    StringCchCopyW(g_store.ProgramFolder, MAX_PATH, u"\\Program Files\\Veyra");
    MakeTestDisplay(g_settings.display, 480, 800);
    g_settings.ui.ScreenWidth = 480;
    g_settings.ui.ScreenHeight = 800;
    g_settings.ui.HalfScreenHeight = 400;
    g_settings.ui.RowHeight = 60;
    InstallStoreUi();
}

inline std::string InstallFolder(const TestPhone& p) {
    return p.folder + "/fs/Program Files/Veyra";
}

// A UTF-16LE text file of the phone (lines end CR LF).
inline void WriteUtf16File(const std::string& path, const std::u16string& text) {
    std::ofstream out(path, std::ios::binary);
    out.put((char)0xFF).put((char)0xFE);
    for (char16_t c : text)
        out.put((char)(c & 0xFF)).put((char)(c >> 8));
}

inline void SetSetting(LPCWSTR name, LPCWSTR text) {
    RegistrySetString(HKEY_CURRENT_USER, SETTINGS_KEY, name, text);
}

inline std::u16string Str(const WCHAR* text) {
    return std::u16string(text);
}

class UiTest : public ::testing::Test {
  protected:
    ScopedTestPhone phone{"default", true};
    void SetUp() override {
        ASSERT_TRUE(phone.ok);
        ASSERT_NE(GetImagingFactory(), nullptr);
        PrepareUi();
    }
    SettingsItem& Row(int category, int item) { return g_settings.table.items[category][item]; }
    // The texts, then the table, as the start-up builds them.
    void Build() {
        LoadUiTexts();
        BuildSettingsTable();
    }
};
