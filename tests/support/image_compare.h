// Shared by the suites: compare two pixel blocks (at any address: they are read
// byte-wise); on a difference, write both as PNG under failures/ in the test's
// working directory and name the first bad pixel.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

::testing::AssertionResult images_equal(const uint32_t* actual, const uint32_t* expected,
                                        int width, int height, const std::string& name);

// Writes 0xAARRGGBB pixels as an RGB PNG (top byte dropped). Returns false on failure.
bool write_png_rgb(const std::string& path, const uint32_t* pixels, int width, int height);
