// Sine displacement of a 512-wide image through precomputed wave tables.
// gtex_init_distort_tables once, then gtex_distort each frame.
#pragma once
#include "image/gtex.h"

// a_i = i * 0.02463994361460209f (close to 2 pi / 255); every entry truncated toward zero.
extern int8_t wave_s8[256];        // (int)(8 sin a_i)
extern int8_t wave_c4[256];        // (int)(4 cos a_i)
extern int8_t wave_s32[256];       // (int)(32 sin a_i)
extern int8_t wave_c16[256];       // (int)(16 cos a_i)
extern int8_t wave_sin_amp[256 * 64]; // [i * 64 + j] = (int)(1.5 j sin a_i)
extern int8_t wave_cos_amp[256 * 64]; // [i * 64 + j] = (int)(0.5 j cos a_i)

// Phases shared by every call; wave_phase_a += 2 and wave_phase_b -= 1 on each call, never reset.
extern int32_t wave_phase_a;
extern int32_t wave_phase_b;

constexpr int DISTORT_MAX_AMPLITUDE = 63;

// Fills the wave tables; once, before the first gtex_distort (gtex_init_tunnel_tables does it too).
void gtex_init_distort_tables();

// Modes 0, 1 and 2 (any other mode draws nothing; the phases still advance). Every
// destination pixel k reads source pixel k plus a displacement, clamped to the pixels
// both images hold. The amplitude (mode 2 only) is clamped to 0..63, the rows of the
// amplitude tables. Pixels are written in index order, each reading the source as
// it stands then: with a destination that shares pixels with the source (the same
// image, or overlapping blocks) a pixel reads the new values of the pixels before
// it, the same on every instruction set.
void gtex_distort(gtex dst, gtex src, int mode, int amplitude);
