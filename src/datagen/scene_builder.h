// The animated scene of the second part ("xtorins"): a ring road of eight
// tori that the third camera flies through, a torus knot with four small
// orbiting tori, a checker floor, two moving lights and three cameras, as a
// 3D Studio file.
#pragma once
#include <cstdint>
#include <vector>

// Animation loop: every track repeats after SCENE_LOOP_FRAMES. The show plays
// the segment [SCENE_START_FRAME, SCENE_END_FRAME] two frames per shown frame
// and jumps from the end back to the start, so the end frame is the start
// plus the loop length minus 2 and the jump lands where frame end + 2 would.
constexpr int SCENE_LOOP_FRAMES = 1200;
constexpr int SCENE_KEY_STEP = 50;
constexpr int SCENE_START_FRAME = 2 * SCENE_KEY_STEP;
constexpr int SCENE_END_FRAME = SCENE_START_FRAME + SCENE_LOOP_FRAMES - 2;
constexpr int SCENE_CAMERA_COUNT = 3;
constexpr int SCENE_LIGHT_COUNT = 2;

std::vector<uint8_t> scene_3ds_bytes();
