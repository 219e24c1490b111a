// The boolean operation: two closed meshes combined by volume. It works on copies of the
// tool (this mesh) and the base (the argument): both are triangulated and cut along the
// curves where their surfaces cross (BooleanCrossings.cpp, BooleanCurves.cpp), every piece
// is sorted into inside or outside the other copy (BooleanSides.cpp), the pieces the
// operation keeps are joined into the base's copy, and the triangulation is dissolved again.
#include "Mesh/BooleanWork.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/SpareMemory.h"

#include <algorithm>
#include <vector>

namespace {

// Which classes each copy loses, by operation (0 subtract, 1 combine, 2 and any other code
// intersect). Class 1 is outside the other copy, 0 inside.
struct BooleanRule {
    int baseDeleted;      // the class of the base's faces that goes
    int toolKept;         // the one class of the tool's faces that stays, or -1
    int toolDeleted;      // otherwise the class of the tool's faces that goes
    bool reverseTool;     // the tool's faces that stay turn round (they line a cavity)
};
const BooleanRule booleanRules[3] = {
    {0, 0, -1, true},  // subtract: the base outside the tool, the tool inside the base
    {0, -1, 0, false}, // combine: what lies outside the other
    {1, -1, 1, false}, // intersect: what lies inside the other
};

const char* const nonManifoldMessage =
    "Could not perform the boolean operation (mesh has edges with more than 2 adjacent faces)";
const char* const openResultMessage = "The Boolean could not make a closed result";
const char* const emptyIntersectionMessage = "The shapes do not overlap: their intersection is empty";

bool hasEdgeWithManyFaces(const InnerShape& mesh)
{
    for (const Edge* e : mesh.edges)
        if (e->faces.count >= 3)
            return true;
    return false;
}

// The tool's copy is grown by a vanishing amount for subtract and combine and shrunk for
// intersect: where a face of the tool lies on a face of the base, the grown tool covers it
// and the shrunk one stays inside it. So faces on one plane facing the same way are kept
// once, and a pair facing opposite ways leaves nothing between them. Each vertex moves
// along the sum of its triangles' unit normals.
void setMoves(BooleanSide& side, float outwards)
{
    InnerShape& mesh = *side.mesh;
    side.moves.assign(size_t(mesh.vertices.count), Point3D(0.0f, 0.0f, 0.0f));
    for (const Face* f : mesh.faces) {
        if (f->corners.count < 3)
            continue;
        const Point3D& a = *f->corners.data[0].vertex;
        const Point3D n = Point3D::normalized(
            Point3D::cross(*f->corners.data[1].vertex - a, *f->corners.data[2].vertex - a));
        for (const FaceCorner& c : f->corners) {
            Point3D& m = side.moves[size_t(c.vertex->index)];
            m = m + n * outwards;
        }
    }
}

// Triangulated, normals current, hit lists made, numbered.
void prepareSide(BooleanSide& side)
{
    InnerShape& mesh = *side.mesh;
    // A mesh of plain triangles is its own triangulation: no face would change and no edge
    // would be a diagonal, so the tessellation of every face is skipped.
    bool triangles = true;
    for (const Face* f : mesh.faces)
        triangles = triangles && f->corners.count == 3 && f->holes.count == 0;
    if (triangles) {
        mesh.bumpChangeCount();
        for (Edge* e : mesh.edges)
            e->setDiagonal(false);
    } else {
        mesh.triangulateAll();
    }
    for (Face* f : mesh.faces)
        f->computeNormal();
    side.parentCount = mesh.faces.count;
    side.edgeHits.assign(size_t(mesh.edges.count), GrowArray<int>());
    side.faceHits.assign(size_t(mesh.faces.count), GrowArray<int>());
    mesh.renumberElements();
}

// Before a side's curves are traced: exactly its own border hits (the hits its edges made)
// carry the changed bit, and every hit's tag is its record number.
void markOwnBorderHits(BooleanSide& side, BooleanWork& work)
{
    for (int k = 0; k < work.hits.count; k++) {
        work.hits.data[k]->tag = k;
        work.hits.data[k]->setChanged(false);
    }
    for (const GrowArray<int>& made : side.edgeHits)
        for (int k : made)
            work.hits.data[k]->setChanged(true);
}

void deleteByClass(BooleanSide& side, const BooleanRule& rule, bool isTool)
{
    InnerShape& mesh = *side.mesh;
    GrowArray<Face*> doomed;
    for (Face* f : mesh.faces) {
        bool goes;
        if (!isTool)
            goes = f->mark == rule.baseDeleted;
        else if (rule.toolKept >= 0)
            goes = f->mark != rule.toolKept;
        else
            goes = f->mark == rule.toolDeleted;
        if (goes)
            doomed.append(f);
        else if (isTool && rule.reverseTool)
            f->reverseWinding();
    }
    mesh.deleteFaces(doomed);
}

// A loop face stays only where the face whose hole it fills went: where that face stays,
// the other mesh passes through the hole.
void dropLoopFacesOfKeptHolders(InnerShape& result, const BooleanWork& work)
{
    const int loopMark = getUniqueLargeInt();
    result.fillFaceMarks(1);
    for (Face* f : work.tool.loopFaces)
        f->mark = loopMark;
    for (Face* f : work.base.loopFaces)
        f->mark = loopMark;
    const int taken = getUniqueLargeInt();
    GrowArray<Face*> doomed;
    for (Face* f : result.faces) {
        for (const Face& hole : f->holes) {
            if (hole.corners.count == 0 || !hole.corners.data[0].edge)
                continue;
            for (Face* g : hole.corners.data[0].edge->faces) {
                if (g->mark == loopMark) {
                    g->mark = taken;
                    doomed.append(g);
                }
            }
        }
    }
    if (doomed.count > 0)
        result.deleteFaces(doomed);
}

// Every edge has two faces, and their rings run it once each way.
bool isClosedAndOriented(InnerShape& mesh)
{
    mesh.fillEdgeMarks(0);
    bool sound = true;
    auto run = [&](const GrowArray<FaceCorner>& ring) {
        for (int i = 0; i < ring.count && sound; i++) {
            const FaceCorner& c = ring.data[i];
            Vertex* next = ring.data[(i + 1) % ring.count].vertex;
            Edge* e = c.edge;
            if (!e || ring.count < 3) {
                sound = false;
                return;
            }
            const int way = e->end1 == c.vertex && e->end2 == next ? 1 : e->end2 == c.vertex && e->end1 == next ? 2 : 0;
            if (way == 0 || (e->mark & way)) {
                sound = false;
                return;
            }
            e->mark |= way;
        }
    };
    for (const Face* f : mesh.faces) {
        run(f->corners);
        for (const Face& hole : f->holes)
            run(hole.corners);
    }
    for (const Edge* e : mesh.edges)
        sound = sound && e->faces.count == 2 && e->mark == 3;
    return sound;
}

void noteElements(BooleanWork& work, const InnerShape& mesh)
{
    work.seenVertices.insert(work.seenVertices.end(), mesh.vertices.begin(), mesh.vertices.end());
    work.seenEdges.insert(work.seenEdges.end(), mesh.edges.begin(), mesh.edges.end());
    work.seenFaces.insert(work.seenFaces.end(), mesh.faces.begin(), mesh.faces.end());
}

// The elements the copies made or held that the result does not list were private to this
// call: they go back to their pools, each once.
template <class T>
void recycleUnlisted(std::vector<T*>& seen, const GrowArray<T*>& kept)
{
    const int keep = getUniqueLargeInt();
    const int gone = getUniqueLargeInt();
    for (T* e : kept)
        e->mark = keep;
    // Each once, and no mark is read after its element went back.
    seen.erase(std::remove_if(seen.begin(), seen.end(),
                              [&](T* e) {
                                  if (e->mark == keep || e->mark == gone)
                                      return true;
                                  e->mark = gone;
                                  return false;
                              }),
               seen.end());
    for (T* e : seen)
        e->recycle();
    seen.clear();
}

// The per-element lists of the last operation, emptied but with their room: a large
// mesh's lists taken fresh at every call would be new memory, faulted in page by page.
struct SpareSideLists {
    std::vector<GrowArray<int>> edgeHits, faceHits;
    std::vector<Point3D> moves;
    std::vector<signed char> untouchedSides;
};

struct SpareLists {
    std::vector<Vertex*> vertices;
    std::vector<Edge*> edges;
    std::vector<Face*> faces;
    SpareSideLists tool, base;
};

template <class T>
size_t roomOf(const std::vector<T>& list)
{
    return list.capacity() * sizeof(T);
}

size_t roomOf(const SpareSideLists& side)
{
    return roomOf(side.edgeHits) + roomOf(side.faceHits) + roomOf(side.moves) + roomOf(side.untouchedSides);
}

SpareLists& keptLists()
{
    static SpareLists spare;
    return spare;
}

// The kept room goes back with the rest of the spare memory (a closed scene, a new one).
size_t releaseSpareLists()
{
    const size_t bytes = booleanSpareBytes();
    keptLists() = SpareLists();
    return bytes;
}

SpareLists& spareLists()
{
    static const bool registered = (releaseWithSpareMemory(releaseSpareLists), true);
    (void)registered;
    return keptLists();
}

} // namespace

size_t booleanSpareBytes()
{
    const SpareLists& spare = keptLists();
    return roomOf(spare.vertices) + roomOf(spare.edges) + roomOf(spare.faces) + roomOf(spare.tool) + roomOf(spare.base);
}

namespace {

void swapSideLists(BooleanSide& side, SpareSideLists& spare)
{
    side.edgeHits.swap(spare.edgeHits);
    side.faceHits.swap(spare.faceHits);
    side.moves.swap(spare.moves);
    side.untouchedSides.swap(spare.untouchedSides);
}

void swapLists(BooleanWork& work)
{
    SpareLists& spare = spareLists();
    work.seenVertices.swap(spare.vertices);
    work.seenEdges.swap(spare.edges);
    work.seenFaces.swap(spare.faces);
    swapSideLists(work.tool, spare.tool);
    swapSideLists(work.base, spare.base);
}

// Emptied (each hit list's own room freed), the room kept for the next call.
void giveBackLists(BooleanWork& work)
{
    for (BooleanSide* side : {&work.tool, &work.base}) {
        side->edgeHits.clear();
        side->faceHits.clear();
        side->moves.clear();
        side->untouchedSides.clear();
    }
    work.seenVertices.clear();
    work.seenEdges.clear();
    work.seenFaces.clear();
    swapLists(work);
}

void recycleLeftovers(BooleanWork& work, InnerShape& result)
{
    for (Vertex* h : work.hits)
        work.seenVertices.push_back(h);
    recycleUnlisted(work.seenFaces, result.faces);
    recycleUnlisted(work.seenEdges, result.edges);
    recycleUnlisted(work.seenVertices, result.vertices);
}

} // namespace

InnerShape* InnerShape::booleanOperation(InnerShape* other, int operation, const char** failure)
{
    if (!other || hasEdgeWithManyFaces(*this) || hasEdgeWithManyFaces(*other)) {
        if (failure)
            *failure = nonManifoldMessage;
        return nullptr;
    }
    const BooleanRule& rule = booleanRules[operation == 0 ? 0 : operation == 1 ? 1 : 2];

    // The copies come from the mesh pool; the base's copy is the result.
    BooleanWork work;
    InnerShape* tool = new InnerShape(*this);
    InnerShape* base = new InnerShape(*other);
    tool->setSymmetryOn(false);
    base->setSymmetryOn(false);
    work.tool.mesh = tool;
    work.base.mesh = base;

    swapLists(work);
    // Room for the three looks below (the triangulation and the cuts add to the lists), so
    // the lists rarely move while they fill.
    work.seenVertices.reserve(4 * size_t(tool->vertices.count + base->vertices.count));
    work.seenEdges.reserve(4 * size_t(tool->edges.count + base->edges.count));
    work.seenFaces.reserve(4 * size_t(tool->faces.count + base->faces.count));
    noteElements(work, *tool);
    noteElements(work, *base);
    prepareSide(work.tool);
    prepareSide(work.base);
    setMoves(work.tool, operation == 0 || operation == 1 ? 1.0f : -1.0f);
    noteElements(work, *tool);
    noteElements(work, *base);

    findBooleanCrossings(work.base, work.tool, work);
    findBooleanCrossings(work.tool, work.base, work);
    sideUntouchedGroups(work.tool, work.base, work);
    sideUntouchedGroups(work.base, work.tool, work);

    splitCrossedEdges(work.tool, work);
    splitCrossedEdges(work.base, work);

    markOwnBorderHits(work.base, work);
    traceBooleanCurves(work.base, work);
    markOwnBorderHits(work.tool, work);
    traceBooleanCurves(work.tool, work);
    closeBooleanLoops(work.base, work);
    closeBooleanLoops(work.tool, work);
    noteElements(work, *tool);
    noteElements(work, *base);

    classifyBooleanSide(work.tool, *base, work);
    classifyBooleanSide(work.base, *tool, work);

    deleteByClass(work.base, rule, false);
    deleteByClass(work.tool, rule, true);
    base->absorbElements(tool); // recycles the emptied tool copy

    dropLoopFacesOfKeptHolders(*base, work);

    // Each step below may make elements that a later one drops without giving back (welding
    // rebuilds the edges, which dissolving may take out again): the result's elements are
    // noted after each, so that every one made here goes back if the result does not keep it.
    const bool unfolded = weldCollapsedEdges(*base);
    noteElements(work, *base);
    // Faces split only by the triangulation become whole again.
    GrowArray<Edge*> diagonals;
    for (Edge* e : base->edges)
        if (e->isDiagonal())
            diagonals.append(e);
    if (diagonals.count > 0)
        base->dissolveEdges(diagonals);
    noteElements(work, *base);
    base->rebuildEdges(false);
    noteElements(work, *base);
    base->dissolveStraightVertices();
    recycleLeftovers(work, *base);
    giveBackLists(work);

    // Nothing replaces the inputs unless it is a solid: a result with an open or doubly run
    // edge is refused, and so is an intersection of shapes that only touch.
    const char* fault = nullptr;
    if (!unfolded || !isClosedAndOriented(*base))
        fault = openResultMessage;
    else if (rule.baseDeleted == 1 && base->faces.count == 0)
        fault = emptyIntersectionMessage;
    if (fault) {
        if (failure)
            *failure = fault;
        base->recycle();
        return nullptr;
    }
    base->refresh(true, false, -1);
    return base;
}
