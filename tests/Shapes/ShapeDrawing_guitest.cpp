// Drawing and picking a shape in a real GL context: what the selection modes put on
// screen (read back as pixels or through the feedback buffer), the colour-id draws of
// subdivided faces, the fast smooth path against smooth drawing, the highlight and
// selection-mode face picking.
#include "Shapes/Shape.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"

#include "support/GLOffscreen.h"
#include "support/GLReadBack.h"
#include "support/MeshFixtures.h"

#include <GL/glu.h>
#include <QGLWidget>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The view is this many pixels and also this many world units wide, so a world x or y is directly
// a window coordinate.
constexpr int viewSize = 64;

// Shapes are given back through recycle, so the smart pointer must not use plain delete.
struct ShapeDeleter {
    void operator()(Shape* s) const { s->recycle(); }
};
using ShapePtr = std::unique_ptr<Shape, ShapeDeleter>;

// A grid of cols x rows quads spread over the view at z = 0.
ShapePtr gridShape(int cols, int rows)
{
    // The scaling below maps grid coordinates 0 to cols and 0 to rows onto 8 to 56, leaving a
    // margin of 8 pixels. With two columns each quad is 24 pixels wide.
    ShapePtr s(new Shape);
    buildGrid(*s, cols, rows);
    for (Vertex* v : s->vertices)
        v->set(8.0f + v->x * 48.0f / float(cols), 8.0f + v->y * 48.0f / float(rows), 0.0f);
    s->renumberElements();
    // The vertices were moved by hand, so the derived data is refreshed before the shape is drawn
    // or subdivided.
    s->refresh(true, true, -1);
    return s;
}

// One line read from the feedback buffer, in window coordinates. The colour is that of its first
// end.
struct Segment {
    std::array<float, 3> a, b;
    std::array<float, 4> colour;
};

// Gives each test its own GL context with an offscreen target and a known fixed-function state.
// Tests draw in pixel units and then inspect the result either as pixels or as feedback segments.
class ShapeDrawingGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        widget.reset(new QGLWidget);
        offscreen.reset(new GLOffscreen(*widget, viewSize, viewSize));
        // A fatal failure in SetUp makes the test framework skip the test body, so no test draws
        // without a valid target.
        ASSERT_TRUE(offscreen->isValid());
        Face::createTessellator();
        glViewport(0, 0, viewSize, viewSize);
        flatView();
        // Lighting, dithering, blending and texturing would alter the colours written, and the
        // tests compare id colours exactly. Tests that need lighting or depth switch them on
        // themselves and off again afterwards.
        glDisable(GL_LIGHTING);
        glDisable(GL_DITHER);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
        glPointSize(1.0f);
        glLineWidth(1.0f);
        clear();
    }
    void TearDown() override
    {
        // The offscreen target was created from the widget, so it goes first, while the widget
        // still exists.
        offscreen.reset();
        widget.reset();
    }

    static void flatView()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Maps 64 units onto 64 pixels with the origin at the lower left. The modelview matrix is
        // left as the current one, so transforms that follow apply to the model.
        glOrtho(0, viewSize, 0, viewSize, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    static void clear()
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    static std::array<unsigned char, 3> pixel(int x, int y)
    {
        unsigned char p[4] = {0, 0, 0, 0};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        // Alpha is dropped; the tests compare only red, green and blue.
        return {p[0], p[1], p[2]};
    }
    static std::vector<unsigned char> picture() { return readRgbaPixels(viewSize, viewSize); }
    static int litPixels()
    {
        // Counts pixels with any nonzero colour channel against the black clear colour. Something
        // drawn in pure black would not be counted.
        int n = 0;
        std::vector<unsigned char> p = picture();
        for (size_t i = 0; i < p.size(); i += 4)
            n += (p[i] | p[i + 1] | p[i + 2]) != 0;
        return n;
    }

    // The line segments a draw sends, with their colours (lighting off).
    template <class Draw>
    static std::vector<Segment> segmentsOf(Draw draw)
    {
        std::vector<GLfloat> buffer(1 << 20);
        // The buffer has to be set before feedback mode is entered. GL_3D_COLOR makes each vertex
        // seven floats in RGBA mode: x, y, z and four colour components.
        glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        // Leaving feedback mode returns the number of floats written, or a negative number if the
        // buffer overflowed. In that case the loop below does not run and the result is empty.
        const int n = glRenderMode(GL_RENDER);
        std::vector<Segment> out;
        int i = 0;
        // Consumes the seven floats of one vertex and moves the shared read position past them.
        auto vertex = [&](std::array<float, 3>& p, std::array<float, 4>& c) {
            for (int k = 0; k < 3; k++)
                p[size_t(k)] = buffer[size_t(i++)];
            for (int k = 0; k < 4; k++)
                c[size_t(k)] = buffer[size_t(i++)];
        };
        while (i < n) {
            const GLfloat token = buffer[size_t(i++)];
            // A reset token marks a segment at which the line stipple restarts; its data has the
            // same layout, so both kinds are collected.
            if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
                Segment s;
                std::array<float, 4> other;
                vertex(s.a, s.colour);
                vertex(s.b, other);
                out.push_back(s);
            } else if (token == GL_POLYGON_TOKEN) {
                // A polygon stores its vertex count before its vertices, so a triangle occupies 1
                // + 3 * 7 floats after its token. Skipping the exact amount keeps the next read on
                // a token.
                const int count = int(buffer[size_t(i++)]);
                i += count * 7;
            } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                       token == GL_COPY_PIXEL_TOKEN) {
                i += 7;
            } else if (token == GL_PASS_THROUGH_TOKEN) {
                // A pass-through marker carries a single value and no vertex.
                i += 1;
            }
        }
        return out;
    }

    static bool sameRgb(const std::array<float, 4>& c, const float* want)
    {
        // The tolerance absorbs rounding of colours on their way through GL; alpha is ignored.
        return std::fabs(c[0] - want[0]) < 0.01f && std::fabs(c[1] - want[1]) < 0.01f &&
               std::fabs(c[2] - want[2]) < 0.01f;
    }
    // A segment joining the window positions of two vertices, either way round.
    static bool joins(const Segment& s, const Vertex* p, const Vertex* q)
    {
        // Compares window coordinates with the vertex's own x and y, which works only under
        // flatView and an identity modelview matrix. Depth is ignored.
        auto near = [](const std::array<float, 3>& a, const Vertex* v) {
            return std::fabs(a[0] - v->x) < 0.01f && std::fabs(a[1] - v->y) < 0.01f;
        };
        return (near(s.a, p) && near(s.b, q)) || (near(s.a, q) && near(s.b, p));
    }

    std::unique_ptr<QGLWidget> widget;
    std::unique_ptr<GLOffscreen> offscreen;
};

} // namespace

TEST_F(ShapeDrawingGL, HiddenShapeDrawsNothingInAnyMode)
{
    ShapePtr s = gridShape(2, 2);
    s->subdivide();
    s->setSelected(true);
    // Member function pointers let one loop run all six modes through the same pair of checks,
    // visible and then hidden.
    void (Shape::*modes[])() = {&Shape::drawVertexMode, &Shape::drawEdgeMode, &Shape::drawFaceMode,
                                &Shape::drawUvMode,     &Shape::drawObjectMode, &Shape::drawMultiMode};
    for (auto mode : modes) {
        clear();
        ((*s).*mode)();
        // The checks go on with lighting off, whatever state the mode left behind.
        glDisable(GL_LIGHTING);
        // Without this check a mode that never draws would also pass the hidden half of the test.
        EXPECT_GT(litPixels(), 0) << "a visible selected shape shows something";
        clear();
        s->setHidden(true);
        ((*s).*mode)();
        glDisable(GL_LIGHTING);
        EXPECT_EQ(litPixels(), 0);
        s->setHidden(false);
    }
}

TEST_F(ShapeDrawingGL, FaceIdAtLevelTwoFillsTheCageFace)
{
    ShapePtr quad(new Shape);
    buildQuad(*quad);
    for (Vertex* v : quad->vertices)
        v->set(4.0f + v->x * 56.0f, 4.0f + v->y * 56.0f, 0.0f);
    quad->renumberElements();
    quad->refresh(true, true, -1);
    quad->subdivide();
    quad->subdivide();
    // Each subdivision splits a quad into four, so two of them give 4 * 4 = 16 children.
    EXPECT_EQ(quad->levels.displayChildFaceCount(0), 16);
    const unsigned char rgb[3] = {12, 34, 56};
    quad->drawFaceId(0, rgb);
    // The subdivided quad shrinks toward its centre; its middle is the face's id.
    for (int x = 20; x <= 44; x += 6)
        for (int y = 20; y <= 44; y += 6) {
            const auto p = pixel(x, y);
            EXPECT_EQ(p[0], 12);
            EXPECT_EQ(p[1], 34);
            EXPECT_EQ(p[2], 56);
            // The three bytes form one number with red lowest: 12 + 34 * 256 + 56 * 65536 =
            // 3678732.
            EXPECT_EQ(p[0] | (p[1] << 8) | (p[2] << 16), 12 | (34 << 8) | (56 << 16)) << "maps back to the face";
        }

    ShapePtr triangle(new Shape);
    addVertex(*triangle, 4, 4, 0);
    addVertex(*triangle, 60, 4, 0);
    addVertex(*triangle, 32, 60, 0);
    addFace(*triangle, {triangle->vertices.data[0], triangle->vertices.data[1], triangle->vertices.data[2]});
    triangle->finishTopology();
    triangle->renumberElements();
    triangle->refresh(true, true, -1);
    triangle->subdivide();
    triangle->subdivide();
    // The first subdivision turns a triangle into three quads and the second splits each into
    // four, giving 12.
    EXPECT_EQ(triangle->levels.displayChildFaceCount(0), 12);
    clear();
    triangle->drawFaceId(0, rgb);
    // Lies close to the triangle's centroid at about (32, 22.7), so it stays covered although
    // subdivision pulls the outline inward.
    const auto p = pixel(32, 24);
    EXPECT_EQ(p[0], 12);
    EXPECT_EQ(p[2], 56);
    EXPECT_EQ(pixel(4, 60)[0], 0) << "nothing outside the triangle";
}

// The one-pass draw of every face id must give the picture of the face-by-face draws, a
// hidden face left out, at the cage level and subdivided.
TEST_F(ShapeDrawingGL, FaceIdsInOnePassMatchFaceByFace)
{
    // Level 0 draws the cage faces themselves; levels 1 and 2 draw their children in the cage
    // face's colour.
    for (int level = 0; level <= 2; level++) {
        ShapePtr s = gridShape(3, 2);
        for (int k = 0; k < level; k++)
            s->subdivide();
        // With three columns and two rows this is one of six faces, so visible faces surround the
        // gap.
        s->faces.data[4]->setHidden(true);
        std::vector<unsigned char> colours;
        // Three bytes per face in index order. Red tells faces apart, up to 220 for face 5, and
        // the constant blue of 200 marks a pixel as drawn.
        for (int i = 0; i < s->faces.count; i++)
            colours.insert(colours.end(), {(unsigned char)(40 * i + 20), (unsigned char)(7 * i), 200});
        clear();
        for (int i = 0; i < s->faces.count; i++)
            s->drawFaceId(i, colours.data() + 3 * i);
        const std::vector<unsigned char> oneByOne = picture();
        clear();
        s->drawFaceIds(colours.data());
        EXPECT_EQ(picture(), oneByOne) << "level " << level;
        EXPECT_GT(litPixels(), 0);
        const Face* hidden = s->faces.data[4];
        // The average of the corners gives the face's centre, which is also its window position.
        float cx = 0, cy = 0;
        for (const FaceCorner& c : hidden->corners) {
            cx += c.vertex->x / float(hidden->corners.count);
            cy += c.vertex->y / float(hidden->corners.count);
        }
        EXPECT_EQ(pixel(int(cx), int(cy))[2], 0) << "the hidden face stays clear, level " << level;
    }
}

TEST_F(ShapeDrawingGL, EdgeModeShowsIsoLinesOrCageEdges)
{
    ShapePtr s = gridShape(1, 1);
    s->setShadingMode(ShadingWireframe);
    s->setMode(ModeShowWire, false);
    s->subdivide();
    s->subdivide();
    s->setSelected(true);
    s->edges.data[0]->setSelected(true);
    s->edges.data[1]->setCreased(true);
    // The flag is static and shared by all shapes, so it is saved here and put back at the end of
    // the test.
    const bool showCages = InnerShape::showCages;

    InnerShape::showCages = false;
    std::vector<Segment> lines = segmentsOf([&] { s->drawEdgeMode(); });
    int selected = 0, creased = 0, cage = 0;
    for (const Segment& l : lines) {
        // The comparisons add 0 or 1, so each counter holds the number of matching segments.
        selected += sameRgb(l.colour, InnerShape::color_selEdge);
        creased += sameRgb(l.colour, InnerShape::color_creaseEdge);
        for (const Edge* e : s->edges)
            cage += joins(l, e->end1, e->end2);
    }
    // Two subdivisions cut each cage edge into 2 * 2 = 4 pieces, so the single quad's four edges
    // give 16 segments.
    EXPECT_EQ(int(lines.size()), 4 * s->edges.count) << "four iso segments for every cage edge";
    // All four pieces take the colour of the cage edge they come from; the same holds for the
    // creased edge.
    EXPECT_EQ(selected, 4);
    EXPECT_EQ(creased, 4);
    EXPECT_EQ(cage, 0) << "no cage edges while cages are hidden";

    InnerShape::showCages = true;
    lines = segmentsOf([&] { s->drawEdgeMode(); });
    cage = 0;
    for (const Segment& l : lines)
        for (const Edge* e : s->edges)
            cage += joins(l, e->end1, e->end2);
    EXPECT_EQ(cage, s->edges.count);
    EXPECT_EQ(int(lines.size()), s->edges.count) << "no iso lines unless wired";

    s->setMode(ModeShowWire, true);
    lines = segmentsOf([&] { s->drawEdgeMode(); });
    // Each edge contributes itself and its four pieces, so four edges give 20 segments.
    EXPECT_EQ(int(lines.size()), 5 * s->edges.count) << "wired: cage edges and iso lines";
    InnerShape::showCages = showCages;
}

TEST_F(ShapeDrawingGL, LineObjectDrawsItsWireInTheModeColour)
{
    ShapePtr s(new Shape);
    Vertex* a = addVertex(*s, 10, 10, 0);
    Vertex* b = addVertex(*s, 50, 30, 0);
    addEdge(*s, a, b);
    s->renumberElements();
    s->setMode(ModeShowWire, false);
    std::vector<Segment> lines = segmentsOf([&] { s->drawVertexMode(); });
    // Has to be fatal, since the next line reads the first element.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(sameRgb(lines[0].colour, InnerShape::color_shape));
    lines = segmentsOf([&] { s->drawMultiMode(); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(sameRgb(lines[0].colour, InnerShape::color_multiEdge));
}

TEST_F(ShapeDrawingGL, FastSmoothAtLevelThreeMatchesSmoothDrawing)
{
    ShapePtr s(new Shape);
    buildCube(*s, Point3D(0, 0, 0), 20.0f);
    s->renumberElements();
    s->refresh(true, true, -1);
    s->setShadingMode(ShadingFast);
    s->subdivide();
    s->subdivide();
    s->subdivide();
    s->rebuildFastDrawArrays();
    // The cube has 6 * 4^3 = 384 quads at level 3, each stored as two triangles with six indices,
    // 2304 in all.
    EXPECT_EQ(s->fastQuadIndices.count, 6 * 384);
    // Three floats per vertex. A closed quad mesh of 384 faces without holes has 386 vertices, so
    // this is 1158.
    EXPECT_EQ(s->fastPositions.count, 3 * s->levelMesh(3)->vertices.count);

    // Both shading modes go through this one function, so camera, light and state are identical
    // and only the drawing path differs.
    auto render = [&] {
        clear();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(32, 32, 0);
        glRotatef(30, 1, 0, 0);
        glRotatef(40, 0, 1, 0);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        const GLfloat light[4] = {0.3f, 0.5f, 1.0f, 0.0f};
        // GL transforms a light position by the modelview matrix current at this call, so the
        // light turns with the cube. The zero w makes it directional.
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        s->drawObjectMode();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        return picture();
    };
    const std::vector<unsigned char> fast = render();
    s->setShadingMode(ShadingSmooth);
    const std::vector<unsigned char> smooth = render();
    int differing = 0, lit = 0;
    for (size_t i = 0; i < fast.size(); i += 4) {
        lit += (fast[i] | fast[i + 1] | fast[i + 2]) != 0;
        for (size_t c = 0; c < 3; c++)
            if (std::abs(int(fast[i + c]) - int(smooth[i + c])) > 3) {
                // Counts a pixel once, however many of its channels are off by more than 3.
                differing++;
                break;
            }
    }
    // Two empty pictures would agree perfectly, so the cube must really be visible.
    EXPECT_GT(lit, 500);
    // Quads split into triangles along other diagonals may differ at a few edge pixels.
    EXPECT_LE(differing, lit / 25) << "the fast path draws the picture of smooth shading";
    flatView();
}

TEST_F(ShapeDrawingGL, HighlightWithAWrongIndexDrawsNothing)
{
    ShapePtr s = gridShape(2, 2);
    Vertex* v = s->vertices.data[2];
    // The vertex sits at index 2, so 5 does not belong to it; the call must report that and leave
    // the picture empty.
    EXPECT_FALSE(s->drawHighlight(v, 5));
    EXPECT_EQ(litPixels(), 0);
    EXPECT_TRUE(s->drawHighlight(v, 2));
    EXPECT_GT(litPixels(), 0);
}

TEST_F(ShapeDrawingGL, FaceNamesPickTheFaceUnderAPixel)
{
    ShapePtr s = gridShape(2, 2);
    s->subdivide();
    const bool showCages = InnerShape::showCages;
    InnerShape::showCages = false;
    GLint viewport[4] = {0, 0, viewSize, viewSize};
    // Face 3 is the top right quad of the grid.
    GLuint hits[64];
    // The hit buffer must be set before entering selection mode, and the name stack can only be
    // initialized once that mode is active.
    glSelectBuffer(64, hits);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The pick region multiplies onto the projection, so it has to come before glOrtho. Its centre
    // (44, 44) is the middle of the quad that spans 32 to 56 in both directions.
    gluPickMatrix(44, 44, 2, 2, viewport);
    glOrtho(0, viewSize, 0, viewSize, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    s->drawFaceNames(false);
    const int count = glRenderMode(GL_RENDER);
    ASSERT_EQ(count, 1);
    // A hit record holds the number of names, the least and greatest depth, and then the names, so
    // entry 3 is the face index.
    EXPECT_EQ(hits[0], 1u);
    EXPECT_EQ(hits[3], 3u);
    flatView();
    InnerShape::showCages = showCages;
}
