// A mesh seen as a surface, for the polygonizer's tests: vertices welded by
// position (neighbouring cubes each make their own copy of a shared vertex), the
// welded edges counted per direction, pieces and the Euler characteristic.
#pragma once
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>
#include <vector>

#include "scene/scene_records.h"

struct mesh_surface {
    std::vector<int> weld;  // mesh vertex -> welded vertex
    int points = 0;
    std::map<std::pair<int, int>, int> directed; // welded edge a -> b, uses
    int faces = 0;                               // faces that keep three distinct points

    explicit mesh_surface(const scene_mesh& m)
    {
        // Two cubes compute a shared vertex with different roundings: points closer
        // than 0.001 units are one, looked up in buckets of 0.01.
        std::map<std::tuple<long, long, long>, std::vector<int>> buckets;
        std::vector<vector3d> at;
        for (int i = 0; i < m.vertex_count; ++i) {
            const vector3d& p = m.vertices[i];
            const long bx = std::lround(std::floor(p.x * 100)), by = std::lround(std::floor(p.y * 100)),
                       bz = std::lround(std::floor(p.z * 100));
            int id = -1;
            for (long dx = -1; dx <= 1 && id < 0; ++dx)
                for (long dy = -1; dy <= 1 && id < 0; ++dy)
                    for (long dz = -1; dz <= 1 && id < 0; ++dz) {
                        auto it = buckets.find({bx + dx, by + dy, bz + dz});
                        if (it == buckets.end())
                            continue;
                        for (int q : it->second) {
                            const vector3d& o = at[static_cast<size_t>(q)];
                            if (std::fabs(o.x - p.x) < 1e-3f && std::fabs(o.y - p.y) < 1e-3f &&
                                std::fabs(o.z - p.z) < 1e-3f) {
                                id = q;
                                break;
                            }
                        }
                    }
            if (id < 0) {
                id = points++;
                at.push_back(p);
                buckets[{bx, by, bz}].push_back(id);
            }
            weld.push_back(id);
        }
        for (int f = 0; f < m.face_count; ++f) {
            int v[3] = {weld[m.faces[f].a], weld[m.faces[f].b], weld[m.faces[f].c]};
            if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0])
                continue; // collapsed: a grid corner exactly at the threshold
            ++faces;
            for (int k = 0; k < 3; ++k)
                ++directed[{v[k], v[(k + 1) % 3]}];
        }
    }

    // V - E + F over the points the faces use.
    int euler() const
    {
        std::vector<bool> used(static_cast<size_t>(points), false);
        for (auto& [ab, n] : directed)
            used[static_cast<size_t>(ab.first)] = true;
        int v = 0;
        for (bool u : used)
            v += u;
        return v - static_cast<int>(directed.size()) / 2 + faces;
    }

    // Every edge used once in each direction: closed and consistently wound.
    bool closed() const
    {
        for (auto& [ab, n] : directed) {
            auto back = directed.find({ab.second, ab.first});
            if (n != 1 || back == directed.end() || back->second != 1)
                return false;
        }
        return !directed.empty();
    }

    int components() const
    {
        std::vector<int> up(static_cast<size_t>(points));
        std::iota(up.begin(), up.end(), 0);
        auto root = [&](int a) {
            while (up[a] != a)
                a = up[a] = up[up[a]];
            return a;
        };
        for (auto& [ab, n] : directed)
            up[root(ab.first)] = root(ab.second);
        // Every point a face uses counts, whichever corner of the face it is.
        std::vector<bool> used(static_cast<size_t>(points), false);
        for (auto& [ab, n] : directed)
            used[static_cast<size_t>(ab.first)] = true;
        int count = 0;
        for (int p = 0; p < points; ++p)
            count += used[p] && root(p) == p;
        return count;
    }
};

