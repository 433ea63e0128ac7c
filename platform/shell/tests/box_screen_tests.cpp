// Message boxes on the screenshot: drawn over the dimmed screen while open, answered by
// a click on a button, gone (the screen memory again) once answered.
#include "shell/box_picture.h"

#include "base/errors.h"
#include "imaging/codecs.h"
#include "ipc/link.h"
#include "screen/screen.h"
#include "screen/screen_page.h"
#include "test_phone.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

namespace {

// The screenshot `devicectl screenshot` saves, back in RGB565.
std::vector<uint16_t> Screenshot(TestPhone& phone) {
    // A failed tool run or an unreadable picture gives an empty vector, which the size and content
    // checks of the test then turn down.
    std::string png = phone.folder + "/shot.png";
    if (TestPhoneCtl(phone, {"screenshot", png}) != 0) return {};
    std::ifstream f(png, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                               std::istreambuf_iterator<char>());
    Raster r;
    if (!PngDecode(bytes.data(), bytes.size(), &r)) return {};
    std::vector<uint16_t> out;
    // The low bits of the 8-bit channels are dropped: 0xFF8040 gives red 31, green 32 and blue 8,
    // packed as 0xFC08.
    for (uint32_t p : r.argb)
        out.push_back((uint16_t)((((p >> 16) & 0xFF) >> 3) << 11 | (((p >> 8) & 0xFF) >> 2) << 5 |
                                 ((p & 0xFF) >> 3)));
    return out;
}

// Halves the three channels of an RGB565 pixel at once. The shift pushes the lowest bit of red
// into green and that of green into blue; the mask 0x7BEF clears those two places and the top bit,
// so 0xFFFF becomes 0x7BEF.
uint16_t Dimmed(uint16_t p) {
    return (uint16_t)((p >> 1) & 0x7BEF);
}

// The text before the first space of the tool's output. It stays empty while nothing is printed,
// which the test takes as "no box yet".
std::string OpenBoxId(TestPhone& phone) {
    std::string out;
    TestPhoneCtl(phone, {"msgbox"}, &out);
    return out.substr(0, out.find(' '));
}

TEST(BoxScreen, AnOpenBoxIsDrawnOverTheDimmedScreen) {
    ScopedTestPhone p;
    ASSERT_TRUE(p.ok && WaitFor([] { return LinkAvailable(); }));
    ScreenPage* page = ScreenMap();
    ASSERT_NE(page, nullptr);
    const int w = (int)page->native_width, h = (int)page->native_height;
    uint16_t* memory = ScreenPagePixels(page);
    // Neighbouring pixels differ by 37 across and 101 down, so a shifted or swapped row would not
    // compare equal.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            memory[y * w + x] = (uint16_t)(x * 37 + y * 101);
    std::vector<uint16_t> before(memory, memory + w * h);
    ASSERT_EQ(Screenshot(p.phone), before);

    int result = 0;
    // The call returns once the box is answered, so it needs a thread of its own while this one
    // looks at the screen and answers.
    std::thread asker([&] {
        result =
            MessageBoxW(0, u"The theme is missing some of its pictures: please install it again.",
                        u"Veyra", MB_YESNO);
    });
    std::string id;
    ASSERT_TRUE(WaitFor([&] { return !(id = OpenBoxId(p.phone)).empty(); }));
    std::vector<BoxLayout> shown;
    ScreenPicture mine;
    ASSERT_TRUE(ShellScreenPicture(&mine, &shown));
    ASSERT_EQ(shown.size(), 1u);
    const BoxLayout& box = shown[0];
    EXPECT_GE(box.lines.size(), 2u); // wrapped
    EXPECT_NEAR(box.frame.x + box.frame.cx / 2, w / 2, 1);
    EXPECT_NEAR(box.frame.y + box.frame.cy / 2, h / 2, 1);

    std::vector<uint16_t> shot = Screenshot(p.phone);
    ASSERT_EQ(shot.size(), before.size());
    auto inside = [](const BoxRect& r, int x, int y) {
        return x >= r.x && x < r.x + r.cx && y >= r.y && y < r.y + r.cy;
    };
    int outside_wrong = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (!inside(box.frame, x, y) && shot[y * w + x] != Dimmed(before[y * w + x]))
                outside_wrong++;
    EXPECT_EQ(outside_wrong, 0);
    // The caption bar and each button are drawn: most of their pixels are not the screen's.
    std::vector<BoxRect> parts = {box.caption_bar};
    for (const BoxButton& b : box.buttons)
        parts.push_back(b.rect);
    ASSERT_EQ(parts.size(), 3u);
    // The caption bar and the two buttons of MB_YESNO make the three parts.
    for (const BoxRect& r : parts) {
        int differ = 0;
        for (int y = r.y; y < r.y + r.cy; y++)
            for (int x = r.x; x < r.x + r.cx; x++)
                if (shot[y * w + x] != Dimmed(before[y * w + x])) differ++;
        EXPECT_GT(differ, r.cx * r.cy * 3 / 4) << r.x << "," << r.y;
    }

    // A click at the middle of "No", as the viewer answers it.
    const BoxRect& no = box.buttons[1].rect;
    uint32_t hit_box = 0;
    int32_t hit_button = 0;
    ASSERT_TRUE(BoxHit(shown, no.x + no.cx / 2, no.y + no.cy / 2, &hit_box, &hit_button));
    EXPECT_EQ(std::to_string(hit_box), id);
    // A Yes/No box has no Cancel. The refused answer must leave the box open, or the next one
    // could not succeed.
    EXPECT_EQ(ShellAnswerBox(hit_box, IDCANCEL), (uint32_t)ERROR_INVALID_PARAMETER); // not its
    ASSERT_EQ(ShellAnswerBox(hit_box, hit_button), 0u);
    // The result is written by the other thread, so it may be read after the join and not before.
    asker.join();
    EXPECT_EQ(result, IDNO);
    EXPECT_EQ(Screenshot(p.phone), before);
}

} // namespace
