// The face sort's result on two to five entries in one step: the quicksort of
// object_sort.h (first key as pivot, Hoare's scans) makes its comparisons on the
// order of the keys alone, so its permutation of a short range is a function of
// that order. Each order of n keys is written as the count of larger keys per
// entry; the table holds the quicksort's permutation for every such count vector,
// made by running the plain partition on keys with that order.
#pragma once
#include <cstdint>

constexpr int OBJECT_SORT_SMALL_MAX = 5;

// Entry offset(n) + sum over entries x < n of c_x * n^x (c_x the number of larger
// keys) of the places table: the source entry of each result place x, three bits
// per place, places 0..4; places n..4 hold themselves.
struct object_sort_small_table {
    static constexpr int SIZE = 4 + 27 + 256 + 3125;
    int offset[OBJECT_SORT_SMALL_MAX + 1];
    uint16_t places[SIZE];
};

const object_sort_small_table& object_sort_small_places();

// Sorts key[lo..lo+n-1] and order[lo..lo+n-1] (2 <= n <= OBJECT_SORT_SMALL_MAX) exactly
// as the quicksort does, equal keys included.
void object_sort_small(int32_t* key, int32_t* order, int lo, int n);
