/*
 * Exercises memory blocks and the streams over them, with the number of live blocks showing what
 * was freed. That number is compared with one taken earlier in the same test, so blocks held
 * elsewhere do not matter.
 */
#include "com/com.h"
#include "com/global_memory.h"
#include "com/stream.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

LARGE_INTEGER Move(LONGLONG n) {
    LARGE_INTEGER m;
    // Setting the whole 64 bits carries the sign of a negative move into the high part.
    m.QuadPart = n;
    return m;
}

} // namespace

TEST(GlobalMemory, LockNestsAndFreeForgets) {
    int before = GlobalLiveBlocks();
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(GlobalSize(h), 16u);
    BYTE* p = (BYTE*)GlobalLock(h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[15], 0); // zero-initialised
    EXPECT_EQ(GlobalLock(h), p);
    // The count goes from 2 to 1 here, which is TRUE; the later unlock takes it to 0 and gives
    // FALSE.
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_EQ(GlobalReAlloc(h, 32, 0), 0u); // still locked: it may not move
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalReAlloc(h, 32, GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 32u);
    EXPECT_EQ(GlobalFree(h), 0u);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalLiveBlocks(), before);
}

TEST(MemoryStream, ReadsWritesAndSeeksOverTheBlock) {
    IStream* s = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(0, TRUE, &s), S_OK);
    ULONG n = 0;
    EXPECT_EQ(s->Write("hello world", 11, &n), S_OK);
    EXPECT_EQ(n, 11u);
    ULARGE_INTEGER pos;
    // 11 - 5 = 6, which leaves the five bytes of "world" to read.
    EXPECT_EQ(s->Seek(Move(-5), STREAM_SEEK_END, &pos), S_OK);
    EXPECT_EQ(pos.QuadPart, 6u);
    char buf[16] = {};
    EXPECT_EQ(s->Read(buf, sizeof buf, &n), S_OK); // a short read at the end is fine
    EXPECT_EQ(n, 5u);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(s->Read(buf, sizeof buf, &n), S_OK);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(s->Seek(Move(-1), STREAM_SEEK_SET, &pos), STG_E_INVALIDFUNCTION);
    // Writing past the end fills the gap with zeros.
    EXPECT_EQ(s->Seek(Move(13), STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(s->Write("!", 1, &n), S_OK);
    HGLOBAL h = 0;
    ASSERT_EQ(GetHGlobalFromStream(s, &h), S_OK);
    // The write at 13 adds one byte: 14 in all, of which 11 and 12 are the gap.
    ASSERT_EQ(GlobalSize(h), 14u);
    const char* p = (const char*)GlobalLock(h);
    // memcmp looks beyond the zeros in the gap, where a string comparison would stop.
    EXPECT_EQ(memcmp(p, "hello world\0\0!", 14), 0);
    GlobalUnlock(h);
    // Taken just before the release, so the difference is the stream's block alone.
    int live = GlobalLiveBlocks();
    EXPECT_EQ(s->Release(), 0u);
    EXPECT_EQ(GlobalLiveBlocks(), live - 1); // the stream owned its block
}

TEST(MemoryStream, LeavesACallersBlockAlone) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    memcpy(GlobalLock(h), "abcd", 4);
    GlobalUnlock(h);
    IStream* s = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(h, FALSE, &s), S_OK);
    char buf[4];
    ULONG n = 0;
    EXPECT_EQ(s->Read(buf, 4, &n), S_OK);
    EXPECT_EQ(memcmp(buf, "abcd", 4), 0);
    s->Release();
    // The block still has its size after the stream is gone, so the release did not free it.
    EXPECT_EQ(GlobalSize(h), 4u);
    EXPECT_EQ(GlobalFree(h), 0u);
    EXPECT_EQ(CreateStreamOnHGlobal(h, FALSE, &s), E_INVALIDARG); // freed: no stream
}
