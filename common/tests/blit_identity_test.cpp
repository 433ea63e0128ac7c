// The fast drawing loops against a plain per-pixel reference of the blend rules, on
// seeded random pictures, planes, keys, walks, clips, the four turns and both pixel
// formats; and one checksum over every case, so that no change of any pixel goes by.
#include "common/blend.h"
#include "common/blit_rows.h"
#include "common/draw.h"
#include "common/image_transform.h"
#include "test_display.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

const PixelFormat kFormats[] = {{16, 0x07E0F81F}, {15, 0x01F07C1F}};
const DWORD kModes[] = {BlitCopy, BlitColorKey, BlitAlphaKey, BlitSrcCopy, 7};

// mt19937's sequence is fixed by the standard; the distributions are not, so values are
// taken from it by hand.
struct Random {
    // Each test makes its own Random and so starts from the same seed. Adding, dropping or moving
    // a draw shifts every later value and with it the pinned checksums.
    std::mt19937 g{20261219};
    uint32_t Below(uint32_t n) { return g() % n; }
    bool Chance(uint32_t percent) { return Below(100) < percent; }
    // Alpha values with the edges and the out-of-range bytes a plane may hold.
    BYTE Alpha() {
        // Of six outcomes one is 0, one is 32, one lies in 33 to 255 and three lie in 0 to 32.
        switch (Below(6)) {
        case 0:
            return 0;
        case 1:
            return 32;
        case 2:
            return (BYTE)(33 + Below(223));
        default:
            return (BYTE)Below(33);
        }
    }
    // Planes in runs, so that whole blocks of 0 or 32 occur.
    void Plane(std::vector<BYTE>& p) {
        // There is no step in the loop header: the inner loop advances i, and run is at least 1,
        // so each round makes progress. About a third of the values in a run are drawn anew, which
        // breaks up some of the blocks.
        for (size_t i = 0; i < p.size();) {
            BYTE v = Alpha();
            size_t run = Chance(50) ? 1 + Below(20) : 1;
            for (; run && i < p.size(); run--)
                p[i++] = Chance(70) ? v : Alpha();
        }
    }
    // Random words alone would hardly ever equal the key; planting it in about 15 percent of the
    // pixels makes the colour key branches run.
    void Pixels(std::vector<WORD>& p, WORD key) {
        for (WORD& v : p)
            v = Chance(15) ? key : (WORD)g();
    }
};

struct Checksum {
    // Each byte is xored in and the product wraps at 64 bits, so the order of the bytes counts as
    // well as their values. Pixels go in as memory bytes, which ties the pinned sums to
    // little-endian words.
    uint64_t h = 1469598103934665603ull;
    void Add(const void* data, size_t bytes) {
        for (size_t i = 0; i < bytes; i++)
            h = (h ^ ((const BYTE*)data)[i]) * 1099511628211ull;
    }
};

// The rule of RunBlit, pixel by pixel, straight from its description.
void ReferenceBlit(const BlitWalk& w, PixelFormat f, const BlitRule& r) {
    // 32 is fully opaque, and larger values mean the same.
    const uint32_t g = std::min<uint32_t>(r.alpha, 32);
    for (LONG o = 0; o < w.outer; o++)
        for (LONG i = 0; i < w.inner; i++) {
            WORD* d = w.dst + o * w.dst_outer + i * w.dst_inner;
            ptrdiff_t s_at = o * w.src_outer + i * w.src_inner;
            WORD s = w.src[s_at];
            // The destination plane is laid out like the destination pixels, so the pixel's offset
            // from w.dst finds its alpha too. In the same way s_at serves both the source and its
            // plane.
            BYTE* da = w.dst_alpha ? w.dst_alpha + (d - w.dst) : nullptr;
            if (w.alpha) {
                // The plane's value is scaled by the overall alpha: 16 with g = 16 gives 8, a
                // quarter. 255 with g = 32 stays 255, which draws as opaque and is stored in the
                // destination plane as 255. 1 with g = 16 gives 0 and leaves pixel and plane
                // alone.
                uint32_t a = (w.alpha[s_at] * g) >> 5;
                if (a == 0 || (r.plane_key && r.mode == BlitAlphaKey && s == r.key)) continue;
                *d = a >= 32 ? s : BlendPixel(*d, s, a, f);
                if (da) *da = (BYTE)a;
            } else if (da) {
                // With a destination plane but no source plane, a BlitSrcCopy that sets the plane
                // copies every pixel and stores g, even 0. Every other combination, BlitCopy
                // included, skips the key colour and blends by g.
                if (r.copy_sets_plane && r.mode == BlitSrcCopy) {
                    *d = s;
                    *da = (BYTE)g;
                } else if (g != 0 && s != r.key) {
                    *d = g >= 32 ? s : BlendPixel(*d, s, g, f);
                    *da = (BYTE)g;
                }
            } else if (r.mode == BlitSrcCopy) {
                *d = s;
            } else if ((r.mode == BlitCopy || (r.mode == BlitColorKey && s != r.key)) && g) {
                *d = g >= 32 ? s : BlendPixel(*d, s, g, f);
            }
        }
}

// One random walk: the destination in one of the four turned layouts of a cols × rows
// buffer; the source upright, turned, reversed or stretched (a step of 0).
struct WalkCase {
    LONG cols, rows, sw, sh;
    std::vector<WORD> dst, src;
    std::vector<BYTE> dst_alpha, alpha;
    // Points into the vectors above, so they must not be resized once it is set, and a copy of a
    // WalkCase would still walk the original's buffers.
    BlitWalk walk;
    BlitRule rule;
    PixelFormat format;
};

// Picks the steps of a walk and the base that keeps it inside the buffer. A step backwards has to
// start at its far end: with cols 5, inner 3, outer 2 and both directions reversed along the rows,
// the steps are -1 and -5 and the base is 2 + 5 = 7, so the last pixel is 7 - 2 - 5 = 0.
void Layout(Random& rnd, LONG cols, LONG inner, LONG outer, ptrdiff_t* base, ptrdiff_t* in_step,
            ptrdiff_t* out_step, bool allow_stretch) {
    // A layout whose inner runs go along the rows (cols >= inner) or down the columns.
    const bool along = rnd.Chance(60);
    const bool back_in = rnd.Chance(30), back_out = rnd.Chance(30);
    ptrdiff_t a = along ? 1 : cols, b = along ? cols : 1;
    *in_step = back_in ? -a : a;
    *out_step = back_out ? -b : b;
    // A step of 0 reads the same source pixel or run again and again. It is set before the base is
    // worked out, so a direction that was reversed adds nothing to it.
    if (allow_stretch && rnd.Chance(15)) *in_step = 0;
    if (allow_stretch && rnd.Chance(15)) *out_step = 0;
    *base = (*in_step < 0 ? -(inner - 1) * *in_step : 0) +
            (*out_step < 0 ? -(outer - 1) * *out_step : 0);
}

void MakeWalkCase(Random& rnd, WalkCase& c) {
    LONG inner = 1 + (LONG)rnd.Below(rnd.Chance(50) ? 70 : 12);
    LONG outer = 1 + (LONG)rnd.Below(9);
    // The buffer is square and at least as long as the longer of the two counts, so runs along the
    // rows and down the columns both fit.
    LONG side = std::max(inner, outer) + (LONG)rnd.Below(5);
    c.cols = c.rows = side;
    c.sw = c.sh = side;
    c.format = kFormats[rnd.Below(2)];
    c.dst.resize((size_t)side * side);
    c.src.resize((size_t)side * side);
    // One key serves both pictures and the rule, so that the planted pixels really match it.
    WORD key = (WORD)rnd.g();
    rnd.Pixels(c.dst, key);
    rnd.Pixels(c.src, key);
    c.alpha.resize(c.src.size());
    c.dst_alpha.resize(c.dst.size());
    rnd.Plane(c.alpha);
    rnd.Plane(c.dst_alpha);
    ptrdiff_t db, di, dout, sb, si, sout;
    // The destination is not stretched: every pixel is written at most once, so the order in which
    // the fast loop writes cannot change the result.
    Layout(rnd, side, inner, outer, &db, &di, &dout, false);
    Layout(rnd, side, inner, outer, &sb, &si, &sout, true);
    BlitWalk& w = c.walk;
    w.dst = c.dst.data() + db;
    w.dst_inner = di;
    w.dst_outer = dout;
    w.src = c.src.data() + sb;
    w.src_inner = si;
    w.src_outer = sout;
    // The plane takes the source's base because it shares the source's steps; the destination
    // plane below takes the destination's.
    w.alpha = rnd.Chance(55) ? c.alpha.data() + sb : nullptr;
    w.dst_alpha = rnd.Chance(30) ? c.dst_alpha.data() + db : nullptr;
    w.inner = inner;
    w.outer = outer;
    c.rule.mode = kModes[rnd.Below(5)];
    c.rule.alpha = rnd.Chance(40) ? 32 : rnd.Alpha();
    c.rule.key = key;
    c.rule.plane_key = rnd.Chance(50);
    c.rule.copy_sets_plane = rnd.Chance(50);
}

TEST(BlitIdentity, RunBlitMatchesTheRuleOnRandomWalks) {
    Random rnd;
    Checksum sum;
    for (int n = 0; n < 6000; n++) {
        WalkCase c;
        MakeWalkCase(rnd, c);
        std::vector<WORD> want = c.dst;
        std::vector<BYTE> want_alpha = c.dst_alpha;
        BlitWalk ref = c.walk;
        // The reference draws into copies taken before either blit. Its pointers are moved to the
        // same offsets there, while the source stays shared because neither side writes it.
        ref.dst = want.data() + (c.walk.dst - c.dst.data());
        if (ref.dst_alpha)
            ref.dst_alpha = want_alpha.data() + (c.walk.dst_alpha - c.dst_alpha.data());
        ReferenceBlit(ref, c.format, c.rule);
        RunBlit(c.walk, c.format, c.rule);
        // Compares the whole buffer and not just the walk, so a stray write outside it fails too.
        ASSERT_EQ(c.dst, want) << "case " << n << " mode " << c.rule.mode << " alpha "
                               << (int)c.rule.alpha << " steps " << c.walk.dst_inner << ","
                               << c.walk.src_inner << " plane " << !!c.walk.alpha << " dst plane "
                               << !!c.walk.dst_alpha;
        ASSERT_EQ(c.dst_alpha, want_alpha) << "case " << n;
        sum.Add(c.dst.data(), c.dst.size() * 2);
        sum.Add(c.dst_alpha.data(), c.dst_alpha.size());
    }
    // The reference blends with BlendPixel itself, so a change in that function could move both
    // sides alike and pass the comparisons above. The pinned sum still shows it.
    EXPECT_EQ(sum.h, 3870625504374865293ull);
}

// The public drawing calls on turned back buffers of both formats, with rectangles that
// the clip cuts on every side; pinned by the checksum of what they drew.
void RandomImage(Random& rnd, Image& img, bool plane) {
    Display any;
    LONG w = 1 + (LONG)rnd.Below(60), h = 1 + (LONG)rnd.Below(40);
    // A failed assertion in a helper leaves only the helper; the calling test carries on.
    ASSERT_TRUE(CreateBlankImage(img, any, w, h, 0, plane, 0));
    std::vector<WORD> px((size_t)w * h);
    rnd.Pixels(px, (WORD)rnd.g());
    // One copy of w * h pixels relies on the rows of an Image following each other without
    // padding.
    memcpy(img.pixels, px.data(), px.size() * 2);
    if (plane) {
        std::vector<BYTE> a(px.size());
        rnd.Plane(a);
        memcpy(img.alpha, a.data(), a.size());
    }
}

LONG Coordinate(Random& rnd, LONG size) {
    // Gives -20 to size + 19, so rectangles start before, inside and beyond the area.
    return (LONG)rnd.Below((uint32_t)size + 40) - 20;
}

TEST(BlitIdentity, DrawingCallsOnEveryTurnAndFormat) {
    Random rnd;
    Checksum sum;
    const BYTE turns[] = {0, 1, 2, 4};
    for (int n = 0; n < 3000; n++) {
        Display d;
        const PixelFormat f = kFormats[rnd.Below(2)];
        MakeTestDisplay(d, 37 + (LONG)rnd.Below(30), 23 + (LONG)rnd.Below(30), turns[rnd.Below(4)]);
        // Set after the display is made, so that the calls below draw in the format chosen for
        // this case.
        d.spread_shift = (BYTE)f.shift;
        d.spread_mask = f.mask;
        // A random background makes every blend depend on what was there before.
        std::vector<WORD> start(d.pixel_count);
        rnd.Pixels(start, 0);
        memcpy(d.back_buffer, start.data(), d.back_buffer_bytes);
        Image img;
        RandomImage(rnd, img, rnd.Chance(60));
        const LONG x = Coordinate(rnd, d.logical_width), y = Coordinate(rnd, d.logical_height);
        const LONG w = (LONG)rnd.Below(70), h = (LONG)rnd.Below(50);
        const DWORD mode = kModes[rnd.Below(5)];
        const BYTE alpha = rnd.Chance(40) ? 32 : rnd.Alpha();
        Brush brush;
        InitBrush(brush, (WORD)rnd.g());
        SelectBrush(d, &brush);
        // The five calls take turns, 600 cases each.
        switch (n % 5) {
        case 0:
            DrawImageRect(img, d, x, y, w, h, Coordinate(rnd, img.width),
                          Coordinate(rnd, img.height), mode, alpha);
            break;
        case 1:
            DrawImage(img, d, x, y, Coordinate(rnd, img.width), w, h, mode, alpha);
            break;
        case 2:
            DrawImageRowStretched(img, d, x, y, Coordinate(rnd, img.height), h, w, mode, alpha);
            break;
        case 3:
            // w and h start at 0, so the far corner can lie up to 20 before the near one; empty
            // and reversed rectangles are part of the test.
            FillDisplayRect(d, x, y, x + w - 20, y + h - 20, alpha);
            break;
        case 4:
            DrawHorizontalLine(d, x, y, x + w - 20, y, brush.colour, alpha);
            break;
        }
        sum.Add(d.back_buffer, d.back_buffer_bytes);
    }
    EXPECT_EQ(sum.h, 14164050176216567554ull);
}

// Image onto Image, the picture onto itself included (the loop reads what it wrote).
TEST(BlitIdentity, ImageOntoImage) {
    Random rnd;
    Checksum sum;
    for (int n = 0; n < 2000; n++) {
        Display d;
        const PixelFormat f = kFormats[rnd.Below(2)];
        d.spread_shift = (BYTE)f.shift;
        d.spread_mask = f.mask;
        Image dest, source;
        RandomImage(rnd, dest, rnd.Chance(50));
        RandomImage(rnd, source, rnd.Chance(60));
        const bool self = rnd.Chance(15);
        // Source coordinates are drawn from the size of the picture that is really read, which for
        // a self copy is the destination.
        const Image& from = self ? dest : source;
        DrawImageOnImage(dest, d, from, Coordinate(rnd, dest.width), Coordinate(rnd, dest.height),
                         (LONG)rnd.Below(70), (LONG)rnd.Below(50), Coordinate(rnd, from.width),
                         Coordinate(rnd, from.height), kModes[rnd.Below(5)],
                         rnd.Chance(40) ? 32 : rnd.Alpha());
        sum.Add(dest.pixels, dest.pixel_bytes);
        // A destination without a plane adds only its pixels to the sum.
        if (dest.alpha_bytes) sum.Add(dest.alpha, dest.alpha_bytes);
    }
    EXPECT_EQ(sum.h, 18119651984925160144ull);
}

} // namespace

namespace {

// Dimming in place and the copy at a brightness, against DimPixel on every pixel.
TEST(BlitIdentity, DimmingAndTheCopyAtABrightness) {
    Random rnd;
    for (int n = 0; n < 200; n++) {
        Display d;
        const PixelFormat f = kFormats[rnd.Below(2)];
        MakeTestDisplay(d, 1 + (LONG)rnd.Below(70), 1 + (LONG)rnd.Below(20));
        d.spread_shift = (BYTE)f.shift;
        d.spread_mask = f.mask;
        std::vector<WORD> start(d.pixel_count);
        rnd.Pixels(start, 0);
        // Runs from 0 to 39, so levels above 32 are tried as well and must act like 32.
        const BYTE level = (BYTE)rnd.Below(40);
        memcpy(d.back_buffer, start.data(), d.back_buffer_bytes);
        DimBackBuffer(d, level);
        for (DWORD i = 0; i < d.pixel_count; i++)
            ASSERT_EQ(d.back_buffer[i], DimPixel(start[i], std::min<BYTE>(level, 32), f)) << n;
        Image img;
        // The picture has the screen's size, so pixel i of one belongs to pixel i of the other and
        // no clipping comes in.
        ASSERT_TRUE(CreateBlankImage(img, d, d.screen_width, d.screen_height, 0, FALSE, 0));
        memcpy(img.pixels, start.data(), img.pixel_bytes);
        // Covers the whole buffer, so what the dimming above left there needs no reset. From level
        // 32 up the pixels must arrive unchanged, without going through DimPixel.
        CopyImageToBackBuffer(img, d, level);
        for (DWORD i = 0; i < d.pixel_count; i++)
            ASSERT_EQ(d.back_buffer[i], level >= 32 ? start[i] : DimPixel(start[i], level, f)) << n;
    }
}

} // namespace
