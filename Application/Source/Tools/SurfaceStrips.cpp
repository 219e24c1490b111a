// The surface tool's strips of quads in edge and face modes. While a strip runs the tool's
// points are the base edge's ends b0, b1 and the new corners c1 (a copy of b1) and c0 (a
// copy of b0), so the quad reads b0, b1, c1, c0:
//
//     c0 ---- c1        the new edge follows the cursor; a click commits the quad and the
//     |        |        strip goes on from c0-c1, which becomes the next base edge
//     b0 ---- b1        (a border edge of the object)
#include "Tools/SurfaceTool.h"

#include "Base/Edge.h"
#include "Base/Vertex.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/URChangeGeometry.h"
#include "Managers/URmovePoints.h"
#include "Shapes/Shape.h"
#include "Tools/PointChain.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"

#include <cmath>

namespace {

const int EdgeMode = 1;
const int EdgeDraw = 1;
const int FaceDraw = 2;
// How near the cursor a border edge is welded to, in pixels.
const int weldPixels = 10;

Point3D middleOf(const Edge* e) { return (*e->end1 + *e->end2) * 0.5f; }

Vertex* asVertex(Point3D* p) { return static_cast<Vertex*>(p); }

GrowArray<Vertex*> cornerVertices(const Face* face)
{
    GrowArray<Vertex*> out;
    for (const FaceCorner& c : face->corners)
        out.append(c.vertex);
    return out;
}

} // namespace

// ---- Press and release

void SurfaceTool::stripPress(bool faceMode)
{
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    Viewport* vp = viewport();
    if (!faceMode && !baseEdge && selection && selection->highlightEdge) {
        pressedEdge = selection->highlightEdge;
        const Point3D middle = middleOf(pressedEdge);
        edgeGrabOffset = middle - cursorAt(middle, mouseX, mouseY);
        GrowArray<Vertex*> ends;
        ends.append(pressedEdge->end1);
        ends.append(pressedEdge->end2);
        setFrameOnPoints(ends);
        return;
    }
    if (faceMode && !baseFace && selection && selection->highlightFace) {
        pressedFace = selection->highlightFace;
        Point3D centre;
        setToFaceCenter(centre, pressedFace);
        faceGrabOffset = centre - cursorAt(centre, mouseX, mouseY);
        setFrameOnPoints(cornerVertices(pressedFace));
        return;
    }
    (void)vp;
    if (points.count > 2) {
        updateFrameSelection(false);
        commitDrawing();
    }
    if (baseEdge && baseEdge->faces.count == 2)
        reset();
    firstEdge = false;
}

void SurfaceTool::stripRelease(bool faceMode)
{
    if (faceMode) {
        if (pressedFace) {
            Face* face = pressedFace;
            pressedFace = nullptr;
            selectFace(face, nullptr);
            firstEdge = true;
        }
        pressedFace = nullptr;
        return;
    }
    if (pressedEdge && pressedEdge->faces.count < 2) {
        Edge* edge = pressedEdge;
        pressedEdge = nullptr;
        selectEdge(edge);
        firstEdge = true;
    }
    if (!baseEdge) {
        reset();
        resetSelectionMode();
    }
    pressedEdge = nullptr;
}

// ---- Starting a quad

void SurfaceTool::selectEdge(Edge* edge) { startStrip(edge, nullptr); }

void SurfaceTool::selectFace(Face* face, Edge* edge)
{
    Edge* base = nullptr;
    for (const FaceCorner& c : face->corners) {
        if (!c.edge || c.edge->faces.count != 1)
            continue;
        if (!edge || c.edge == edge) {
            base = c.edge;
            break;
        }
    }
    if (!base) {
        reset();
        resetSelectionMode();
        return;
    }
    startStrip(base, face);
    // Edges are highlighted while the strip runs; the tool stays in face mode.
    setModeAllowed(EdgeMode);
    drawMode = FaceDraw;
}

void SurfaceTool::startStrip(Edge* edge, Face* face)
{
    Vertex* b0 = edge->end1;
    Vertex* b1 = edge->end2;
    points.append(b0);
    points.append(b1);
    previewFace.corners.append(FaceCorner{b0});
    previewFace.corners.append(FaceCorner{b1});
    placing = true;
    needsRedraw = true;
    halfVector = *b1 - middleOf(edge);
    baseEdge = edge;
    if (face) {
        baseFace = face;
        startQuadFromFace();
    } else {
        startQuadFromEdge();
    }
}

void SurfaceTool::startQuadFromEdge()
{
    addNewCorners();
    positionLastEdge(mouseX, mouseY);
}

void SurfaceTool::startQuadFromFace()
{
    addNewCorners();
    positionLastFace(mouseX, mouseY);
}

void SurfaceTool::addNewCorners()
{
    newCorner0 = new Vertex(*asVertex(points[0]));
    newCorner1 = new Vertex(*asVertex(points[1]));
    createdPoints.append(newCorner1);
    createdPoints.append(newCorner0);
    points.append(newCorner1);
    points.append(newCorner0);
    previewFace.corners.append(FaceCorner{newCorner1});
    previewFace.corners.append(FaceCorner{newCorner0});
    needsRedraw = true;
    placing = true;
}

// ---- The new edge following the cursor

void SurfaceTool::positionLastEdge(int x, int y) { positionLast(x, y, false); }

void SurfaceTool::positionLastFace(int x, int y) { positionLast(x, y, true); }

void SurfaceTool::positionLast(int x, int y, bool faceMode)
{
    placing = true;
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    Edge* near = nullptr;
    if (!faceMode && managers && managers->displayManager) {
        Geometry* element = nullptr;
        InnerShape* mesh = nullptr;
        managers->displayManager->pickNear(x, y, weldPixels, &element, &mesh, -1);
        if (element && element->geometryType() == GeometryEdge)
            near = static_cast<Edge*>(element);
    }
    if (drawMode != (faceMode ? FaceDraw : EdgeDraw) || points.count < 4 || !baseEdge)
        return;
    Edge* e = baseEdge;
    Vertex* b0 = asVertex(points[0]);
    Vertex* b1 = asVertex(points[1]);
    Vertex* prev = asVertex(points[2]);
    Vertex* last = asVertex(points[3]);
    const Point3D M = (*b0 + *b1) * 0.5f;

    // The step length of face mode's automatic commit, from the welds of the last call.
    bool autoCommit = false;
    float step = 0.0f;
    if (faceMode && dragging && !grabVertex) {
        autoCommit = true;
        if (e->faces.count == 0) {
            step = e->end1->distanceTo(*e->end2);
        } else if (weldSideEdge) {
            step = 0.8f * weldSideEdge->end1->distanceTo(*weldSideEdge->end2);
        } else {
            const Face* side = e->faces[0];
            float sum = 0.0f;
            int n = 0;
            for (const FaceCorner& c : side->corners) {
                Edge* s = c.edge;
                if (!s || s == e || !(s->hasEnd(e->end1) || s->hasEnd(e->end2)))
                    continue;
                sum += s->end1->distanceTo(*s->end2);
                n++;
            }
            step = n ? sum / float(n) : e->end1->distanceTo(*e->end2);
        }
    }

    Point3D H;
    bool haveCursor;
    if (e->faces.count > 0) {
        Point3D centre;
        setToFaceCenter(centre, e->faces[0]);
        haveCursor = cursorOnPlane(x, y, *e->end1, *e->end2, centre, H);
    } else {
        H = cursorAt(M, x, y);
        haveCursor = true;
    }
    float dM = 0.0f;
    if (haveCursor) {
        dM = H.distanceTo(M);
        const float d0 = H.distanceTo(*b0);
        const float d1 = H.distanceTo(*b1);
        const int d = dragDistance();
        // Beyond an end of the base edge the new edge turns about the far end.
        Point3D R = M;
        if (!dragging && (0.8f * dM > d1 || 0.8f * dM > d0))
            R = d0 <= d1 ? *b1 : *b0;
        const Point3D O = Point3D::normalized(H - R);
        const Point3D Hd = Point3D::normalized(halfVector);
        const Point3D S =
            Point3D::normalized(Point3D::cross(O, Point3D::normalized(Point3D::cross(Hd, O)))) * halfVector.length();
        if (dragging && grabVertex && d > dragThreshold) {
            setFrameOnPoint(grabVertex);
            if (shapeAdjuster)
                shapeAdjuster->moveOriginTo(H);
        } else if (!faceMode && dragging && !firstEdge && !weldSideEdge && d > dragThreshold) {
            // The press that committed the last quad is dragged: the new base edge takes
            // the cursor's distance as its half length.
            const Point3D S2 = Point3D::normalized(halfVector) * dM;
            last->set(M - S2);
            prev->set(M + S2);
            const Point3D lastAt = *last;
            const Point3D prevAt = *prev;
            setFrameOnPoint(b0);
            if (shapeAdjuster)
                shapeAdjuster->moveOriginTo(lastAt);
            setFrameOnPoint(b1);
            if (shapeAdjuster)
                shapeAdjuster->moveOriginTo(prevAt);
        } else {
            last->set(H - S);
            prev->set(H + S);
            last->normal.set(0.0f, 0.0f, 0.0f);
            prev->normal.set(0.0f, 0.0f, 0.0f);
        }
    }

    // The weld test.
    weldEdge = weldSideEdge = nullptr;
    weldPrevVertex = weldLastVertex = nullptr;
    Edge* o = nullptr;
    if (faceMode) {
        if (selection && selection->selectionMode == EdgeMode)
            o = selection->highlightEdge;
    } else if (!dragging) {
        o = near;
    }
    if (o && o != e) {
        if (faceMode && o->faces.count == 1 && o->faces[0] == baseFace) {
            // Another border edge of the same face: the strip grows from it instead.
            points[0] = o->end1;
            points[1] = o->end2;
            previewFace.corners[0] = FaceCorner{o->end1};
            previewFace.corners[1] = FaceCorner{o->end2};
            baseEdge = o;
            halfVector = *o->end2 - middleOf(o);
        } else if (o->faces.count <= 1 && !(o->faces.count == 1 && e->faces.contains(o->faces[0]))) {
            Vertex* shared = o->hasEnd(b0) ? b0 : (o->hasEnd(b1) ? b1 : nullptr);
            if (!shared) {
                // The quad will bridge the base edge and o.
                *last = *o->end2;
                *prev = *o->end1;
                weldEdge = o;
            } else if (shared == b0) {
                weldSideEdge = o;
                Vertex* w = o->otherEnd(b0);
                weldLastVertex = w;
                *last = *w;
                prev->set(*w + (*b1 - *b0));
            } else {
                weldSideEdge = o;
                Vertex* w = o->otherEnd(b1);
                weldPrevVertex = w;
                *prev = *w;
                last->set(*w + (*b0 - *b1));
            }
        }
    }

    if (shapeAdjuster)
        shapeAdjuster->setOrigin(*asVertex(points[3]));
    updateFrameSelection(false);
    needsRedraw = true;
    // The commit starts the next quad at the cursor, which must not commit again at once.
    if (autoCommit && haveCursor && step > 0.0f && dM > step && !autoCommitting) {
        autoCommitting = true;
        commitDrawing();
        autoCommitting = false;
    }
}

// ---- Dragging a pressed edge or face

void SurfaceTool::dragEdge(int x, int y) { dragPressed(x, y, false); }

void SurfaceTool::dragFace(int x, int y) { dragPressed(x, y, true); }

void SurfaceTool::dragPressed(int x, int y, bool faceMode)
{
    if (dragDistance() <= dragThreshold || !shapeAdjuster || !managers || !managers->selectionManager)
        return;
    GrowArray<Vertex*> moving;
    Point3D reference;
    if (faceMode) {
        moving = cornerVertices(pressedFace);
        setToFaceCenter(reference, pressedFace);
    } else {
        moving.append(pressedEdge->end1);
        moving.append(pressedEdge->end2);
        reference = middleOf(pressedEdge);
    }
    const GrowArray<Shape*>& selected = managers->selectionManager->selectedObjects;
    if (!moveRecorded) {
        moveRecorded = true;
        addRecord(new URmovePoints(moving, selected, false, false, managers->objectManager));
    }
    // The element keeps the offset from the cursor it had at the press.
    const Point3D W = cursorAt(reference, x, y);
    setFrameOnPoints(moving);
    shapeAdjuster->setOrigin(reference);
    shapeAdjuster->captureStart();
    shapeAdjuster->moveOriginTo(W + (faceMode ? faceGrabOffset : edgeGrabOffset));
    Point3D moved;
    if (faceMode)
        setToFaceCenter(moved, pressedFace);
    else
        moved = middleOf(pressedEdge);
    shapeAdjuster->setOrigin(moved);
    needsRedraw = true;
}

// ---- Committing a quad

bool SurfaceTool::commitQuad()
{
    const bool faceMode = drawMode == FaceDraw;
    if (faceMode && grabVertex)
        return false;
    if (points.count == 0) {
        if (managers && managers->toolManager)
            managers->toolManager->endActiveTools();
        return false;
    }
    if (points.count == 2) {
        reset();
        return false;
    }
    Shape* object = selectedObject();
    if (points.count < 4 || !object || !baseEdge)
        return false;
    // The quad touches only the base edge, the far corners and what they weld onto.
    GrowArray<Vertex*> around;
    for (Vertex* v : {baseEdge->end1, baseEdge->end2, weldPrevVertex, weldLastVertex})
        if (v)
            around.append(v);
    // The snap below may move any of the tool's points.
    for (Point3D* p : points)
        around.append(asVertex(p));
    if (weldEdge) {
        around.append(weldEdge->end1);
        around.append(weldEdge->end2);
    }
    URChangeGeometry* change = new URChangeGeometry(object, true, around);
    if (managers->toolManager)
        managers->toolManager->snapToolPointsToSurface(this);
    Vertex* prev = asVertex(points[2]);
    Vertex* last = asVertex(points[3]);
    Edge* far = weldEdge;
    if (!far) {
        Vertex* a = weldPrevVertex;
        if (!a) {
            a = prev;
            object->vertices.append(prev);
        }
        Vertex* c = weldLastVertex;
        if (!c) {
            c = last;
            object->vertices.append(last);
        }
        far = new Edge(a, c);
        far->setBoundary(true);
        object->edges.append(far);
    }
    // A quad closed at one corner: its free corner follows the rest of the press's drag.
    if (weldSideEdge) {
        if (weldSideEdge->hasEnd(far->end1))
            grabVertex = far->end2;
        else if (weldSideEdge->hasEnd(far->end2))
            grabVertex = far->end1;
    }
    GrowArray<Edge*> pair;
    pair.append(baseEdge);
    pair.append(far);
    object->bridgeEdges(pair);
    Face* next = nullptr;
    if (faceMode)
        for (Face* f : baseEdge->faces)
            if (f != baseFace)
                next = f;
    addRecord(change);
    // The corners the object took are its own now; copies for a welded far edge are not.
    recycleUnadopted(object, createdPoints);
    reset();
    sceneChanged = true;
    if (!faceMode) {
        if (far->faces.count < 2)
            selectEdge(far);
    } else if (next) {
        selectFace(next, far);
    }
    return true;
}
