// The list must follow the generated default theme, or a fresh install would not start.
#include "theme_files.h"

#include "picture_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The cast keeps only the low part of each character, which is enough for ASCII picture names.
static std::string Narrow(const WCHAR* text) {
    std::string out;
    for (; *text; ++text)
        out += (char)*text;
    return out;
}

TEST(ThemeFiles, EqualTheRequiredPicturesOfTheDefaultThemeInOrder) {
    std::vector<std::string> required;
    for (const theme::Picture& p : theme::kPictures) {
        if (p.flags & theme::kRequired) required.push_back(p.path);
    }
    // An assertion, not an expectation: the loop below would index past the end of a shorter
    // vector.
    ASSERT_EQ(required.size(), (size_t)THEME_FILE_COUNT);
    for (int i = 0; i < THEME_FILE_COUNT; ++i) {
        // The list is relative to gfx, so "topbar.png" is compared as "gfx/topbar.png".
        EXPECT_EQ("gfx/" + Narrow(kThemeFiles[i]), required[i]) << "entry " << i;
    }
}

TEST(ThemeFiles, ImageListEndsBeforeThePlayButton) {
    EXPECT_EQ(Narrow(ThemeImageList[THEME_IMAGE_LIST_COUNT - 1]), "smenu.png");
    EXPECT_EQ(Narrow(kThemeFiles[THEME_IMAGE_LIST_COUNT]), "pbutton.png");
}
