// Smooth and Flatten: the target vertices (a highlighted edge or face gives its vertices)
// move, recorded by one move record over all target shapes.
#include "Managers/EditCommandSupport.h"

#include "Base/InnerShapeNormals.h"
#include "Base/Vertex.h"
#include "Shapes/ShapeHandOff.h"
#include "Shapes/TextureProxy.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"

#include <cmath>

namespace {

// The passes need the cage's normals only; the levels follow once, around the moved points,
// as a drag step brings them in step. The smoothing moves the targets and, under live
// symmetry, their partners; moved holds them all.
void smoothShape(Shape* shape, const GrowArray<Vertex*>& targets, const GrowArray<Vertex*>& moved, int iterations,
                 float keep)
{
    if (shape->displayLevel() == 0) {
        shape->smooth(targets, iterations, keep);
        return;
    }
    const int mode = shape->effectiveShadingMode();
    smoothVertices(*shape, targets, iterations, keep, [&](bool normals, bool) {
        if (normals)
            shape->InnerShape::refresh(true, false, mode);
    });
    clearHandOffChangedFlags(*shape);
    collectChangedFacesAround(*shape, moved);
    shape->refreshDirtyFaces(true, true, -1);
    // A layout shown subdivided: its points are its source's coordinates, as at level 0.
    if (shape->shapeKind() == 4)
        static_cast<TextureProxy*>(shape)->applyUVsToSource();
}

} // namespace

void SceneCommandManager::smoothSelection()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    redrawRequested = true;
    sceneWasChanged = true;
    const GrowArray<Vertex*> targets = c.selection->targetVertices(true);
    const GrowArray<Shape*> shapes = meshShapes(c.selection->targetShapes());
    if (targets.count == 0 || shapes.count == 0) {
        c.say("You must select shapes, faces, edges, or vertices to use the smooth command");
        return;
    }
    // The smoothing adds the targets' partners itself; the record holds what it moves. Given
    // the partners as targets it would move their partners too, which the record lacks where
    // the links do not pair up.
    GrowArray<Vertex*> points(targets);
    for (Shape* shape : shapes)
        if (shape->isSymmetryOn())
            shape->addSymmetryPartnersToList(points);
    // Values read from a file may lie outside what the options window offers.
    int iterations = smoothIterations;
    iterations = iterations < 0 ? 0 : (iterations > 1000 ? 1000 : iterations);
    float keep = smoothVolumePreserve;
    keep = !(keep >= 0.0f) ? 0.0f : (keep > 1.0f ? 1.0f : keep);
    addMovePointsUndo(points, shapes, false, false);
    for (Shape* shape : shapes)
        smoothShape(shape, targets, points, iterations, keep);
}

void SceneCommandManager::flattenSelection()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    redrawRequested = true;
    sceneWasChanged = true;
    const GrowArray<Vertex*> points = c.selection->targetVertices(true);
    const GrowArray<Shape*> shapes = meshShapes(c.selection->targetShapes());
    if (points.count == 0) {
        c.say("You must select vertices, edges, faces, or objects to use flatten");
        return;
    }
    const Point3D centre = centroidOfVertices(points);
    Point3D axis(1.0f, 0.0f, 0.0f);
    switch (flattenAxis) {
    case 0:
        if (c.tools)
            axis = c.tools->frameXAxis();
        break;
    case 1:
        if (c.tools)
            axis = c.tools->frameYAxis();
        break;
    case 2:
        if (c.tools)
            axis = c.tools->frameZAxis();
        break;
    case 4:
        axis = Point3D(0.0f, 1.0f, 0.0f);
        break;
    case 5:
        axis = Point3D(0.0f, 0.0f, 1.0f);
        break;
    case 6:
        axis = c.selection->selectionNormal();
        break;
    default:
        break;
    }
    // The frame's edit mode moves the frame instead of the points: not here.
    const bool frameEditing = ShapeAdjuster::editMode;
    ShapeAdjuster::editMode = false;
    {
        ShapeAdjuster adjuster;
        adjuster.setVertexSelection(points, shapes, true);
        // With live unwrapping the flattening of layout points solves their islands again:
        // the record takes every point that may move, as the tools' records do.
        GrowArray<Vertex*> recorded(points);
        for (Vertex* v : adjuster.pointsToRecord())
            recorded.append(v);
        addMovePointsUndo(recorded, shapes, true, false);
        adjuster.scale(centre, axis, false, 0.0f);
    }
    ShapeAdjuster::editMode = frameEditing;
    c.announce();
}
