// Select Loop, Select Ring and Select Path. The loop and ring walks are the mesh's own;
// the path is a breadth-first search from the second-to-last selected element to the
// last, over an adjacency built once per call.
//
// Ties follow the mesh's edge order: a vertex of layer r + 1 is reached through the
// lowest-indexed edge joining it to layer r, and the search ends at the lowest-indexed
// edge that reaches a goal, so equal-length paths come out the same however the search
// is carried out. Faces are reached in corner order of the front.

#include "Managers/SceneSelectionManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"

#include <climits>
#include <vector>

namespace {

enum Mode { VertexMode = 0, EdgeMode = 1, FaceMode = 2, MultiMode = 3, ObjectMode = 4 };

// A path longer than this many steps is selected only for its part nearest the goal.
const int maxPathSteps = 21;

// The shortest edge path through one mesh. Vertices are numbered by their list position
// (written into their marks); parentEdge holds, for each vertex reached, the index of the
// edge it was reached through.
struct VertexPathSearch {
    static constexpr int unreached = -1;
    static constexpr int source = -2;
    std::vector<int> parentEdge;
    int reachedGoal = -1;

    // sources and goals: vertex numbers. Answers whether a goal was reached.
    bool run(InnerShape& mesh, const std::vector<int>& sources, const std::vector<int>& goals)
    {
        const int vertexCount = mesh.vertices.count;
        const PointerArray<Edge>& edges = mesh.edges;
        // Adjacency in edge order, built once: for each vertex the edges at it.
        std::vector<int> start(size_t(vertexCount) + 1, 0);
        auto endOf = [&](const Vertex* v) {
            const int i = v ? v->mark : -1;
            return i >= 0 && i < vertexCount && mesh.vertices.data[i] == v ? i : -1;
        };
        std::vector<int> ends(size_t(edges.count) * 2);
        for (int e = 0; e < edges.count; e++) {
            const int a = endOf(edges.data[e]->end1), b = endOf(edges.data[e]->end2);
            const bool usable = a >= 0 && b >= 0 && a != b;
            ends[size_t(2 * e)] = usable ? a : -1;
            ends[size_t(2 * e + 1)] = usable ? b : -1;
            if (usable) {
                start[size_t(a) + 1]++;
                start[size_t(b) + 1]++;
            }
        }
        for (int v = 0; v < vertexCount; v++)
            start[size_t(v) + 1] += start[size_t(v)];
        std::vector<int> fill(start.begin(), start.end() - 1);
        std::vector<int> incident(static_cast<size_t>(start[size_t(vertexCount)]));
        for (int e = 0; e < edges.count; e++) {
            const int a = ends[size_t(2 * e)], b = ends[size_t(2 * e + 1)];
            if (a < 0)
                continue;
            incident[size_t(fill[size_t(a)]++)] = e;
            incident[size_t(fill[size_t(b)]++)] = e;
        }

        parentEdge.assign(size_t(vertexCount), unreached);
        std::vector<int> layer(size_t(vertexCount), -1);
        std::vector<char> isGoal(size_t(vertexCount), 0);
        for (int g : goals)
            isGoal[size_t(g)] = 1;
        std::vector<int> front;
        for (int s : sources) {
            parentEdge[size_t(s)] = source;
            layer[size_t(s)] = 0;
            front.push_back(s);
        }
        std::vector<int> next;
        for (int r = 1; !front.empty(); r++) {
            next.clear();
            for (int v : front) {
                for (int k = start[size_t(v)]; k < start[size_t(v) + 1]; k++) {
                    const int e = incident[size_t(k)];
                    const int w = ends[size_t(2 * e)] == v ? ends[size_t(2 * e + 1)] : ends[size_t(2 * e)];
                    if (layer[size_t(w)] < 0) {
                        layer[size_t(w)] = r;
                        parentEdge[size_t(w)] = e;
                        next.push_back(w);
                    } else if (layer[size_t(w)] == r && e < parentEdge[size_t(w)]) {
                        parentEdge[size_t(w)] = e;
                    }
                }
            }
            int bestEdge = INT_MAX;
            for (int w : next)
                if (isGoal[size_t(w)] && parentEdge[size_t(w)] < bestEdge) {
                    bestEdge = parentEdge[size_t(w)];
                    reachedGoal = w;
                }
            if (reachedGoal >= 0)
                return true;
            front.swap(next);
        }
        return false;
    }

    // The other end of the edge vertex v was reached through.
    int previous(const InnerShape& mesh, int v) const
    {
        const Edge* edge = mesh.edges.data[parentEdge[size_t(v)]];
        const Vertex* other = edge->end1 == mesh.vertices.data[v] ? edge->end2 : edge->end1;
        return other->mark;
    }
};

// The one object of editableShapes when it holds the element; null otherwise.
Shape* soleObject(const GrowArray<Shape*>& editable) { return editable.count == 1 ? editable[0] : nullptr; }

bool holdsVertex(const InnerShape& mesh, const Vertex* v)
{
    return v->mark >= 0 && v->mark < mesh.vertices.count && mesh.vertices.data[v->mark] == v;
}

bool shareAnEdge(const Face* a, const Face* b)
{
    for (const FaceCorner& corner : a->corners)
        if (corner.edge && b->edgeIndex(corner.edge) >= 0)
            return true;
    return false;
}

// Deselected and selected again, each announced: the goal becomes the newest entry of its
// list, so the next path starts from it.
void reannounceGoal(SceneSelectionManager& selection, Geometry* goal)
{
    goal->setSelected(false);
    selection.notifySelectionChanged(true);
    SceneSelectionManager::selectIfFree(goal);
    selection.notifySelectionChanged(true);
}

// Runs one of the mesh's walks on every shape and selects what it returns.
template <class T, class Walk>
void selectWalked(const GrowArray<Shape*>& shapes, Walk walk)
{
    for (Shape* shape : shapes) {
        GrowArray<T*> result;
        walk(shape, result);
        for (T* element : result)
            SceneSelectionManager::selectIfFree(element);
    }
}

} // namespace

void SceneSelectionManager::selectLoop()
{
    if (highlightAllowance() != 1)
        return;
    redrawRequested = true;
    GrowArray<Edge*> edges = targetEdges();
    GrowArray<Face*> faces = targetFaces();
    GrowArray<Shape*> shapes = targetShapes();
    if (faces.count == 0 && edges.count == 0) {
        showMessage("You must select at least one edge or two faces to select a loop");
        return;
    }
    if (faces.count == 0) {
        selectWalked<Edge>(shapes, [&](Shape* shape, GrowArray<Edge*>& out) { shape->selectLoop(edges, out, 0); });
        notifySelectionChanged(true);
        return;
    }
    if (faces.count == 1) {
        expandSelection();
        notifySelectionChanged(true);
        return;
    }
    selectWalked<Face>(shapes, [&](Shape* shape, GrowArray<Face*>& out) { shape->selectFaceLoop(faces, out, false); });
    notifySelectionChanged(true);
}

void SceneSelectionManager::selectRing()
{
    if (highlightAllowance() != 1)
        return;
    redrawRequested = true;
    GrowArray<Edge*> edges = targetEdges();
    GrowArray<Face*> faces = targetFaces();
    GrowArray<Shape*> shapes = targetShapes();
    // With faces, a ring is the loop across them; the loop announces the change itself.
    if (faces.count > 0) {
        selectLoop();
        return;
    }
    if (edges.count == 0) {
        showMessage("You must select at least one edge or two faces to select a ring");
        return;
    }
    selectWalked<Edge>(shapes, [&](Shape* shape, GrowArray<Edge*>& out) { shape->selectEdgeRing(edges, out, false); });
    notifySelectionChanged(true);
}

void SceneSelectionManager::selectPath()
{
    if (highlightAllowance() != 1)
        return;
    redrawRequested = true;
    // Per mode: the selection, its highlighted stand-in and the refusal.
    struct PathMode {
        int count;
        Geometry* highlighted;
        const char* refusal;
    };
    PathMode pathMode;
    switch (selectionMode) {
    case ObjectMode:
        showMessage("You must select vertices, edges, or faces to select a path");
        return;
    case FaceMode:
        pathMode = {selectedFaces.count, highlightFace,
                    "Two or more faces from exactly one object must be selected to select face path"};
        break;
    case EdgeMode:
        pathMode = {selectedEdges.count, highlightEdge,
                    "Two or more edges from exactly one object must be selected to select edge path"};
        break;
    case VertexMode:
        pathMode = {selectedVertices.count, highlightVertex,
                    "Two or more vertices from exactly one object must be selected to select vertex path"};
        break;
    default:
        return;
    }
    if (editableShapes.count != 1 || pathMode.count == 0) {
        showMessage(pathMode.refusal);
        return;
    }
    if (pathMode.count == 1) {
        if (!pathMode.highlighted) {
            showMessage(pathMode.refusal);
            return;
        }
        // The highlighted element becomes the second end.
        selectIfFree(pathMode.highlighted);
        notifySelectionChanged(true);
    }
    if (selectionMode == FaceMode)
        facePath(selectedFaces);
    else if (selectionMode == EdgeMode)
        edgePath(selectedEdges);
    else
        vertexPath(selectedVertices);
}

void SceneSelectionManager::vertexPath(const GrowArray<Vertex*>& list)
{
    Shape* object = soleObject(editableShapes);
    if (list.count < 2 || !object)
        return;
    Vertex* start = list[list.count - 2];
    Vertex* goal = list[list.count - 1];
    object->numberVertexMarks();
    if (!holdsVertex(*object, start) || !holdsVertex(*object, goal) || start == goal)
        return;
    VertexPathSearch search;
    if (!search.run(*object, {start->mark}, {goal->mark}))
        return;
    int v = search.reachedGoal;
    for (int selected = 0; selected < maxPathSteps; selected++) {
        selectIfFree(object->vertices[v]);
        const int previous = search.previous(*object, v);
        if (search.parentEdge[size_t(previous)] == VertexPathSearch::source)
            break;
        v = previous;
    }
    reannounceGoal(*this, goal);
}

void SceneSelectionManager::edgePath(const GrowArray<Edge*>& list)
{
    Shape* object = soleObject(editableShapes);
    if (list.count < 2 || !object)
        return;
    Edge* start = list[list.count - 2];
    Edge* goal = list[list.count - 1];
    object->numberVertexMarks();
    for (const Vertex* v : {start->end1, start->end2, goal->end1, goal->end2})
        if (!v || !holdsVertex(*object, v))
            return;
    // Edges that share a vertex have no path between them.
    if (start->hasEnd(goal->end1) || start->hasEnd(goal->end2))
        return;
    VertexPathSearch search;
    std::vector<int> sources = {start->end1->mark};
    if (start->end2 != start->end1)
        sources.push_back(start->end2->mark);
    if (!search.run(*object, sources, {goal->end1->mark, goal->end2->mark}))
        return;
    int v = search.reachedGoal;
    for (int step = 0; step < maxPathSteps; step++) {
        selectIfFree(object->vertices[v]);
        selectIfFree(object->edges[search.parentEdge[size_t(v)]]);
        const int previous = search.previous(*object, v);
        if (search.parentEdge[size_t(previous)] == VertexPathSearch::source)
            break;
        v = previous;
    }
    reannounceGoal(*this, goal);
}

int SceneSelectionManager::expandFacePathFront(const GrowArray<Face*>& front, GrowArray<Face*>& next,
                                               GrowArray<Face*>& predecessors)
{
    bool reachedAny = false;
    for (Face* face : front) {
        for (const FaceCorner& corner : face->corners) {
            if (!corner.edge)
                continue;
            Face* other = face->neighbourAcross(corner.edge);
            if (!other || other->mark >= 0)
                continue;
            const bool goal = other->mark == -2;
            // The face it was reached from, kept: on an edge with three faces the face
            // across is not always the way back.
            other->mark = predecessors.count;
            predecessors.append(face);
            if (goal)
                return 1;
            next.append(other);
            reachedAny = true;
        }
    }
    return reachedAny ? 0 : -1;
}

void SceneSelectionManager::facePath(const GrowArray<Face*>& list)
{
    Shape* object = soleObject(editableShapes);
    if (list.count < 2 || !object)
        return;
    Face* start = list[list.count - 2];
    Face* goal = list[list.count - 1];
    if (start == goal || shareAnEdge(start, goal))
        return;
    object->fillFaceMarks(-1);
    GrowArray<Face*> predecessors;
    start->mark = 0;
    predecessors.append(nullptr);
    goal->mark = -2;
    GrowArray<Face*> front;
    front.append(start);
    int reached = -1;
    while (front.count > 0) {
        GrowArray<Face*> next;
        reached = expandFacePathFront(front, next, predecessors);
        if (reached != 0)
            break;
        front = std::move(next);
    }
    if (reached != 1)
        return;
    // Back from the goal; every step goes to a face reached earlier, so the walk ends.
    Face* face = goal;
    for (int steps = 0; face && face != start && face->mark >= 0 && face->mark < predecessors.count &&
                       steps < predecessors.count;
         steps++) {
        selectIfFree(face);
        face = predecessors[face->mark];
    }
    reannounceGoal(*this, goal);
}
