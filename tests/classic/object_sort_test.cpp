#include "classic/object_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

// One face per entry, its three corners at the given depths.
std::unique_ptr<object3d> faces_at(const std::vector<std::vector<float>>& depths)
{
    auto o = std::make_unique<object3d>();
    o->face_count = static_cast<int>(depths.size());
    o->vertex_count = o->face_count * 3;
    for (int f = 0; f < o->face_count; ++f) {
        o->faces[f] = {static_cast<uint16_t>(3 * f), static_cast<uint16_t>(3 * f + 1),
                       static_cast<uint16_t>(3 * f + 2), 1, 1, 1, 0};
        for (int k = 0; k < 3; ++k)
            o->work_vertices[3 * f + k].z = depths[f][k];
    }
    return o;
}

struct window_case {
    float za, zb, zc;
    int z_far, z_near; // 0, 0: object_sort_faces
    int visible;
};

TEST(ClassicObjectSort, DepthWindow)
{
    const window_case cases[] = {
        {-100, -100, -100, 0, 0, 1},  {-100, -91, -100, 0, 0, 0},  {-100, -100, -1024, 0, 0, 0},
        {-92, -1023.5f, -500, 0, 0, 1}, {0, 0, 0, -2048, 0, 1},     {0.5f, 0, 0, -2048, 0, 0},
        {-2047, -20, -30, -2048, -20, 1}, {-2048, -30, -30, -2048, -20, 0},
    };
    for (const window_case& c : cases) {
        auto o = faces_at({{c.za, c.zb, c.zc}});
        if (c.z_far == 0 && c.z_near == 0)
            object_sort_faces(*o);
        else
            object_sort_faces_range(*o, c.z_far, c.z_near);
        EXPECT_EQ(o->faces[0].visible, c.visible) << c.za << " " << c.zb << " " << c.zc;
    }
}

// The key pass's forms agree on keys, entries and visibility: depths on and
// around both window ends, infinities, NaN, sums past 32 bits; a face count that
// leaves a few faces after the last group of eight.
TEST(ClassicObjectSort, KeyPassFormsAgree)
{
    object_face_keys_fn avx2 = object_face_keys_avx2_if_available();
    if (avx2 == nullptr)
        GTEST_SKIP() << "no AVX2 on this processor";
    static object3d a, b;
    std::mt19937 rng(5);
    const float odd[] = {-2048, -20, 0, -92, -1024, -2048.001f, -19.999f, 1e30f, -1e30f, 2147483647.0f, -2147483648.0f,
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(), 0.5f, -0.5f};
    a.vertex_count = OBJECT_MAX;
    for (int v = 0; v < OBJECT_MAX; ++v)
        a.work_vertices[v].z = rng() % 4 == 0 ? odd[rng() % std::size(odd)]
                                              : static_cast<float>(static_cast<int>(rng() % 5000) - 3000) / 2.0f;
    a.face_count = OBJECT_MAX - 5;
    for (int f = 0; f < a.face_count; ++f)
        a.faces[f] = {static_cast<uint16_t>(rng() % OBJECT_MAX), static_cast<uint16_t>(rng() % OBJECT_MAX),
                      static_cast<uint16_t>(rng() % OBJECT_MAX), 1, 0, 1, 7};
    for (const auto& window : {std::pair{-2048, -20}, std::pair{-1024, -92}, std::pair{-2048, 0}}) {
        b = a;
        object_face_keys_plain(a, window.first, window.second);
        avx2(b, window.first, window.second);
        for (int f = 0; f < a.face_count; ++f) {
            ASSERT_EQ(a.sort_key[f], b.sort_key[f]) << f;
            ASSERT_EQ(a.draw_order[f], b.draw_order[f]) << f;
            ASSERT_EQ(a.faces[f].visible, b.faces[f].visible) << f;
            ASSERT_EQ(a.faces[f].edge_bc, b.faces[f].edge_bc) << f;
        }
    }
}

TEST(ClassicObjectSort, KeysRunFromLargestToSmallest)
{
    // keys: trunc(zc + zb + za)
    auto o = faces_at({{2, 2, 1.5f}, {-1, -1, -1.9f}, {3, 3, 3}});
    object_sort_faces(*o);
    EXPECT_EQ(o->sort_key[0], 9);
    EXPECT_EQ(o->sort_key[1], 5);
    EXPECT_EQ(o->sort_key[2], -3);
    EXPECT_EQ(o->draw_order[0], 2);
    EXPECT_EQ(o->draw_order[1], 0);
    EXPECT_EQ(o->draw_order[2], 1);
}

TEST(ClassicObjectSort, PartitionIsHoareWithTheFirstKeyAsPivot)
{
    auto o = std::make_unique<object3d>();
    const int keys[] = {5, 1, 5, 8, 5, 0, 9};
    for (int i = 0; i < 7; ++i) {
        o->sort_key[i] = keys[i];
        o->draw_order[i] = i;
    }
    // pivot 5, i = -1, j = 7:
    //   j stops at 6 (9), i at 0 (5): swap 0, 6  -> 9 1 5 8 5 0 5
    //   j stops at 4 (5), i at 1 (1): swap 1, 4  -> 9 5 5 8 1 0 5
    //   j stops at 3 (8), i at 2 (5): swap 2, 3  -> 9 5 8 5 1 0 5
    //   j stops at 2 (8), i at 3 (5): i >= j, split 2.
    // The halves 0..2 and 3..6 are not yet ordered, and equal keys end up
    // where the scheme leaves them.
    EXPECT_EQ(object_partition(*o, 0, 6), 2);
    const int want_keys[] = {9, 5, 8, 5, 1, 0, 5};
    const int want_order[] = {6, 4, 3, 2, 1, 5, 0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(o->sort_key[i], want_keys[i]) << i;
        EXPECT_EQ(o->draw_order[i], want_order[i]) << i;
    }
}

TEST(ClassicObjectSort, SortsManyKeysWithTies)
{
    auto o = std::make_unique<object3d>();
    std::srand(7);
    std::vector<int> keys(4096);
    for (int i = 0; i < 4096; ++i) {
        keys[i] = std::rand() % 300 - 150;
        o->sort_key[i] = keys[i];
        o->draw_order[i] = i;
    }
    object_sort(*o, 0, 4095);
    std::vector<int> seen(4096, 0);
    for (int i = 0; i < 4096; ++i) {
        if (i > 0) {
            ASSERT_GE(o->sort_key[i - 1], o->sort_key[i]);
        }
        ASSERT_EQ(o->sort_key[i], keys[o->draw_order[i]]);
        ++seen[o->draw_order[i]];
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 4096);

    // already ordered either way: the worst case of a first-key pivot still finishes
    for (int i = 0; i < 4096; ++i)
        o->sort_key[i] = i;
    object_sort(*o, 0, 4095);
    EXPECT_EQ(o->sort_key[0], 4095);
    object_sort(*o, 0, 4095);
    EXPECT_EQ(o->sort_key[4095], 0);
}

// The recursive form of the sort (lower part by recursion, upper by iteration).
void recursive_sort(object3d& o, int lo, int hi)
{
    while (lo < hi) {
        const int p = object_partition(o, lo, hi);
        recursive_sort(o, lo, p);
        lo = p + 1;
    }
}

TEST(ClassicObjectSort, OrdersEqualKeysAsTheRecursiveForm)
{
    // Equal keys keep whatever order the partitions leave them in: the sort must
    // make exactly the recursive form's swaps. Few and many distinct keys, runs
    // in either order, sub-ranges.
    std::mt19937 rng(3);
    struct input_case {
        int n, distinct, lo, hi; // distinct 0: ascending, -1: descending
    };
    const input_case cases[] = {{2, 2, 0, 1},       {7, 3, 0, 6},        {100, 1, 0, 99},  {1000, 5, 0, 999},
                                {4096, 300, 0, 4095}, {4096, 4096, 0, 4095}, {4096, 0, 0, 4095}, {4096, -1, 0, 4095},
                                {930, 40, 10, 900},  {3000, 2, 0, 2999}};
    for (const input_case& c : cases) {
        auto a = std::make_unique<object3d>(), b = std::make_unique<object3d>();
        for (int i = 0; i < c.n; ++i) {
            const int k = c.distinct == 0 ? i : c.distinct < 0 ? c.n - i : static_cast<int>(rng() % c.distinct);
            a->sort_key[i] = b->sort_key[i] = k;
            a->draw_order[i] = b->draw_order[i] = i;
        }
        object_sort(*a, c.lo, c.hi);
        recursive_sort(*b, c.lo, c.hi);
        for (int i = 0; i < c.n; ++i) {
            ASSERT_EQ(a->sort_key[i], b->sort_key[i]) << c.n << " " << c.distinct << " at " << i;
            ASSERT_EQ(a->draw_order[i], b->draw_order[i]) << c.n << " " << c.distinct << " at " << i;
        }
    }
}

TEST(ClassicObjectSort, PointsUseTheFaceVisibleBytes)
{
    auto o = std::make_unique<object3d>();
    o->vertex_count = 4;
    const float z[4] = {0, 0.5f, -1023.9f, -1024};
    for (int i = 0; i < 4; ++i)
        o->work_vertices[i].z = z[i];
    object_sort_points(*o);
    EXPECT_EQ(o->faces[0].visible, 1);
    EXPECT_EQ(o->faces[1].visible, 0);
    EXPECT_EQ(o->faces[2].visible, 1);
    EXPECT_EQ(o->faces[3].visible, 0);
    EXPECT_EQ(o->sort_key[0], 0);
    EXPECT_EQ(o->sort_key[3], -1024);
    EXPECT_EQ(o->draw_order[3], 3);
}

} // namespace

namespace {

// The partition exactly as written: Hoare's scheme, first key as pivot.
int reference_partition(std::vector<int32_t>& key, std::vector<int32_t>& order, int lo, int hi)
{
    const int32_t pivot = key[lo];
    int i = lo - 1, j = hi + 1;
    for (;;) {
        do
            --j;
        while (key[j] < pivot);
        do
            ++i;
        while (key[i] > pivot);
        if (i >= j)
            return j;
        std::swap(key[i], key[j]);
        std::swap(order[i], order[j]);
    }
}

void reference_sort(std::vector<int32_t>& key, std::vector<int32_t>& order, int lo, int hi)
{
    while (lo < hi) {
        int p = reference_partition(key, order, lo, hi);
        reference_sort(key, order, lo, p);
        lo = p + 1;
    }
}

// The sort's forms: the plain one and, where the processor has it, AVX2.
std::vector<object_sort_fn> sort_forms()
{
    std::vector<object_sort_fn> forms = {object_sort, object_sort_plain};
    if (object_sort_fn f = object_sort_avx2_if_available())
        forms.push_back(f);
    return forms;
}

// Whatever the scans do inside, equal keys end up exactly where the plain
// scheme leaves them: ascending, descending, few distinct keys, random, all
// equal, rising then falling, two values; ranges of any length (every fifth
// up to 40 entries) anywhere in the arrays; every form of the sort.
TEST(ObjectSortOrder, MatchesThePlainPartitionOnEveryKind)
{
    static object3d o;
    std::mt19937 rng(11);
    for (int c = 0; c < 1400; ++c) {
        const object_sort_fn sort = sort_forms()[static_cast<size_t>(c) % sort_forms().size()];
        const int n = 1 + static_cast<int>(rng() % (c % 5 == 4 ? 40 : OBJECT_MAX));
        const int lo = c % 3 == 0 ? 0 : c % 3 == 1 ? OBJECT_MAX - n : static_cast<int>(rng() % (OBJECT_MAX - n + 1));
        const int kind = c % 7;
        std::vector<int32_t> key(OBJECT_MAX), order(OBJECT_MAX);
        for (int i = 0; i < OBJECT_MAX; ++i) {
            const int32_t r = static_cast<int32_t>(rng());
            key[i] = kind == 0   ? i / 3
                     : kind == 1 ? -i / 2
                     : kind == 2 ? r % 5
                     : kind == 3 ? r % 20000 - 10000
                     : kind == 4 ? 7
                     : kind == 5 ? std::min(i - lo, lo + n - i)
                                 : (r & 1) * INT32_MIN;
            order[i] = i;
            o.sort_key[i] = key[i];
            o.draw_order[i] = i;
        }
        reference_sort(key, order, lo, lo + n - 1);
        sort(o, lo, lo + n - 1);
        ASSERT_EQ(std::vector<int32_t>(o.draw_order, o.draw_order + OBJECT_MAX), order) << "case " << c;
        ASSERT_EQ(std::vector<int32_t>(o.sort_key, o.sort_key + OBJECT_MAX), key) << "case " << c;
    }
}

// Every order of up to seven keys (each key from 0 to n - 1 in every place), at
// either end of the arrays, through every form of the sort.
TEST(ObjectSortOrder, MatchesThePlainPartitionOnEveryShortOrder)
{
    static object3d o;
    for (object_sort_fn sort : sort_forms()) {
        for (int n = 2; n <= 7; ++n) {
            int count = 1;
            for (int x = 0; x < n; ++x)
                count *= n;
            for (int lo : {0, OBJECT_MAX - n}) {
                for (int p = 0; p < count; ++p) {
                    std::vector<int32_t> key(static_cast<size_t>(n)), order(static_cast<size_t>(n));
                    int rest = p;
                    for (int x = 0; x < n; ++x) {
                        key[x] = rest % n;
                        order[x] = x;
                        rest /= n;
                        o.sort_key[lo + x] = key[x];
                        o.draw_order[lo + x] = x;
                    }
                    reference_sort(key, order, 0, n - 1);
                    sort(o, lo, lo + n - 1);
                    for (int x = 0; x < n; ++x) {
                        ASSERT_EQ(o.draw_order[lo + x], order[x]) << n << " keys, pattern " << p << " at " << lo;
                        ASSERT_EQ(o.sort_key[lo + x], key[x]) << n << " keys, pattern " << p << " at " << lo;
                    }
                }
            }
        }
    }
}

} // namespace
