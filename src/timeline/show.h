// Everything the six parts of the show draw with, made once at start-up and kept
// for the whole run, and the frame functions of the parts. A frame function draws
// one frame at demo time t into `work`; the frame loop around it reads the clock,
// presents the frame and handles the keys.
#pragma once
#include "image/gtex.h"

#include <cstdint>
#include <string>

struct object3d;
class vescene;

struct show_assets {
    // Layers, 512 x 288.
    gtex screen, work, glow, glow_trail, logo_layer, logo_trail, white, grey;
    // Pictures, 512 x 288.
    gtex pic_logo, pic_presents, pic_pelit, pic_greets, pic_cred, pic_hum, pic_parental,
        pic_cubev, pic_violence, pic_corvetide, pic_accident;
    // Sprite and textures.
    gtex spr_light, tex_texture, tex_intro1c, tex_cubetex2, tex_morph;
    // Classic objects.
    object3d* obj_inside;
    object3d* obj_meteor;
    object3d* obj_cube;
    object3d* obj_points;
    // Plasma fields, 1024 x 576 bytes each.
    uint8_t* plasma_a;
    uint8_t* plasma_b;
    // The 3D scene of part two and the video clip's frame image.
    vescene* scene;
    gtex clip_image;
    // work's pixels are the caller's (show_load's frame), not the show's own.
    bool work_borrowed;
};

// Video clock of part two: ticks of the previous clip frame and the time played.
struct clip_clock {
    uint32_t clip_last_tick;
    int32_t clip_elapsed_ms;
};

// One step of the clip clock: adds now - clip_last_tick to the elapsed time, keeps
// `again` (a second tick reading) as the new reference, and gives the frame to show
// (elapsed / ms_per_frame), starting over at 0 past the last frame.
int clip_clock_advance(clip_clock& c, uint32_t now, uint32_t again, int32_t ms_per_frame, int32_t frame_total);

extern show_assets demo_assets;
extern clip_clock demo_clip_clock;

// Start-up loading in the show's fixed order, with the scene, renderer and clip at
// their places; files are read from the chosen data folder (frame/data_dir.h).
// Returns false with a one-line reason naming the file when the show cannot
// start (a missing or bad file). A frame given (512 x 288 pixels, which outlive
// the show) becomes the work layer, which is otherwise made: the frame loop
// gives the picture rows of its console surface, so that presenting a frame
// copies nothing.
bool show_load(show_assets& s, std::string& error, gtex frame = {});

// Frees everything show_load made (also after a load that failed half way)
// and zeroes the record.
void show_unload(show_assets& s);

// The scene of part two and the camera it is seen through.
constexpr const char* SHOW_SCENE_FILE = "data/3d/xtorins4.3ds";
constexpr int SHOW_SCENE_CAMERA = 2;

// 3D start-up (render modes, the scene, the renderer), steps of show_load.
bool show_3d_startup(show_assets& s, std::string& error);

// Frame functions, one per part: draw the frame of demo time t into s.work.
void part_one_frame(show_assets& s, float t);
void part_two_frame(show_assets& s, clip_clock& clock, float t);
void part_three_frame(show_assets& s, float t);
void part_four_frame(show_assets& s, float t);
void part_five_frame(show_assets& s, float t);
void part_six_frame(show_assets& s, float t);

// What the frames of the first two parts take from the show's running state, for
// a jump to put it where a whole run has it.
bool part_one_noise(double t);          // the noise picture: one crand() per pixel
bool part_one_echo(double t);           // the shaking zoom echo: four crand() a frame
bool part_one_morphs(double t);         // the texture morph's window
int64_t part_one_rand_calls(double t);  // crand() draws of the frame at t
int part_one_distort_calls(double t);   // wobbling logos drawn (each steps the wave phases)
// The morphing texture as the frame at t leaves it (t < 0: as loaded).
void part_one_set_morph(show_assets& s, double t);
bool part_two_video(double t);          // the clip's frame clock advances
bool part_two_scene_step(double t);     // the scene's animation steps on

// Live reload (--watch): when `path` is one of the show's files (a picture,
// texture, sprite, alpha or raw file, an ASC mesh, the scene), it is read again
// into its place and true is returned with the line to say: "reloaded PATH", or
// "PATH: REASON; the old one is kept" when it fails to load.
bool show_reload(show_assets& s, const std::string& path, std::string& line);

// Part three's beat windows: true when T[i] <= t < T[i + 1], i = 0..5.
bool in_window(int i, float t);

// Times at which the first two parts end, as decimals: the float demo_time is
// compared with them in double, so a frame whose float time rounds just below
// the written value (276.46 at 50, 100 or 200 fps) is still drawn.
constexpr double PART_ONE_END = 147.49;
constexpr double PART_TWO_END = 276.46;
