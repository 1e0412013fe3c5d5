// Synthesizer voices. Each voice renders its own samples from its start time
// and adds them into the mix; noise comes from a generator seeded by the mix
// seed and the voice's start sample, so the result does not depend on the
// order in which the score adds its voices.
#include "datagen/synth.h"
#include "datagen/prng.h"

#include <algorithm>
#include <cmath>

namespace {

// Renders drum and tonal voices into a shared synth_mix and reduces it to one stereo signal.
// synth_make comes first, as it sizes the buffers; the voices then add themselves in any order,
// and synth_master comes last. Most sound goes to the dry buffers with a share to the reverb send,
// while pads have buffers of their own so that the kick can dip them through the duck curve.
// Oscillators, filters and envelopes are small structs that live inside one voice call and advance
// one sample per call.
constexpr double PI = 3.14159265358979323846;
constexpr double FS = AUDIO_RATE;

struct noise_gen {
    datagen_prng p;
    float next() { return (float)(prng_unit(p) * 2.0 - 1.0); }
};

// The salt sits in the top byte and differs for each noise source, so voices that start on the
// same sample, or the two channels of one voice, get different noise. The same voice at the same
// start repeats its noise exactly.
noise_gen voice_noise(const synth_mix& m, long start, uint32_t salt)
{
    return noise_gen{{((uint64_t)m.seed << 32) ^ ((uint64_t)start * 2654435761u) ^ ((uint64_t)salt << 56)}};
}

// Rounds to the nearest sample; floor keeps the rule the same for times before zero.
long sample_of(double t) { return (long)std::floor(t * FS + 0.5); }

// Zero-delay-feedback state-variable filter (lowpass, bandpass, highpass outputs).
struct svf {
    // The two integrator states. They outlive a call to set, which lets a voice sweep the cutoff
    // while it sounds.
    double ic1 = 0, ic2 = 0;
    double g = 0, k = 1, a1 = 0, a2 = 0, a3 = 0;
    // Must run before the first sample, as the coefficients start at 0. The clamp keeps the cutoff
    // below half the sample rate, where the tangent would run off to infinity. q divides, so it
    // must not be 0.
    void set(double hz, double q)
    {
        hz = std::clamp(hz, 10.0, FS * 0.45);
        g = std::tan(PI * hz / FS);
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // Returns lowpass; bp and hp through the references.
    double run(double x, double& bp, double& hp)
    {
        double v3 = x - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        // v1 and v2 are the integrator outputs for this sample, and the states are stepped so that
        // each output is the mean of the old and the new state. The three outputs obey x = hp + k
        // * bp + lowpass.
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        bp = v1;
        hp = x - k * v1 - v2;
        return v2;
    }
};

// exp(-rate * t) sampled at t = 0, 1/FS, 2/FS, ... by one multiplication per sample.
struct decay {
    double v, k;
    explicit decay(double rate) : v(1.0), k(std::exp(-rate / FS)) {}
    // Returns the value before multiplying, so the first call gives exactly 1. Calling it once per
    // sample is what ties the rate to seconds: rate 28 falls to 1/e in about 36 ms.
    double next()
    {
        double r = v;
        v *= k;
        return r;
    }
};

// Moves y towards the input by the fraction a each sample. Until set is called a is 0 and the
// output stays at 0.
struct one_pole {
    double y = 0, a = 0;
    void set(double hz) { a = 1.0 - std::exp(-2.0 * PI * hz / FS); }
    double run(double x) { return y += a * (x - y); }
};

// Band-limited sawtooth by polyBLEP.
struct saw_osc {
    double phase = 0;
    double run(double hz)
    {
        double dt = hz / FS;
        phase += dt;
        // One subtraction is enough as long as hz stays below the sample rate.
        if (phase >= 1.0)
            phase -= 1.0;
        double v = 2.0 * phase - 1.0;
        // Rounds the jump over one sample on either side of the wrap. Just after it, t = 0 turns
        // -1 into 0, the middle of the jump, and at t = 1 the correction is 0 again; the other
        // branch mirrors this before the wrap.
        if (phase < dt) {
            double t = phase / dt;
            v -= t + t - t * t - 1.0;
        } else if (phase > 1.0 - dt) {
            double t = (phase - 1.0) / dt;
            v -= t * t + t + t + 1.0;
        }
        return v;
    }
};

// Samples outside the signal are dropped, so a voice may start before the beginning or ring past
// the end.
void put(stereo_signal& s, long i, double l, double r)
{
    if (i < 0 || i >= (long)s.left.size())
        return;
    s.left[(size_t)i] += (float)l;
    s.right[(size_t)i] += (float)r;
}

// send is the share that also feeds the reverb; the dry part stays at full level.
void put_both(synth_mix& m, long i, double l, double r, double send)
{
    put(m.dry, i, l, r);
    if (send > 0)
        put(m.send, i, l * send, r * send);
}

// Constant-power pan gains.
void pan_gains(double pan, double& gl, double& gr)
{
    // Maps pan -1..1 to an angle of 0 to a quarter turn. The centre gives 0.707 on both sides, and
    // the squares of the gains add up to 1.
    double a = (pan + 1.0) * 0.25 * PI;
    gl = std::cos(a);
    gr = std::sin(a);
}

} // namespace

// Note 69 is 440 Hz and 81 is 880. Fractions are allowed, which the pads use for detuning and the
// lead for vibrato.
double note_hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// All buffers get the same length, because synth_master indexes them with one counter. seconds
// must not be negative.
synth_mix synth_make(double seconds, uint32_t seed)
{
    synth_mix m;
    size_t n = (size_t)std::llround(seconds * FS);
    m.dry.left.assign(n, 0.0f);
    m.dry.right.assign(n, 0.0f);
    m.send.left.assign(n, 0.0f);
    m.send.right.assign(n, 0.0f);
    m.pads.left.assign(n, 0.0f);
    m.pads.right.assign(n, 0.0f);
    m.duck.assign(n, 0.0f);
    m.seed = seed;
    return m;
}

void synth_kick(synth_mix& m, double t, double gain)
{
    long s0 = sample_of(t);
    noise_gen nz = voice_noise(m, s0, 1);
    double ph = 0;
    long len = (long)(0.5 * FS);
    decay pitch(28.0), amp(6.5), click(400.0);
    for (long i = 0; i < len; ++i) {
        // Drops from 154 Hz towards 44. The phase is summed step by step, so the wave stays
        // unbroken while the pitch moves.
        double hz = 44.0 + 110.0 * pitch.next();
        ph += 2 * PI * hz / FS;
        double v = std::sin(ph) * amp.next() + nz.next() * 0.25 * click.next();
        v = std::tanh(v * 1.6) * gain * 0.8;
        put_both(m, s0 + i, v, v, 0.0);
    }
    // Side-chain: the pads dip under the kick and swell back within a beat.
    decay recover(9.0);
    for (long i = 0; i < (long)(0.45 * FS); ++i) {
        long at = s0 + i;
        if (at < 0 || at >= (long)m.duck.size())
            continue;
        // The 4 ms ramp keeps the dip from clicking, and capping gain at 1 holds it to 0.6, so
        // pads keep at least 40 percent of their level.
        float d = (float)(std::min(1.0, gain) * 0.6 * recover.next() * std::min(1.0, i / (0.004 * FS)));
        // The larger value wins, so overlapping kicks do not add up to a deeper dip.
        m.duck[(size_t)at] = std::max(m.duck[(size_t)at], d);
    }
}

void synth_snare(synth_mix& m, double t, double gain)
{
    long s0 = sample_of(t);
    noise_gen nz = voice_noise(m, s0, 2);
    svf f;
    f.set(3200.0, 0.7);
    double ph = 0;
    long len = (long)(0.3 * FS);
    decay pitch(40.0), body_env(30.0), noise_env(16.0);
    for (long i = 0; i < len; ++i) {
        double bp, hp;
        f.run(nz.next(), bp, hp);
        // The drum body falls from 220 Hz to 180 under the noise.
        ph += 2 * PI * (180.0 + 40.0 * pitch.next()) / FS;
        double body = std::sin(ph) * body_env.next() * 0.6;
        double v = (bp * 1.4 * noise_env.next() + body) * gain * 0.7;
        put_both(m, s0 + i, v * 0.95, v, 0.25);
    }
}

void synth_clap(synth_mix& m, double t, double gain)
{
    long s0 = sample_of(t);
    noise_gen nz = voice_noise(m, s0, 3);
    svf f;
    f.set(1300.0, 1.2);
    long len = (long)(0.35 * FS);
    decay tail(14.0);
    for (long i = 0; i < len; ++i) {
        double x = i / FS;
        double env = tail.next() * 0.5;
        // Three short bursts 11 ms apart imitate several hands. At 15 ms only the second one
        // sounds, 4 ms old and at exp(-0.72) = 0.49, on top of the tail's 0.41.
        for (int k = 0; k < 3; ++k) {
            double d = x - 0.011 * k;
            if (d >= 0 && d < 0.011)
                env += std::exp(-d * 180.0);
        }
        double bp, hp;
        f.run(nz.next(), bp, hp);
        double v = bp * env * gain * 1.6;
        put_both(m, s0 + i, v, v * 0.9, 0.35);
    }
}

void synth_hat(synth_mix& m, double t, double gain, bool open)
{
    long s0 = sample_of(t);
    noise_gen nz = voice_noise(m, s0, 4);
    svf f;
    f.set(8500.0, 0.8);
    double rate = open ? 9.0 : 55.0;
    // The lengths suit the rates: both envelopes are below 2 percent when the loop stops, so the
    // cut is hardly heard.
    long len = (long)((open ? 0.45 : 0.08) * FS);
    struct decay env(rate);
    for (long i = 0; i < len; ++i) {
        double bp, hp;
        f.run(nz.next(), bp, hp);
        double v = hp * env.next() * gain * 0.28;
        put_both(m, s0 + i, v * 0.8, v, 0.1);
    }
}

void synth_crash(synth_mix& m, double t, double gain)
{
    long s0 = sample_of(t);
    // Separate noise and filters for each side make the crash wide.
    noise_gen nl = voice_noise(m, s0, 5), nr = voice_noise(m, s0, 6);
    svf fl, fr;
    fl.set(6000.0, 0.6);
    fr.set(6000.0, 0.6);
    long len = (long)(3.0 * FS);
    saw_osc a, b;
    decay fade(1.6), attack(900.0);
    for (long i = 0; i < len; ++i) {
        double bp, hpl, hpr;
        fl.run(nl.next(), bp, hpl);
        fr.run(nr.next(), bp, hpr);
        // Added on the left and subtracted on the right, so the metallic tone cancels when both
        // sides are summed.
        double metal = (a.run(3150.0) + b.run(4610.0)) * 0.05;
        double env = fade.next() * (1.0 - attack.next());
        double l = (hpl + metal) * env * gain * 0.35, r = (hpr - metal) * env * gain * 0.35;
        put_both(m, s0 + i, l, r, 0.3);
    }
}

void synth_boom(synth_mix& m, double t, double gain)
{
    long s0 = sample_of(t);
    noise_gen nz = voice_noise(m, s0, 7);
    one_pole lp;
    lp.set(900.0);
    double ph = 0;
    long len = (long)(2.2 * FS);
    decay pitch(3.0), sub_env(1.8), burst_env(5.0);
    for (long i = 0; i < len; ++i) {
        double hz = 28.0 + 70.0 * pitch.next();
        ph += 2 * PI * hz / FS;
        double sub = std::sin(ph) * sub_env.next();
        double burst = lp.run(nz.next()) * burst_env.next() * 1.5;
        double v = std::tanh((sub + burst) * 1.4) * gain * 0.8;
        put_both(m, s0 + i, v, v, 0.4);
    }
    // Adds its own reverb share and uses the crash's own noise salts, so a separate crash at the
    // same time would repeat the same noise.
    synth_crash(m, t, gain * 0.9);
}

void synth_riser(synth_mix& m, double t, double length, double gain)
{
    long s0 = sample_of(t);
    noise_gen nl = voice_noise(m, s0, 8), nr = voice_noise(m, s0, 9);
    svf fl, fr;
    long len = (long)(length * FS);
    for (long i = 0; i < len; ++i) {
        double k = (double)i / len;
        // Retuning every 32 samples saves tangents. The first pass always tunes, so the filters
        // are set before they run. The cutoff climbs by equal ratios: 250 Hz at the start, 1500
        // halfway, 9000 at the end.
        if ((i & 31) == 0) {
            double hz = 250.0 * std::pow(36.0, k);
            fl.set(hz, 3.0);
            fr.set(hz * 1.07, 3.0);
        }
        double bpl, bpr, hp;
        fl.run(nl.next(), bpl, hp);
        fr.run(nr.next(), bpr, hp);
        // Rises to the end, then drops out in the last 60 ms so the hit lands in a gap.
        double left = (double)(len - i) / FS;
        double env = k * k * gain * 0.5 * std::min(1.0, left / 0.06);
        put_both(m, s0 + i, bpl * env, bpr * env, 0.5);
    }
}

void synth_bass(synth_mix& m, double t, double length, double midi, double gain)
{
    long s0 = sample_of(t);
    double hz = note_hz(midi);
    saw_osc a, b;
    svf f;
    double ph = 0;
    // The extra 50 ms hold the release, which reaches exp(-4), about 2 percent.
    long len = (long)((length + 0.05) * FS);
    for (long i = 0; i < len; ++i) {
        double x = i / FS;
        // Each note opens bright at 2060 Hz and closes towards 260.
        if ((i & 15) == 0)
            f.set(260.0 + 1800.0 * std::exp(-x * 9.0), 1.1);
        ph += 2 * PI * hz / FS;
        // The second saw is 0.4 percent sharp and beats slowly against the first; the sine adds
        // weight at the played pitch.
        double osc = (a.run(hz) + b.run(hz * 1.004)) * 0.5 + std::sin(ph) * 0.8;
        double bp, hp;
        double v = f.run(osc, bp, hp);
        double env = std::min(1.0, x / 0.004) * (x < length ? 1.0 : std::exp(-(x - length) * 80.0));
        v *= env * gain * 0.55;
        put_both(m, s0 + i, v, v, 0.0);
    }
}

// midi must hold at least notes entries. brightness 0..1 moves the cutoff from 500 to 3100 Hz.
void synth_pad(synth_mix& m, double t, double length, const int* midi, int notes, double gain,
               double brightness)
{
    long s0 = sample_of(t);
    const double detune[3] = {-0.08, 0.0, 0.07};
    const double pans[3] = {-0.7, 0.0, 0.7};
    double release = 1.2;
    long len = (long)((length + release) * FS);
    double cut = 500.0 + 2600.0 * brightness;
    // One pass per note over its three detuned voices, summed locally, then mixed.
    std::vector<float> left((size_t)len), right((size_t)len);
    for (int n = 0; n < notes; ++n) {
        saw_osc o[3];
        one_pole f1[3], f2[3];
        double hz[3], gl[3], gr[3];
        for (int v = 0; v < 3; ++v) {
            // Staggered start phases keep the saws from all jumping on the same sample.
            o[v].phase = 0.13 * (n * 3 + v);
            f1[v].set(cut);
            f2[v].set(cut);
            hz[v] = note_hz(midi[n] + detune[v]);
            // Odd notes swap sides, so the flat and sharp voices do not all gather on one side.
            pan_gains(pans[v] * (n % 2 ? -1 : 1), gl[v], gr[v]);
        }
        decay fade(4.0);
        long sustain_end = (long)(length * FS);
        for (long i = 0; i < len; ++i) {
            double env = std::min(1.0, (double)i / (0.7 * FS));
            // fade is first advanced here, so the release starts from 1 whatever the length. A pad
            // shorter than the 0.7 s attack goes on rising while it fades.
            if (i > sustain_end)
                env *= fade.next();
            double k = env * gain * 0.14, l = 0, r = 0;
            for (int v = 0; v < 3; ++v) {
                double x = f2[v].run(f1[v].run(o[v].run(hz[v])));
                l += x * gl[v];
                r += x * gr[v];
            }
            left[(size_t)i] += (float)(l * k);
            right[(size_t)i] += (float)(r * k);
        }
    }
    for (long i = 0; i < len; ++i) {
        // Kept apart from the dry buffers because synth_master ducks only the pads. The half sent
        // to the reverb is not ducked.
        put(m.pads, s0 + i, left[(size_t)i], right[(size_t)i]);
        put(m.send, s0 + i, left[(size_t)i] * 0.5, right[(size_t)i] * 0.5);
    }
}

void synth_pluck(synth_mix& m, double t, double midi, double gain, double pan)
{
    long s0 = sample_of(t);
    double hz = note_hz(midi);
    saw_osc a, b;
    svf f;
    double gl, gr;
    pan_gains(pan, gl, gr);
    long len = (long)(0.7 * FS);
    decay amp(5.5);
    for (long i = 0; i < len; ++i) {
        double x = i / FS;
        if ((i & 15) == 0)
            f.set(350.0 + 5200.0 * std::exp(-x * 14.0), 1.6);
        double bp, hp;
        // The second saw lies slightly above the octave, which adds shimmer.
        double v = f.run(a.run(hz) * 0.6 + b.run(hz * 2.003) * 0.25, bp, hp);
        v *= amp.next() * std::min(1.0, x / 0.002) * gain * 0.55;
        put_both(m, s0 + i, v * gl, v * gr, 0.35);
    }
}

void synth_lead(synth_mix& m, double t, double length, double midi, double gain)
{
    long s0 = sample_of(t);
    saw_osc a, b;
    svf f;
    f.set(2600.0, 0.9);
    long len = (long)((length + 0.25) * FS);
    for (long i = 0; i < len; ++i) {
        double x = i / FS;
        // Vibrato waits 0.18 s and then grows over a third of a second to a quarter semitone at
        // 5.2 Hz, so short notes stay straight.
        double vib = x > 0.18 ? 0.25 * std::sin(2 * PI * 5.2 * x) * std::min(1.0, (x - 0.18) * 3) : 0.0;
        double hz = note_hz(midi + vib);
        double bp, hp;
        double v = f.run(a.run(hz) + b.run(hz * 1.006) * 0.7, bp, hp);
        double env = std::min(1.0, x / 0.02) * (x < length ? 1.0 : std::exp(-(x - length) * 18.0));
        v *= env * gain * 0.3;
        put_both(m, s0 + i, v * 0.9, v, 0.45);
    }
}

void synth_stab(synth_mix& m, double t, const int* midi, int notes, double gain)
{
    long s0 = sample_of(t);
    long len = (long)(1.0 * FS);
    for (int n = 0; n < notes; ++n) {
        saw_osc a, b;
        svf f;
        double hz = note_hz(midi[n]);
        double gl, gr;
        // Spreads the chord evenly around the centre: three notes sit at -0.4, 0 and 0.4. Up to
        // six notes stay within -1..1.
        pan_gains((n - (notes - 1) * 0.5) * 0.4, gl, gr);
        decay amp(4.5);
        for (long i = 0; i < len; ++i) {
            double x = i / FS;
            if ((i & 15) == 0)
                f.set(600.0 + 6000.0 * std::exp(-x * 7.0), 1.0);
            double bp, hp;
            double v = f.run(a.run(hz) + b.run(hz * 1.008), bp, hp);
            v *= amp.next() * std::min(1.0, x / 0.002) * gain * 0.16;
            put_both(m, s0 + i, v * gl, v * gr, 0.6);
        }
    }
}

namespace {

// Feedback comb with a damping lowpass in the loop, and a Schroeder allpass.
struct comb {
    // The length of buf is the delay, so it must be filled before the first run.
    std::vector<float> buf;
    size_t at = 0;
    float store = 0;
    float run(float x, float feedback, float damp)
    {
        float out = buf[at];
        // Averages the echo with the one before, so high tones die sooner than low ones. This
        // filter does not amplify, so a feedback below 1 makes the loop fade out.
        store = out * (1 - damp) + store * damp;
        buf[at] = x + store * feedback;
        if (++at == buf.size())
            at = 0;
        return out;
    }
};

struct allpass {
    std::vector<float> buf;
    size_t at = 0;
    float run(float x)
    {
        float b = buf[at];
        float out = b - x;
        // The store takes half of the old echo, read before this write overwrites it.
        buf[at] = x + b * 0.5f;
        if (++at == buf.size())
            at = 0;
        return out;
    }
};

// Four combs side by side build the echoes and two allpasses in a row thicken them. spread
// lengthens the delays, so 1557 samples on the left become 1580 on the right and the tails differ.
// out must already be as long as in.
void reverb(const std::vector<float>& in, std::vector<float>& out, int spread)
{
    const int comb_len[4] = {1557, 1617, 1491, 1422};
    const int ap_len[2] = {556, 441};
    comb c[4];
    allpass a[2];
    for (int i = 0; i < 4; ++i)
        c[i].buf.assign((size_t)(comb_len[i] + spread), 0.0f);
    for (int i = 0; i < 2; ++i)
        a[i].buf.assign((size_t)(ap_len[i] + spread), 0.0f);
    for (size_t i = 0; i < in.size(); ++i) {
        float x = in[i] * 0.25f, s = 0;
        for (comb& k : c)
            s += k.run(x, 0.84f, 0.25f);
        for (allpass& k : a)
            s = k.run(s);
        out[i] = s;
    }
}

} // namespace

// Reads the mix without changing it. Reverb that would ring past the end is cut at the length of
// the mix.
stereo_signal synth_master(synth_mix& m, double fade_out, float peak)
{
    size_t n = m.dry.left.size();
    std::vector<float> wl(n), wr(n);
    reverb(m.send.left, wl, 0);
    reverb(m.send.right, wr, 23);
    stereo_signal out;
    out.left.resize(n);
    out.right.resize(n);
    // A fade longer than the mix covers all of it. With no fade this equals n, so the branch
    // below, which divides by n - fade_from, is not entered.
    size_t fade_from = n - std::min(n, (size_t)(fade_out * FS));
    float top = 0;
    for (size_t i = 0; i < n; ++i) {
        float pump = 1.0f - m.duck[i];
        float l = m.dry.left[i] + m.pads.left[i] * pump + wl[i] * 0.9f;
        float r = m.dry.right[i] + m.pads.right[i] * pump + wr[i] * 0.9f;
        // Bends loud sums smoothly below 1 instead of clipping them.
        l = std::tanh(l * 1.1f);
        r = std::tanh(r * 1.1f);
        if (i >= fade_from) {
            // Squared on use: halfway through the fade the level is 0.25.
            float k = 1.0f - (float)(i - fade_from) / (float)(n - fade_from);
            l *= k * k;
            r *= k * k;
        }
        out.left[i] = l;
        out.right[i] = r;
        // Measured after the fade, so a peak that has been faded down does not hold back the rest.
        top = std::max(top, std::max(std::fabs(l), std::fabs(r)));
    }
    // Scales the loudest sample to peak: 0.9 over a top of 0.75 gives 1.2. A silent mix keeps a
    // factor of 1 and avoids dividing by 0.
    float k = top > 0 ? peak / top : 1.0f;
    for (size_t i = 0; i < n; ++i) {
        out.left[i] *= k;
        out.right[i] *= k;
    }
    return out;
}
