// The element under the pointer: what stands in for an empty selection, the target
// queries built on it, the centre and normal of the selection, and the highlight drawing.

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Shape.h"

#include <GL/gl.h>

namespace {

// The values double as row numbers of the table in highlightedTarget, and ObjectMode, the largest,
// is the upper bound of its range check, so a new or renumbered mode needs the table changed with
// it.
enum Mode { VertexMode = 0, EdgeMode = 1, FaceMode = 2, MultiMode = 3, ObjectMode = 4 };

// Null is of no kind, so callers can test a pointer without checking it first.
bool isKind(const Geometry* g, int kind)
{
    return g && g->geometryType() == kind;
}

} // namespace

// The stamp fields keep their old values; dropStaleHighlight looks at highlightShape first, so a
// leftover stamp has no effect once that is null.
void SceneSelectionManager::clearHighlight()
{
    highlightShape = nullptr;
    highlightVertex = nullptr;
    highlightFace = nullptr;
    highlightEdge = nullptr;
}

// The old highlight goes before the arguments are checked, so a null shape, a null element or an
// element of another kind leaves nothing highlighted. At most one of the three element pointers is
// set afterwards.
void SceneSelectionManager::setHighlight(Shape* shape, Geometry* element)
{
    clearHighlight();
    if (!shape || !element)
        return;
    if (isKind(element, GeometryVertex))
        highlightVertex = static_cast<Vertex*>(element);
    else if (isKind(element, GeometryEdge))
        highlightEdge = static_cast<Edge*>(element);
    else if (isKind(element, GeometryFace))
        highlightFace = static_cast<Face*>(element);
    else
        return;
    highlightShape = shape;
    // The stamp records the shape's change count at this moment. If it was 7 here and a command
    // brings it to 8, dropStaleHighlight clears the highlight before its element pointer is used
    // again.
    highlightStampShape = shape;
    highlightStampCount = shape->changeCount();
}

void SceneSelectionManager::dropStaleHighlight()
{
    // Only a highlight set with its stamp is judged; the shape is live (whoever removes a
    // shape clears a highlight on it first).
    if (highlightShape && highlightShape == highlightStampShape && highlightShape->changeCount() != highlightStampCount)
        clearHighlight();
}

void SceneSelectionManager::commandExecuted(int, int) { dropStaleHighlight(); }

Geometry* SceneSelectionManager::highlightedComponent() const
{
    if (highlightVertex)
        return highlightVertex;
    if (highlightEdge)
        return highlightEdge;
    return highlightFace;
}

// Both outputs stay untouched when highlighting is off or nothing is highlighted, so the caller
// must set them to null beforehand to tell that case apart.
void SceneSelectionManager::highlightedComponentAndShape(Geometry** element, Shape** shape) const
{
    if (!highlightEnabled)
        return;
    Geometry* component = highlightedComponent();
    if (!component)
        return;
    *element = component;
    *shape = highlightShape;
}

Shape* SceneSelectionManager::highlightedShape() const
{
    return highlightShape && highlightShape->shapeKind() == 1 ? highlightShape : nullptr;
}

Geometry* SceneSelectionManager::highlightedTarget() const
{
    if (!highlightEnabled)
        return nullptr;
    // Each mode's stand-in, tried in order: (highlighted element, list it stands in for).
    struct StandIn {
        Geometry* element;
        int selectedCount;
    };
    const StandIn vertex = {highlightVertex, selectedVertices.count};
    const StandIn edge = {highlightEdge, selectedEdges.count};
    const StandIn face = {highlightFace, selectedFaces.count};
    const StandIn none = {nullptr, 0};
    const StandIn byMode[5][3] = {
        {vertex, none, none}, {edge, none, none}, {face, none, none}, {vertex, edge, face}, {none, none, none}};
    // The mode is used as an array index below, so values outside 0 to 4 must leave here.
    if (selectionMode < 0 || selectionMode > ObjectMode)
        return nullptr;
    for (const StandIn& standIn : byMode[selectionMode])
        if (standIn.element && standIn.selectedCount == 0)
            return standIn.element;
    return nullptr;
}

// A highlighted edge or face gives its vertices only if withElementVertices is set; otherwise the
// result is empty, as the target still takes the place of the selection.
GrowArray<Vertex*> SceneSelectionManager::targetVertices(bool withElementVertices) const
{
    GrowArray<Vertex*> out;
    Geometry* target = highlightedTarget();
    if (target) {
        if (isKind(target, GeometryVertex)) {
            out.append(static_cast<Vertex*>(target));
        } else if (withElementVertices && isKind(target, GeometryEdge)) {
            Edge* edge = static_cast<Edge*>(target);
            out.append(edge->end1);
            out.append(edge->end2);
        } else if (withElementVertices && isKind(target, GeometryFace)) {
            for (const FaceCorner& corner : static_cast<Face*>(target)->corners)
                out.append(corner.vertex);
        }
        return out;
    }
    // Outside vertex mode selectedVertices is derived from the selected edges, faces or objects,
    // so it is returned only on request.
    if (selectionMode == VertexMode || withElementVertices)
        out.assign(selectedVertices);
    return out;
}

GrowArray<Edge*> SceneSelectionManager::targetEdges() const
{
    GrowArray<Edge*> out;
    Geometry* target = highlightedTarget();
    // Past this point a target can only be an edge, which the cast below relies on. In multi mode
    // a highlighted vertex or face therefore gives no edges.
    if (target && !isKind(target, GeometryEdge))
        return out;
    if (selectionMode == EdgeMode || selectionMode == MultiMode) {
        if (target)
            out.append(static_cast<Edge*>(target));
        else
            out.assign(selectedEdges);
    }
    return out;
}

GrowArray<Face*> SceneSelectionManager::targetFaces() const
{
    GrowArray<Face*> out;
    Geometry* target = highlightedTarget();
    if (target && !isKind(target, GeometryFace))
        return out;
    if (selectionMode == FaceMode || selectionMode == MultiMode) {
        if (target)
            out.append(static_cast<Face*>(target));
        else
            out.assign(selectedFaces);
    }
    return out;
}

GrowArray<Shape*> SceneSelectionManager::targetShapes() const
{
    GrowArray<Shape*> out;
    // The target is tested first because setSelectionMode can null the element pointers while
    // highlightShape stays set; the shape alone does not prove a highlight.
    if (highlightedTarget() && highlightShape && highlightShape->shapeKind() == 1)
        out.append(highlightShape);
    else
        out.assign(editableShapes);
    return out;
}

// Falls back in steps: the target shapes, then the selected objects, then whatever the object
// manager collects.
GrowArray<Shape*> SceneSelectionManager::targetShapesOrAll() const
{
    GrowArray<Shape*> out = targetShapes();
    if (out.count == 0)
        out.assign(selectedObjects);
    if (out.count == 0 && managers && managers->objectManager)
        out = managers->objectManager->collectObjects(false, false);
    return out;
}

// Object mode averages the pivots; the other modes take the middle of the vertices' bounding box,
// so crowded vertices do not pull it. With x at 0, 0 and 9 the box gives 4.5, where an average
// would give 3.
Point3D SceneSelectionManager::selectionCenter() const
{
    if (selectionMode == ObjectMode) {
        if (selectedObjects.count == 0)
            return Point3D(0.0f, 0.0f, 0.0f);
        Point3D sum(0.0f, 0.0f, 0.0f);
        for (Shape* object : selectedObjects)
            sum = sum + object->pivot();
        return sum * float(1.0 / double(selectedObjects.count));
    }
    if (selectedVertices.count == 0)
        return Point3D(0.0f, 0.0f, 0.0f);
    // Starting from the first vertex keeps the origin out of the box when the selection lies away
    // from it.
    Point3D min(*selectedVertices[0]), max(*selectedVertices[0]);
    for (Vertex* v : selectedVertices) {
        min.set(minOf(min.x, v->x), minOf(min.y, v->y), minOf(min.z, v->z));
        max.set(maxOf(max.x, v->x), maxOf(max.y, v->y), maxOf(max.z, v->z));
    }
    return Point3D((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
}

// Faces decide first, then a single edge, then the points of selectedVertices, which is how two or
// more selected edges get their normal. With none of these the result is up.
Point3D SceneSelectionManager::selectionNormal() const
{
    const Point3D up(0.0f, 1.0f, 0.0f);
    Point3D normal = up;
    GrowArray<Face*> faces = targetFaces();
    GrowArray<Edge*> edges = faces.count == 0 ? targetEdges() : GrowArray<Edge*>();
    if (faces.count > 0)
        setAverageFaceNormal(normal, faces);
    else if (edges.count == 1)
        setAverageEdgeNormal(normal, edges);
    else if (selectedVertices.count > 0)
        normal = normalOfPoints(selectedVertices);
    // Written as a negation so that a NaN length also falls back to up, as does a degenerate
    // normal of length 0.
    if (!(normal.length() >= 0.9f))
        return up;
    return Point3D(normal.x, normal.y, normal.z);
}

void SceneSelectionManager::drawSceneOverlay()
{
    // Must precede the drawing, which hands the element pointer to the shape: an edit may have
    // changed the shape since it was highlighted.
    dropStaleHighlight();
    if (highlightEnabled) {
        // A highlighted vertex or edge shows through the surface in front of it.
        bool depthOff = !highlightFace;
        glDisable(GL_LIGHTING);
        if (depthOff)
            glDisable(GL_DEPTH_TEST);
        if (highlightShape && showHighlighting) {
            Geometry* element = highlightFace ? static_cast<Geometry*>(highlightFace)
                                              : highlightEdge ? static_cast<Geometry*>(highlightEdge)
                                                              : static_cast<Geometry*>(highlightVertex);
            if (element)
                highlightShape->drawHighlight(element, -1);
        }
        glEnable(GL_LIGHTING);
        if (depthOff)
            glEnable(GL_DEPTH_TEST);
    }
    drawSoftSelection();
}
