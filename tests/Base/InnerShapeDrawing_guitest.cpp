// Mesh drawing in a real GL context: pick colours read back exactly, hidden elements are
// skipped, materials are switched and filled in, the all-quad paths batch as they should,
// and the highlight finds its element even from a stale index.
#include "Base/Face.h"
#include "Base/ImperfectDrawing.h"
#include "Base/InnerShape.h"
#include "Base/Material.h"

#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include "support/GLOffscreen.h"
#include "support/GLReadBack.h"

#include <QGLWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

// Draws small meshes into a 64 × 64 offscreen buffer and checks the result in one of three ways:
// by reading pixels back, by collecting the primitives in GL feedback mode, or by counting draw
// batches. The fixture gives each test a fresh context in which one unit is one pixel, so
// coordinates in a mesh can be compared directly with pixel positions. Meshes come mainly from
// meshOfRings, whose vertex and face order the tests rely on when they index elements. InnerShape
// keeps its current material, normal length and batch counter in statics, so tests restore what
// they change and compare counter differences.
constexpr int viewSize = 64;

using Rgb = std::array<unsigned char, 3>;

// Meshes are given back through recycle() instead of delete, also when a failed ASSERT leaves a
// test early.
struct MeshDeleter {
    void operator()(InnerShape* mesh) const { mesh->recycle(); }
};
using MeshPtr = std::unique_ptr<InnerShape, MeshDeleter>;

// A mesh of separate faces given as rings of (x, y) pixel positions at z = 0.
MeshPtr meshOfRings(const std::vector<std::vector<std::pair<float, float>>>& rings)
{
    // Each ring gets its own vertices, so faces share none and the indices follow the input: after
    // a quad as ring 0, ring 1 starts at vertex 4. Tests depend on this order.
    MeshPtr mesh(new InnerShape);
    for (const auto& ring : rings) {
        Face* face = new Face;
        for (const auto& p : ring) {
            Vertex* v = new Vertex(p.first, p.second, 0.0f);
            mesh->vertices.append(v);
            face->appendVertex(v);
        }
        mesh->faces.append(face);
    }
    // Runs once all faces are in. No edge is added by hand here, yet tests index mesh->edges
    // afterwards, so they rely on these closing calls.
    mesh->finishTopology();
    mesh->refresh(true, false, 0);
    return mesh;
}

// A 2D primitive as the feedback buffer reports it.
struct Primitive {
    GLfloat token;
    std::vector<std::pair<float, float>> points;
};

// SetUp builds the context and the pixel-exact state, and the static helpers turn what was drawn
// into values a test can compare. A failed ASSERT in SetUp keeps the test body from running.
class MeshDrawingGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The widget must exist first, since the offscreen target is built on it.
        widget.reset(new QGLWidget);
        offscreen.reset(new GLOffscreen(*widget, viewSize, viewSize));
        ASSERT_TRUE(offscreen->isValid());
        GLint bits[3] = {0, 0, 0};
        glGetIntegerv(GL_RED_BITS, &bits[0]);
        glGetIntegerv(GL_GREEN_BITS, &bits[1]);
        glGetIntegerv(GL_BLUE_BITS, &bits[2]);
        // Exact read-back needs eight bits per channel. With fewer, an id colour would be rounded
        // when stored and come back as another id.
        ASSERT_EQ(bits[0], 8);
        ASSERT_EQ(bits[1], 8);
        ASSERT_EQ(bits[2], 8);
        Face::createTessellator();
        glViewport(0, 0, viewSize, viewSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel with the origin at the bottom left. Pixel (x, y) has its centre at
        // (x + 0.5, y + 0.5), which is why some tests use coordinates such as 4.5.
        glOrtho(0, viewSize, 0, viewSize, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The state the selection buffer sets up for a pick pass.
        glDisable(GL_LIGHTING);
        // Dithering may change a stored colour by a step, which would break exact comparisons.
        glDisable(GL_DITHER);
        // Without a depth test the last draw wins, so a point drawn after a line at the same depth
        // is what gets read back.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
        glPointSize(1.0f);
        glLineWidth(1.0f);
        clear();
        // Some tests point this static at a Material on their own stack. TearDown puts the old
        // pointer back, so the next test does not start with one to a destroyed object.
        savedMaterial = InnerShape::currentMaterial;
    }
    void TearDown() override { InnerShape::currentMaterial = savedMaterial; }

    static void clear()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The alpha byte is read but dropped, so comparisons cover colour only.
    static Rgb pixel(int x, int y)
    {
        glFinish();
        unsigned char p[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return Rgb{p[0], p[1], p[2]};
    }

    static std::vector<unsigned char> allPixels() { return readRgbaPixels(viewSize, viewSize); }

    // Runs draw in feedback mode and returns its primitives in window coordinates.
    template <class Draw>
    static std::vector<Primitive> feedback(Draw draw)
    {
        std::vector<Primitive> out;
        // Primitives without vertices are skipped, so the size of the result counts only things
        // drawn.
        for (const FeedbackPrimitive& p : feedbackPrimitives(draw, 1 << 14)) {
            if (p.points.empty())
                continue;
            // GL reports a segment that restarts the line stipple with its own token. Folding it
            // into the plain line token lets tests treat both as lines.
            Primitive prim{p.token == GL_LINE_RESET_TOKEN ? GLfloat(GL_LINE_TOKEN) : p.token, {}};
            for (const FeedbackVertex& v : p.points)
                prim.points.push_back({v.x, v.y});
            out.push_back(prim);
        }
        return out;
    }

    // Shoelace formula. For the square (0,0), (8,0), (8,8), (0,8) the four terms are 0, 32, 32 and
    // 0, giving 64. The sign is dropped only after summing, so polygons of opposite winding would
    // cancel; callers need faces wound the same way.
    static double polygonArea(const std::vector<Primitive>& prims)
    {
        double area = 0;
        for (const Primitive& p : prims) {
            if (p.token != GL_POLYGON_TOKEN)
                continue;
            for (size_t k = 0; k < p.points.size(); k++) {
                const auto& a = p.points[k];
                const auto& b = p.points[(k + 1) % p.points.size()];
                area += 0.5 * (double(a.first) * b.second - double(b.first) * a.second);
            }
        }
        return std::fabs(area);
    }

    // Rounds to hundredths so that small float errors do not split one corner into two: 49.998
    // becomes 50. The set also merges corners shared by several polygons.
    static std::set<std::pair<float, float>> polygonCorners(const std::vector<Primitive>& prims)
    {
        std::set<std::pair<float, float>> corners;
        for (const Primitive& p : prims)
            if (p.token == GL_POLYGON_TOKEN)
                for (const auto& q : p.points)
                    corners.insert({std::round(q.first * 100) / 100, std::round(q.second * 100) / 100});
        return corners;
    }

    // Members are destroyed in reverse order, so the offscreen target goes before the widget it
    // was built on. Keep this order.
    std::unique_ptr<QGLWidget> widget;
    std::unique_ptr<GLOffscreen> offscreen;
    Material* savedMaterial = nullptr;
};

// A quad, a triangle, a concave pentagon (notched at the top) and a second quad.
MeshPtr fourFaces()
{
    // Vertices 0 to 3 belong to the quad, 4 to 6 to the triangle, 7 to 11 to the pentagon and 12
    // to 15 to the second quad. The gaps of four pixels between faces leave (32, 32) as
    // background.
    return meshOfRings({{{0, 0}, {30, 0}, {30, 30}, {0, 30}},
                        {{34, 0}, {62, 0}, {34, 28}},
                        {{0, 34}, {30, 34}, {30, 62}, {15, 46}, {0, 62}},
                        {{34, 34}, {62, 34}, {62, 62}, {34, 62}}});
}

// A point inside each face of fourFaces, and one in the pentagon's notch (outside it).
const int insideFace[4][2] = {{15, 15}, {40, 6}, {5, 40}, {48, 48}};
// Lies above the notch vertex (15, 46) but inside the pentagon's convex hull, so filling the face
// as if it were convex would colour it.
const int pentagonNotch[2] = {15, 58};

// Gives a distinct colour for each index used here. Face 0 gets (17, 255, 5) and face 3 gets (137,
// 165, 224). For index 7 red is 297, which the cast wraps to 41, and blue is 516 & 255 = 4.
Rgb idColour(int i) { return Rgb{(unsigned char)(i * 40 + 17), (unsigned char)(255 - i * 30), (unsigned char)((i * 73 + 5) & 255)}; }

} // namespace

// The two black checks matter as much as the four colours: one shows that the concave face is not
// overfilled, the other that the gap between the faces stays empty.
TEST_F(MeshDrawingGL, FaceIdsReadBackExactly)
{
    MeshPtr mesh = fourFaces();
    for (int i = 0; i < mesh->faces.count; i++)
        mesh->drawFaceId(i, idColour(i).data());
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(pixel(insideFace[i][0], insideFace[i][1]), idColour(i)) << "face " << i;
    EXPECT_EQ(pixel(pentagonNotch[0], pentagonNotch[1]), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixel(32, 32), (Rgb{0, 0, 0}));
}

TEST_F(MeshDrawingGL, PickDrawsSkipHiddenElementsAndBadIndices)
{
    MeshPtr mesh = fourFaces();
    mesh->faces.data[3]->setHidden(true);
    mesh->setHidden(true); // the element pick draws do not look at the mesh's own bit
    for (int i = 0; i < mesh->faces.count; i++)
        mesh->drawFaceId(i, idColour(i).data());
    // One index below the list and one just past its end. Both must be ignored, and index 7 gives
    // a colour no real face has, so a stray draw over face 0 would show.
    mesh->drawFaceId(-1, idColour(7).data());
    mesh->drawFaceId(mesh->faces.count, idColour(7).data());
    EXPECT_EQ(pixel(insideFace[0][0], insideFace[0][1]), idColour(0));
    EXPECT_EQ(pixel(insideFace[3][0], insideFace[3][1]), (Rgb{0, 0, 0}));
}

TEST_F(MeshDrawingGL, VertexAndEdgeIdsReadBackExactly)
{
    // Positions on pixel centres, so that a point and a line land on known pixels.
    MeshPtr mesh = meshOfRings({{{4.5f, 4.5f}, {20.5f, 4.5f}, {20.5f, 20.5f}, {4.5f, 20.5f}}});
    Vertex* a = mesh->vertices.data[0];
    Vertex* b = mesh->vertices.data[1];
    // The bottom edge is found by its ends, so the test does not depend on the order in which the
    // topology lists edges.
    int bottom = -1;
    for (int i = 0; i < mesh->edges.count; i++)
        if (mesh->edges.data[i]->hasEnd(a) && mesh->edges.data[i]->hasEnd(b))
            bottom = i;
    ASSERT_GE(bottom, 0);

    const Rgb vertexId{1, 2, 3}, edgeId{250, 128, 9}, hiddenId{99, 99, 99};
    // The edge comes first, the points after it. Vertex 2 at (20.5, 20.5) fills pixel (20, 20),
    // and the edge along y = 4.5 passes through pixel (12, 4). Vertex 3 is hidden, so pixel (4,
    // 20) must stay black.
    mesh->drawEdgeId(bottom, edgeId.data());
    mesh->drawVertexId(2, vertexId.data());
    mesh->vertices.data[3]->setHidden(true);
    mesh->drawVertexId(3, hiddenId.data());
    mesh->drawVertexId(mesh->vertices.count + 3, hiddenId.data());
    mesh->drawEdgeId(-2, hiddenId.data());

    EXPECT_EQ(pixel(12, 4), edgeId);
    EXPECT_EQ(pixel(20, 20), vertexId);
    EXPECT_EQ(pixel(4, 20), (Rgb{0, 0, 0}));
}

TEST_F(MeshDrawingGL, ObjectIdDrawsWhatFacesInColorDraws)
{
    MeshPtr mesh = fourFaces();
    mesh->faces.data[1]->setHidden(true);
    const Rgb id{10, 20, 30};
    mesh->drawFacesInColor(id.data());
    // The whole image is kept, so the later comparison also catches differences at face borders,
    // not just at the sampled points.
    std::vector<unsigned char> inColor = allPixels();
    clear();
    mesh->drawObjectId(id.data());
    EXPECT_EQ(allPixels(), inColor);
    EXPECT_EQ(pixel(insideFace[2][0], insideFace[2][1]), id);
    EXPECT_EQ(pixel(insideFace[1][0], insideFace[1][1]), (Rgb{0, 0, 0})); // hidden face

    clear();
    // Unlike the per-element pick draws, the whole-object and wire draws respect the mesh's own
    // hidden bit.
    mesh->setHidden(true);
    mesh->drawObjectId(id.data());
    mesh->drawWireId(id.data());
    EXPECT_EQ(pixel(insideFace[2][0], insideFace[2][1]), (Rgb{0, 0, 0}));
}

TEST_F(MeshDrawingGL, FaceWithoutMaterialDrawsWithTheDefault)
{
    MeshPtr mesh = fourFaces();
    Material red(1.0f, 0.0f, 0.0f, 1.0f);
    // Made current before drawing, so a face that failed to switch to the default material would
    // come out black instead of grey.
    Material black(0.0f, 0.0f, 0.0f, 1.0f);
    mesh->faces.data[0]->material = nullptr;
    mesh->faces.data[1]->material = &red;
    mesh->faces.data[2]->material = nullptr;
    mesh->faces.data[2]->setHidden(true);
    mesh->faces.data[3]->material = nullptr;
    InnerShape::currentMaterial = &black;

    // Lit by the scene ambient alone, a face shows its material's ambient colour.
    const GLfloat white[4] = {1, 1, 1, 1};
    // No light source is enabled, so the lit colour is this ambient times the material's ambient.
    // White leaves the material value unchanged: the default's 0.8 reads back as 0.8 × 255 = 204.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
    glEnable(GL_LIGHTING);
    mesh->drawFlat();
    glDisable(GL_LIGHTING);
    // These are GL's initial ambient values, put back after the draw.
    const GLfloat standard[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, standard);

    // Drawing has a lasting effect: a face met without a material has the default stored in it,
    // not just used for that pass.
    EXPECT_EQ(mesh->faces.data[0]->material, Face::defaultMaterial);
    EXPECT_EQ(mesh->faces.data[3]->material, Face::defaultMaterial);
    EXPECT_EQ(mesh->faces.data[2]->material, nullptr); // the flat pass does not meet it
    EXPECT_EQ(InnerShape::currentMaterial, Face::defaultMaterial);
    Rgb grey = pixel(insideFace[0][0], insideFace[0][1]);
    for (unsigned char c : grey)
        EXPECT_NEAR(int(c), 204, 1);
    EXPECT_EQ(pixel(insideFace[1][0], insideFace[1][1]), (Rgb{255, 0, 0}));

    // The smooth passes meet every face, hidden or not.
    mesh->drawSmooth();
    EXPECT_EQ(mesh->faces.data[2]->material, Face::defaultMaterial);
}

TEST_F(MeshDrawingGL, MaterialsAreAppliedOnlyWhenTheyChange)
{
    // Six quads in runs of materials A, A, B, B, B, A: one batch, closed and reopened at
    // each of the two changes.
    std::vector<std::vector<std::pair<float, float>>> rings;
    for (int k = 0; k < 6; k++)
        rings.push_back({{float(k * 10), 0}, {float(k * 10 + 8), 0}, {float(k * 10 + 8), 8}, {float(k * 10), 8}});
    MeshPtr mesh = meshOfRings(rings);
    Material a, b;
    const int run[6] = {0, 0, 1, 1, 1, 0};
    for (int k = 0; k < 6; k++)
        mesh->faces.data[k]->material = run[k] ? &b : &a;
    InnerShape::currentMaterial = &a;

    // The counter keeps running across draws and tests, so only the difference means something.
    // Being unsigned, the subtraction stays right even if the counter wraps.
    unsigned before = InnerShape::drawBatchCount;
    std::vector<Primitive> prims = feedback([&] { mesh->drawQuadsFlat(false); });
    EXPECT_EQ(InnerShape::drawBatchCount - before, 3u);
    // Six quads of 8 × 8 give 384, so splitting the run into batches neither loses nor repeats a
    // face.
    EXPECT_NEAR(polygonArea(prims), 6 * 64.0, 1e-3);
    EXPECT_EQ(InnerShape::currentMaterial, &a);

    // Starting from another material changes nothing: no batch is opened before the first
    // face's material is in.
    Material other;
    InnerShape::currentMaterial = &other;
    before = InnerShape::drawBatchCount;
    mesh->drawQuadsSmooth(false);
    EXPECT_EQ(InnerShape::drawBatchCount - before, 3u);
    EXPECT_EQ(InnerShape::currentMaterial, &a);
}

TEST_F(MeshDrawingGL, ImperfectDrawOfSixQuadsIsOneQuadInOneBatch)
{
    // Small quads whose corner 2 lies on the corners of a 40 × 40 square for faces 0 to 3.
    const float corner2[6][2] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {30, 30}, {32, 32}};
    std::vector<std::vector<std::pair<float, float>>> rings;
    // Each small quad covers only 2 × 2, so drawing all six normally would give an area of 24.
    // That is far from the 1600 expected of the large quad joining corner 2 of faces 0 to 3.
    for (const auto& c : corner2)
        rings.push_back({{c[0] - 2, c[1] - 2}, {c[0], c[1] - 2}, {c[0], c[1]}, {c[0] - 2, c[1]}});
    MeshPtr mesh = meshOfRings(rings);
    mesh->setMode(ModeSubdividedQuads, true);

    // Faces 4 and 5 form an incomplete group. Their corners, (30, 30) and (32, 32), must not
    // appear among the expected ones.
    for (bool smooth : {false, true}) {
        unsigned before = InnerShape::drawBatchCount;
        std::vector<Primitive> prims = feedback([&] {
            if (smooth)
                mesh->drawQuadsSmooth(true);
            else
                mesh->drawQuadsFlat(true);
        });
        EXPECT_EQ(InnerShape::drawBatchCount - before, 1u);
        std::set<std::pair<float, float>> expected = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
        EXPECT_EQ(polygonCorners(prims), expected);
        EXPECT_NEAR(polygonArea(prims), 1600.0, 1e-3);
    }

    // A hidden first face hides its whole group; a trailing partial group is never drawn.
    mesh->faces.data[0]->setHidden(true);
    EXPECT_TRUE(feedback([&] { mesh->drawQuadGroupsFlat(); }).empty());
    mesh->faces.data[0]->setHidden(false);
    // Only the first face of a group decides whether it is drawn. With face 1 hidden instead of
    // face 0, the full 1600 remains, including the corner taken from face 1.
    mesh->faces.data[1]->setHidden(true);
    EXPECT_NEAR(polygonArea(feedback([&] { mesh->drawQuadGroupsSmooth(); })), 1600.0, 1e-3);
}

// Four faces make one drawn quad, so three are fewer than a group and the result is empty, not a
// fallback to normal drawing.
TEST_F(MeshDrawingGL, ImperfectDrawOfThreeQuadsDrawsNothing)
{
    MeshPtr mesh = meshOfRings({{{0, 0}, {8, 0}, {8, 8}, {0, 8}},
                                {{10, 0}, {18, 0}, {18, 8}, {10, 8}},
                                {{20, 0}, {28, 0}, {28, 8}, {20, 8}}});
    EXPECT_TRUE(feedback([&] { mesh->drawQuadsSmooth(true); }).empty());
    EXPECT_TRUE(feedback([&] { mesh->drawQuadsFlat(true); }).empty());
}

// The limit is exclusive: 20000 faces are still drawn in full, 20001 are not. The optional second
// argument replaces the default limit, so 7 against 6 is over it.
TEST_F(MeshDrawingGL, ImperfectDrawingLimit)
{
    EXPECT_EQ(ImperfectDrawing::faceDrawLimit, 20000);
    EXPECT_FALSE(ImperfectDrawing::isWanted(20000));
    EXPECT_TRUE(ImperfectDrawing::isWanted(20001));
    EXPECT_TRUE(ImperfectDrawing::isWanted(7, 6));
}

// Hidden elements are left out without closing the batch: 16 vertices with two hidden give 14
// points in one batch. The empty mesh must not open a batch at all.
TEST_F(MeshDrawingGL, WireAndPointsAreOneBatchOfVisibleElements)
{
    MeshPtr mesh = fourFaces();
    mesh->edges.data[0]->setHidden(true);
    mesh->vertices.data[0]->setHidden(true);
    mesh->vertices.data[5]->setHidden(true);

    unsigned before = InnerShape::drawBatchCount;
    std::vector<Primitive> lines = feedback([&] { mesh->drawWire(); });
    EXPECT_EQ(InnerShape::drawBatchCount - before, 1u);
    EXPECT_EQ(int(lines.size()), mesh->edges.count - 1);

    before = InnerShape::drawBatchCount;
    std::vector<Primitive> points = feedback([&] { mesh->drawPoints(); });
    EXPECT_EQ(InnerShape::drawBatchCount - before, 1u);
    EXPECT_EQ(int(points.size()), mesh->vertices.count - 2);

    MeshPtr empty(new InnerShape);
    before = InnerShape::drawBatchCount;
    empty->drawWire();
    empty->drawPoints();
    EXPECT_EQ(InnerShape::drawBatchCount, before);
}

TEST_F(MeshDrawingGL, NormalsAreLinesFromTheFaceCentres)
{
    MeshPtr mesh = fourFaces();
    mesh->faces.data[1]->setHidden(true);
    // Set after meshOfRings has refreshed the mesh; another refresh could replace these normals.
    for (Face* f : mesh->faces)
        f->normal.set(0.0f, 1.0f, 0.0f); // in the view plane, so the length shows in pixels
    const float savedLength = InnerShape::normals_length;
    InnerShape::normals_length = 10.0f;
    std::vector<Primitive> lines = feedback([&] { mesh->drawNormals(); });
    // Restored before the first assertion, so a failure cannot leave the longer normals to later
    // tests.
    InnerShape::normals_length = savedLength;

    // Fatal, because the loop below indexes three lines.
    ASSERT_EQ(lines.size(), 3u);
    // The centre is the mean of the corners, not the centroid of the area. For the pentagon y is
    // (34 + 34 + 62 + 46 + 62) / 5 = 47.6.
    const float centres[3][2] = {{15, 15}, {15, 47.6f}, {48, 48}}; // faces 0, 2 and 3
    for (size_t k = 0; k < 3; k++) {
        EXPECT_NEAR(lines[k].points[0].first, centres[k][0], 1e-3);
        EXPECT_NEAR(lines[k].points[0].second, centres[k][1], 1e-3);
        EXPECT_NEAR(lines[k].points[1].first, centres[k][0], 1e-3);
        EXPECT_NEAR(lines[k].points[1].second, centres[k][1] + 10.0f, 1e-3);
    }
}

// Index -1 asks for a search. An index inside the list is taken at its word, so a mismatch there
// returns false without searching, while one past the end does search. The mesh has one face, so
// face index 1 is already past the end. Elements of another mesh, a plain point and null all
// return false.
TEST_F(MeshDrawingGL, HighlightFindsItsElement)
{
    MeshPtr mesh = meshOfRings({{{4.5f, 4.5f}, {20.5f, 4.5f}, {20.5f, 20.5f}, {4.5f, 20.5f}}});
    MeshPtr other = meshOfRings({{{0, 0}, {1, 0}, {1, 1}}});
    Vertex* v = mesh->vertices.data[2];
    Point3D notAnElement;

    EXPECT_TRUE(mesh->drawHighlight(v, -1));
    EXPECT_TRUE(mesh->drawHighlight(v, 2));
    EXPECT_EQ(pixel(20, 20), (Rgb{255, 0, 0}));
    // An index whose entry is another element: nothing drawn.
    EXPECT_FALSE(mesh->drawHighlight(v, 1));
    // A stale index past the end of the list falls back to a search.
    EXPECT_TRUE(mesh->drawHighlight(v, mesh->vertices.count + 10));
    EXPECT_TRUE(mesh->drawHighlight(mesh->edges.data[0], 500));
    EXPECT_TRUE(mesh->drawHighlight(mesh->faces.data[0], 1));
    EXPECT_FALSE(mesh->drawHighlight(other->vertices.data[0], -1));
    EXPECT_FALSE(mesh->drawHighlight(other->faces.data[0], 0));
    EXPECT_FALSE(mesh->drawHighlight(&notAnElement, -1));
    EXPECT_FALSE(mesh->drawHighlight(nullptr, -1));
    glDisable(GL_BLEND);
}

TEST_F(MeshDrawingGL, HighlightUnderSymmetryShowsThePartner)
{
    MeshPtr mesh = meshOfRings({{{4.5f, 4.5f}, {20.5f, 4.5f}, {20.5f, 20.5f}, {4.5f, 20.5f}},
                                {{40.5f, 4.5f}, {56.5f, 4.5f}, {56.5f, 20.5f}, {40.5f, 20.5f}}});
    // The right square is a shifted copy, so vertex 2 pairs with vertex 6 at (56.5, 20.5), which
    // fills pixel (56, 20).
    for (int k = 0; k < 4; k++) {
        mesh->vertices.data[k]->partner = mesh->vertices.data[4 + k];
        mesh->vertices.data[4 + k]->partner = mesh->vertices.data[k];
    }
    mesh->faces.data[0]->partner = mesh->faces.data[1];

    // Symmetry is tried off first, while the partner's pixel is still black; in the other order
    // the earlier red would hide the difference.
    mesh->setSymmetryOn(false);
    EXPECT_TRUE(mesh->drawHighlight(mesh->vertices.data[2], -1));
    EXPECT_EQ(pixel(56, 20), (Rgb{0, 0, 0}));
    mesh->setSymmetryOn(true);
    EXPECT_TRUE(mesh->drawHighlight(mesh->vertices.data[2], -1));
    EXPECT_EQ(pixel(56, 20), (Rgb{255, 0, 0}));

    // The blended face needs a black background. The expected 102 also shows that each face is
    // drawn once, since two passes would give 0.64 × 255, about 163.
    clear();
    EXPECT_TRUE(mesh->drawHighlight(mesh->faces.data[0], 0));
    glDisable(GL_BLEND);
    // Face highlight at alpha 0.4 over black: 0.4 × 255 in red.
    EXPECT_NEAR(int(pixel(48, 12)[0]), 102, 1);
    EXPECT_NEAR(int(pixel(12, 12)[0]), 102, 1);
}

TEST_F(MeshDrawingGL, AllQuadPathsDrawWhatThePerFacePassesDraw)
{
    // A bumpy, lit grid: every difference in normals or corners would show in the pixels.
    InnerShape* raw = new InnerShape;
    buildGrid(*raw, 4, 4);
    MeshPtr mesh(raw);
    for (Vertex* v : mesh->vertices) {
        // Computed before the scale, while x and y are still grid positions. At (1, 0) the
        // remainder is 3, giving z = 1.2; at (1, 1) it is 8 % 4 = 0.
        v->z = 0.4f * float((int(v->x) * 3 + int(v->y) * 5) % 4);
        v->scale(14.0f, 14.0f, 1.0f);
    }
    mesh->setMode(ModeSubdividedQuads, true);
    // The vertices have moved since the grid was built, so values derived from them, such as
    // normals, must be brought up to date before the lit draws.
    mesh->refresh(true, false, 1);
    Material green(0.2f, 0.9f, 0.3f, 1.0f);
    // Every third face is green, so both paths must switch materials in mid-mesh; hidden face 5
    // checks that both skip it.
    for (int k = 0; k < mesh->faces.count; k += 3)
        mesh->faces.data[k]->material = &green;
    mesh->faces.data[5]->setHidden(true);

    // The fourth component is 0, which makes this a directional light. GL transforms it by the
    // current modelview matrix, here the identity.
    const GLfloat direction[4] = {0.3f, -0.5f, 0.8f, 0.0f};
    const GLfloat white[4] = {1, 1, 1, 1};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    auto render = [&](void (*draw)(InnerShape&)) {
        clear();
        draw(*mesh);
        return allPixels();
    };
    struct Pair {
        const char* name;
        void (*perFace)(InnerShape&);
        void (*quads)(InnerShape&);
    };
    // The lambdas capture nothing, which is what lets them convert to the plain function pointers
    // in Pair.
    const Pair pairs[] = {
        {"flat", [](InnerShape& m) { m.drawFlat(); }, [](InnerShape& m) { m.drawQuadsFlat(false); }},
        {"smooth", [](InnerShape& m) { m.drawSmooth(); }, [](InnerShape& m) { m.drawQuadsSmooth(false); }},
        {"blended", [](InnerShape& m) { m.drawSmoothBlended(); },
         [](InnerShape& m) { m.drawQuadsSmoothBlended(); }},
    };
    for (const Pair& pair : pairs) {
        std::vector<unsigned char> perFace = render(pair.perFace);
        std::vector<unsigned char> quads = render(pair.quads);
        EXPECT_TRUE(perFace == quads) << pair.name;
        EXPECT_NE(std::count(perFace.begin(), perFace.end(), 0), long(perFace.size())) << pair.name;
    }
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
}

// A highlight ignores the hidden bit, where the pick draws skip hidden elements. It must also work
// without clearing the bit, as the two isHidden checks after the draw confirm.
TEST_F(MeshDrawingGL, HighlightOfHiddenElementsDraws)
{
    MeshPtr mesh = meshOfRings({{{4.5f, 4.5f}, {20.5f, 4.5f}, {20.5f, 20.5f}, {4.5f, 20.5f}},
                                {{40.5f, 4.5f}, {56.5f, 4.5f}, {56.5f, 20.5f}, {40.5f, 20.5f}}});
    for (Face* f : mesh->faces)
        f->setHidden(true);
    mesh->faces.data[0]->partner = mesh->faces.data[1];
    mesh->setSymmetryOn(true);

    EXPECT_TRUE(mesh->drawHighlight(mesh->faces.data[0], 0));
    glDisable(GL_BLEND);
    // The face and its hidden partner, at alpha 0.4 over black.
    EXPECT_NEAR(int(pixel(12, 12)[0]), 102, 1);
    EXPECT_NEAR(int(pixel(48, 12)[0]), 102, 1);
    EXPECT_TRUE(mesh->faces.data[0]->isHidden()); // the bit is left as it was
    EXPECT_TRUE(mesh->faces.data[1]->isHidden());

    clear();
    mesh->vertices.data[2]->setHidden(true);
    EXPECT_TRUE(mesh->drawHighlight(mesh->vertices.data[2], 2));
    EXPECT_EQ(pixel(20, 20), (Rgb{255, 0, 0}));
}

// An edge has its mirror image worked out from the partners of its two ends. The links are set
// only from left to right, which is enough when the left edge is highlighted.
TEST_F(MeshDrawingGL, EdgeHighlightUnderSymmetryNeedsBothPartners)
{
    // Two squares on pixel centres; vertex k of the left one mirrors vertex 4 + k.
    MeshPtr mesh = meshOfRings({{{4.5f, 4.5f}, {20.5f, 4.5f}, {20.5f, 20.5f}, {4.5f, 20.5f}},
                                {{40.5f, 4.5f}, {56.5f, 4.5f}, {56.5f, 20.5f}, {40.5f, 20.5f}}});
    Vertex* a = mesh->vertices.data[0];
    Vertex* b = mesh->vertices.data[1];
    Edge* bottom = nullptr;
    for (Edge* e : mesh->edges)
        if (e->hasEnd(a) && e->hasEnd(b))
            bottom = e;
    ASSERT_NE(bottom, nullptr);
    a->partner = mesh->vertices.data[4];
    b->partner = mesh->vertices.data[5];

    // Line at alpha 0.6 over black: 0.6 × 255 in red, on the edge and on its mirror image.
    auto highlight = [&] {
        clear();
        EXPECT_TRUE(mesh->drawHighlight(bottom, -1));
        glDisable(GL_BLEND);
        glLineWidth(1.0f);
    };
    mesh->setSymmetryOn(true);
    highlight();
    EXPECT_NEAR(int(pixel(12, 4)[0]), 153, 1);
    EXPECT_NEAR(int(pixel(48, 4)[0]), 153, 1);

    mesh->setSymmetryOn(false);
    highlight();
    EXPECT_NEAR(int(pixel(12, 4)[0]), 153, 1);
    EXPECT_EQ(pixel(48, 4), (Rgb{0, 0, 0}));

    // One end without a partner: no mirrored segment.
    mesh->setSymmetryOn(true);
    // Symmetry stays on, so the missing partner alone must suppress the second segment; the edge
    // itself is still highlighted.
    b->partner = nullptr;
    highlight();
    EXPECT_NEAR(int(pixel(12, 4)[0]), 153, 1);
    EXPECT_EQ(pixel(48, 4), (Rgb{0, 0, 0}));
}

TEST_F(MeshDrawingGL, FacesInRgbaDrawTheColourWithItsAlpha)
{
    MeshPtr mesh = fourFaces();
    mesh->faces.data[3]->setHidden(true);
    mesh->drawFacesInRgba(1.0f, 0.0f, 1.0f, 1.0f);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(pixel(insideFace[i][0], insideFace[i][1]), (Rgb{255, 0, 255})) << "face " << i;
    EXPECT_EQ(pixel(insideFace[3][0], insideFace[3][1]), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixel(pentagonNotch[0], pentagonNotch[1]), (Rgb{0, 0, 0}));

    // The alpha reaches GL: blended over black, a quarter of the colour shows.
    clear();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    mesh->drawFacesInRgba(1.0f, 1.0f, 1.0f, 0.25f);
    glDisable(GL_BLEND);
    Rgb quarter = pixel(insideFace[0][0], insideFace[0][1]);
    for (unsigned char c : quarter)
        EXPECT_NEAR(int(c), 64, 1);

    clear();
    // The mesh's own hidden bit stops the draw altogether, even though face 0 itself is visible.
    mesh->setHidden(true);
    mesh->drawFacesInRgba(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(pixel(insideFace[0][0], insideFace[0][1]), (Rgb{0, 0, 0}));
}

TEST_F(MeshDrawingGL, QuadsInColorReadBackExactly)
{
    MeshPtr mesh = meshOfRings({{{0, 0}, {30, 0}, {30, 30}, {0, 30}},
                                {{34, 0}, {62, 0}, {62, 30}, {34, 30}},
                                {{0, 34}, {30, 34}, {30, 62}, {0, 62}}});
    mesh->setMode(ModeSubdividedQuads, true);
    mesh->faces.data[1]->setHidden(true);
    const Rgb id{7, 201, 99};
    unsigned before = InnerShape::drawBatchCount;
    mesh->drawQuadsInColor(id.data());
    // At most one batch, so a path that does not use the counter passes too; the limit rules out
    // one batch per face.
    EXPECT_LE(InnerShape::drawBatchCount - before, 1u);
    EXPECT_EQ(pixel(15, 15), id);
    EXPECT_EQ(pixel(15, 48), id);
    EXPECT_EQ(pixel(48, 15), (Rgb{0, 0, 0})); // hidden
    EXPECT_EQ(pixel(48, 48), (Rgb{0, 0, 0})); // no face there
    // A pick pass must not pick up any shading: the colour is exact in every covered pixel.
    std::vector<unsigned char> all = allPixels();
    // Four bytes per pixel, rows of 64: pixel (15, 15) is number 15 * 64 + 15 = 975 in a failure
    // message.
    for (size_t i = 0; i < all.size(); i += 4) {
        const Rgb p{all[i], all[i + 1], all[i + 2]};
        EXPECT_TRUE(p == id || p == (Rgb{0, 0, 0})) << "pixel " << i / 4;
    }
}

TEST_F(MeshDrawingGL, WireIdDrawsEveryVisibleEdgeInTheColour)
{
    MeshPtr mesh = meshOfRings({{{4.5f, 4.5f}, {20.5f, 4.5f}, {20.5f, 20.5f}, {4.5f, 20.5f}}});
    Edge* left = nullptr;
    // The left edge joins vertices 0 and 3, the last and first corners of the ring, so this also
    // needs the closing edge to exist.
    for (Edge* e : mesh->edges)
        if (e->hasEnd(mesh->vertices.data[0]) && e->hasEnd(mesh->vertices.data[3]))
            left = e;
    ASSERT_NE(left, nullptr);
    left->setHidden(true);
    const Rgb id{33, 66, 250};
    mesh->drawWireId(id.data());
    // Each sample lies at the middle of a side, away from the corners, where the ends of
    // neighbouring edges could colour the hidden edge's pixels.
    EXPECT_EQ(pixel(12, 4), id);  // bottom
    EXPECT_EQ(pixel(20, 12), id); // right
    EXPECT_EQ(pixel(12, 20), id); // top
    EXPECT_EQ(pixel(4, 12), (Rgb{0, 0, 0}));  // the hidden left edge
    EXPECT_EQ(pixel(12, 12), (Rgb{0, 0, 0})); // inside: no face drawn
}
