// Span kernels behind the combiners: each handles n pixels at raw pointers.
// out may equal d (and s) exactly; partial overlaps go to the scalar kernels,
// whose strict index order is the defined behaviour.
#pragma once
#include <cstdint>

struct combine_spans {
    void (*crossfade)(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n, int level);
    void (*add)(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n);
    // out is also read: pixels whose source is 0 keep out's value.
    void (*add_masked)(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n);
    void (*alpha_over)(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n);
    void (*multiply)(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n);
    // out is also read: its top byte stays.
    void (*level_difference)(uint32_t* out, const uint32_t* d, const uint32_t* s, int32_t n, int level);
    // Closed form of n halvings, written to both outputs (the source and the destination).
    void (*trail)(uint32_t* out_src, uint32_t* out_dst, const uint32_t* d, const uint32_t* s, int32_t n,
                  int halvings);
    void (*negate_rotated)(uint32_t* out, const uint32_t* s, int32_t n);
    // trail = trail + ((s - trail) >> halvings) (top byte from s), then out = out + trail
    // saturating, in one walk; what becomes of s is a trail_source. With a fade of 0..255
    // the trail is added as crossfade would take black toward it at that level (keeping
    // s); a fade below 0 adds it as it is. The three runs are apart.
    void (*trail_add)(uint32_t* out, uint32_t* trail, uint32_t* s, int32_t n, int halvings, int source, int fade);
};

// The source of trail_add: read and kept, read and left all 0, or not read at all and
// taken as all 0 (s may then be null).
enum trail_source { TRAIL_KEEP, TRAIL_CLEAR, TRAIL_BLACK };

extern const combine_spans combine_spans_scalar;
#if defined(__x86_64__) || defined(__i386__)
#define VELMAR_COMBINE_X86 1
extern const combine_spans combine_spans_sse2;
extern const combine_spans combine_spans_avx2;
#endif

// Halvings beyond 8 change nothing more: for |s - d| <= 255, e >> n == e >> 8 when n >= 8.
constexpr int TRAIL_MAX_SHIFT = 8;

// Level differences saturate outside -255..510, so the level can be limited to that range
// (which keeps every intermediate inside 16 bits) without changing a result.
constexpr int LEVEL_MIN = -255;
constexpr int LEVEL_MAX = 510;
