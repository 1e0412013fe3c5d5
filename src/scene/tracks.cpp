// Keyframe tracks: Hermite tangents of the position splines, the segment ease
// and the evaluation of every animated track at the scene's current frame.
#include <cmath>

#include "scene/keyframe.h"
#include "scene/vescene.h"

namespace {
// These three helpers return new vectors and leave their operands alone, so the tangent formulas
// below can nest them freely.
inline vector3d sub(const vector3d& a, const vector3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline vector3d add(const vector3d& a, const vector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline vector3d mul(const vector3d& a, float k) { return {a.x * k, a.y * k, a.z * k}; }

// Frame differences are integers, converted to float before dividing.
inline float fdiff(unsigned short a, unsigned short b)
{
    return static_cast<float>(static_cast<int>(a) - static_cast<int>(b));
}
} // namespace

// Walks the keys in pairs, each pass filling the tangents of keys i and i + 1: 6 keys give 0-1
// (first), 2-3 (middle) and 4-5 (last). eval_pos reads the results, so this must run again after
// position keys change. With fewer than two keys there is no segment, and the tangents stay
// untouched.
void key_init_tangents(vekey_node* node)
{
    const int n = node->pos_count;
    key_pos* k = node->pos_keys;
    if (n < 2)
        return;
    // With an odd count the pair loop stops short of the last key: 5 keys give the pairs 0-1 and
    // 2-3, and key 4 keeps this zero, so the motion comes to rest there too.
    for (int i = 0; i < n; ++i)
        k[i].tangent.set(0, 0, 0);
    if (n == 2) {
        vector3d d = sub(k[1].value, k[0].value);
        // With tension 0 both tangents equal the whole step and the curve is a straight line: from
        // 0 to 10 they are 10 and 10, and the Hermite sum in eval_pos reduces to 10 * s. Tension 1
        // gives zero tangents.
        k[0].tangent = mul(d, 1.0f - k[0].tension);
        k[1].tangent = mul(d, 1.0f - k[1].tension);
        return;
    }
    for (int i = 0; i < n - 1; i += 2) {
        if (i == 0) {
            // First pair: the first key starts at rest, the second gets the start formula.
            vector3d d = sub(k[2].value, k[0].value);
            // For evenly spaced keys m is 0.75 - 0.25 = 0.5, so values 0, 10, 20 give t1 = 1.5 *
            // (10 - 10) + 20 * 0.5 = 10. Keys 0 and 2 must lie on different frames, as their
            // distance is the divisor.
            float m = 0.75f - fdiff(k[1].frame, k[0].frame) / (2.0f * fdiff(k[2].frame, k[0].frame));
            vector3d t1 = add(mul(sub(sub(k[1].value, k[0].value), mul(d, 0.5f)), 1.5f), mul(d, m));
            k[0].tangent.set(0, 0, 0);
            k[1].tangent = mul(t1, 1.0f - k[0].tension);
            float span = fdiff(k[2].frame, k[0].frame);
            k[0].tangent = mul(k[0].tangent, 2.0f * fdiff(k[2].frame, k[1].frame) / span);
            // The factor is 1 when key 1 lies halfway between its neighbours; frames 0, 10, 40
            // make it 2 * 10 / 40 = 0.5.
            k[1].tangent = mul(k[1].tangent, 2.0f * fdiff(k[1].frame, k[0].frame) / span);
        } else if (i > n - 3) {
            // Last pair (n even): the last key comes to rest.
            vector3d d = sub(k[n - 1].value, k[n - 3].value);
            float m = 0.75f - fdiff(k[n - 1].frame, k[n - 2].frame) /
                                  (2.0f * fdiff(k[n - 1].frame, k[n - 3].frame));
            vector3d t = add(mul(sub(sub(k[n - 1].value, k[n - 2].value), mul(d, 0.5f)), 1.5f), mul(d, m));
            // The end key's tension scales its neighbour's tangent, just as key 0's does in the
            // first pair.
            k[n - 2].tangent = mul(t, 1.0f - k[n - 1].tension);
            k[n - 1].tangent.set(0, 0, 0);
            float span = fdiff(k[n - 1].frame, k[n - 3].frame);
            k[n - 2].tangent = mul(k[n - 2].tangent, 2.0f * fdiff(k[n - 1].frame, k[n - 2].frame) / span);
            k[n - 1].tangent = mul(k[n - 1].tangent, 2.0f * fdiff(k[n - 2].frame, k[n - 3].frame) / span);
        } else {
            // Middle pair: Kochanek-Bartels with the tension, continuity and bias of key i.
            const float T = k[i].tension, C = k[i].continuity, B = k[i].bias;
            // Here i runs from 2 to n - 3, so keys i - 1 and i + 2 both exist.
            vector3d in = sub(k[i].value, k[i - 1].value);
            vector3d mid = sub(k[i + 1].value, k[i].value);
            vector3d out = sub(k[i + 2].value, k[i + 1].value);
            // With T, C and B at 0 every weight is 1/2: ti is half of k[i + 1] - k[i - 1], tj half
            // of k[i + 2] - k[i]. T = 1 makes both zero.
            vector3d ti = add(mul(in, (1 + C) * (1 + B) * (1 - T) / 2), mul(mid, (1 - C) * (1 - B) * (1 - T) / 2));
            vector3d tj = add(mul(out, (1 - C) * (1 + B) * (1 - T) / 2), mul(mid, (1 + C) * (1 - B) * (1 - T) / 2));
            float span = fdiff(k[i + 1].frame, k[i - 1].frame);
            k[i].tangent = mul(ti, 2.0f * fdiff(k[i + 1].frame, k[i].frame) / span);
            k[i + 1].tangent = mul(tj, 2.0f * fdiff(k[i].frame, k[i - 1].frame) / span);
        }
    }
}

// An ease region of zero width has no curve of its own: the linear middle piece
// carries on there (its value at t = 1 with b = 0 is exactly 1), so a segment end
// never divides by the zero width.
float key_ease(float t, float a, float b)
{
    if (a + b == 0.0f)
        return t;
    // Ease regions that would overlap shrink in proportion until they just meet: 0.8 and 0.8
    // become 0.5 and 0.5.
    if (a + b > 1.0f) {
        float s = a + b;
        a = a / s;
        b = b / s;
    }
    // This k makes the three pieces join at t = a and t = 1 - b and end at 1. With a = b = 0.25 it
    // is 2/3, and t = 0.25, 0.5, 0.75 give 1/6, 1/2, 5/6.
    float k = 1.0f / (2.0f - a - b);
    if (t < a && a != 0.0f)
        return (k / a) * t * t;
    if (t < 1.0f - b || b == 0.0f)
        return k * (2.0f * t - a);
    return 1.0f - (k / b) * (1.0f - t) * (1.0f - t);
}

void vescene::init_tracks(vekey_node* first)
{
    if (first == nullptr)
        first = first_root;
    for (vekey_node* n = first; n != nullptr; n = n->next) {
        key_init_tangents(n);
        // The test is essential: a null argument means the whole tree, so recursing from a leaf
        // would start over at first_root and never end.
        if (n->first_child != nullptr)
            init_tracks(n->first_child);
    }
}

// Evaluate the parent first in each frame: its acc_position is read as it stands. A node without
// position keys ends up at the parent's position less its own pivot.
void vescene::eval_pos(vekey_node* node, vekey_node* parent, vector3d* out)
{
    vector3d r(-node->pivot.x, -node->pivot.y, -node->pivot.z);
    if (parent != nullptr)
        r = add(r, parent->acc_position);
    const int n = node->pos_count;
    const key_pos* k = node->pos_keys;
    if (n > 0) {
        int i = vekey_node::find_key(k, n, frame);
        if (n == 1) {
            r = add(r, k[0].value);
        } else if (i < 0) {
            r = add(r, k[n - 1].value);
        } else {
            // Fraction of the segment covered: keys at frames 10 and 20 give 0.5 at frame 15. The
            // ease leaving key i and the ease arriving at key i + 1 then reshape it.
            float t = (frame - k[i].frame) / fdiff(k[i + 1].frame, k[i].frame);
            float s = key_ease(t, k[i].ease_from, k[i + 1].ease_to);
            float s2 = s * s, s3 = s2 * s;
            // h1 and h3 weight the two positions and sum to 1; h2 and h4 weight the tangents and
            // vanish at both ends, so the curve passes exactly through its keys. At s = 0.5 they
            // are 0.5, 0.125, 0.5, -0.125.
            float h1 = 2 * s3 - 3 * s2 + 1;
            float h2 = s3 - 2 * s2 + s;
            float h3 = -2 * s3 + 3 * s2;
            float h4 = s3 - s2;
            r = add(r, add(add(mul(k[i].value, h1), mul(k[i].tangent, h2)),
                           add(mul(k[i + 1].value, h3), mul(k[i + 1].tangent, h4))));
        }
    }
    node->acc_position = r;
    *out = r;
}

namespace {
// Value of a scalar track at frame f (keys present): cosine blend between the keys.
template <class K, class V>
float blend(const K* k, int n, float f, V value)
{
    // n must be at least 1, since a key is read on every path; the callers test for that.
    int i = vekey_node::find_key(k, n, f);
    if (n == 1)
        return value(k[0]);
    if (i < 0)
        return value(k[n - 1]);
    float t = (f - k[i].frame) / fdiff(k[i + 1].frame, k[i].frame);
    // Flattens the change near both keys: at t = 0.25 h is about 0.146, so keys 10 and 20 give
    // about 11.46 rather than 12.5.
    float h = (1.0f - std::cos(t * 3.141592654f)) / 2.0f;
    return (1.0f - h) * value(k[i]) + h * value(k[i + 1]);
}

float key_value(const key_float& k) { return k.value; }

// A track without keys passes base on unchanged, so children still inherit through a node that has
// no such track.
void eval_scalar(const key_float* keys, int n, float f, float base, float& acc, float* out)
{
    float v = base;
    if (n > 0)
        v += blend(keys, n, f, key_value);
    acc = v;
    *out = v;
}
} // namespace

void vescene::eval_fov(vekey_node* node, vekey_node* parent, float* out)
{
    eval_scalar(node->fov_keys, node->fov_count, frame, parent ? parent->acc_fov : 0.0f, node->acc_fov, out);
}

void vescene::eval_roll(vekey_node* node, vekey_node* parent, float* out)
{
    eval_scalar(node->roll_keys, node->roll_count, frame, parent ? parent->acc_roll : 0.0f, node->acc_roll, out);
}

void vescene::eval_hotspot(vekey_node* node, vekey_node* parent, float* out)
{
    eval_scalar(node->hotspot_keys, node->hotspot_count, frame, parent ? parent->acc_hotspot : 0.0f,
                node->acc_hotspot, out);
}

void vescene::eval_falloff(vekey_node* node, vekey_node* parent, float* out)
{
    eval_scalar(node->falloff_keys, node->falloff_count, frame, parent ? parent->acc_falloff : 0.0f,
                node->acc_falloff, out);
}

// The channels are blended separately and the parent's colour is added without clamping, so a sum
// can exceed 1.
void vescene::eval_color(vekey_node* node, vekey_node* parent, float* out)
{
    const int n = node->color_count;
    const key_color* k = node->color_keys;
    for (int c = 0; c < 3; ++c) {
        float v = parent != nullptr ? parent->acc_color[c] : 0.0f;
        if (n > 0)
            v += blend(k, n, frame, [c](const key_color& key) { return c == 0 ? key.r : c == 1 ? key.g : key.b; });
        node->acc_color[c] = v;
        out[c] = v;
    }
}
