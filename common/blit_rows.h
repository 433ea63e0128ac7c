// The one pixel loop behind every Image blit: a rectangle walked through element steps (so
// the same loop draws upright, turned, physical and Image-to-Image), with the per-pixel
// rule chosen once per call from the planes, the mode and the alpha.
#pragma once

#include "base/types.h"
#include "common/blend.h"

#include <cstddef>
#include <cstdint>

struct BlitWalk {
    WORD* dst = nullptr;
    ptrdiff_t dst_inner = 0, dst_outer = 0; // steps in pixels
    const WORD* src = nullptr;
    ptrdiff_t src_inner = 0, src_outer = 0;
    const BYTE* alpha = nullptr; // the source's plane, walked with the source's steps
    BYTE* dst_alpha = nullptr;   // the destination's plane, walked with its steps
    LONG inner = 0, outer = 0;
};

struct BlitRule {
    DWORD mode = 0;
    BYTE alpha = 32; // 0..32; larger counts as 32
    WORD key = 0;    // the colour key of BlitColorKey (and of BlitAlphaKey with a plane)
    // With a source plane, BlitAlphaKey also skips the key (the back-buffer blits).
    bool plane_key = false;
    // Without a source plane, SRCCOPY into a destination plane copies and sets its alpha
    // (the library's Image blit); otherwise the key rule applies there.
    bool copy_sets_plane = false;
};

// Draws the walk by the rule. Per pixel, by planes first and mode second:
// source plane: A = plane × alpha >> 5; 0 skips, 32 copies, else blends (the destination
// plane, when there is one, becomes A); destination plane only: alpha 0 or the key skips,
// else copy or blend by alpha (the plane becomes alpha); no planes: BlitCopy blends every
// pixel, BlitColorKey skips the key, SRCCOPY copies, any other mode draws nothing.
void RunBlit(const BlitWalk& walk, PixelFormat format, const BlitRule& rule);

// A blit's rectangle clipped to its source and its target: where it lands, where it comes
// from (after what the clip skipped) and its size; key_x is the source column of the
// rectangle's own corner, before columns skipped left of the target. A negative source
// corner counts as 0, the part before it dropped, so nothing is read outside the source.
struct BlitClip {
    int64_t x, y, source_x, source_y, width, height, key_x;
};
// width or height 0 stands for the source's. False when nothing remains.
bool ClipBlit(LONG source_width, LONG source_height, int64_t target_width, int64_t target_height,
              LONG x, LONG y, LONG width, LONG height, LONG source_x, LONG source_y,
              BlitClip* clip);
