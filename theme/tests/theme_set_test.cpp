// Checks the two generated picture sets against the picture table: what the programs load
// must be there, decode, have its exact size, and keep the geometry the loaders rely on.
#include "image_read.h"
#include "picture_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace theme;

namespace {

// A decoded picture with its table entry in design pixels; multiply by scale to compare with the
// image.
struct Loaded {
    PictureFile picture;
    int scale;
    DecodedImage image;
};

// Every picture of both sets, decoded once for the whole suite.
class ThemeSet : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        for (int scale : kScales) {
            for (const PictureFile& p : all_pictures()) {
                Loaded l{p, scale, {}};
                std::string error;
                // A failed read doesn't stop the loading. Its message is kept for the first test
                // to report, and the other tests walk just the pictures that did decode.
                if (!read_picture(path_of(scale, p.path), l.image, error))
                    failures().push_back(error);
                else
                    loaded().push_back(std::move(l));
            }
        }
    }
    static std::string path_of(int scale, const std::string& relative) {
        return std::string(THEME_OUTPUT_DIR) + "/" + scale_folder(scale) + "/" + relative;
    }
    static std::vector<Loaded>& loaded() {
        // A local static is created on first use and shared by all tests, since gtest makes a new
        // fixture object for each one.
        static std::vector<Loaded> all;
        return all;
    }
    static std::vector<std::string>& failures() {
        static std::vector<std::string> all;
        return all;
    }
    // The reference points into the shared list, so it stays valid as long as nothing is added
    // after the suite's set-up. A picture that failed to decode ends up in the throw, which gtest
    // reports as a failure of the calling test.
    static const Loaded& find(int scale, const std::string& path) {
        for (const Loaded& l : loaded())
            if (l.scale == scale && l.picture.path == path) return l;
        throw std::runtime_error(path + " was not loaded");
    }
};

uint8_t alpha(const DecodedImage& image, int x, int y) {
    return image.pixel(x, y)[3];
}

// The region must lie inside the image, because pixel() does no bounds check. One pixel with any
// alpha above zero is enough.
bool region_has_visible_pixel(const DecodedImage& image, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (alpha(image, x, y) > 0) return true;
    return false;
}

// Fraction of the region's pixels that are fully opaque / fully transparent.
double share_with_alpha(const DecodedImage& image, int x0, int y0, int w, int h, uint8_t a) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            n += alpha(image, x, y) == a;
    // Needs a non-empty region. When every pixel matches, n equals w * h and the quotient is
    // exactly 1.0, so callers can compare with EXPECT_EQ.
    return double(n) / (w * h);
}

TEST_F(ThemeSet, EveryPictureIsPresentDecodesAndHasItsExactSize) {
    // Unreadable files surface here; the loop below sees only the decoded ones.
    for (const std::string& f : failures())
        ADD_FAILURE() << f;
    for (const Loaded& l : loaded()) {
        const PictureFile& p = l.picture;
        SCOPED_TRACE(scale_folder(l.scale) + "/" + p.path);
        EXPECT_EQ(l.image.width, p.width * l.scale);
        EXPECT_EQ(l.image.height, p.height * l.scale);
        // Only opaque pictures may lack alpha: without it the loader colour-keys the picture.
        EXPECT_EQ(l.image.has_alpha, (p.flags & kOpaque) == 0);
    }
}

TEST_F(ThemeSet, FramesSplitEvenlyAreDrawnAndFitTheirByteFields) {
    for (const Loaded& l : loaded()) {
        const PictureFile& p = l.picture;
        const DecodedImage& im = l.image;
        SCOPED_TRACE(scale_folder(l.scale) + "/" + p.path);
        const bool rows = p.flags & kRowFrames;
        // Stacked frames divide the height, side-by-side frames the width. For gfx/vcbar.png at
        // scale 2 that is 64 / 4 = 16 rows a frame.
        const int extent = rows ? im.height : im.width;
        ASSERT_EQ(extent % p.frames, 0) << "frames must share the image exactly";
        const int frame = extent / p.frames;
        // The limit applies to the scaled size, so the larger set decides: gfx/buttonG.png is 240
        // / 2 = 120 wide a frame at scale 1 and 240 at scale 2, just within a byte.
        if (p.flags & (kByteFrame | kRowFrames)) {
            EXPECT_LT(frame, 256);
        }
        if (p.flags & kByteWidth) {
            EXPECT_LT(im.width, 256);
        }
        for (int f = 0; f < p.frames; ++f) {
            bool visible = rows ? region_has_visible_pixel(im, 0, f * frame, im.width, frame)
                                : region_has_visible_pixel(im, f * frame, 0, frame, im.height);
            // Works both ways: a normal picture may not have a single empty frame, and a kBlank
            // one may not have a single visible pixel.
            EXPECT_EQ(visible, (p.flags & kBlank) == 0) << "frame " << f;
        }
    }
}

TEST_F(ThemeSet, OnePixelStripsAreIdenticalInEveryColumn) {
    int strips = 0;
    for (const Loaded& l : loaded()) {
        if (!(l.picture.flags & kOnePixelStrip)) continue;
        ++strips;
        const DecodedImage& im = l.image;
        SCOPED_TRACE(scale_folder(l.scale) + "/" + l.picture.path);
        // Comparing each column with column 0 over all four bytes, alpha included, proves that all
        // columns are equal. The first mismatch ends the test, which avoids one message per pixel.
        for (int y = 0; y < im.height; ++y)
            for (int x = 1; x < im.width; ++x)
                ASSERT_TRUE(std::equal(im.pixel(x, y), im.pixel(x, y) + 4, im.pixel(0, y)))
                    << "column " << x << " row " << y;
    }
    // The table has two strips, each expected in both sets, so four in total. This keeps the loop
    // from passing with nothing checked, and the 2 has to change when a strip is added to or
    // removed from the table.
    EXPECT_EQ(strips, 2 * int(std::size(kScales)));
}

TEST_F(ThemeSet, StatusStripsLeaveTheBatteryCavityAndHoldTheLevelRows) {
    for (int k : kScales) {
        SCOPED_TRACE(scale_folder(k));
        // The lock screen fills x 3..17, y 5..11 of the outline cell; the settings program and
        // the browser fill x 2..18, y 4..12 of theirs with rows cut from x 132 of the strip.
        const DecodedImage& lock = find(k, "gfx/system.png").image;
        // Start and size, not start and end: x 3..17 becomes 14 wide and y 5..11 becomes 6 high,
        // all times k. Each pixel there must have alpha 0.
        EXPECT_EQ(share_with_alpha(lock, 3 * k, 5 * k, 14 * k, 6 * k, 0), 1.0);
        const DecodedImage& settings = find(k, "gfx/stsystem.png").image;
        EXPECT_EQ(share_with_alpha(settings, 2 * k, 4 * k, 16 * k, 8 * k, 0), 1.0);
        // This block covers the full strip height and includes column 140, sampled below. Its
        // alpha is settled here, so the comparison that follows needs just the three colour bytes.
        EXPECT_EQ(share_with_alpha(settings, 132 * k, 0, 16 * k, 16 * k, 255), 1.0);
        // The low-level rows must look different from the normal ones.
        EXPECT_FALSE(std::equal(settings.pixel(140 * k, 4 * k), settings.pixel(140 * k, 4 * k) + 3,
                                settings.pixel(140 * k, 12 * k)));
    }
}

TEST_F(ThemeSet, ClockHandsTurnClockwiseAboutTheCentre) {
    for (int k : kScales) {
        for (const char* hand : {"ch", "cm", "cs"}) {
            SCOPED_TRACE(scale_folder(k) + " " + hand);
            const DecodedImage& up = find(k, std::string("gfx/aclock/") + hand + "0.png").image;
            const DecodedImage& late = find(k, std::string("gfx/aclock/") + hand + "14.png").image;
            // Scale 1 gives c = 60 and r = 24, so position 0 is probed at (60, 36) and position 14
            // at (84, 58). The two rows up from the centre follow the 6 degrees still missing to
            // the horizontal: 24 x tan 6° is about 2.5.
            const int c = up.width / 2, r = up.width / 5;
            EXPECT_GT(alpha(up, c, c), 0) << "pivot";
            EXPECT_GT(alpha(up, c, c - r), 0) << "position 0 points up";
            // Position 14 is 84 degrees clockwise: towards three o'clock.
            EXPECT_GT(alpha(late, c + r, c - r / 10), 0);
            // The spot where position 0 is drawn must be empty by now, which shows that the hand
            // has really turned.
            EXPECT_EQ(alpha(late, c, c - r), 0);
        }
    }
}

TEST_F(ThemeSet, SetsHoldOnlyTablePicturesAndNoNamesDifferingByCase) {
    // Built once for both sets, as the relative paths do not depend on the scale.
    std::set<std::string> wanted;
    for (const PictureFile& p : all_pictures())
        wanted.insert(p.path);
    for (int k : kScales) {
        fs::path root = path_of(k, "");
        std::map<std::string, std::string> folded;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            // generic_string gives forward slashes on every platform, matching the table's paths.
            std::string relative = fs::relative(entry.path(), root).generic_string();
            EXPECT_TRUE(wanted.count(relative)) << scale_folder(k) << "/" << relative;
            std::string lower = relative;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            // The phone resolves names without regard to case: twins would shadow each other.
            auto [it, inserted] = folded.emplace(lower, relative);
            // On a clash emplace keeps the earlier entry, so it->second names the file met first.
            EXPECT_TRUE(inserted) << relative << " and " << it->second;
        }
    }
}

} // namespace
