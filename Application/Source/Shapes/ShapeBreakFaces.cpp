// Moving a set of faces out of a shape into a new shape of their own. Elements used only
// by the moved faces change owner; those on the border between moved and kept faces are
// copied, so both shapes are closed off along the cut.
#include "Shapes/Shape.h"

#include "Shapes/LevelRegionAttributes.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/FaceRings.h"
#include "Base/Vertex.h"
#include "Shapes/DisplacementSnapshot.h"

#include <algorithm>

namespace {

enum : int { KeepFace = 0, BreakFace = 1 };

} // namespace

Shape* Shape::breakFaces(const GrowArray<Face*>& list, GrowArray<Geometry*>* copies)
{
    bumpChangeCount();
    GrowArray<Face*> chosen(list);
    if (isSymmetryOn())
        addSymmetryPartnerFaces(chosen);

    // Faces of other shapes in the list are never marked, so they take no part.
    fillFaceMarks(KeepFace);
    for (Face* f : chosen)
        if (f)
            f->mark = BreakFace;
    // Sized once: grown one face at a time the lists would be allocated and copied a
    // dozen times over on a large mesh.
    PointerArray<Face> breakList;
    PointerArray<Face> keepList;
    breakList.reserveExactly(std::min(chosen.count, faces.count));
    keepList.reserveExactly(faces.count);
    for (Face* f : faces)
        (f->mark == BreakFace ? breakList : keepList).append(f);
    if (breakList.count == 0)
        return nullptr;

    // Displacement is recorded face by face before the lists change, so that both shapes
    // get theirs back after their levels are rebuilt.
    DisplacementSnapshot snapshot;
    if (hasDisplacement()) {
        propagateDisplacementToBase();
        snapshot.capture(this);
    }

    // Marks by use: 1 only break faces use it, 0 a keep face uses it. Faceless elements
    // start at 0 and stay in this shape.
    fillVertexMarks(KeepFace);
    fillEdgeMarks(KeepFace);
    for (Face* f : breakList)
        forEachCorner(f, [](FaceCorner& c) {
            c.vertex->mark = BreakFace;
            if (c.edge)
                c.edge->mark = BreakFace;
        });
    for (Face* f : keepList)
        forEachCorner(f, [](FaceCorner& c) {
            c.vertex->mark = KeepFace;
            if (c.edge)
                c.edge->mark = KeepFace;
        });
    // A wire edge stays, so the corners it starts from stay with it: the faces that leave
    // take copies of them, as at a border with a kept face.
    for (Edge* e : edges)
        if (e->faces.count == 0)
            e->end1->mark = e->end2->mark = KeepFace;

    // The tables: what stands for each old vertex and edge position in the new shape. The
    // moving elements stand for themselves and leave their slot empty.
    PointerArray<Vertex> vertexTable;
    PointerArray<Edge> edgeTable;
    vertexTable.reserveExactly(vertices.count);
    edgeTable.reserveExactly(edges.count);
    vertexTable.count = vertices.count;
    edgeTable.count = edges.count;
    for (int i = 0; i < vertices.count; i++) {
        Vertex* v = vertices.data[i];
        const bool moves = v->mark == BreakFace;
        v->mark = i;
        vertexTable.data[i] = moves ? v : nullptr;
        if (moves)
            vertices.data[i] = nullptr;
    }
    for (int i = 0; i < edges.count; i++) {
        Edge* e = edges.data[i];
        const bool moves = e->mark == BreakFace;
        e->mark = i;
        edgeTable.data[i] = moves ? e : nullptr;
        if (moves)
            edges.data[i] = nullptr;
    }

    Shape* result = new Shape();

    // Kept vertices the moved faces used: the level update rebuilds around them.
    GrowArray<Vertex*> borderVertices;
    auto standIn = [&](Vertex* v) -> Vertex* {
        const int at = v->mark;
        if (!vertexTable.data[at]) {
            Vertex* copy = new Vertex(*v);
            copy->mark = at;
            vertexTable.data[at] = copy;
            borderVertices.append(v);
            if (copies)
                copies->append(copy);
        }
        return vertexTable.data[at];
    };
    for (Face* f : breakList) {
        forEachCorner(f, [&](FaceCorner& c) {
            c.vertex = standIn(c.vertex);
            Edge* old = c.edge;
            if (!old)
                return;
            const int at = old->mark;
            Edge* e = edgeTable.data[at];
            if (!e) {
                e = new Edge(old->end1, old->end2);
                e->mark = at;
                edgeTable.data[at] = e;
                if (copies)
                    copies->append(e);
            }
            // A copied border edge names each break face that uses it.
            if (e != old)
                e->addFace(f);
            c.edge = e;
        });
    }
    for (Edge* e : edgeTable) {
        if (!e)
            continue;
        e->end1 = standIn(e->end1);
        e->end2 = standIn(e->end2);
    }

    // Face lists: kept edges lose the break faces, the new shape's edges the keep faces.
    fillFaceMarks(KeepFace);
    for (Face* f : breakList)
        f->mark = BreakFace;
    for (Edge* e : edges)
        if (e) {
            e->faces.compact([](Face* f) { return f->mark != BreakFace; });
            e->setBoundary(e->faces.count <= 1);
        }
    for (Edge* e : edgeTable)
        if (e) {
            e->faces.compact([](Face* f) { return f->mark == BreakFace; });
            e->setBoundary(e->faces.count <= 1);
        }

    result->faces = std::move(breakList);
    for (Edge* e : edgeTable)
        if (e)
            result->edges.append(e);
    for (Vertex* v : vertexTable)
        if (v)
            result->vertices.append(v);
    vertices.compact([](Vertex* v) { return v != nullptr; });
    edges.compact([](Edge* e) { return e != nullptr; });
    faces = std::move(keepList);
    // The level maps find a base element by its index: numbered before the levels are
    // built, a look-up is one probe instead of a search of the whole map.
    InnerShape::renumberElements();
    result->InnerShape::renumberElements();

    // Displaced levels are built again whole, keeping their displacement; otherwise only
    // the region around the faces that left is, as after a delete.
    const bool rebuiltWhole = snapshot.shape != nullptr;
    if (rebuiltWhole) {
        levels.rebuildAll();
        carryAttributesToLevels();
    } else {
        levels.updateAfterEdit(&borderVertices);
        carryAttributesAfterUpdate(*this);
    }

    // Shading mode (bits 5-9) and wire bit first, so the levels are built with them.
    const uint16_t carried = uint16_t(ModeShowWire | (0x1f << 5));
    result->modeFlags = uint16_t((result->modeFlags & ~carried) | (modeFlags & carried));
    result->setDisplayLevel(displayLevel());
    result->resetAxes();
    result->axisX() = axisX();
    result->axisY() = axisY();
    result->axisZ() = axisZ();

    if (snapshot.shape) {
        snapshot.restoreOnto(result);
        snapshot.clear();
    }
    if (isSymmetryOn()) {
        result->setMirrorPlane(mirror);
        result->setSymmetryOn(true);
        result->reapplySymmetry();
        // The points that stay lose their links to those that left (a face broken off
        // without a linked mirror face takes points whose partners stay).
        reapplySymmetry();
    }
    result->renumberElements();
    // The region update numbered every level as it merged; a full rebuild did not.
    if (rebuiltWhole)
        renumberElements();
    return result;
}
