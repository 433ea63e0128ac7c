// The viewer on a low-resolution test phone: a folder of solid-coloured pictures browsed,
// its grid drawn, and the viewer opened at one of them.
#pragma once

#include "browser_fixture.h"

#include "browser/browser_lists.h"
#include "browser/thumbnail_worker.h"
#include "browser/viewer.h"

#include "test_pictures.h"

#include <filesystem>

class ViewerTest : public BrowserTest {
  protected:
    static constexpr WORD kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kYellow = 0xFFE0;

    void SetUp() override {
        BrowserTest::SetUp();
        Open();
        g.StartPending = 0;
        LayoutThumbnailGrid();
    }

    std::string PicturePath(int i) { return "\\P\\p" + std::to_string(i) + ".png"; }

    // Pictures p0, p1, ... of the colours (width x height each) in "\P", browsed and drawn.
    void Folder(const std::vector<WORD>& colours, unsigned width = 120, unsigned height = 90) {
        for (size_t i = 0; i < colours.size(); i++)
            ASSERT_TRUE(WritePhonePicture(phone.phone, PicturePath((int)i),
                                          SolidTestPicture(width, height, colours[i]),
                                          PictureFormat::Png));
        Browse();
    }

    void Browse() {
        StringCchCopyW(g.BrowsedFolder, MAX_PATH, u"\\P");
        LoadTN(0);
        g.ThumbnailAbort = 0; // the load ended any pass: this one runs here, on this thread
        DrawThumbnailPass();
    }

    void View(LONG index) {
        OpenViewer(index);
        g.ViewMode = ViewPicture;
    }

    static WORD Centre(const Image& image) {
        if (!image.pixels || image.width <= 0) return 0x1234;
        return image.pixels[(image.height / 2) * image.width + image.width / 2];
    }
    WORD CurrentColour() { return Centre(CurrentSlot()); }
    WORD PreviousColour() { return Centre(PreviousSlot()); }
    WORD NextColour() { return Centre(NextSlot()); }

    // The centre pixel of grid cell index, in the grid image.
    WORD CellColour(LONG index) {
        LONG x, y;
        ThumbnailCellOrigin(index, &x, &y);
        const Image& grid = g.images.ThumbnailGrid;
        x += g.GridThumbSize / 2;
        y += g.GridThumbSize / 2;
        return grid.pixels[y * grid.width + x];
    }

    bool RingIsWhole() {
        BYTE a = g.viewer.Previous, b = g.ViewerCurrent, c = g.viewer.Next;
        return a < 3 && b < 3 && c < 3 && a != b && b != c && a != c;
    }

    std::string Host(const std::string& phone_path) {
        return PhoneHostPath(phone.phone, phone_path);
    }
};
