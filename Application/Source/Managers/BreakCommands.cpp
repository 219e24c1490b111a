// Break: in UV space the layout is cut along the targets (the sources' seams and UVs are
// recorded); in model space the targets are cut open, faces broken off into new objects,
// or, in object mode, each object split into its connected pieces. Also Remake Subdivided
// Line, which makes new line objects from the selected ones.
#include "Managers/EditCommandSupport.h"

#include "Base/Face.h"
#include "Base/FaceRings.h"
#include "Base/Vertex.h"
#include "Managers/URaddShapes.h"
#include "Managers/URchangeTextures.h"
#include "Shapes/TextureProxy.h"

#include <cmath>

namespace {

// The group that holds "Degree Tolerance".
const int lineOptionsGroup = 100120;

// The faces broken off become a new object of the scene, recorded on its own. The copies
// along the cut are the piece's alone: its record frees them if it is dropped undone.
void addBrokenOff(SceneCommandManager& m, SceneObjectManager& objects, Shape* piece, GrowArray<Geometry*>& copies)
{
    if (!piece)
        return;
    URaddShapes* adding = new URaddShapes(&objects, false);
    adding->ownedWhileHeld = std::move(copies);
    objects.addShape(piece);
    m.addUndo(adding);
}

// Object mode: the shape split into its connected pieces, each piece after the first a
// new object.
void breakIntoPieces(SceneCommandManager& m, SceneObjectManager& objects, Shape* shape)
{
    while (shape->faces.count > 0) {
        shape->fillVertexMarks(0);
        shape->faces[0]->corners[0].vertex->mark = 1;
        shape->markConnected(1);
        GrowArray<Face*> piece;
        for (Face* face : shape->faces)
            if (face->mark == 1)
                piece.append(face);
        if (piece.count == 0 || piece.count == shape->faces.count)
            return;
        URChangeGeometry* record = new URChangeGeometry(shape, false);
        GrowArray<Geometry*> copies;
        Shape* broken = shape->breakFaces(piece, &copies);
        addBrokenOff(m, objects, broken, copies);
        m.addUndo(record);
        if (!broken)
            return;
    }
}

// The record of faces broken off a shape. Without displacement the break changes nothing
// beyond the faces' own corners (their vertices and edges, and the face lists of the edges
// on the cut), so only that reach is copied; carrying displacement to the base may move any
// vertex, so a displaced shape is copied whole.
URChangeGeometry* recordOfBreak(Shape* shape, const GrowArray<Face*>& faces)
{
    GrowArray<Vertex*> around;
    for (Face* face : faces)
        if (face)
            forEachCorner(face, [&](FaceCorner& c) { around.append(c.vertex); });
    URChangeGeometry* record = new URChangeGeometry(shape, false, around);
    // The record has looked for displacement already: no second walk over the levels.
    if (record->displacementSnapshot) {
        delete record;
        record = new URChangeGeometry(shape, false);
    }
    return record;
}

} // namespace

void SceneCommandManager::breakSelection()
{
    EditContext c(*this);
    if (c.space() == 1)
        breakUVs();
    else
        breakGeometry();
}

void SceneCommandManager::breakUVs()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    const GrowArray<Face*> faces = c.selection->targetFaces();
    const GrowArray<Edge*> edges = c.selection->targetEdges();
    const GrowArray<Vertex*> points = c.selection->targetVertices(false);
    const GrowArray<Shape*> shapes = meshShapes(c.selection->targetShapes());
    if (edges.count == 0 && faces.count == 0 && points.count == 0)
        return;
    {
        // The cut changes the sources' seams and texture coordinates, which are saved.
        UndoStep step(*this);
        for (Shape* shape : shapes) {
            // Only layouts are cut here: a model shape's break would change its geometry
            // with no record to undo it or to own the edges it takes out.
            Shape* source = shape->shapeKind() == 4 ? static_cast<TextureProxy*>(shape)->source : nullptr;
            if (!source)
                continue;
            URchangeTextures* record = new URchangeTextures(source);
            if (edges.count > 0)
                shape->breakEdges(edges);
            else if (faces.count > 0)
                shape->breakFaces(faces);
            else
                shape->breakVertices(points);
            addUndo(record);
        }
    }
    c.announce();
}

void SceneCommandManager::breakGeometry()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    redrawRequested = true;
    sceneWasChanged = true;
    const GrowArray<Face*> faces = c.selection->targetFaces();
    const GrowArray<Edge*> edges = c.selection->targetEdges();
    const GrowArray<Vertex*> points = c.selection->targetVertices(false);
    const GrowArray<Shape*> shapes = meshShapes(c.selection->targetShapes());
    if (edges.count > 0) {
        // The cut puts copies in place of vertices and edges along it.
        replaceInOneStep(*this, c, shapes, [&](Shape* shape) { shape->breakEdges(edges); });
    } else if (faces.count > 0) {
        UndoStep step(*this);
        c.selection->setSelectionMode(4);
        for (Shape* shape : shapes) {
            URChangeGeometry* record = recordOfBreak(shape, faces);
            GrowArray<Geometry*> copies;
            Shape* broken = shape->breakFaces(faces, &copies);
            addBrokenOff(*this, *c.objects, broken, copies);
            addUndo(record);
        }
        c.announce();
        step.close();
        for (Shape* shape : shapes)
            shape->setSelected(false);
    } else if (points.count > 0 && c.mode() != 4) {
        replaceInOneStep(*this, c, shapes, [&](Shape* shape) { shape->breakVertices(points); });
    } else if (c.mode() == 4 && shapes.count > 0) {
        UndoStep step(*this);
        for (Shape* shape : shapes)
            breakIntoPieces(*this, *c.objects, shape);
    } else {
        c.say("You must select vertices, edges, faces, or objects to use the break command");
    }
}

void SceneCommandManager::remakeSubdividedLines()
{
    EditContext c(*this);
    if (!c.ready() || !c.application)
        return;
    float tolerance = c.application->getFloatOption(lineOptionsGroup, "Degree Tolerance");
    if (!std::isfinite(tolerance))
        tolerance = 7.0f;
    GrowArray<Shape*> objects;
    objects.assign(c.selection->selectedObjects);
    objects.compact([](Shape* s) { return s->shapeKind() == 1; });
    if (objects.count == 0) {
        c.say("You must select at least one object to remake a subdivided line");
        return;
    }
    // The new lines are saved data: one step, so that closing asks to save them.
    UndoStep step(*this);
    URaddShapes* adding = new URaddShapes(c.objects, true);
    for (Shape* object : objects)
        c.objects->addShape(object->remakeSubdividedLine(tolerance));
    addUndo(adding);
}
