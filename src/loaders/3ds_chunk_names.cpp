// Names of the 3DS chunk ids, only for the loader's log lines. Searched from the
// first row to the last; which chunks are handled is decided by the readers.
#include "loaders/sceneloader_3ds.h"

namespace {
// Turns a 16-bit chunk id into a printable name by walking a constant table from top to bottom.
// chunk_name returns the text of the matching row or a null pointer, and chunk_name_count reports
// how many rows the walk covers. The table is fixed at compile time and nothing here writes to it,
// so the two calls need no set-up and may come in either order.
struct chunk_name_row {
    uint16_t id;
    const char* name;
};

// The rows are not sorted: 0x0100 stands after 0x4D4D, and 0xB030 before 0xB020. A binary search
// would therefore miss entries. A new row can go anywhere, but if an id were listed twice only the
// upper row would be found.
constexpr chunk_name_row chunk_names[] = {
    {0x0000, "CHUNK3DS_NULL"},
    {0x0010, "CHUNK3DS_COLOR_F"},
    {0x0011, "CHUNK3DS_COLOR_24"},
    {0x0012, "CHUNK3DS_LIN_COLOR_24"},
    {0x0013, "CHUNK3DS_LIN_COLOR_F"},
    {0x0030, "CHUNK3DS_INT_PERCENTAGE"},
    {0x0031, "CHUNK3DS_FLOAT_PERCENTAGE"},
    {0x1200, "CHUNK3DS_SOLID_BGND"},
    {0x2100, "CHUNK3DS_AMBIENT_LIGHT"},
    {0x4D4D, "CHUNK3DS_MAIN"},
    {0x0100, "CHUNK3DS_MASTER_SCALE"},
    {0x0002, "CHUNK3DS_M3D_VERSION"},
    {0x3D3D, "CHUNK3DS_OBJECT"},
    {0x3D3E, "CHUNK3DS_MESH_VERSION"},
    {0x4000, "CHUNK3DS_OBJECTBLOCK"},
    {0x4010, "CHUNK3DS_OBJ_HIDDEN"},
    {0x4016, "CHUNK3DS_OBJ_FROZEN"},
    {0x4100, "CHUNK3DS_N_TRI_OBJECT"},
    {0x4110, "CHUNK3DS_POINT_ARRAY"},
    {0x4111, "CHUNK3DS_POINT_FLAG_ARRAY"},
    {0x4120, "CHUNK3DS_FACE_ARRAY"},
    {0x4130, "CHUNK3DS_MSH_MAT_GROUP"},
    {0x4140, "CHUNK3DS_TEX_VERTS"},
    {0x4160, "CHUNK3DS_MESH_MATRIX"},
    {0x4165, "CHUNK3DS_MESH_COLOR"},
    {0x4170, "CHUNK3DS_MESH_TEXTURE_INFO"},
    {0x4600, "CHUNK3DS_N_DIRECT_LIGHT"},
    {0x4610, "CHUNK3DS_DL_SPOTLIGHT"},
    {0x4630, "CHUNK3DS_DL_SHADOWED"},
    {0x4700, "CHUNK3DS_N_CAMERA"},
    {0xAFFF, "CHUNK3DS_MATERIAL"},
    {0xA000, "CHUNK3DS_MAT_NAME"},
    {0xA010, "CHUNK3DS_MAT_AMBIENT"},
    {0xA020, "CHUNK3DS_MAT_DIFFUSE"},
    {0xA030, "CHUNK3DS_MAT_SPECULAR"},
    {0xA040, "CHUNK3DS_MAT_SHININESS"},
    {0xA041, "CHUNK3DS_MAT_SHIN2PCT"},
    {0xA050, "CHUNK3DS_MAT_TRANSPARENCY"},
    {0xA200, "CHUNK3DS_MAT_TEXMAP"},
    {0xA204, "CHUNK3DS_MAT_SPECMAP"},
    {0xA210, "CHUNK3DS_MAT_OPACMAP"},
    {0xA220, "CHUNK3DS_MAT_REFLMAP"},
    {0xA230, "CHUNK3DS_MAT_BUMPMAP"},
    {0xA300, "CHUNK3DS_MAT_MAPNAME"},
    {0xA354, "CHUNK3DS_MAT_USCALE"},
    {0xA356, "CHUNK3DS_MAT_VSCALE"},
    {0xB000, "CHUNK3DS_KEYFRAMER"},
    {0xB00A, "CHUNK3DS_KFHDR"},
    {0xB008, "CHUNK3DS_KFSEG"},
    {0xB010, "CHUNK3DS_NODE_HDR"},
    {0xB011, "CHUNK3DS_NODE_DUMMY"},
    {0xB013, "CHUNK3DS_PIVOT"},
    {0xB030, "CHUNK3DS_NODE_ID"},
    {0xB020, "CHUNK3DS_POS_TRACK_TAG"},
    {0xB021, "CHUNK3DS_ROT_TRACK_TAG"},
    {0xB022, "CHUNK3DS_SCL_TRACK_TAG"},
    {0xB023, "CHUNK3DS_FOV_TRACK_TAG"},
    {0xB024, "CHUNK3DS_ROLL_TRACK_TAG"},
    {0xB025, "CHUNK3DS_COL_TRACK_TAG"},
    {0xB026, "CHUNK3DS_MORPH_TRACK_TAG"},
    {0xB027, "CHUNK3DS_HOT_TRACK_TAG"},
    {0xB028, "CHUNK3DS_FALL_TRACK_TAG"},
    {0xB001, "CHUNK3DS_AMBIENT_NODE_TAG"},
    {0xB002, "CHUNK3DS_OBJECT_NODE_TAG"},
    {0xB003, "CHUNK3DS_CAMERA_NODE_TAG"},
    {0xB004, "CHUNK3DS_TARGET_NODE_TAG"},
    {0xB005, "CHUNK3DS_LIGHT_NODE_TAG"},
    {0xB006, "CHUNK3DS_L_TARGET_NODE_TAG"},
    {0xB007, "CHUNK3DS_SPOTLIGHT_NODE_TAG"},
    {0xB009, "CHUNK3DS_KFCURTIME"},
};
} // namespace

// The returned pointer refers to a string literal, so it stays valid for the whole run and must
// not be freed or written to.
const char* sceneloader_3ds::chunk_name(uint16_t id)
{
    for (const chunk_name_row& row : chunk_names)
        if (row.id == id)
            return row.name;
    // An id without a row is a normal result, so a caller has to test for null before printing the
    // name.
    return nullptr;
}

// Derived from the array's size, so a row added or removed changes the count by itself.
int sceneloader_3ds::chunk_name_count() { return static_cast<int>(sizeof chunk_names / sizeof chunk_names[0]); }
