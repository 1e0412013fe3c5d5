// Grey plasma: three moving 512 x 288 windows into two precomputed 1024 x 576 fields.
// plasma_init_tables once, into two tables of PLASMA_TABLE_SIZE bytes; then gtex_plasma
// each frame with the time.
#pragma once
#include "image/gtex.h"

constexpr int PLASMA_TABLE_WIDTH = 1024;
constexpr int PLASMA_TABLE_HEIGHT = 576;
constexpr int PLASMA_TABLE_SIZE = PLASMA_TABLE_WIDTH * PLASMA_TABLE_HEIGHT; // 589 824 bytes

// Fills two caller-allocated tables of PLASMA_TABLE_SIZE bytes (values 1..127):
// a: rings about the table centre; b: a warped sine checker.
void plasma_init_tables(uint8_t* a, uint8_t* b);

// v = (a[o1] + b[o3] + b[o2]) >> shift, at most 255, in all four bytes of each pixel,
// written in order from the first pixel; the windows step one pixel per pixel and
// 512 more per row. The shift is limited to 0..31; only rows whose reads stay inside
// the tables and pixels inside the destination are drawn.
void gtex_plasma(gtex dst, const uint8_t* a, const uint8_t* b, float time, int shift);
