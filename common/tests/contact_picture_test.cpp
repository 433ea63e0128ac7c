// Contact pictures from the phone's contact store, fitted to their boxes.
#include "com/com.h"
#include "common/contact_picture.h"
#include "common/image_load.h"
#include "picture_files.h"
#include "pim/pim.h"
#include "test_display.h"
#include "test_phone.h"

#include <gtest/gtest.h>

namespace {

struct ContactFixture : ::testing::Test {
    TestPhone phone;
    Display d;
    int com = 0; // the imaging factory's own initialisation stays for the process
    void SetUp() override {
        ASSERT_TRUE(TestPhoneStart(phone));
        // Creating the factory comes before the count is taken; otherwise its lasting
        // initialisation would look like a leak in the tests that compare with com.
        ASSERT_NE(GetImagingFactory(), nullptr);
        com = ComThreadInitCount();
        MakeTestDisplay(d, 480, 800);
        // The three shapes are 4:3, 2:1 and 1:2, which lets a test tell a limit by width from one
        // by height. Each is a single colour, so any one pixel shows which picture was loaded.
        Add("Wide", "5550001", SolidPicture(640, 480, 0xFF0000FF));
        Add("Flat", "5550002", SolidPicture(100, 50, 0xFF00FF00));
        Add("Tall", "5550003", SolidPicture(50, 100, 0xFFFF0000));
        ASSERT_EQ(TestPhoneCtl(phone, {"contact", "add", "Nopic", "5550004"}), 0);
    }
    void TearDown() override { TestPhoneStop(phone); }
    // Writes the picture into the phone's folder first, since the contact command is given the
    // path of the file.
    void Add(const std::string& name, const std::string& number, const TestPicture& p) {
        std::string file = phone.folder + "/" + name + ".png";
        ASSERT_TRUE(WriteBytes(file, PngBytes(p, false)));
        ASSERT_EQ(TestPhoneCtl(phone, {"contact", "add", name, number, file}), 0);
    }
};

} // namespace

typedef ContactFixture ContactPictures;

TEST_F(ContactPictures, BoxesByKind) {
    // The fitted size keeps the 4:3 shape. In a 96 box the width limits: 96 × 72. On the turned
    // 800 × 480 screen the height limits: 640 × 480, and 320 × 240 in the half of 400 × 240. The
    // spaced and bracketed numbers must find the same contact as the plain one.
    const struct {
        BYTE turn, kind;
        const char16_t* number;
        LONG size, w, h;
    } cases[] = {
        {0, 2, u"5550001", 96, 96, 72},
        {0, 3, u"555 0001", 0, 240, 180},   // half the screen: 240 × 400
        {0, 1, u"(555) 0001", 0, 480, 360}, // the screen
        // A turned screen: the logical size is already turned (800 × 480).
        {1, 1, u"5550001", 0, 640, 480},
        {1, 3, u"5550001", 0, 320, 240},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "turn " << (int)c.turn << " kind " << (int)c.kind);
        MakeTestDisplay(d, 480, 800, c.turn);
        Image img;
        ASSERT_TRUE(LoadContactPicture(img, d, c.kind, c.number, c.size));
        EXPECT_EQ(img.width, c.w);
        EXPECT_EQ(img.height, c.h);
        // Pure blue in 5-6-5, the colour of the Wide picture.
        EXPECT_EQ(img.pixels[0], 0x001F);
        EXPECT_EQ(ComThreadInitCount(), com) << "COM is left as it was found";
    }
}

TEST_F(ContactPictures, SizedPicturesTakeTheWidth) {
    Image img;
    // The size fixes the width alone: 100 × 50 becomes 48 × 24, and the 50 × 100 picture below
    // becomes 48 × 96, taller than 48. Asking for "tall" also shows that the case of the name does
    // not matter.
    ASSERT_TRUE(LoadContactPictureSized(img, d, u"Flat", 48, FMCF_FINDFILEAS));
    EXPECT_EQ(img.width, 48);
    EXPECT_EQ(img.height, 24);
    ASSERT_TRUE(LoadContactPictureSized(img, d, u"tall", 48, FMCF_FINDFILEAS));
    EXPECT_EQ(img.width, 48);
    EXPECT_EQ(img.height, 96);
}

TEST_F(ContactPictures, NoPictureNoMatchNoStore) {
    Image img;
    // An odd size and a known fill, so that a failed load which touched the Image would be
    // noticed.
    ASSERT_TRUE(CreateBlankImage(img, d, 7, 5, 0x33, FALSE, 0));
    EXPECT_FALSE(LoadContactPicture(img, d, 2, u"5550004", 96)); // a contact without picture
    EXPECT_EQ(img.width, 7);
    EXPECT_EQ(img.pixels[0], 0x3333) << "the Image keeps what it had";
    EXPECT_FALSE(LoadContactPicture(img, d, 2, u"5559999", 96));
    EXPECT_FALSE(LoadContactPictureSized(img, d, u"Nobody", 48, FMCF_FINDFILEAS));
    EXPECT_EQ(img.width, 7);
    EXPECT_EQ(ComThreadInitCount(), com);
    // Without the phone the logon fails: still false, and COM is balanced all the same.
    TestPhoneKill(phone);
    // This contact does have a picture, so the failure can only come from the phone being gone.
    EXPECT_FALSE(LoadContactPicture(img, d, 2, u"5550001", 96));
    EXPECT_EQ(ComThreadInitCount(), com);
}
