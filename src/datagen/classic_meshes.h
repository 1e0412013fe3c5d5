// The three meshes of the classic object pipeline, sized for its projection
// (focal length 120, centre 256 x 144) and the placements of the timeline.
#pragma once
#include "datagen/mesh.h"

// Cave around the viewer: a bumpy sphere of radius about 420 whose faces
// point inwards, so that from the origin every face lies in the depth window
// (-2048, -20] and the wire frame sees their front sides. The texture repeats
// four times around and twice from pole to pole.
mesh classic_inside_mesh();
// Rock of radius about 100 (at most about 132): at depth -180 it covers about
// half the frame height, and with the +-50 wobble it stays behind depth 0. Planar
// texture coordinates, so no seam vertices are doubled (the per-vertex
// wobble would tear a doubled seam open).
mesh classic_meteor_mesh();
// Cube of half size 80 (corner radius 139): at depth -180 plus a wobble of
// 30 it stays behind depth 0; each side a 6 x 6 grid so that the wobble
// bends it like jelly and the wire frame shows the grid.
mesh classic_cube_mesh();
