// isosurface: the spheres' random targets and their steering motion.
#include "effects/isosurface.h"
#include "log/log.h"
#include "math/crand.h"

namespace {
// One draw R in 0..32767, the range the motion's factors are made for (crand
// returns up to 2^31 - 1: its low 15 bits are kept).
inline float draw() { return static_cast<float>(crand() % 32768); }

// (R * 2 / 32767 - 1) * 0.5: a coordinate in [-0.5, 0.5].
inline float draw_coordinate() { return (draw() * 6.103702e-05f - 1.0f) * 0.5f; }

// R / 32767: a time in [0, 1].
inline float draw_timer() { return draw() * 3.051851e-05f; }

void draw_target(sphere* s)
{
    float a = draw_coordinate();
    float b = draw_coordinate();
    float c = draw_coordinate();
    s->target.set(c, b, a);
}
} // namespace

void isosurface::sphere_init(sphere* s)
{
    log_message("void isosurface::sphere_init(ptr_sphere)", LOG_TRACE, false);
    s->position.set(0, 0, 0);
    s->velocity.set(0, 0, 0);
    draw_target(s);
    s->strength = 1.0f;
    s->timer = draw_timer();
}

void isosurface::update(float dt)
{
    const float lo = cell - 1.0f, hi = 1.0f - cell;
    for (int i = 0; i < sphere_count; ++i) {
        sphere& s = spheres[i];
        s.position.set(s.position.x + dt * s.velocity.x, s.position.y + dt * s.velocity.y,
                       s.position.z + dt * s.velocity.z);
        s.timer -= dt;
        if (s.timer < 0.0f) {
            s.timer = draw_timer();
            draw_target(&s);
        }
        // Steer towards the target at 0.1 per time unit squared. A sphere exactly on
        // its target has no direction to steer in and keeps its velocity.
        vector3d d(s.target.x - s.position.x, s.target.y - s.position.y, s.target.z - s.position.z);
        float len = d.length();
        if (len > 0.0f)
            s.velocity.set(s.velocity.x + d.x / len * dt * 0.1f, s.velocity.y + d.y / len * dt * 0.1f,
                           s.velocity.z + d.z / len * dt * 0.1f);
        // Speed capped at 0.2 (0.04 = 0.2^2).
        float v2 = s.velocity.x * s.velocity.x + s.velocity.y * s.velocity.y + s.velocity.z * s.velocity.z;
        if (v2 > 0.04f) {
            float speed = s.velocity.length();
            s.velocity.set(s.velocity.x / speed * 0.2f, s.velocity.y / speed * 0.2f, s.velocity.z / speed * 0.2f);
        }
        // Kept one cell inside the grid on every axis, so the outer layer stays outside.
        float* p[3] = {&s.position.x, &s.position.y, &s.position.z};
        float* v[3] = {&s.velocity.x, &s.velocity.y, &s.velocity.z};
        for (int a = 0; a < 3; ++a) {
            if (*p[a] < lo) {
                *p[a] = lo;
                *v[a] = 0.0f;
            } else if (*p[a] > hi) {
                *p[a] = hi;
                *v[a] = 0.0f;
            }
        }
    }
}
