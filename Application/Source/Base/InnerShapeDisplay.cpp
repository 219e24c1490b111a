// The display settings of meshes (colours, sizes, alphas, the ghost stipple) and the
// material step that every shaded pass shares.
#include "Base/InnerShape.h"

#include "Base/Face.h"
#include "Base/ImperfectDrawing.h"
#include "Base/Material.h"

#include <GL/gl.h>

namespace {
// The light blue of selected shapes and of edges: (87, 158, 230) / 255.
constexpr float blueR = 87.0f / 255.0f;
constexpr float blueG = 158.0f / 255.0f;
constexpr float blueB = 230.0f / 255.0f;
} // namespace

// The highlight passes read just the first three values: vertices go through glColor3fv, while
// edges and faces get a separate alpha in beginHighlightBlend.
float InnerShape::color_highlight[4] = {1.0f, 0.0f, 0.0f, 1.0f};
// Blend alpha of a highlighted face, so 0.4 mixes 40% highlight colour with 60% of what is already
// drawn; highlighted edges use a fixed 0.6 instead.
float InnerShape::face_alpha = 0.4f;
float InnerShape::sel_point_size = 4.0f;
float InnerShape::sel_line_width = 2.0f;
float InnerShape::color_normals[4] = {1.0f, 0.5f, 0.2f, 1.0f};
// Multiplies the face normal in drawNormals: a unit normal (0, 0, 1) at centre (1, 2, 0) gives a
// line ending at (1, 2, 0.3).
float InnerShape::normals_length = 0.3f;

float InnerShape::line_width = 1.0f;
float InnerShape::point_size = 3.0f;
float InnerShape::polyOffsetA = 1.0f;
float InnerShape::polyOffsetB = 0.75f;
bool InnerShape::alwaysOffsetGL = false;
float InnerShape::edge_alpha = 0.25f;
// 32 rows alternating four 0xAA bytes and four 0x55 bytes: a one-pixel checkerboard.
unsigned char InnerShape::face_halftone[128] = {
#define TARN_HALFTONE_ROWS 0xAA, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55
    TARN_HALFTONE_ROWS, TARN_HALFTONE_ROWS, TARN_HALFTONE_ROWS, TARN_HALFTONE_ROWS,
    TARN_HALFTONE_ROWS, TARN_HALFTONE_ROWS, TARN_HALFTONE_ROWS, TARN_HALFTONE_ROWS,
    TARN_HALFTONE_ROWS, TARN_HALFTONE_ROWS, TARN_HALFTONE_ROWS, TARN_HALFTONE_ROWS,
    TARN_HALFTONE_ROWS, TARN_HALFTONE_ROWS, TARN_HALFTONE_ROWS, TARN_HALFTONE_ROWS,
#undef TARN_HALFTONE_ROWS
};
bool InnerShape::showFaceCenters = true;
bool InnerShape::showCages = false;
bool InnerShape::showCageSelection = false;
float InnerShape::color_shape[4] = {0.01f, 0.1f, 0.1f, 1.0f};
float InnerShape::color_face[4] = {0.01f, 0.1f, 0.1f, 1.0f};
float InnerShape::color_faceCenter[4] = {0.01f, 0.1f, 0.1f, 1.0f};
float InnerShape::color_selShape[4] = {blueR, blueG, blueB, 1.0f};
float InnerShape::color_edge[4] = {blueR, blueG, blueB, 1.0f};
float InnerShape::color_selInstance[4] = {0.7f, 0.2f, 0.3f, 1.0f};
float InnerShape::color_selFace[4] = {0.67f, 0.75f, 0.1f, 1.0f};
float InnerShape::color_creaseEdge[4] = {0.0f, 0.7f, 0.9f, 1.0f};
float InnerShape::color_selEdge[4] = {0.75f, 0.25f, 0.0f, 1.0f};
float InnerShape::color_selCreaseEdge[4] = {0.9f, 0.7f, 0.2f, 1.0f};
float InnerShape::color_vertex[4] = {0.1f, 0.0f, 0.6f, 1.0f};
float InnerShape::color_vertexEdge[4] = {0.1f, 0.0f, 0.3f, 1.0f};
float InnerShape::color_selVertex[4] = {0.8f, 0.0f, 0.0f, 1.0f};
float InnerShape::color_texture[4] = {0.2f, 0.4f, 0.8f, 1.0f};
float InnerShape::color_selTexture[4] = {0.6f, 0.7f, 1.0f, 1.0f};
float InnerShape::color_textureCenter[4] = {0.1f, 0.25f, 0.6f, 1.0f};
float InnerShape::color_multiEdge[4] = {0.2f, 0.3f, 0.4f, 1.0f};
float InnerShape::color_softselNear[4] = {1.0f, 1.0f, 1.0f, 1.0f};
float InnerShape::color_softselFar[4] = {0.2f, 0.2f, 0.2f, 1.0f};

// Raised just before glBegin by the beginBatch helpers and QuadBatch::open, so an open batch
// counts once however many vertices it holds.
unsigned InnerShape::drawBatchCount = 0;

int ImperfectDrawing::faceDrawLimit = 20000;

// Returns true when it switched the material. A switch must happen outside glBegin/glEnd, which is
// why QuadBatch::useMaterial works out the same material first and closes its batch if it differs.
bool InnerShape::useFaceMaterial(Face* face)
{
    Material* material = face->material;
    if (!material) {
        // The default is stored in the face, not just used for this draw, so it must be set before
        // a face without a material arrives here.
        material = Face::defaultMaterial;
        face->material = material;
    }
    // Compares pointers, not contents, so runs of faces sharing a material apply it once. This
    // relies on currentMaterial matching the GL state, which the shaded passes ensure by applying
    // it before their face loop.
    if (material == currentMaterial)
        return false;
    currentMaterial = material;
    material->applyGL();
    return true;
}
