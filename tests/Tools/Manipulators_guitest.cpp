// The manipulators drawn for real on Mesa: the handles found on the CPU are the ones a GL
// selection pass over the same pieces reports, the handles show where the frame is and
// turn white under the cursor, a persistent manipulator draws nothing without a selection,
// and the snapping manipulator's vertex target puts the frame on a rendered corner.
#include "Tools/Manipulator.h"

#include "Base/Vertex.h"
#include "Managers/SelectionBuffer.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Tools/RotateManipulator.h"
#include "Tools/ScaleManipulator.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/SnappingManipulator.h"
#include "Tools/TranslateManipulator.h"
#include "Tools/UniversalManipulator.h"
#include "support/DispatchScene.h"
#include "support/GLReadBack.h"

#include <QGLWidget>
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Holds one visible 800 x 600 widget whose GL context stays current from SetUp to TearDown, so
// what a test draws and what it reads back belong to the same surface. The scene itself is not
// painted here: each frame holds just what the test draws on cleared black, so a lit pixel can be
// put down to it.
class DrawnManipulators : public ::testing::Test {
protected:
    QGLWidget widget;
    // Has to stand before tools and frame, which bind to parts of it while the fixture is
    // constructed.
    DispatchScene scene;
    SceneToolManager& tools = scene.tools;
    ShapeAdjuster& frame = *scene.tools.shapeAdjuster;
    Shape* cube = nullptr;

    void SetUp() override
    {
        widget.resize(800, 600);
        widget.show();
        widget.makeCurrent();
        // A failed assertion in SetUp keeps the test body from running, so no test draws without a
        // context.
        ASSERT_TRUE(widget.context()->isValid());
        cube = scene.addCube();
        scene.selectObject(cube);
    }
    void TearDown() override
    {
        // Emptied here because TearDown runs before the members are destroyed, while the scene and
        // its shapes still exist.
        tools.snapBuffer->idRanges.clear();
        tools.snapExcludedFaces.clear();
        widget.doneCurrent();
    }

    Viewport* view() { return scene.display->currentViewport(); }

    // The camera's matrices on identities, cleared to black, lit by one light at the eye.
    void beginFrame()
    {
        glViewport(0, 0, 800, 600);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const float at[4] = {0, 0, 1, 0};
        const float white[4] = {1, 1, 1, 1};
        // GL transforms a light's position by the modelview matrix current at this call. With the
        // identity still loaded the light stays fixed to the eye; after view()->apply() it would
        // be placed by the camera instead. The fourth component 0 makes it a direction, not a
        // point.
        glLightfv(GL_LIGHT0, GL_POSITION, at);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_AMBIENT, white);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        view()->apply();
    }
    std::vector<unsigned char> drawOnly(Manipulator* m)
    {
        // Starts from a cleared frame, so the returned pixels hold this manipulator and nothing
        // drawn earlier.
        beginFrame();
        m->draw();
        return readRgbaPixels(800, 600);
    }
    static const unsigned char* at(const std::vector<unsigned char>& p, int x, int y)
    {
        // Four bytes per pixel in rows of 800: x = 10, y = 2 gives 4 * (2 * 800 + 10) = 6440.
        // Tests pass the y of worldToScreen unchanged, so they rely on the read-back rows running
        // the same way.
        return &p[size_t(4 * (y * 800 + x))];
    }
    void pixelOfFramePoint(Manipulator* m, const Point3D& local, int* x, int* y)
    {
        const Point3D s = view()->worldToScreen(m->frameMatrix().transformPoint(local));
        *x = int(std::lround(s.x));
        *y = int(std::lround(s.y));
    }

    // The handle a GL selection pass finds, as the picking of the GL path would.
    int selectPick(Manipulator* m, int x, int y)
    {
        // A hit record is the name count, two depths, then the names. With one name that makes 4
        // entries, so 200 entries hold 50 records.
        GLuint buffer[200];
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        int x0, y0, x1, y1;
        view()->getPixelBounds(&x0, &y0, &x1, &y1);
        // The viewport for gluPickMatrix needs positive sizes, whichever way round the two corners
        // come.
        GLint rect[4] = {x0, y0, std::abs(x1 - x0), std::abs(y1 - y0)};
        glSelectBuffer(200, buffer);
        // The select buffer must be set before this switch, and the name stack can be changed only
        // after it.
        glRenderMode(GL_SELECT);
        glInitNames();
        // glLoadName replaces the top entry and is an error on an empty stack, so one entry is put
        // there first.
        glPushName(0);
        glMatrixMode(GL_PROJECTION);
        const double side = ManipulatorSettings::mouseSensitivity * 1.2;
        // Multiplied in ahead of the camera's projection, which view()->apply() adds below. It
        // blows the square of this side around the cursor up to the whole clip volume, so a piece
        // gives a hit only if it touches that square.
        gluPickMatrix(x, y, side, side, rect);
        glMatrixMode(GL_MODELVIEW);
        view()->apply();
        m->drawHandlesForPicking();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        // Leaving selection mode returns the number of records, or -1 when the buffer overflowed.
        // The loop then does not run and the result is -1, the same as for no handle.
        const GLint hits = glRenderMode(GL_RENDER);
        GLuint* p = buffer;
        // Takes the first record that carries a name, so the order of drawing decides and not the
        // depth. A record without names is 3 entries long, which is the step to the next one.
        for (GLint h = 0; h < hits; h++) {
            const GLuint names = p[0];
            if (names > 0)
                return int(p[3]);
            p += 3;
        }
        return -1;
    }
};

} // namespace

TEST_F(DrawnManipulators, CpuPickingAgreesWithGlSelection)
{
    Manipulator* all[] = {tools.translateManipulator, tools.scaleManipulator, tools.rotateManipulator,
                          tools.universalManipulator, tools.snappingManipulator};
    // Three perpendicular unit vectors, oblique to the screen, so that no axis points straight at
    // the viewer and hides its handles behind the centre.
    frame.setAxes(Point3D(0.8f, 0.6f, 0.0f), Point3D(-0.48f, 0.64f, 0.6f), Point3D(0.36f, -0.48f, 0.8f));
    for (Manipulator* m : all) {
        drawOnly(m);
        // The CPU picking works with the screen scale, which has to come from the same view the
        // selection pass uses.
        m->computeScreenScale(view()->viewMatrices());
        int found = 0, disagree = 0, total = 0;
        // 31 x 31 = 961 positions around the window's centre. The limit of total / 200 below
        // therefore lets 4 of them differ.
        for (int y = 180; y <= 420; y += 8)
            for (int x = 280; x <= 520; x += 8) {
                const int cpu = m->pickHandle(x, y, view());
                const int gl = selectPick(m, x, y);
                total++;
                found += cpu != -1;
                if (cpu != gl)
                    disagree++;
            }
        // Two passes that both find nothing would agree everywhere, so enough positions must
        // really hit a handle.
        EXPECT_GT(found, 20) << m->manipulatorKind();
        // Only a position whose square just grazes a piece's outline may round the other way.
        EXPECT_LE(disagree, total / 200) << m->manipulatorKind();
    }
}

TEST_F(DrawnManipulators, ArrowsShowAtTheFrameAndTurnWhiteUnderTheCursor)
{
    TranslateManipulator* m = tools.translateManipulator;
    tools.toolStack.clear();
    // As the one tool on the stack, the manipulator is the one that gets the mouse move below.
    tools.toolStack.append(m);
    drawOnly(m);
    int x = 0, y = 0;
    pixelOfFramePoint(m, Point3D(0.83f, 0, 0), &x, &y);
    std::vector<unsigned char> idle = drawOnly(m);
    const unsigned char* p = at(idle, x, y);
    // Idle, the X arrow is red: a clear red channel with green and blue close to black.
    EXPECT_GT(p[0], 60);
    EXPECT_LT(p[1], 30);
    EXPECT_LT(p[2], 30);
    tools.mouseMove(x, y);
    ASSERT_EQ(m->currentHandle(), 0);
    std::vector<unsigned char> hovered = drawOnly(m);
    p = at(hovered, x, y);
    EXPECT_GT(p[1], 60);
    // Three nearly equal channels mean white at whatever brightness the lighting gives, so the
    // shade itself is not tested.
    EXPECT_NEAR(p[0], p[1], 8);
    EXPECT_NEAR(p[1], p[2], 8);

    // A 0.1 cube at the origin spans 8 pixels.
    beginFrame();
    glPushMatrix();
    m->applyFrame();
    const float white[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
    drawGLSolidCube(0.1f);
    glPopMatrix();
    std::vector<unsigned char> cubePixels = readRgbaPixels(800, 600);
    const Point3D o = view()->worldToScreen(frame.origin());
    int lit = 0;
    // Counts the lit pixels in one row of 41 through the frame's origin. The cube's edges may fall
    // on either side of a pixel centre, hence the tolerance of 1.
    for (int px = int(o.x) - 20; px <= int(o.x) + 20; px++)
        lit += at(cubePixels, px, int(o.y))[0] > 0;
    EXPECT_NEAR(lit, 8, 1);
}

TEST_F(DrawnManipulators, APersistentManipulatorDrawsNothingWithoutSelection)
{
    scene.selection.deselectAll();
    // The selection change is announced explicitly, so the tools learn that nothing is selected
    // before they draw.
    scene.selection.notifySelectionChanged(true);
    for (Manipulator* m : {static_cast<Manipulator*>(tools.translateManipulator),
                           static_cast<Manipulator*>(tools.universalManipulator),
                           static_cast<Manipulator*>(tools.snappingManipulator)}) {
        std::vector<unsigned char> p = drawOnly(m);
        size_t lit = 0;
        // Steps over whole pixels and leaves out alpha, which is cleared to 1 and would make each
        // pixel count as lit.
        for (size_t k = 0; k < p.size(); k += 4)
            lit += p[k] + p[k + 1] + p[k + 2] > 0;
        EXPECT_EQ(lit, 0u) << m->manipulatorKind();
    }
}

TEST_F(DrawnManipulators, TheVertexTargetSnapsAlongItsAxisOntoARenderedCorner)
{
    Shape* target = scene.addCube();
    for (Vertex* v : target->vertices)
        v->set(*v + Point3D(2.0f, 0.3f, 0.0f));
    target->refresh(true, true, -1);
    // Selects the first cube again, so the drag moves it and the target stays where it is.
    scene.selectObject(cube);
    SnappingManipulator* m = tools.snappingManipulator;
    tools.toolStack.clear();
    tools.toolStack.append(m);
    drawOnly(m);
    int x = 0, y = 0;
    pixelOfFramePoint(m, Point3D(0.8f, 0, 0), &x, &y);
    tools.mouseMove(x, y);
    ASSERT_EQ(m->currentHandle(), 100);
    tools.mousePress(x, y, 1, 0, 0, false);
    // The press asks for the buffer of every component; the refresh renders it.
    ASSERT_TRUE(tools.sceneChanged());
    // Has to come before the drag, which looks up the corner in the rendered buffer.
    tools.handleSceneChange();
    // Onto the target's front top-left corner.
    Vertex* corner = target->vertices[0];
    // The smallest x - y - z means least x, greatest y and greatest z, the side toward the viewer.
    // For a unit cube centred on (2, 0.3, 0) that is (1.5, 0.8, 0.5) with the value 0.2.
    for (Vertex* v : target->vertices)
        if (v->x - v->y - v->z < corner->x - corner->y - corner->z)
            corner = v;
    const Point3D start = frame.origin();
    const float cubeStart = cube->vertices[0]->x;
    const Point3D s = view()->worldToScreen(*corner);
    tools.mouseDrag(int(std::lround(s.x)), int(std::lround(s.y)));
    tools.mouseRelease(int(s.x), int(s.y));
    // Along X only: the corner's x, the frame's own y and z.
    EXPECT_NEAR(frame.origin().x, corner->x, 1e-4f);
    EXPECT_NEAR(frame.origin().y, start.y, 1e-4f);
    EXPECT_NEAR(frame.origin().z, start.z, 1e-4f);
    // The mesh must travel as far as the frame did, so a frame that snapped without its selection
    // would fail here.
    EXPECT_NEAR(cube->vertices[0]->x - cubeStart, corner->x - start.x, 1e-3f);
}
