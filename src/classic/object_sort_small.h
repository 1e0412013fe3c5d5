// The face sort's result on two to five entries in one step: the quicksort of
// object_sort.h (first key as pivot, Hoare's scans) makes its comparisons on the
// order of the keys alone, so its permutation of a short range is a function of
// that order. Each order of up to five keys is written as the count of larger keys
// per entry; the tables hold the quicksort's permutation for every such count
// vector, made by running the plain partition on keys with that order.
#pragma once
#include <cstdint>

constexpr int OBJECT_SORT_SMALL_MAX = 5;

// Sorts key[lo..lo+n-1] and order[lo..lo+n-1] (2 <= n <= OBJECT_SORT_SMALL_MAX) exactly
// as the quicksort does, equal keys included.
void object_sort_small(int32_t* key, int32_t* order, int lo, int n);
