// Glyph table of the house pixel font and its text drawer.
#include "datagen/font.h"

#include <cmath>
#include <cstring>

namespace {

// Turns text into filled squares on a coverage mask. Hand-drawn glyph rows are packed once into a
// table of bit rows indexed by character code, and the drawer looks each character up there. Every
// character advances by one cell plus one column, whether or not it has a glyph, so measured width
// and drawn text agree.
struct glyph {
    char c;
    // Each string must hold FONT_CELL_W characters, because packing reads every column without
    // looking for the end.
    const char* rows[FONT_CELL_H];
};

// '#' is a lit font pixel.
const glyph glyph_table[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ### "}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'J', {"  ###", "    #", "    #", "    #", "    #", "#   #", " ### "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", " # # ", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "# #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {',', {"     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
    {'-', {"     ", "     ", "     ", " ### ", "     ", "     ", "     "}},
    {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
    {'\'', {"  #  ", "  #  ", " #   ", "     ", "     ", "     ", "     "}},
    {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
    {'&', {" ##  ", "#  # ", "# #  ", " #   ", "# # #", "#  # ", " ## #"}},
    {'(', {"   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "}},
    {')', {" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "}},
    {'*', {"     ", "# # #", " ### ", "#####", " ### ", "# # #", "     "}},
    {'=', {"     ", "     ", "#####", "     ", "#####", "     ", "     "}},
    {'#', {" # # ", "#####", " # # ", " # # ", " # # ", "#####", " # # "}},
};

// Taken from the array itself, so a new glyph needs only its table entry.
constexpr int GLYPH_COUNT = (int)(sizeof glyph_table / sizeof glyph_table[0]);

struct packed_font {
    // One byte per row with the leftmost pixel in the highest used bit, which limits a cell to
    // eight columns.
    uint8_t bits[128][FONT_CELL_H];
    // Tells a character with no glyph from one whose rows are blank.
    bool present[128];
};

const packed_font& font_bits()
{
    // Built on the first call; the language guarantees that a local static is initialised once,
    // even with several threads, and later calls share the result.
    static const packed_font font = [] {
        // The empty braces zero everything, so characters not in the table stay absent.
        packed_font f{};
        for (int g = 0; g < GLYPH_COUNT; ++g) {
            // The code indexes a table of 128 entries, so glyphs must be plain ASCII.
            unsigned char c = (unsigned char)glyph_table[g].c;
            f.present[c] = true;
            for (int r = 0; r < FONT_CELL_H; ++r) {
                uint8_t row = 0;
                // Column 0 goes to the highest bit: in a five-column cell, "# #  " becomes binary
                // 10100, or 20.
                for (int k = 0; k < FONT_CELL_W; ++k)
                    if (glyph_table[g].rows[r][k] == '#')
                        row |= (uint8_t)(1u << (FONT_CELL_W - 1 - k));
                f.bits[c][r] = row;
            }
        }
        return f;
    }();
    return font;
}

} // namespace

const uint8_t* font_glyph(char c)
{
    // Without the cast, a negative char would pass the upper bound check and index before the
    // table.
    unsigned char u = (unsigned char)c;
    // Small letters share the capitals' glyphs.
    if (u >= 'a' && u <= 'z')
        u = (unsigned char)(u - 'a' + 'A');
    // The range test comes first because it guards the lookup. A space has no entry and returns
    // null too. Pointers returned below stay valid for the rest of the program, as the table is
    // static.
    if (u >= 128 || !font_bits().present[u])
        return nullptr;
    return font_bits().bits[u];
}

int font_text_width(const char* text, int scale)
{
    int n = (int)std::strlen(text);
    // The last character needs no spacing column: with five-column cells, two characters at scale
    // 2 take (2 * 6 - 1) * 2 = 22 pixels.
    return n == 0 ? 0 : (n * (FONT_CELL_W + 1) - 1) * scale;
}

void font_draw(mask& m, const char* text, int x, int y, int scale, int gap, float slant)
{
    // A gap leaves dark seams between the squares: scale 4 with gap 1 paints 3-pixel blocks on a
    // 4-pixel grid. A gap as large as the scale paints nothing.
    int block = scale - gap;
    for (int i = 0; text[i]; ++i) {
        const uint8_t* g = font_glyph(text[i]);
        // Skipping still uses up the position, since the offset comes from i; this is how spaces
        // appear.
        if (!g)
            continue;
        int gx = x + i * (FONT_CELL_W + 1) * scale;
        for (int r = 0; r < FONT_CELL_H; ++r) {
            // The bottom row stays put and higher rows move right. In a seven-row cell, slant 0.5
            // shifts the top row by 3 mask pixels, whatever the scale.
            int shear = (int)std::lround(slant * (float)(FONT_CELL_H - 1 - r));
            // Tests the bits in the order they were packed. Each block is clipped by mask_rect, so
            // text may run off the mask.
            for (int k = 0; k < FONT_CELL_W; ++k)
                if (g[r] & (1u << (FONT_CELL_W - 1 - k)))
                    mask_rect(m, gx + k * scale + shear, y + r * scale, gx + k * scale + shear + block,
                              y + r * scale + block);
        }
    }
}

void font_draw_centred(mask& m, const char* text, int cx, int y, int scale, int gap, float slant)
{
    // A 22-pixel text centred on 100 starts at 89. The width leaves out the slant, so leaning text
    // is centred by its bottom row.
    font_draw(m, text, cx - font_text_width(text, scale) / 2, y, scale, gap, slant);
}
