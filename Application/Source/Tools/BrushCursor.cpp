// The brush outline in the front buffer, and the sculpting tool's fast redraw of the
// faces a sample changed: both draw between frames instead of redrawing the scene.
#include "Tools/BrushCursor.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Material.h"
#include "Base/StatusReporter.h"
#include "Base/TarnApplicationWindow.h"
#include "Managers/Viewport.h"
#include "Tools/DisplacementTool.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

// The fourth value is the blend weight of the outline. Over white, the active colour gives a red
// of 0.75 * 0.3 + 0.7 = 0.925 and a green of 0.7.
float BrushCursor::color_activeBrush[4] = {0.75f, 0.0f, 0.0f, 0.3f};
float BrushCursor::color_inactiveBrush[4] = {0.1f, 0.1f, 0.1f, 0.1f};

namespace {

constexpr int bufferSide = 1020;

} // namespace

BrushCursor::BrushCursor() : pixels(new unsigned char[bufferSide * bufferSide * 3]) {}

BrushCursor::~BrushCursor() { delete[] pixels; }

void BrushCursor::placeSquare(int x, int y, int diameter, int width, int height)
{
    windowWidth = width;
    windowHeight = height;
    // The corner is held at 0 because restore takes a negative one to mean that nothing is saved.
    // The square is shifted, not made smaller.
    const int x0 = std::max(0, x - (diameter / 2 + margin));
    const int y0 = std::max(0, y - (diameter / 2 + margin));
    int side = diameter + 2 * margin;
    // Goes to the next multiple of 8, even from an exact one: 50 and 48 both become 56. A row of
    // 56 RGB pixels is 168 bytes, a multiple of 4, so the 4-byte row alignment adds no padding.
    side = side - side % 8 + 8;
    side = std::min(side, largestSquare);
    savedX = x0;
    savedY = y0;
    savedWidth = savedHeight = side;
}

void BrushCursor::saveUnder(int x, int y, int diameter, int width, int height)
{
    placeSquare(x, y, diameter, width, height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The outline is drawn straight into the front buffer, so the pixels it will cover have to
    // come from there too.
    glReadBuffer(GL_FRONT);
    glReadPixels(savedX, savedY, savedWidth, savedHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glReadBuffer(GL_BACK);
}

void BrushCursor::restore()
{
    if (savedX < 0 || savedY < 0 || savedWidth <= 0 || savedHeight <= 0)
        return;
    if (!beginWindowPixels(windowWidth, windowHeight))
        return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // glDrawPixels makes fragments that take the depth test like any others, and the depth left by
    // the scene could reject them.
    glDisable(GL_DEPTH_TEST);
    glRasterPos2i(savedX, savedY);
    glDrawPixels(savedWidth, savedHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    endWindowPixels();
    glEnable(GL_DEPTH_TEST);
}

void BrushCursor::forget(bool restoreFirst)
{
    // The saved pixels go back before the square is reset below, since restore needs its position
    // and size.
    if (restoreFirst && drawsIntoFrontBuffer)
        restore();
    if (shown && !drawsIntoFrontBuffer)
        repaintRequested = true;
    shown = false;
    savedX = savedY = savedWidth = savedHeight = -1;
}

void BrushCursor::drawUnitCircle()
{
    glBegin(GL_LINE_LOOP);
    // Thirty steps of 12 degrees make the full turn. The last vertex is at 348 degrees, and the
    // line loop closes the gap.
    for (int k = 0; k < 30; k++) {
        const double a = double(k) * 12.0 * M_PI / 180.0;
        glVertex3f(float(std::cos(a)), float(std::sin(a)), 0.0f);
    }
    glEnd();
}

void BrushCursor::draw(int x, int y, int radius, const GrowString& label, int width, int height)
{
    const int r = std::min(largestSquare / 2, radius);
    if (!drawsIntoFrontBuffer) {
        // Without a readable front buffer the outline comes with the next full frame.
        shown = true;
        shownX = x;
        shownY = y;
        shownRadius = r;
        shownLabel = label;
        windowWidth = width;
        windowHeight = height;
        repaintRequested = true;
        return;
    }
    // The old outline has to go before the new square is read. Otherwise, where the two overlap,
    // it would be saved as background and painted back later.
    restore();
    saveUnder(x, y, 2 * r, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_LINE_STIPPLE);
    glDisable(GL_LIGHTING);
    if (!beginWindowPixels(width, height))
        return;
    glLineWidth(2.0f);
    glDisable(GL_BLEND);
    if (!label.isEmpty())
        if (TarnApplicationWindow* window = StatusReporter::applicationWindow) {
            static const float white[3] = {1.0f, 1.0f, 1.0f};
            window->drawViewportText(x - 20, y, label, white);
        }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Moves and scales the unit circle into window pixels: with a radius of 40 at (100, 60), its
    // first vertex (1, 0) lands on (140, 60).
    glTranslatef(float(x), float(y), 0.0f);
    glScalef(float(r), float(r), float(r));
    glColor4fv(active ? color_activeBrush : color_inactiveBrush);
    drawUnitCircle();
    endWindowPixels();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glLineWidth(1.0f);
    // No buffer swap follows a drawing in the front buffer, so the commands are pushed out here.
    glFlush();
}

void BrushCursor::drawShown() const
{
    if (!shown)
        return;
    // This runs as part of a full frame, so depth test and lighting are put back as they were
    // found. The coordinates are window pixels, and the caller must have set matrices that fit
    // them.
    const bool depth = glIsEnabled(GL_DEPTH_TEST);
    const bool lighting = glIsEnabled(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_LINE_STIPPLE);
    if (!shownLabel.isEmpty())
        if (TarnApplicationWindow* window = StatusReporter::applicationWindow) {
            static const float white[3] = {1.0f, 1.0f, 1.0f};
            window->drawViewportText(shownX - 20, shownY, shownLabel, white);
        }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLineWidth(2.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTranslatef(float(shownX), float(shownY), 0.0f);
    glScalef(float(shownRadius), float(shownRadius), float(shownRadius));
    glColor4fv(active ? color_activeBrush : color_inactiveBrush);
    drawUnitCircle();
    glPopMatrix();
    glDisable(GL_BLEND);
    glLineWidth(1.0f);
    if (depth)
        glEnable(GL_DEPTH_TEST);
    if (lighting)
        glEnable(GL_LIGHTING);
}

// ---- Fast redraw of changed faces

void DisplacementTool::redrawFaces(const GrowArray<Face*>& faces, Viewport* viewport)
{
    if (faces.count == 0 || !viewport)
        return;
    if (!cursor.beginScene(viewport)) {
        // When the scene cannot be drawn into directly, a pending repaint request is passed on as
        // a full redraw.
        if (cursor.takeRepaintRequest())
            needsRedraw = true;
        return;
    }
    const bool culling = glIsEnabled(GL_CULL_FACE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_LIGHTING);
    // One material serves the whole batch: that of the first face, or the default when it has
    // none.
    Material* material = faces[0]->material ? faces[0]->material : Face::defaultMaterial;
    if (material)
        material->applyGL();
    const bool smooth = hitMesh && hitMesh->shadingMode() != 0;
    auto drawAll = [&]() {
        for (int i = faces.count - 1; i >= 0; i--) {
            if (smooth)
                faces[i]->drawSmooth();
            else
                faces[i]->draw();
        }
    };
    // The depth under the faces goes to the far plane first, so their new shape is drawn
    // whole even where it moved behind its old depth.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthFunc(GL_ALWAYS);
    glDepthRange(1.0, 1.0);
    drawAll();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A face that moved from depth 0.4 back to 0.6 would fail against its old value, but passes
    // against the 1.0 just written. Among the faces themselves the nearest still wins.
    glDepthFunc(GL_LEQUAL);
    glDepthRange(0.0, 1.0);
    drawAll();
    cursor.endScene();
    if (!culling)
        glDisable(GL_CULL_FACE);
}
