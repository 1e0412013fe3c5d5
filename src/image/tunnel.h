// Tunnel: a 256 x 256 texture mapped by distance and angle from the centre of a
// 512 x 288 screen.
// gtex_init_tunnel_tables once; then gtex_tunnel each frame, with offsets that move with
// the time.
#pragma once
#include "image/gtex.h"

constexpr int TUNNEL_WIDTH = 512;
constexpr int TUNNEL_HEIGHT = 288;

// Column-major: index (x + 256) * 288 + (y + 144) for the offset (x, y) from the centre.
extern uint8_t tunnel_angle[TUNNEL_WIDTH * TUNNEL_HEIGHT];    // low byte of (int)(atan2(y, x) * 81.646484375)
extern uint8_t tunnel_distance[TUNNEL_WIDTH * TUNNEL_HEIGHT]; // low byte of (int)sqrt(x * x + y * y)

// Builds the distortion tables first, then the tunnel tables.
void gtex_init_tunnel_tables();

// Destination pixel row_offset_512[y] + x = texture pixel
// ((distance + du) & 255) * (texture width) + ((angle + dv) & 255). Only the part of the
// destination inside 512 x 288 and inside its own pixels is drawn; a texture too small
// for those reads (less than 256 rows of at least 256 pixels) draws nothing. Pixels
// are written row by row in order, each reading the texture as it stands then, so a
// texture that shares pixels with the destination gives the same picture on every
// instruction set.
void gtex_tunnel(gtex dst, gtex tex, int du, int dv);
// The same through the column-major tables, pixel by pixel: the reference.
void gtex_tunnel_reference(gtex dst, gtex tex, int du, int dv);
