/*
 * Turns mouse input into strokes of surface points and, on Return, has a mesh built from them and
 * added to the scene. A press sets drawing and startNewStroke, which decide whether the drag that
 * follows opens a stroke, extends the current one or adds nothing. Drag samples go from the face
 * under the cursor through hitPoint to the end of strokes[currentStroke]. hitPoint carries the
 * last face and point from one sample to the next, and a release forgets the face. Ending the tool
 * leaves the strokes in place.
 */
#include "Tools/TopologyBrush.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/StatusReporter.h"
#include "Base/Vertex.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/SelectionBuffer.h"
#include "Managers/URaddShapes.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"

#include <GL/gl.h>

namespace {

const int ShiftModifier = 4;
const int CtrlModifier = 1;

void drawStroke(const GrowArray<Vertex*>& stroke)
{
    // A strip needs two vertices, so an empty stroke or one with a single point shows nothing.
    glBegin(GL_LINE_STRIP);
    for (const Vertex* p : stroke)
        glVertex3f(p->x, p->y, p->z);
    glEnd();
}

} // namespace

TopologyBrush::TopologyBrush()
{
    // These are statics: building a brush overwrites the values shared by the whole program. The
    // offset is left as it is.
    faceLimit = 3;
    mergeTolerance = 0.01f;
    autoTolerance = false;
}

TopologyBrush::~TopologyBrush() { clearStrokes(); }

void TopologyBrush::clearStrokes()
{
    // deleteStroke empties a stroke but leaves its slot in the list, so the slots are removed
    // afterwards.
    for (int i = 0; i < strokes.count; i++)
        deleteStroke(i);
    strokes.clear();
    currentStroke = -1;
    needsRedraw = true;
}

// A closed stroke lists its first point again at its end: that point goes back once.
void TopologyBrush::deleteStroke(int index)
{
    GrowArray<Vertex*>& stroke = strokes[index];
    const int n = stroke.count;
    const bool closed = n > 1 && stroke[0] == stroke[n - 1];
    // For A B C A the count is 4 and the loop stops after 3, leaving out the repeated A.
    for (int i = 0; i < (closed ? n - 1 : n); i++)
        stroke[i]->recycle();
    stroke.clear();
}

Face* TopologyBrush::faceUnder(int x, int y)
{
    if (!managers || !managers->selectionManager)
        return nullptr;
    Geometry* element = managers->selectionManager->shapeAt(x, y);
    return element && element->geometryType() == GeometryFace ? static_cast<Face*>(element) : nullptr;
}

bool TopologyBrush::hitPoint(Face* face, int x, int y, Viewport* viewport, Point3D& point)
{
    if (!face || !viewport || face->corners.count < 3)
        return false;
    // The plane goes through the first three corners, so a face with more corners is treated as
    // flat.
    point = viewport->screenToPlane(x, y, *face->corners[0].vertex, *face->corners[1].vertex,
                                    *face->corners[2].vertex);
    if (lastHitFace && lastHitFace != face) {
        // The edge the step crossed: the last corner edge of the previous face that this
        // face has too.
        for (FaceCorner& c : lastHitFace->corners)
            if (c.edge)
                c.edge->mark = 0;
        // This must follow the reset above: an edge of the previous face that now reads 1 was
        // marked by this face, so both have it. In the other order the reset would wipe the shared
        // edge's mark.
        for (FaceCorner& c : face->corners)
            if (c.edge)
                c.edge->mark = 1;
        Edge* shared = nullptr;
        for (FaceCorner& c : lastHitFace->corners)
            if (c.edge && c.edge->mark == 1)
                shared = c.edge;
        if (shared) {
            Vertex from(lastHitPoint);
            Vertex to(point);
            Edge step(&from, &to);
            Point3D direction, onShared;
            // The point moves to the place on the shared edge closest to the step between the two
            // samples, so the stroke bends at the edge instead of cutting across it. A negative
            // distance leaves the point on the plane.
            if (shared->distanceToEdge(step, direction, &onShared) >= 0.0f)
                point = onShared;
        }
    }
    lastHitFace = face;
    lastHitPoint = point;
    return true;
}

void TopologyBrush::pickNearestStrokeEnd(int x, int y, Viewport* viewport)
{
    Point3D hit;
    Face* face = faceUnder(x, y);
    // A miss leaves currentStroke alone, so the drag goes on with the stroke that was current
    // before.
    if (!face || !hitPoint(face, x, y, viewport, hit))
        return;
    Vertex* nearest = nullptr;
    float best = 0.0f;
    for (int s = 0; s < strokes.count; s++) {
        const GrowArray<Vertex*>& stroke = strokes[s];
        if (stroke.count == 0)
            continue;
        // The first stroke with points sets the distance to beat. The test below is strict, so on
        // a tie the end found earlier stays.
        if (!nearest) {
            nearest = stroke[0];
            best = nearest->distanceTo(hit);
            currentStroke = s;
        }
        for (Vertex* end : {stroke[0], stroke[stroke.count - 1]}) {
            const float d = end->distanceTo(hit);
            if (d < best) {
                best = d;
                nearest = end;
                currentStroke = s;
            }
        }
    }
    if (!nearest)
        return;
    // New points go on from the chosen end.
    GrowArray<Vertex*>& stroke = strokes[currentStroke];
    // Drags append at the back, so a chosen first point has to become the last: 1 2 3 4 turns into
    // 4 3 2 1 and goes on from 1.
    if (stroke[0] == nearest)
        for (int i = 0, j = stroke.count - 1; i < j; i++, j--)
            stroke.swap(i, j);
}

bool TopologyBrush::mousePress(int x, int y, int buttonCode, int modifierCode, int, Viewport* viewport)
{
    const bool left = buttonCode == 0;
    // The modifier code is compared whole: the left button with code 5 matches neither 4 nor 1 and
    // counts as a plain press.
    if ((left && modifierCode == ShiftModifier) || buttonCode == 1) {
        bool anyStroke = false;
        for (const GrowArray<Vertex*>& stroke : strokes)
            anyStroke = anyStroke || stroke.count > 0;
        if (anyStroke) {
            pickNearestStrokeEnd(x, y, viewport);
            startNewStroke = false;
        } else {
            startNewStroke = true;
        }
        drawing = true;
    } else if ((left && modifierCode == CtrlModifier) || buttonCode == 2) {
        if (currentStroke >= 0 && currentStroke < strokes.count) {
            GrowArray<Vertex*>& stroke = strokes[currentStroke];
            // Closing needs three points and an open stroke, so closing twice adds nothing. The
            // same pointer is appended, not a copy, which is how deleteStroke recognises a closed
            // stroke.
            if (stroke.count > 2 && stroke[0] != stroke[stroke.count - 1])
                stroke.append(stroke[0]);
        }
        startNewStroke = false;
        drawing = false;
        needsRedraw = true;
    } else {
        // startNewStroke is not touched here; it is still true from the last release, so the drag
        // opens a new stroke.
        drawing = true;
    }
    return true;
}

bool TopologyBrush::mouseDrag(int x, int y, Viewport* viewport)
{
    if (!drawing)
        return true;
    Face* face = faceUnder(x, y);
    if (!face)
        return true;
    if (startNewStroke || currentStroke < 0 || currentStroke >= strokes.count) {
        strokes.append(GrowArray<Vertex*>());
        currentStroke = strokes.count - 1;
    }
    Point3D point;
    if (!hitPoint(face, x, y, viewport, point))
        return true;
    strokes[currentStroke].append(new Vertex(point));
    drawCurrentStrokeNow(viewport);
    startNewStroke = false;
    return true;
}

bool TopologyBrush::mouseRelease(int, int, Viewport*)
{
    refreshPickBuffer();
    startNewStroke = true;
    needsRedraw = true;
    // Otherwise the next stroke's first sample could be pulled onto an edge of the face where this
    // one ended.
    lastHitFace = nullptr;
    return false;
}

bool TopologyBrush::stepBack()
{
    if (currentStroke >= 0 && currentStroke < strokes.count) {
        deleteStroke(currentStroke);
        strokes.removeAt(currentStroke);
        currentStroke--;
        // Deleting stroke 2 of 0 to 2 makes 1 current. Deleting stroke 0 gives -1, which becomes 0
        // while strokes remain and stays -1 when none do.
        if ((currentStroke < 0 || currentStroke >= strokes.count) && strokes.count > 0)
            currentStroke = 0;
    }
    needsRedraw = true;
    return true;
}

bool TopologyBrush::undo() { return stepBack(); }

const char* TopologyBrush::ownUndoStep()
{
    // Uses the same range test as stepBack, so a step is named exactly when stepBack would delete
    // a stroke.
    return currentStroke >= 0 && currentStroke < strokes.count ? "the current stroke" : nullptr;
}

const char* TopologyBrush::nothingOwnToUndo()
{
    return "No stroke to undo: end the Topology Tool (Escape) to undo changes to the scene";
}

bool TopologyBrush::enterPressed()
{
    Shape* shape = buildShape();
    SceneObjectManager* objects = managers ? managers->objectManager : nullptr;
    SceneCommandManager* commands = managers ? managers->commandManager : nullptr;
    if (objects) {
        // The new object is one undoable step, so the scene counts as modified and Undo
        // takes it out again; the strokes stay with the brush either way.
        URaddShapes* added = commands ? new URaddShapes(objects, true) : nullptr;
        objects->addShape(shape);
        if (added)
            commands->addUndo(added);
    } else {
        // With no object manager to take the shape, it is given back here.
        shape->recycle();
    }
    sceneChanged = true;
    needsRedraw = true;
    if (managers && managers->toolManager)
        managers->toolManager->endActiveTools();
    return true;
}

bool TopologyBrush::suspendsPickRefresh() { return true; }

bool TopologyBrush::allowsSelectionModeChange() { return false; }

bool TopologyBrush::allowsHighlight() { return false; }

void TopologyBrush::drawCurrentStrokeNow(Viewport* viewport)
{
    if (currentStroke < 0 || currentStroke >= strokes.count)
        return;
    if (!overlay.beginScene(viewport)) {
        // The request is taken before needsRedraw is looked at; with the operands swapped, a flag
        // already set would skip the call and leave the request pending.
        needsRedraw = overlay.takeRepaintRequest() || needsRedraw;
        return;
    }
    // With the depths cleared, surfaces already drawn cannot hide the stroke.
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glLineWidth(3.0f);
    glColor3f(0.4f, 0.0f, 0.0f);
    drawStroke(strokes[currentStroke]);
    glEnable(GL_LIGHTING);
    overlay.endScene();
}

void TopologyBrush::draw()
{
    // With lighting on, OpenGL would take the colour from the material and not from glColor3f.
    glDisable(GL_LIGHTING);
    glLineWidth(3.0f);
    for (int s = 0; s < strokes.count; s++) {
        if (s == currentStroke)
            glColor3f(0.4f, 0.0f, 0.0f);
        else
            glColor3f(0.0f, 0.0f, 0.0f);
        drawStroke(strokes[s]);
    }
    glEnable(GL_LIGHTING);
}

void TopologyBrush::clearNeedsRedraw() { needsRedraw = false; }

void TopologyBrush::refreshPickBuffer()
{
    SceneDisplayManager* display = managers ? managers->displayManager : nullptr;
    if (!display || !display->pickBuffer || !managers->objectManager)
        return;
    // The displayed levels: strokes lie on what the user sees.
    GrowArray<InnerShape*> meshes;
    for (Shape* object : managers->objectManager->collectObjects(false, true))
        if (InnerShape* mesh = object->displayLevelMesh())
            meshes.append(mesh);
    display->pickBuffer->render(meshes, GrowArray<InnerShape*>(), 2, display->currentViewport());
}

bool TopologyBrush::begin()
{
    SceneObjectManager* objects = managers ? managers->objectManager : nullptr;
    SceneApplicationManager* application = managers ? managers->applicationManager : nullptr;
    // Refusing comes before the cursor and overlay are changed, so a failed start leaves nothing
    // to put back.
    if (!objects || objects->collectObjects(false, true).count == 0) {
        if (application)
            application->showMessage(
                GrowString("You must have at least one object in the scene to draw on with the topology tool"), 0);
        return false;
    }
    // The stroke being drawn comes with normal frames: drawn into the front buffer it stayed
    // in a front buffer the window system keeps, and came back over later frames.
    overlay.drawsIntoFrontBuffer = false;
    if (application)
        application->setCursorShape(4);
    refreshPickBuffer();
    return true;
}

void TopologyBrush::end()
{
    if (managers && managers->applicationManager)
        managers->applicationManager->setCursorShape(0);
}
