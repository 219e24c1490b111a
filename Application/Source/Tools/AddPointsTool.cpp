#include "Tools/AddPointsTool.h"

#include "Base/GrowString.h"
#include "Base/Vertex.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/URChangeGeometry.h"
#include "Managers/URaddShapes.h"
#include "Managers/Viewport.h"
#include "Shapes/DrawnPrimitives.h"
#include "Shapes/Shape.h"
#include "Tools/PointChain.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"

#include <GL/gl.h>

AddPointsTool::AddPointsTool(ShapeAdjuster* adjuster)
{
    shapeAdjuster = adjuster;
}

AddPointsTool::~AddPointsTool()
{
    // Only the pool vertices: the frame and the managers are gone or going at this point.
    // No mesh has adopted what is still listed.
    recycleUnadopted(nullptr, createdPoints);
    points.clear();
    previewFace.corners.clear();
}

Viewport* AddPointsTool::currentViewport() const
{
    return managers && managers->displayManager ? managers->displayManager->currentViewport() : nullptr;
}

void AddPointsTool::reset()
{
    for (Vertex* v : createdPoints)
        v->recycle();
    createdPoints.clear();
    points.clear();
    previewFace.corners.clear();
    updateFrameSelection(true);
    dragging = false;
    pickShapes.clear();
    if (managers && managers->selectionManager)
        pickShapes.assign(managers->selectionManager->selectedObjects);
}

void AddPointsTool::updateFrameSelection(bool clear)
{
    ::updateFrameSelection(managers ? managers->toolManager : nullptr, points, clear);
}

Point3D* AddPointsTool::findPointNear(int x, int y)
{
    Viewport* viewport = currentViewport();
    return viewport ? ::findPointNear(points, *viewport, x, y) : nullptr;
}

void AddPointsTool::appendPoint(Point3D* point)
{
    points.append(point);
    previewFace.appendVertex(static_cast<Vertex*>(point));
}

bool AddPointsTool::mousePress(int x, int y, int buttonCode, int, int, Viewport*)
{
    if (buttonCode == 2)
        return enterPressed();
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    bool answer = true;
    if (Vertex* highlighted = selection ? selection->highlightVertex : nullptr) {
        appendPoint(highlighted);
        dragging = false;
        needsRedraw = true;
        snapLastPoint = false;
    } else {
        Viewport* viewport = currentViewport();
        Point3D* reused =
            viewport ? pointToReuse(points, *viewport, x, y, reuseAnyPoint, reuseFirstPoint) : nullptr;
        if (reused) {
            const bool first = reused == points[0];
            appendPoint(reused);
            dragging = createdPoints.contains(static_cast<Vertex*>(reused));
            needsRedraw = true;
            if (closeFinishes && first)
                answer = enterPressed();
        } else {
            Vertex* made = new Vertex(0.0f, 0.0f, 0.0f);
            createdPoints.append(made);
            appendPoint(made);
            needsRedraw = true;
            moveLastPoint(x, y);
        }
        snapLastPoint = true;
    }
    updateFrameSelection(false);
    refreshPickBuffer();
    return answer;
}

void AddPointsTool::moveLastPoint(int x, int y)
{
    dragging = true;
    Viewport* viewport = currentViewport();
    if (points.count > 0 && viewport) {
        Point3D* last = points[points.count - 1];
        const Point3D origin =
            managers && managers->toolManager ? managers->toolManager->frameOrigin() : Point3D();
        Point3D target;
        if (lastPointTarget(points, origin, *viewport, x, y, target))
            last->set(target);
        if (shapeAdjuster)
            shapeAdjuster->setOrigin(*last);
    }
    updateFrameSelection(false);
    needsRedraw = true;
}

bool AddPointsTool::mouseDrag(int x, int y, Viewport*)
{
    if (!dragging)
        return false;
    moveLastPoint(x, y);
    return true;
}

bool AddPointsTool::mouseRelease(int, int, Viewport*)
{
    dragging = false;
    if (points.count > 0)
        updateFrameSelection(false);
    refreshPickBuffer();
    return false;
}

bool AddPointsTool::stepBack()
{
    // The vertex stays in createdPoints: it goes back to the pool at the next commit or reset.
    // A held button lets go: the point before may be a mesh vertex, which no drag may move
    // outside an undo record.
    dragging = false;
    if (points.count > 0)
        points.removeAt(points.count - 1);
    if (previewFace.corners.count > 0)
        previewFace.corners.removeAt(previewFace.corners.count - 1);
    updateFrameSelection(false);
    needsRedraw = true;
    return true;
}

bool AddPointsTool::enterPressed() { return true; }

// With an empty chain the undo command goes on to the edit history, so that a commit made
// with the tool still running can be undone.
bool AddPointsTool::undo() { return points.count > 0 && stepBack(); }

const char* AddPointsTool::ownUndoStep() { return points.count > 0 ? "the last point" : nullptr; }

bool AddPointsTool::suspendsPickRefresh() { return true; }

bool AddPointsTool::allowsSelectionModeChange() { return false; }

bool AddPointsTool::snapsWhileDragging() { return snapLastPoint; }

bool AddPointsTool::usesSnapTargets() { return true; }

void AddPointsTool::draw()
{
    glDisable(GL_LIGHTING);
    glLineWidth(1.0f);
    glPointSize(InnerShape::point_size + 2.0f);
    glColor4fv(Tool::color_appended_line);
    glBegin(GL_LINE_STRIP);
    for (const Point3D* p : points)
        glVertex3f(p->x, p->y, p->z);
    glEnd();
    glColor4fv(Tool::color_appended_points);
    glBegin(GL_POINTS);
    for (const Point3D* p : points)
        glVertex3f(p->x, p->y, p->z);
    glEnd();
    glEnable(GL_LIGHTING);
}

void AddPointsTool::grabFreeHandle() {}

bool AddPointsTool::collectSnapPoints(GrowArray<Vertex*>& list)
{
    if (points.count == 0)
        return false;
    list.append(static_cast<Vertex*>(points[points.count - 1]));
    return true;
}

bool AddPointsTool::begin() { return beginWithOptions(false, true, true); }

void AddPointsTool::end()
{
    if (managers && managers->selectionManager)
        managers->selectionManager->notifySelectionChanged(true);
    if (managers && managers->applicationManager)
        managers->applicationManager->setCursorShape(0);
    reset();
}

void AddPointsTool::refreshPickBuffer()
{
    if (dragging || !managers || !managers->displayManager)
        return;
    // The objects taken at the start may have left the scene since (a texture shape the
    // layouts' upkeep made again, a removed object whose record the history let go): they
    // are left out.
    if (managers->objectManager)
        pickShapes = managers->objectManager->stillInScene(pickShapes);
    managers->displayManager->renderPickBuffer(pickShapes, GrowArray<Shape*>(), 0, nullptr);
}

bool AddPointsTool::beginWithOptions(bool reuseAny, bool reuseFirst, bool finishOnFirst)
{
    reuseAnyPoint = reuseAny;
    reuseFirstPoint = reuseFirst;
    closeFinishes = finishOnFirst;
    reset();
    return true;
}

bool AddPointsTool::beginDrawing(int cursorShape, bool& allowModeChange)
{
    beginWithOptions(false, true, true);
    if (managers && managers->applicationManager)
        managers->applicationManager->setCursorShape(cursorShape);
    needsRedraw = true;
    allowModeChange = true;
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (selection && selection->selectedObjects.count == 1 && selection->selectionMode != 0)
        selection->setSelectionMode(0);
    allowModeChange = false;
    return true;
}

// ---- Finishing

void AddPointsTool::commitOnto(Shape* object, const Commit& commit)
{
    // A point of another mesh is copied, not adopted: a vertex belongs to one mesh.
    GrowArray<Vertex*> copies;
    const GrowArray<Vertex*> chain = chainForMesh(*object, points, createdPoints, commit.polygon, copies);
    // A polygon or an edge chain touches only what lies around its points.
    URChangeGeometry* record = new URChangeGeometry(object, true, chain);
    if (commit.polygon)
        object->appendPolygon(chain);
    else
        object->appendEdges(chain);
    SceneCommandManager* commands = managers ? managers->commandManager : nullptr;
    if (commands)
        commands->addUndo(record);
    else
        delete record;
    // What the mesh took is its own now; the rest (stepped back, or refused by the mesh
    // operation) goes back to the pool.
    recycleUnadopted(object, copies);
    recycleUnadopted(object, createdPoints);
    sceneChanged = true;
}

bool AddPointsTool::commitAsNewObject(const Commit& commit, bool& allowModeChange)
{
    SceneApplicationManager* app = managers ? managers->applicationManager : nullptr;
    SceneObjectManager* objects = managers ? managers->objectManager : nullptr;
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    SceneCommandManager* commands = managers ? managers->commandManager : nullptr;
    if (!objects)
        return false;
    const int subsegments = app ? app->getIntOption(commit.optionsGroup, "Subsegments") : 0;
    if (commit.polygon)
        allowModeChange = true;
    URaddShapes* record = new URaddShapes(objects, true);
    // A polygon closed on its first point is built without the repeat.
    Shape* shape = commit.polygon ? static_cast<Shape*>(new SPolygon(withoutRepeatsInRow(points), subsegments))
                                  : static_cast<Shape*>(new Lineseg(points, subsegments));
    // A subsegment count over the face budget builds nothing: the chain stays for another try.
    const GrowString refusal =
        GrowString(commit.polygon ? "Polygon" : "Line Segment") + " could not be built: too many subsegments";
    if (shape->vertices.count == 0) {
        shape->recycle();
        delete record;
        if (app)
            app->showMessage(refusal, 0);
        allowModeChange = false;
        return false;
    }
    objects->addShape(shape);
    if (commands)
        commands->addUndo(record);
    else
        delete record;
    if (!shape->isHidden() && !shape->hasMode(ModeLocked))
        shape->setSelected(true);
    allowModeChange = true;
    if (selection) {
        selection->notifySelectionChanged(true);
        if (selection->selectionMode != 0)
            selection->setSelectionMode(0);
    }
    allowModeChange = false;
    // The new object copied the positions: no mesh holds the tool's points.
    recycleUnadopted(nullptr, createdPoints);
    sceneChanged = true;
    return true;
}

bool AddPointsTool::commitChain(const Commit& commit, bool& allowModeChange)
{
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (points.count == 0) {
        if (managers && managers->toolManager)
            managers->toolManager->endActiveTools();
    } else if (points.count < commit.fewest ||
               (commit.polygon && withoutRepeatsInRow(points).count < commit.fewest)) {
        reset();
    } else {
        Shape* only = selection && selection->selectedObjects.count == 1 ? selection->selectedObjects[0] : nullptr;
        if (only && only->shapeKind() == 1) {
            commitOnto(only, commit);
            reset();
        } else if (commitAsNewObject(commit, allowModeChange)) {
            reset();
        }
    }
    needsRedraw = true;
    return true;
}
