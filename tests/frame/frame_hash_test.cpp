/*
 * Pins the running hash over the pixels of shown frames, from the empty start value through the
 * mixing of single words to the printed line.
 */
#include "frame/frame_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(FrameHashTest, NoFramesIsTheOffsetBasis)
{
    EXPECT_EQ(frame_hash_line(frame_hash{}), "frame hash: cbf29ce484222325 (0 frames)");
}

TEST(FrameHashTest, TwoPixelsAreOneLittleEndianWord)
{
    frame_hash h;
    const uint32_t px[3] = {0x11223344u, 0x55667788u, 0x99u};
    frame_hash_add(h, px, 3);
    // The first pixel is the low half of the word and the second the high half; the odd third
    // pixel forms a word alone. Each word is XORed in, then multiplied.
    const uint64_t expected =
        (((FRAME_HASH_BASIS ^ 0x5566778811223344ull) * FRAME_HASH_PRIME) ^ 0x99ull) * FRAME_HASH_PRIME;
    EXPECT_EQ(h.value, expected);
    EXPECT_EQ(h.frames, 1);
}

TEST(FrameHashTest, SameFramesSameHashAndTheOrderCounts)
{
    std::vector<uint32_t> a(512 * 384, 0x102030), b = a;
    b[1000] ^= 1;
    frame_hash ab, ab2, ba;
    frame_hash_add(ab, a.data(), a.size());
    frame_hash_add(ab, b.data(), b.size());
    frame_hash_add(ab2, a.data(), a.size());
    frame_hash_add(ab2, b.data(), b.size());
    frame_hash_add(ba, b.data(), b.size());
    frame_hash_add(ba, a.data(), a.size());
    EXPECT_EQ(ab.value, ab2.value);
    EXPECT_NE(ab.value, ba.value);
    // "frame hash: " is 12 characters and the hash 16 digits, so the frame count starts at 28.
    EXPECT_EQ(frame_hash_line(ab).substr(28), " (2 frames)");
}

} // namespace
