// Loader of 3D Studio ASCII meshes (.asc) into an object3d.
// The first step of the classic pipeline (object3d.h): set has_uv and has_camera, load,
// then each frame transform, sort, project and draw.
#pragma once
#include "classic/object3d.h"

// Reads the object's name, counts, vertices (with U and V when `has_uv` is 1),
// faces and, when `has_camera` is 1, the camera section; then computes the integer
// texel coordinates, the face normals (scaled by 256), clears `wire_lit` and
// `fill_lit` and sets `draw_order` to 0..face_count-1.
// Returns false on a file that cannot be read as a mesh: a missing file, one that
// ends while something is still sought, a word of more than 99 characters, a name
// of more than 19, counts outside 0..4096, a bad number or a face index outside the
// vertex list. The reason, naming the file, is then in object_load_error().
// A degenerate face (collinear corners) is no error: its normal is (0, 0, 0).
bool object_load_asc(const char* path, object3d& object);

// "PATH: reason" of the last failed object_load_asc; empty after a success.
const char* object_load_error();
