// A phone with an installed theme for the theme, language and exception tests: fake
// pictures (a PNG signature and a few bytes), archives from the raw builder, file hashes.
#pragma once

#include "store_phone.h"

#include "settings/zip/tests/raw_zip.h"
#include "theme_files.h"

#include "registry/state.h"
#include "text/wstring.h"

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

inline RawEntry E(const std::string& name, const std::string& data) {
    RawEntry e;
    e.name = name;
    e.data = data;
    return e;
}

inline std::string FakePng(const std::string& tag) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + tag;
}

struct ThemePhone : StorePhone {
    void Put(const std::string& rel, const std::string& bytes) {
        fs::path p = Install() + rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    bool Has(const std::string& rel) { return fs::exists(Install() + rel); }
    // Whether "veyra Settings.log" (UTF-16LE) holds text.
    bool Logged(const std::string& text) {
        std::string log = FileBytes("veyra Settings.log");
        std::u16string wide;
        for (size_t i = 0; i + 1 < log.size(); i += 2)
            wide += char16_t((unsigned char)log[i] | ((unsigned char)log[i + 1] << 8));
        return Utf16ToUtf8(wide).find(text) != std::string::npos;
    }
    // The 44 pictures tagged with tag, then pad files up to count.
    void MakeGfx(const std::string& tag, int count = THEME_FILE_COUNT) {
        for (int i = 0; i < THEME_FILE_COUNT; i++)
            Put("gfx/" + Utf16ToUtf8(kThemeFiles[i]), FakePng(tag));
        for (int i = THEME_FILE_COUNT; i < count; i++)
            Put("gfx/pad" + std::to_string(i) + ".png", FakePng(tag));
    }
    // Every file below folder (relative names, "/" separators) with its bytes.
    std::map<std::string, std::string> Tree(const std::string& folder) {
        std::map<std::string, std::string> out;
        fs::path root = Install() + folder;
        if (!fs::exists(root)) return out;
        for (auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) {
                std::string rel = fs::relative(e.path(), root).generic_string();
                std::ifstream f(e.path(), std::ios::binary);
                std::stringstream ss;
                ss << f.rdbuf();
                out[rel] = ss.str();
            }
        return out;
    }
};

// A package as the suite writes one: the 44 pictures, a clock folder and theme.reg.
inline RawArchive ThemeArchive(const std::string& tag, const std::string& reg) {
    RawArchive a;
    for (int i = 0; i < THEME_FILE_COUNT; i++)
        a.entries.push_back(E("gfx/" + Utf16ToUtf8(kThemeFiles[i]), FakePng(tag)));
    a.entries.push_back(E("gfx/clock/0.png", FakePng(tag + "0")));
    a.entries.push_back(E("theme.reg", reg));
    return a;
}

inline std::string Utf16File(const std::u16string& text) {
    std::string out = "\xFF\xFE";
    for (char16_t c : text) {
        out += char(c & 0xFF);
        out += char(c >> 8);
    }
    return out;
}
