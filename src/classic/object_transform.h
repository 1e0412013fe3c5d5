// Per-frame transform, projection, wobble and light of a classic object.
// Each frame: object_rotate, or the matrices composed with mat4.h and object_transform;
// then object_project onto the screen centre. object_set_light once for the lit drawers.
#pragma once
#include "classic/object3d.h"

// light_dir = (x1 - x0, y1 - y0, z1 - z0) / length; two equal points give (0, 0, 0),
// which lights nothing.
void object_set_light(object3d& o, int x0, int y0, int z0, int x1, int y1, int z1);
// Composes Rx * Ry * Rz into both matrices and transforms the loaded vertices into
// work_vertices (x, y, z only) and the face normals into work_normals, each from
// the loaded arrays, so repeated calls leave the result of the whole product.
void object_rotate(object3d& o, float ax, float ay, float az);
// vertices -> work_vertices and face_normals -> work_normals with the two matrices,
// the step the timeline takes after its own translations and scalings.
void object_transform(object3d& o);
// The matrices of object_rotate alone. A frame that composes several rotations
// and then calls object_transform gets exactly the working arrays of the same
// object_rotate calls, without transforming them after every rotation.
void object_rotate_matrices(object3d& o, float ax, float ay, float az);
// screen = work * 120 / z + centre; a working depth of exactly 0 becomes 1.
void object_project(object3d& o, int cx, int cy);
// screen = scale * work * 120 / (120 - scale * z) + centre; z unchanged.
void object_project_scaled(object3d& o, int cx, int cy, float scale);
// work z += sin(i + phase) * amplitude for vertex i.
void object_wobble(object3d& o, float phase, int amplitude);
