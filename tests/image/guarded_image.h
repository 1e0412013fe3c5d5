// Test images that sit between two guard zones, so that a write outside an image shows.
#pragma once
#include "image/gtex.h"

#include <cstdint>
#include <random>
#include <vector>

// img points into block, so a copied object would still draw into the original's pixels; use it
// where it was made.
struct guarded_image {
    static constexpr size_t GUARD = 4096;
    static constexpr uint32_t MARK = 0xDEADBEEFu;
    std::vector<uint32_t> block;
    gtex img;

    guarded_image(int width, int height, uint32_t fill = 0)
        : block(static_cast<size_t>(width) * height + 2 * GUARD, MARK)
    {
        uint32_t* p = block.data() + GUARD;
        // pixels and alias both start just after the front guard.
        img = gtex{p, p, width, height, width * height, width * height * 4};
        for (int i = 0; i < img.count; ++i)
            p[i] = fill;
    }
    void randomize(uint32_t seed)
    {
        // Fills the image only, so the guard marks stay valid.
        std::mt19937 rng(seed);
        for (int i = 0; i < img.count; ++i)
            img.pixels[i] = static_cast<uint32_t>(rng());
    }
    bool guards_intact() const
    {
        // One index walks the front zone forwards and the back zone from the end, so 4096 steps
        // cover both.
        for (size_t i = 0; i < GUARD; ++i)
            if (block[i] != MARK || block[block.size() - 1 - i] != MARK)
                return false;
        return true;
    }
    uint32_t at(int x, int y) const { return img.pixels[y * img.width + x]; }
};
