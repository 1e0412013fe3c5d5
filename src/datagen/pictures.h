// Painters of the show's pictures (512 x 288) and textures. Every painter is
// a pure function of nothing: the same call gives the same pixels.
#pragma once
#include <cstdint>
#include <vector>

constexpr int PICTURE_W = 512;
constexpr int PICTURE_H = 288;

struct painted {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, rows top first
};

// Added pictures (black backgrounds: adding black changes nothing).
painted paint_logo();       // the group's logo
painted paint_presents();
painted paint_title();      // the demo's title
painted paint_credits();
painted paint_cubev();      // HUD over the cube
painted paint_violence();
painted paint_corvetide();
// Viewer-advisory card (cross-faded, full frame).
painted paint_parental();
// Frame overlay drawn keyed: pixels that are exactly 0 let the video through.
painted paint_hum();
// Pictures blended by their alpha: colours here, levels in the second image's top byte.
painted paint_greets();
painted paint_greets_alpha();
painted paint_accident();
painted paint_accident_alpha();

// 256 x 256 textures, seamless in both directions.
painted paint_tunnel_texture();
painted paint_morph_texture();
painted paint_rock_texture();
// 32 x 32 soft round light.
painted paint_light_sprite();
