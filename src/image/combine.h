// Per-pixel combiners: whole images walked in index order, no geometry.
// Pixels are 0xAARRGGBB; "per channel" means the three colour bytes, each 0..255.
// Every operation walks the smaller of the two images' counts (with images of one
// size, the destination's count); the source is read at the same index. The same
// image as destination and source gives the in-place result on every instruction
// set; images whose blocks overlap otherwise are walked in strict index order, each
// pixel reading what the pixels before it left (gtex_trail's closing copy is
// gtex_copy's, as by memmove).
#pragma once
#include "image/gtex.h"

// Fast forms: one pass each, SIMD where it gives the same bits as the scalar form.
// d = ((s * L) + (d * (255 - L))) >> 8 with L = level & 255; top byte 0.
void gtex_crossfade(gtex dst, gtex src, int level);
// Saturating byte addition on all four bytes.
void gtex_add(gtex dst, gtex src);
// Where the whole source pixel is not 0: colour bytes d = min(255, d + s), top byte 0.
// Reads the destination through alias, writes through pixels.
void gtex_add_masked(gtex dst, gtex src);
// a = top byte of s; d = d + (((s - d) * a) >> 8), arithmetic shift; top byte 0.
void gtex_alpha_over(gtex dst, gtex src);
// d = trunc(s * (1/256) * d) == (s * d) >> 8; top byte 0.
void gtex_multiply(gtex dst, gtex src);
// d = min(255, max(0, level - s) + max(0, d - level)); the top byte stays.
void gtex_level_difference(gtex dst, gtex src, int level);
// n halvings s = (d + s) >> 1 of the source, then the source is copied into the
// destination; both end up holding d + ((s - d) >> n) (top byte from the source).
void gtex_trail(gtex dst, gtex src, int n);
// gtex_trail(trail, src, n) then gtex_add(dst, src), in one pass, except that src
// keeps its pixels: trail becomes d + ((s - d) >> n) and dst gets that added.
// The walk is src's count; images of other sizes, or that share pixels, get the
// two operations on a copy of src.
void gtex_trail_add(gtex dst, gtex trail, gtex src, int n);
// gtex_trail_add, then every pixel of src becomes 0: a layer drawn afresh each frame
// on black is emptied by the pass that consumes it (the fast form stores zeros only
// where the layer or the trail held something).
void gtex_trail_add_clear(gtex dst, gtex trail, gtex src, int n);
// gtex_trail_add(dst, trail, black, n) for a black image of trail's size, with no
// image: the trail fades toward black and dst gets what is left of it.
void gtex_trail_fade_add(gtex dst, gtex trail, int n);
// A fading layer's trail: gtex_trail(trail, src, n), then gtex_add(dst, layer) with layer
// a black image of src's size after gtex_crossfade(layer, the trail's result, level), in
// one pass, except that src keeps its pixels (and no layer is made). The walk is src's
// count; images of other sizes, or that share pixels, get the operations on copies.
void gtex_trail_add_faded(gtex dst, gtex trail, gtex src, int n, int level);
// One crand() per pixel in index order: all three colour bytes = crand() % range.
void gtex_noise(gtex dst, int range);
// ~s turned one byte down: ((255-B) << 24) | ((255-A) << 16) | ((255-R) << 8) | (255-G).
void gtex_negate_rotated(gtex dst, gtex src);

// Scalar references: the literal per-channel formulas the fast forms must equal bit
// for bit (gtex_trail_scalar really halves n times).
void gtex_crossfade_scalar(gtex dst, gtex src, int level);
// The reference of gtex_add.
void gtex_add_scalar(gtex dst, gtex src);
// The reference of gtex_add_masked.
void gtex_add_masked_scalar(gtex dst, gtex src);
// The reference of gtex_alpha_over.
void gtex_alpha_over_scalar(gtex dst, gtex src);
// The reference of gtex_multiply.
void gtex_multiply_scalar(gtex dst, gtex src);
// The reference of gtex_level_difference.
void gtex_level_difference_scalar(gtex dst, gtex src, int level);
// The reference of gtex_trail.
void gtex_trail_scalar(gtex dst, gtex src, int n);
// The reference of gtex_negate_rotated.
void gtex_negate_rotated_scalar(gtex dst, gtex src);

// Which instruction set the fast forms (of these and of the blurs' rows) use. Chosen once from the processor
// (AVX2 when present, else SSE2 on x86-64, else plain C++); tests and benchmarks
// may force a form that the processor has.
enum class combine_isa { scalar, sse2, avx2 };
// True when this processor runs the form.
bool combine_isa_available(combine_isa isa);
// The form the fast operations use now.
combine_isa combine_active_isa();
// Returns false (and changes nothing) when the processor lacks the form.
bool combine_use_isa(combine_isa isa);
// The form's name: "scalar", "sse2" or "avx2".
const char* combine_isa_name(combine_isa isa);
