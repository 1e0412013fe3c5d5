#include "classic/object_sort_small.h"

#include "classic/object_sort.h"

#include <array>
#include <cstddef>

namespace {

// Entry p of the table for n keys: the source entry of each result place, three
// bits per place; p = sum over entries x of c_x * n^x, c_x the number of larger keys.
struct small_tables {
    std::array<uint16_t, 27> three{};
    std::array<uint16_t, 256> four{};
    std::array<uint16_t, 3125> five{};
};

// The plain quicksort on a few keys (the recursive form).
void plain_sort(int32_t* key, int32_t* order, int lo, int hi)
{
    while (lo < hi) {
        const int p = object_partition_keys(key, order, lo, hi);
        plain_sort(key, order, lo, p);
        lo = p + 1;
    }
}

template <std::size_t SIZE>
void fill(std::array<uint16_t, SIZE>& table, int n)
{
    for (int p = 0; p < static_cast<int>(SIZE); ++p) {
        int32_t key[OBJECT_SORT_SMALL_MAX], order[OBJECT_SORT_SMALL_MAX];
        int rest = p;
        for (int x = 0; x < n; ++x) {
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
        if (!possible)
            continue;
        plain_sort(key, order, 0, n - 1);
        unsigned places = 0;
        for (int x = 0; x < n; ++x)
            places |= static_cast<unsigned>(order[x]) << (3 * x);
        table[static_cast<std::size_t>(p)] = static_cast<uint16_t>(places);
    }
}

const small_tables& tables()
{
    static const small_tables t = [] {
        small_tables s;
        fill(s.three, 3);
        fill(s.four, 4);
        fill(s.five, 5);
        return s;
    }();
    return t;
}

template <int N, std::size_t SIZE>
void apply(const std::array<uint16_t, SIZE>& table, int32_t* key, int32_t* order, int lo)
{
    int32_t k[N], d[N];
    for (int x = 0; x < N; ++x) {
        k[x] = key[lo + x];
        d[x] = order[lo + x];
    }
    int p = 0;
    for (int x = N - 1; x >= 0; --x) {
        int larger = 0;
        for (int y = 0; y < N; ++y)
            larger += k[y] > k[x] ? 1 : 0;
        p = p * N + larger;
    }
    const unsigned places = table[static_cast<std::size_t>(p)];
    for (int x = 0; x < N; ++x) {
        const unsigned from = (places >> (3 * x)) & 7u;
        key[lo + x] = k[from];
        order[lo + x] = d[from];
    }
}

} // namespace

void object_sort_small(int32_t* key, int32_t* order, int lo, int n)
{
    const small_tables& t = tables();
    switch (n) {
    case 2: {
        // the scans swap the two unless the second key is the smaller
        const int32_t a = key[lo], b = key[lo + 1], da = order[lo], db = order[lo + 1];
        const bool swap = b >= a;
        key[lo] = swap ? b : a;
        key[lo + 1] = swap ? a : b;
        order[lo] = swap ? db : da;
        order[lo + 1] = swap ? da : db;
        break;
    }
    case 3:
        apply<3>(t.three, key, order, lo);
        break;
    case 4:
        apply<4>(t.four, key, order, lo);
        break;
    case 5:
        apply<5>(t.five, key, order, lo);
        break;
    default:
        break;
    }
}
