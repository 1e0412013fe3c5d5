/*
 * Sorts very short ranges by table lookup instead of partitioning. The first request builds the
 * table by running the real quicksort on sample keys for each possible pattern of ranks; later
 * sorts turn their keys into the same pattern number and move entries to the recorded places.
 * Building and lookup must number patterns alike, as must the AVX2 lookup in object_sort_simd.h.
 */
#include "classic/object_sort_small.h"

#include "classic/object_sort.h"

namespace {

// The plain quicksort on a few keys (the recursive form).
void plain_sort(int32_t* key, int32_t* order, int lo, int hi)
{
    while (lo < hi) {
        const int p = object_partition_keys(key, order, lo, hi);
        // The split belongs to the lower part; as p < hi, both parts shrink and the recursion
        // ends.
        plain_sort(key, order, lo, p);
        lo = p + 1;
    }
}

void fill(object_sort_small_table& t, int n)
{
    int count = 1;
    for (int x = 0; x < n; ++x)
        count *= n;
    for (int p = 0; p < count; ++p) {
        int32_t key[OBJECT_SORT_SMALL_MAX], order[OBJECT_SORT_SMALL_MAX];
        int rest = p;
        for (int x = 0; x < n; ++x) {
            // Digit x of p in base n is entry x's count: for n = 3, p = 5 gives counts 2, 1, 0 and
            // keys -2, -1, 0.
            key[x] = -(rest % n); // more larger keys: a smaller key
            order[x] = x;
            rest /= n;
        }
        bool possible = true; // the counts are those of the keys they made
        for (int x = 0; x < n; ++x) {
            int larger = 0;
            for (int y = 0; y < n; ++y)
                larger += key[y] > key[x] ? 1 : 0;
            possible = possible && larger == -key[x];
        }
        // For n = 2, p = 3 claims each key has a larger one, which no keys satisfy; such slots
        // stay zero and are never looked up.
        if (!possible)
            continue;
        plain_sort(key, order, 0, n - 1);
        unsigned places = 0;
        for (int x = 0; x < OBJECT_SORT_SMALL_MAX; ++x)
            places |= static_cast<unsigned>(x < n ? order[x] : x) << (3 * x);
        // Five places of three bits take 15 bits, so they fit uint16_t.
        t.places[t.offset[n] + p] = static_cast<uint16_t>(places);
    }
}

template <int N>
void apply(const object_sort_small_table& t, int32_t* key, int32_t* order, int lo)
{
    // Copies are needed because the moves below overwrite entries that later places still read.
    int32_t k[N], d[N];
    for (int x = 0; x < N; ++x) {
        k[x] = key[lo + x];
        d[x] = order[lo + x];
    }
    int p = 0;
    // Running from the last entry down gives entry 0 weight 1, matching the digit order in fill.
    for (int x = N - 1; x >= 0; --x) {
        int larger = 0;
        for (int y = 0; y < N; ++y)
            larger += k[y] > k[x] ? 1 : 0;
        p = p * N + larger;
    }
    const unsigned places = t.places[t.offset[N] + p];
    for (int x = 0; x < N; ++x) {
        const unsigned from = (places >> (3 * x)) & 7u;
        key[lo + x] = k[from];
        order[lo + x] = d[from];
    }
}

} // namespace

const object_sort_small_table& object_sort_small_places()
{
    static const object_sort_small_table t = [] {
        object_sort_small_table s{};
        int at = 0;
        // Each block holds n^n slots, 4, 27, 256 and 3125, so the offsets are 0, 4, 31 and 287.
        for (int n = 2, size = 4; n <= OBJECT_SORT_SMALL_MAX; ++n) {
            s.offset[n] = at;
            at += size;
            size = 1;
            for (int x = 0; x <= n; ++x)
                size *= n + 1;
        }
        for (int n = 2; n <= OBJECT_SORT_SMALL_MAX; ++n)
            fill(s, n);
        return s;
    }();
    return t;
}

void object_sort_small(int32_t* key, int32_t* order, int lo, int n)
{
    const object_sort_small_table& t = object_sort_small_places();
    switch (n) {
    case 2: {
        // the scans swap the two unless the second key is the smaller
        const int32_t a = key[lo], b = key[lo + 1], da = order[lo], db = order[lo + 1];
        // Equal keys swap as well, so their entries change places just as in the partition.
        const bool swap = b >= a;
        key[lo] = swap ? b : a;
        key[lo + 1] = swap ? a : b;
        order[lo] = swap ? db : da;
        order[lo + 1] = swap ? da : db;
        break;
    }
    case 3:
        apply<3>(t, key, order, lo);
        break;
    case 4:
        apply<4>(t, key, order, lo);
        break;
    case 5:
        apply<5>(t, key, order, lo);
        break;
    default:
        break;
    }
}
