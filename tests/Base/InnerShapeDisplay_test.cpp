// The display settings meshes and shapes are drawn with, as a fresh run starts: colours,
// sizes and alphas, and the ghost stipple.
#include "Base/InnerShape.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Compares the static display settings of InnerShape with literal values. The first test gathers
// them in three tables, one per kind of value, and loops over each, so covering another setting
// takes one more row; the name in a row serves only the failure message. The second test checks
// the stipple by a rule instead of a table. Both read the live statics, so they hold only while
// nothing earlier in the same process has changed them.
struct ColourDefault {
    const char* name;
    // Points at the live array instead of copying it; the loop reads four floats through it, so
    // the array must have at least four.
    const float* colour;
    std::array<float, 4> expected;
};

struct NumberDefault {
    const char* name;
    // Copied when the table is built, so a later change to the setting would not show here.
    float value;
    float expected;
};

struct FlagDefault {
    const char* name;
    bool value;
    bool expected;
};

// Roughly 0.341, 0.620 and 0.902. Two rows below share them, color_selShape and color_edge, so a
// change here moves both expectations.
constexpr float blueR = 87.0f / 255.0f, blueG = 158.0f / 255.0f, blueB = 230.0f / 255.0f;

} // namespace

TEST(InnerShapeDisplay, DefaultsBeforeAnyPreferenceIsRead)
{
    const ColourDefault colours[] = {
        {"color_highlight", InnerShape::color_highlight, {1, 0, 0, 1}},
        {"color_normals", InnerShape::color_normals, {1, 0.5f, 0.2f, 1}},
        {"color_shape", InnerShape::color_shape, {0.01f, 0.1f, 0.1f, 1}},
        {"color_face", InnerShape::color_face, {0.01f, 0.1f, 0.1f, 1}},
        {"color_faceCenter", InnerShape::color_faceCenter, {0.01f, 0.1f, 0.1f, 1}},
        {"color_selShape", InnerShape::color_selShape, {blueR, blueG, blueB, 1}},
        {"color_edge", InnerShape::color_edge, {blueR, blueG, blueB, 1}},
        {"color_selInstance", InnerShape::color_selInstance, {0.7f, 0.2f, 0.3f, 1}},
        {"color_selFace", InnerShape::color_selFace, {0.67f, 0.75f, 0.1f, 1}},
        {"color_creaseEdge", InnerShape::color_creaseEdge, {0, 0.7f, 0.9f, 1}},
        {"color_selEdge", InnerShape::color_selEdge, {0.75f, 0.25f, 0, 1}},
        {"color_selCreaseEdge", InnerShape::color_selCreaseEdge, {0.9f, 0.7f, 0.2f, 1}},
        {"color_vertex", InnerShape::color_vertex, {0.1f, 0, 0.6f, 1}},
        {"color_vertexEdge", InnerShape::color_vertexEdge, {0.1f, 0, 0.3f, 1}},
        {"color_selVertex", InnerShape::color_selVertex, {0.8f, 0, 0, 1}},
        {"color_texture", InnerShape::color_texture, {0.2f, 0.4f, 0.8f, 1}},
        {"color_selTexture", InnerShape::color_selTexture, {0.6f, 0.7f, 1, 1}},
        {"color_textureCenter", InnerShape::color_textureCenter, {0.1f, 0.25f, 0.6f, 1}},
        {"color_multiEdge", InnerShape::color_multiEdge, {0.2f, 0.3f, 0.4f, 1}},
        {"color_softselNear", InnerShape::color_softselNear, {1, 1, 1, 1}},
        {"color_softselFar", InnerShape::color_softselFar, {0.2f, 0.2f, 0.2f, 1}},
    };
    // EXPECT does not stop the loop, so a single run reports every channel that differs, by name
    // and index.
    for (const ColourDefault& c : colours)
        for (int k = 0; k < 4; k++)
            EXPECT_FLOAT_EQ(c.colour[k], c.expected[size_t(k)]) << c.name << " channel " << k;

    const NumberDefault numbers[] = {
        {"face_alpha", InnerShape::face_alpha, 0.4f},
        {"sel_point_size", InnerShape::sel_point_size, 4.0f},
        {"sel_line_width", InnerShape::sel_line_width, 2.0f},
        {"normals_length", InnerShape::normals_length, 0.3f},
        {"line_width", InnerShape::line_width, 1.0f},
        {"point_size", InnerShape::point_size, 3.0f},
        {"polyOffsetA", InnerShape::polyOffsetA, 1.0f},
        {"polyOffsetB", InnerShape::polyOffsetB, 0.75f},
        {"edge_alpha", InnerShape::edge_alpha, 0.25f},
    };
    for (const NumberDefault& n : numbers)
        EXPECT_FLOAT_EQ(n.value, n.expected) << n.name;

    const FlagDefault flags[] = {
        {"alwaysOffsetGL", InnerShape::alwaysOffsetGL, false},
        {"showFaceCenters", InnerShape::showFaceCenters, true},
        {"showCages", InnerShape::showCages, false},
        {"showCageSelection", InnerShape::showCageSelection, false},
    };
    for (const FlagDefault& f : flags)
        EXPECT_EQ(f.value, f.expected) << f.name;
}

// In binary 0xAA is 10101010 and 0x55 is 01010101. The index runs from 0 to 31 * 4 + 3 = 127, so
// face_halftone needs 128 bytes, the 32 × 32 bits that glPolygonStipple takes. The cast to int
// makes a mismatch print as a number.
TEST(InnerShapeDisplay, GhostStippleIsAOnePixelCheckerboard)
{
    // 32 rows of 32 bits, four bytes a row; each row is the inverse of its neighbours, so
    // every other pixel is drawn and no two drawn pixels share a side.
    for (int row = 0; row < 32; row++)
        for (int byte = 0; byte < 4; byte++)
            EXPECT_EQ(int(InnerShape::face_halftone[row * 4 + byte]), row % 2 == 0 ? 0xAA : 0x55)
                << "row " << row << " byte " << byte;
}
