// Images from the phone's files.
#include "imaging_test_util.h"

#include "ipc/link.h"
#include "test_files.h"

#include <filesystem>

class Files : public ImagingTest {
  protected:
    // The phone's root is the fs folder inside the temporary one, so \Pictures\Wall.PNG is
    // folder/fs/Pictures/Wall.PNG on the host.
    void SetUp() override {
        ImagingTest::SetUp();
        folder = TestMakeTempFolder("imaging");
        ASSERT_FALSE(folder.empty());
        std::filesystem::create_directories(folder + "/fs/Pictures");
        LinkSetDeviceFolder(folder);
    }
    void TearDown() override {
        // The base class goes first: the factory is released and the live objects counted while
        // the files still exist.
        ImagingTest::TearDown();
        std::filesystem::remove_all(folder);
    }
    std::string folder;
};

TEST_F(Files, ImagesFromPhonePaths) {
    ASSERT_TRUE(WriteBytes(folder + "/fs/Pictures/Wall.PNG",
                           PngBytes(SolidPicture(6, 4, 0xFF445566), false)));
    // This file opens normally but holds no picture, which separates a missing codec from a file
    // error.
    ASSERT_TRUE(WriteBytes(folder + "/fs/Pictures/notes.txt", Bytes{'h', 'i'}));
    IImage* image = nullptr;
    // Phone paths match without regard to case.
    ASSERT_EQ(factory->CreateImageFromFile(u"\\pictures\\wall.png", &image), S_OK);
    ImageInfo info{};
    image->GetImageInfo(&info);
    EXPECT_EQ(info.Width, 6u);
    EXPECT_EQ(Pixels(image), std::vector<uint32_t>(24, 0xFF445566));
    image->Release();
    EXPECT_EQ(factory->CreateImageFromFile(u"\\Pictures\\missing.png", &image),
              (HRESULT)0x80070002); // the file's error, as an HRESULT
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(factory->CreateImageFromFile(u"\\Pictures\\notes.txt", &image), IMGERR_CODECNOTFOUND);
    // A folder is not a readable file: the result wraps Win32 error 5, access denied.
    EXPECT_EQ(factory->CreateImageFromFile(u"\\Pictures", &image), (HRESULT)0x80070005);
}
