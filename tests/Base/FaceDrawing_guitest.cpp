// Drawing one face into a real GL context and reading the pixels back.
#include "Base/Face.h"
#include "Base/FaceTessellation.h"

#include "support/GLOffscreen.h"

#include <QGLWidget>
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <array>
#include <deque>

namespace {

// A 64 x 64 view of the square 0..4 x 0..4: one unit is 16 pixels.
class FaceDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The context must exist before the GL calls below; if it is not valid, the assertion ends
        // the set-up there.
        offscreen.reset(new GLOffscreen(widget, 64, 64));
        ASSERT_TRUE(offscreen->isValid());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 4, 0, 4, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Lighting, depth test, culling and texturing are off and shading is flat, so a drawn
        // pixel holds just the current colour whatever the face's winding.
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
        glShadeModel(GL_FLAT);
        // The tessellator is created before its callbacks are set. Callbacks and tess_quads are
        // static, shared by all faces, so each test starts from the same state.
        Face::createTessellator();
        Face::setFlatTessCallbacks();
        Face::tess_quads = false;
        clear();
    }
    void TearDown() override { Face::tess_quads = false; }

    // Besides blackening the view this makes red the current colour, which filled() looks for.
    // Call it again after drawing in another colour.
    void clear()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3ub(255, 0, 0);
    }

    // The colour at a point of the 0..4 square.
    std::array<int, 3> at(float x, float y)
    {
        glFinish();
        unsigned char px[4] = {0, 0, 0, 0};
        // The point 2, 0.5 is pixel 32, 8, counted from the lower left as in the projection.
        // Coordinates must stay below 4, since 4 would give pixel 64, just outside the view.
        glReadPixels(int(x * 16), int(y * 16), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return {px[0], px[1], px[2]};
    }
    // Only red is compared here, while background() wants pure black, so a blue pixel is neither
    // filled nor background.
    bool filled(float x, float y) { return at(x, y)[0] == 255; }
    bool background(float x, float y) { return at(x, y) == std::array<int, 3>{0, 0, 0}; }

    Vertex* point(float x, float y)
    {
        // Faces keep pointers to these vertices, and a deque does not move its elements when it
        // grows at the end.
        store.emplace_back(x, y, 0.0f);
        return &store.back();
    }
    Face ring(std::initializer_list<std::array<float, 2>> xy)
    {
        GrowArray<Vertex*> list;
        for (const auto& c : xy)
            list.append(point(c[0], c[1]));
        Face f(list);
        // The normal depends on the corners, so it is computed once the ring is complete.
        f.computeNormal();
        return f;
    }
    void addHole(Face& face, std::initializer_list<std::array<float, 2>> xy)
    {
        // A hole is itself a face: an empty one is appended first and then filled in place.
        face.holes.append(Face());
        for (const auto& c : xy)
            face.holes.last().appendVertex(point(c[0], c[1]));
    }

    // Members are destroyed in reverse order, so the offscreen context goes before the widget it
    // was made from.
    QGLWidget widget;
    std::unique_ptr<GLOffscreen> offscreen;
    std::deque<Vertex> store;
};

} // namespace

TEST_F(FaceDrawing, HoleIsBackgroundInFlatAndSmoothDrawing)
{
    Face square = ring({{0.5f, 0.5f}, {3.5f, 0.5f}, {3.5f, 3.5f}, {0.5f, 3.5f}});
    addHole(square, {{1.5f, 1.5f}, {2.5f, 1.5f}, {2.5f, 2.5f}, {1.5f, 2.5f}});
    for (int pass = 0; pass < 3; pass++) {
        clear();
        if (pass == 0) {
            square.draw();
        } else if (pass == 1) {
            // The smooth callbacks are in force for this one call only; the flat ones are put back
            // because the setting outlives the face.
            Face::setSmoothTessCallbacks();
            square.drawSmooth();
            Face::setFlatTessCallbacks();
        } else {
            square.drawSmoothBlended();
        }
        // The hole covers pixels 24 to 40 each way. The probes take its middle and a spot near its
        // corner, then the frame around it and the margin outside.
        EXPECT_TRUE(background(2, 2)) << pass;
        EXPECT_TRUE(background(1.7f, 2.3f)) << pass;
        EXPECT_TRUE(filled(1, 1)) << pass;
        EXPECT_TRUE(filled(2, 3)) << pass;
        EXPECT_TRUE(filled(3, 2)) << pass;
        EXPECT_TRUE(background(0.2f, 0.2f)) << pass;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(FaceDrawing, ConcavePentagonLeavesItsNotchEmpty)
{
    Face penta = ring({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}});
    penta.draw();
    // The notch has its tip at 2, 1, so 2, 3 is empty and 2, 0.5 is filled. At x = 0.5 the notch's
    // side is at y = 3.25, so 3 is still inside the face.
    EXPECT_TRUE(background(2, 3));
    EXPECT_TRUE(filled(2, 0.5f));
    EXPECT_TRUE(filled(0.5f, 3));
    EXPECT_TRUE(filled(3.5f, 3));
}

TEST_F(FaceDrawing, TriangleWithHoleIsDrawnWhole)
{
    Face tri = ring({{0, 0}, {4, 0}, {0, 4}});
    addHole(tri, {{0.5f, 0.5f}, {1.5f, 0.5f}, {0.5f, 1.5f}});
    for (int pass = 0; pass < 3; pass++) {
        clear();
        if (pass == 0)
            tri.draw();
        else if (pass == 1)
            tri.drawSmooth();
        else
            tri.drawSmoothBlended();
        // This point lies within the hole, whose long side is x + y = 2, and is filled all the
        // same: triangles are drawn without regard to their holes. The point 3, 3 is beyond the
        // triangle's own long side, x + y = 4.
        EXPECT_TRUE(filled(0.8f, 0.8f)) << pass;
        EXPECT_TRUE(background(3, 3)) << pass;
    }
}

TEST_F(FaceDrawing, HiddenFacesAndSelfCrossingRingsDrawNothing)
{
    Face square = ring({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    square.setHidden(true);
    const unsigned char blue[3] = {0, 0, 255};
    square.draw();
    square.drawSmooth();
    square.drawSmoothBlended();
    square.drawPolygon();
    square.drawInColor(blue);
    square.drawInCurrentColor();
    // Nothing is cleared between the calls, so this one check covers all six.
    EXPECT_TRUE(background(2, 2));
    // Triangles take their own path in every routine.
    Face tri = ring({{0, 0}, {4, 0}, {0, 4}});
    tri.setHidden(true);
    const float green[3] = {0, 1, 0};
    tri.draw();
    tri.drawSmooth();
    tri.drawSmoothBlended();
    tri.drawInColor(blue);
    tri.drawInRgb(green);
    tri.drawInCurrentColor();
    EXPECT_TRUE(background(1, 1));

    clear();
    // A bow-tie pentagon goes through the tessellator, which cannot split it.
    Face bowTie = ring({{0.5f, 0.5f}, {3.5f, 3.5f}, {3.5f, 2}, {3.5f, 0.5f}, {0.5f, 3.5f}});
    // The sides cross at 2, 2, and the probes sit in the left and right lobes. The corner at 3.5,
    // 2 lies on a straight side: it makes five corners without changing the outline.
    bowTie.draw();
    EXPECT_TRUE(background(1, 2));
    EXPECT_TRUE(background(3, 2));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FaceDrawing, QuadsGoThroughTheTessellatorWhenAsked)
{
    Face quad = ring({{0.5f, 0.5f}, {3.5f, 0.5f}, {3.5f, 3.5f}, {0.5f, 3.5f}});
    Face::tess_quads = true;
    quad.draw();
    // The probes lie on the diagonal and on either side of it, so a missing half would be noticed.
    EXPECT_TRUE(filled(2, 2));
    EXPECT_TRUE(filled(1, 3));
    EXPECT_TRUE(filled(3, 1));
    // A bow-tie quad now meets the tessellator too and shows nothing ...
    clear();
    Face bowTie = ring({{0.5f, 0.5f}, {3.5f, 3.5f}, {3.5f, 0.5f}, {0.5f, 3.5f}});
    bowTie.draw();
    EXPECT_TRUE(background(1, 2));
    // ... while the blended drawing still sends quads directly.
    bowTie.drawSmoothBlended();
    // OpenGL leaves the result for a self-crossing quad undefined, so a pixel in either lobe is
    // enough.
    EXPECT_TRUE(filled(1, 2) || filled(3, 2));
}

TEST_F(FaceDrawing, ColourDrawingSetsTheColour)
{
    Face tri = ring({{0, 0}, {4, 0}, {0, 4}});
    const unsigned char colour[3] = {10, 200, 30};
    tri.drawInColor(colour);
    // All three channels are compared, since the colour must arrive exactly as given.
    EXPECT_EQ(at(1, 1), (std::array<int, 3>{10, 200, 30}));

    clear();
    Face penta = ring({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}});
    const float rgb[3] = {0, 1, 0};
    penta.drawInRgb(rgb);
    EXPECT_EQ(at(2, 0.5f), (std::array<int, 3>{0, 255, 0}));
    EXPECT_TRUE(background(2, 3));

    clear();
    const float blue[3] = {0, 0, 1};
    // The corners used are 0, 0, then 4, 0, then 4, 4 and the notch's tip 2, 1. The probe at 3.5,
    // 1 is inside that quad.
    penta.drawQuadInRgb(blue); // its first four corners
    EXPECT_EQ(at(3.5f, 1), (std::array<int, 3>{0, 0, 255}));
    clear();
    // No colour is passed, so the red set by clear() must appear.
    penta.drawPolygon();
    EXPECT_TRUE(filled(2, 0.5f));
}

// Triangulating must not draw: not into the frame buffer, not inside an open glBegin.
TEST_F(FaceDrawing, TriangulationDoesNotDraw)
{
    Face square = ring({{0.5f, 0.5f}, {3.5f, 0.5f}, {3.5f, 3.5f}, {0.5f, 3.5f}, {0.5f, 2}});
    addHole(square, {{1.5f, 1.5f}, {2.5f, 1.5f}, {2.5f, 2.5f}, {1.5f, 2.5f}});
    // Outer corners get marks 0 to 4 and hole corners 5 to 8, so each vertex has a number of its
    // own before the triangles are asked for.
    int id = 0;
    for (FaceCorner& c : square.corners)
        c.vertex->mark = id++;
    for (FaceCorner& c : square.holes[0].corners)
        c.vertex->mark = id++;
    GrowArray<int> triangles;
    square.triangleIndices(triangles);
    EXPECT_GT(triangles.count, 0);
    EXPECT_GT(square.area(), 0.0f);
    // Red is still the current colour, so anything drawn while triangulating or measuring the area
    // would show here.
    EXPECT_TRUE(background(1, 1));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Inside an open primitive, a nested glBegin would be an error.
    glBegin(GL_POINTS);
    GrowArray<int> again;
    square.triangleIndices(again);
    // The primitive is closed before the error is read, because glGetError is itself not allowed
    // between glBegin and glEnd.
    glEnd();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The same number of indices as before shows that the open primitive did not cut the work
    // short.
    EXPECT_EQ(again.count, triangles.count);
    EXPECT_TRUE(background(1, 1));
}
