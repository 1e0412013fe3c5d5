// The time windows of part one that are tables: logo sequences, level fades and flashes.
#pragma once
#include "timeline/show.h"

namespace part_one {

// A logo wobbles in (amplitude falling from 63 to 0 until `settle`), holds, then
// wobbles out while it fades from `fade_start` on.
struct logo_sequence {
    double start, end;      // window [start, end)
    gtex show_assets::*picture;
    double settle;          // amplitude 63 - (t - start) * speed before, (t - settle) * speed after
    double speed;
    double fade_start;      // fade level 255 - (t - fade_start) * fade_rate from here on
    double fade_rate;
};

constexpr logo_sequence logo_sequences[] = {
    {28.5, 53.8, &show_assets::pic_logo, 42.7, 6, 49.8, 63.75},
    {57.35, 70, &show_assets::pic_presents, 64.45, 12, 68, 127.5},
    {72, 84.75, &show_assets::pic_pelit, 79.1, 12, 82.65, 121.42},
};

// Between the sequences the logo trail is emptied.
struct window {
    double start, end;
};
constexpr window logo_trail_clears[] = {{53.8, 54}, {70, 70.2}};

// Level fades [start, start + 1): level (reference - t) * 255. The middle one
// runs past zero in its last tenth and then brightens the frame a little.
struct level_fade {
    double start, end, reference;
};
constexpr level_fade level_fades[] = {
    {86.04, 87.04, 87.04},
    {114.29, 115.29, 115.19},
    {128.99, 129.99, 129.99},
};

// Flashes: cross-fade to a colour layer over [end - 0.5, end), level (end - t) * 510,
// applied in this order.
struct flash {
    gtex show_assets::*colour;
    double end;
};
constexpr flash flashes[] = {
    {&show_assets::white, 43.58}, {&show_assets::white, 44.43}, {&show_assets::white, 44.76},
    {&show_assets::grey, 47.15},  {&show_assets::grey, 48.03},  {&show_assets::grey, 48.24},
    {&show_assets::grey, 50.72},  {&show_assets::grey, 51.61},  {&show_assets::grey, 51.85},
};

// Full-frame pictures added over [start, end).
struct picture_window {
    double start, end;
    gtex show_assets::*picture;
};
constexpr picture_window pictures[] = {
    {100.35, 114.69, &show_assets::pic_cubev},
    {128.99, 137.67, &show_assets::pic_corvetide},
};

inline bool within(double t, double start, double end) { return t >= start && t < end; }

// The amplitude handed to gtex_distort: the formula truncated, 0 when not positive.
inline int logo_amplitude(const logo_sequence& q, double t)
{
    const double a = t < q.settle ? 63 - (t - q.start) * q.speed : (t - q.settle) * q.speed;
    return a > 0 ? static_cast<int>(a) : 0;
}

inline int logo_fade_level(const logo_sequence& q, double t)
{
    return static_cast<int>(255 - (t - q.fade_start) * q.fade_rate);
}

inline int flash_level(const flash& f, double t) { return static_cast<int>((f.end - t) * 510); }

inline bool flash_active(const flash& f, double t) { return within(t, f.end - 0.5, f.end); }

inline int level_fade_level(const level_fade& f, double t) { return static_cast<int>((f.reference - t) * 255); }

} // namespace part_one
