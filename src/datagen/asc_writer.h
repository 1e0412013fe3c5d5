// 3D Studio ASCII export text of one mesh: the "Named object" heading, the
// counts line, the vertex list with X Y Z U V on every line and the face list
// with the three edge flags.
#pragma once
#include "datagen/mesh.h"

#include <string>

// `name` is written in quotes; keep it under 18 characters (the reader's
// name field holds 19 with the quotes).
std::string asc_text(const mesh& m, const char* name);
