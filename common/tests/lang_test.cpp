// The lang.ini reader over a UTF-16 file.
#include "common/lang.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Round trip of strings through a temporary file: one helper writes UTF-16 text behind a
// byte-order mark, the other looks a key up with u"day" as the fallback. Lookups share one open
// file, so a key must be found wherever the previous search stopped.
FILE* LangFile(const std::u16string& text) {
    FILE* f = tmpfile();
    fwrite("\xFF\xFE", 1, 2, f);
    fwrite(text.data(), 2, text.size(), f);
    return f;
}

std::u16string Read(FILE* f, const WCHAR* key, int size = 64) {
    WCHAR buf[64];
    ReadLangString(f, key, buf, u"day", size);
    return buf;
}

TEST(Lang, FirstLineWithTheKey) {
    FILE* f = LangFile(u"x=1\r\ns_Day=Tag\r\ns_Empty=\r\ns_Day=Zwei\r\ns_Long="
                       u"abcdefghijklmnopqrst\r\n");
    EXPECT_EQ(Read(f, u"s_Day="), u"Tag");
    EXPECT_EQ(Read(f, u"s_Empty="), u"");
    EXPECT_EQ(Read(f, u"s_None="), u"day");
    // The size counts the terminator, so 10 leaves nine letters.
    EXPECT_EQ(Read(f, u"s_Long=", 10), u"abcdefghi");
    EXPECT_EQ(Read(nullptr, u"s_Day="), u"day");
    EXPECT_EQ(Read(nullptr, u"s_Day=", 2), u"d");
    fclose(f);
}

TEST(Lang, LastLineWithoutEnding) {
    FILE* f = LangFile(u"s_Hour=Stunde");
    EXPECT_EQ(Read(f, u"s_Hour="), u"Stunde");
    fclose(f);
}

} // namespace
