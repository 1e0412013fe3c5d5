// ASC text writer. Numbers go through snprintf with a fixed format, so the
// same mesh always gives the same text.
#include "datagen/asc_writer.h"

#include <cstdio>

std::string asc_text(const mesh& m, const char* name)
{
    std::string out;
    // Each snprintf result is cut at 255 characters, so an overlong name would lose its closing
    // quote and line end.
    char line[256];
    out += "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\r\n\r\n";
    std::snprintf(line, sizeof line, "Named object: \"%s\"\r\n", name);
    out += line;
    // The counts are cast because %d takes an int, not a size_t.
    std::snprintf(line, sizeof line, "Tri-mesh, Vertices: %d     Faces: %d\r\n", (int)m.pos.size(),
                  (int)m.faces.size());
    out += line;
    out += "Vertex list:\r\n";
    for (size_t i = 0; i < m.pos.size(); ++i) {
        // u and v are indexed by vertex, so both must be at least as long as pos. Four decimals
        // are kept: 0.33333 is written as 0.3333.
        std::snprintf(line, sizeof line,
                      "Vertex %d:  X:%.4f     Y:%.4f     Z:%.4f     U:%.4f     V:%.4f\r\n", (int)i,
                      m.pos[i].x, m.pos[i].y, m.pos[i].z, m.u[i], m.v[i]);
        out += line;
    }
    out += "Face list:\r\n";
    for (size_t i = 0; i < m.faces.size(); ++i) {
        const mesh_face& f = m.faces[i];
        // Corners go out as stored, and the vertex list above numbers from 0.
        std::snprintf(line, sizeof line, "Face %d:    A:%d B:%d C:%d AB:%d BC:%d CA:%d\r\n", (int)i,
                      f.a, f.b, f.c, f.ab, f.bc, f.ca);
        out += line;
        out += "Smoothing:  1\r\n";
    }
    return out;
}
