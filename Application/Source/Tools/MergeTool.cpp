/*
 * Carries one vertex pair through a press, drag and release cycle. The press fills the source,
 * each drag event may replace the target, and the release checks both, merges them and clears the
 * state for the next cycle. Between begin and end lockMode stays true, which holds the selection
 * mode fixed, so clearing the pair sets it again. Drawing only reads the pair.
 */
#include "Tools/MergeTool.h"

#include "Base/Vertex.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/URChangeGeometry.h"
#include "Managers/URmovePoints.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ToolModeLock.h"

#include <GL/gl.h>

namespace {

// The two vertices of a merge are always within this of each other once listed together.
const float mergeDistance = 0.5f;

}

MergeTool::MergeTool() = default;

MergeTool::~MergeTool() = default;

void MergeTool::reset()
{
    sourceVertex = targetVertex = nullptr;
    sourceShape = targetShape = nullptr;
    // The tool stays active after a merge, so clearing the pair keeps the lock on; end has to
    // switch it off itself.
    lockMode = true;
}

Shape* MergeTool::selectedOwnerOf(Vertex* vertex) const
{
    if (!vertex || !managers || !managers->selectionManager)
        return nullptr;
    // Only selected objects of kind 1 count. A vertex that none of them holds has no owner, and
    // the release then merges nothing.
    for (Shape* object : managers->selectionManager->selectedObjects)
        if (object && object->shapeKind() == 1 && object->vertices.contains(vertex))
            return object;
    return nullptr;
}

bool MergeTool::mousePress(int, int, int buttonCode, int, int, Viewport*)
{
    if (buttonCode == 2)
        return enterPressed();
    // Whatever an earlier drag left is dropped first, so a press away from any vertex cannot merge
    // an old pair.
    sourceShape = targetShape = nullptr;
    targetVertex = nullptr;
    sourceVertex = managers && managers->selectionManager ? managers->selectionManager->highlightVertex : nullptr;
    if (sourceVertex)
        sourceShape = selectedOwnerOf(sourceVertex);
    return true;
}

bool MergeTool::mouseDrag(int x, int y, Viewport*)
{
    if (!sourceVertex)
        return false;
    if (managers && managers->displayManager) {
        Geometry* element = nullptr;
        InnerShape* mesh = nullptr;
        const int radius = SceneSelectionManager::highlightRadius;
        managers->displayManager->pickNear(x, y, radius, &element, &mesh, radius);
        // The target changes only when another vertex is hit, so it stays put while the cursor
        // crosses empty space. Hitting the source itself makes the two equal, and a release there
        // changes nothing.
        if (element && element->geometryType() == GeometryVertex && element != targetVertex) {
            targetVertex = static_cast<Vertex*>(element);
            targetShape = selectedOwnerOf(targetVertex);
        }
    }
    needsRedraw = true;
    return false;
}

bool MergeTool::mouseRelease(int, int, Viewport*)
{
    SceneCommandManager* commands = managers ? managers->commandManager : nullptr;
    if (sourceVertex && targetVertex && sourceShape && targetShape && sourceVertex != targetVertex && commands) {
        UndoManager* history = commands->editHistory;
        if (history)
            history->beginGroup();
        // Vertices of different objects can merge only inside one shape, so the objects are
        // combined first and both owners become the result. If that gives null, the merge is
        // skipped but the undo group is still closed.
        if (sourceShape != targetShape) {
            GrowArray<Shape*> pair;
            pair.append(sourceShape);
            pair.append(targetShape);
            Shape* combined = commands->combineObjects(pair);
            sourceShape = targetShape = combined;
        }
        if (sourceShape) {
            // Both undo records are made after combining and before merging, so they are built on
            // the combined shape while it still has both vertices.
            URChangeGeometry* geometry = new URChangeGeometry(sourceShape, true);
            GrowArray<Vertex*> all;
            for (Vertex* v : sourceShape->vertices)
                all.append(v);
            GrowArray<Shape*> shapes;
            shapes.append(sourceShape);
            URmovePoints* moves = new URmovePoints(all, shapes, false, false, managers->objectManager);
            GrowArray<Vertex*> pair;
            pair.append(sourceVertex);
            pair.append(targetVertex);
            sourceShape->mergeWithinDistance(pair, mergeDistance);
            commands->addUndo(moves);
            commands->addUndo(geometry);
            sceneChanged = true;
        }
        if (history)
            history->endGroup();
    }
    reset();
    needsRedraw = true;
    return false;
}

bool MergeTool::enterPressed()
{
    if (managers && managers->toolManager)
        managers->toolManager->endActiveTools();
    return true;
}

bool MergeTool::allowsSelectionModeChange()
{
    return !lockMode;
}

bool MergeTool::usesSnapTargets()
{
    return false;
}

void MergeTool::draw()
{
    glDisable(GL_LIGHTING);
    // Without the depth test the line and the target point show through the mesh in front of them.
    glDisable(GL_DEPTH_TEST);
    if (targetVertex && sourceVertex && targetVertex != sourceVertex) {
        glLineWidth(1.0f);
        glPointSize(InnerShape::point_size + 2.0f);
        glColor4fv(Tool::color_appended_points);
        glBegin(GL_LINES);
        glVertex3f(sourceVertex->x, sourceVertex->y, sourceVertex->z);
        glVertex3f(targetVertex->x, targetVertex->y, targetVertex->z);
        glEnd();
        glBegin(GL_POINTS);
        glVertex3f(targetVertex->x, targetVertex->y, targetVertex->z);
        glEnd();
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

bool MergeTool::begin()
{
    // Read before reset, which sets lockMode to true and would hide whether the lock was already
    // held.
    const bool wasLocked = lockMode;
    reset();
    beginLockedMode(managers, wasLocked, lockMode, savedSelectionMode, 0);
    return true;
}

void MergeTool::end()
{
    endLockedMode(managers, lockMode, savedSelectionMode);
    reset();
    // This has to follow reset, which turns the lock on again.
    lockMode = false;
}
