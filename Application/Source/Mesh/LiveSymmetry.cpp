// Live symmetry: recomputing the partner links of a mesh across its mirror plane, in three
// passes of falling reliability: the plane decides what lies on it, a flood over the face
// adjacency pairs faces and their corners outward from the seam, and what stays unpaired is
// paired by position, then by neighbourhood, with the faces matched by their vertices.
// Only links and the on-plane marks change; no element is made, moved or removed.

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Mesh/SymmetryFlood.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The smallest tolerance an update works with: a vertex closer to the plane than rounding
// can tell is on it.
constexpr float minimumTolerance = 0.0002f;
// The local update's fixed tolerance.
constexpr float localTolerance = 0.002f;

bool nearItsImage(const Point3D& p, const Point3D& image, float tolerance)
{
    return std::fabs(image.x - p.x) < tolerance && std::fabs(image.y - p.y) < tolerance &&
           std::fabs(image.z - p.z) < tolerance;
}

bool isSeamEdge(const Edge* e) { return e->end1->isOnMirrorPlane() && e->end2->isOnMirrorPlane(); }

void makeOwnPartner(Vertex* v)
{
    v->setOnMirrorPlane(true);
    v->partner = v;
}

// The vertices without a partner, in mesh order. When ownUnmarked is given it takes the
// vertices linked to themselves that lack the on-plane mark.
void collectUnpairedVertices(const InnerShape& mesh, GrowArray<Vertex*>& vertices,
                             GrowArray<Vertex*>* ownUnmarked = nullptr)
{
    vertices.count = 0;
    for (Vertex* v : mesh.vertices) {
        if (!v->partner)
            vertices.append(v);
        else if (ownUnmarked && v->partner == v && !v->isOnMirrorPlane())
            ownUnmarked->append(v);
    }
}

// The faces without a partner face, in mesh order.
void collectUnpairedFaces(const InnerShape& mesh, GrowArray<Face*>& faces)
{
    faces.count = 0;
    for (Face* f : mesh.faces)
        if (!f->partner)
            faces.append(f);
}

// The faces without a partner face and the vertices without a partner, in mesh order.
void collectUnpaired(const InnerShape& mesh, GrowArray<Face*>& faces, GrowArray<Vertex*>& vertices)
{
    collectUnpairedFaces(mesh, faces);
    collectUnpairedVertices(mesh, vertices);
}

// The seam as pairFacesAcrossPlane takes it, found by the pass over every edge that marks
// the faces: valid when no face lay in the plane (none gave its corners' marks up since).
struct FoundSeam {
    GrowArray<Edge*> edges;
    int stamp = 0;
    bool valid = false;
};

// The face marks resolveInPlaneFaces works with, all faces' set to -1 already: -2 next to
// a vanishing seam edge, 0 next to a seam edge, 1 lying in the plane; then the in-plane
// faces give up or keep their corners' marks and links. seamEdges are the seam edges in
// list order; seam, when given, is told whether a face lay in the plane.
void resolveBesideSeamEdges(InnerShape& mesh, const GrowArray<Edge*>& seamEdges, FoundSeam* seam)
{
    // Only the seam edges' faces can be marked 0: in a numbered mesh they are visited in
    // list order by their numbers, not by a pass over every face.
    GrowArray<Face*> seamFaces;
    bool numbered = true;
    for (Edge* e : seamEdges) {
        const double dx = double(e->end2->x) - e->end1->x;
        const double dy = double(e->end2->y) - e->end1->y;
        const double dz = double(e->end2->z) - e->end1->z;
        const bool vanishing = float(std::sqrt(dx * dx + dy * dy + dz * dz)) < 1e-6f;
        for (Face* f : e->faces) {
            if (vanishing)
                f->mark = -2;
            else if (f->mark == -1)
                f->mark = 0;
            numbered = numbered && f->index >= 0 && f->index < mesh.faces.count && mesh.faces.data[f->index] == f;
            seamFaces.append(f);
        }
    }
    if (numbered) {
        auto byIndex = [](const Face* a, const Face* b) { return a->index < b->index; };
        std::sort(seamFaces.begin(), seamFaces.end(), byIndex);
        seamFaces.count = int(std::unique(seamFaces.begin(), seamFaces.end()) - seamFaces.begin());
    }

    GrowArray<Face*> inPlane;
    for (Face* f : numbered ? seamFaces : static_cast<const GrowArray<Face*>&>(mesh.faces)) {
        if (f->mark != 0)
            continue;
        int onPlane = 0;
        for (const FaceCorner& c : f->corners)
            if (c.vertex->isOnMirrorPlane())
                onPlane++;
        if (onPlane >= 3) {
            f->mark = 1;
            inPlane.append(f);
        }
    }

    if (seam)
        seam->valid = inPlane.count == 0;
    // A face in the plane is no seam: its corners lose mark and link...
    for (Face* f : inPlane) {
        for (const FaceCorner& c : f->corners) {
            c.vertex->setOnMirrorPlane(false);
            c.vertex->partner = nullptr;
        }
    }
    // ...except the ends of the last edge each shares with another such face.
    for (Face* f : inPlane) {
        Edge* shared = nullptr;
        for (const FaceCorner& c : f->corners) {
            if (!c.edge)
                continue;
            Face* other = InnerShape::faceAcrossEdge(f, c.edge);
            if (other && other->mark == 1)
                shared = c.edge;
        }
        if (shared) {
            makeOwnPartner(shared->end1);
            makeOwnPartner(shared->end2);
        }
    }
}

// A seam edge's mark as pairFacesAcrossPlane reads it: the stamp on a seam edge, -1 on
// any other. Unchanged marks are not written: a large mesh's edges stay clean in the
// caches. True for a seam edge.
bool markSeamEdge(Edge* e, int stamp)
{
    if (!isSeamEdge(e)) {
        if (e->mark != -1)
            e->mark = -1;
        return false;
    }
    e->mark = stamp;
    return true;
}

// resolveBesideSeamEdges over the seam edges of list. With seam given (list is every
// edge), the edges take the marks pairFacesAcrossPlane gives them on the way, and the seam
// edges are kept for it.
void resolveMarkedInPlaneFaces(InnerShape& mesh, const GrowArray<Edge*>& list, FoundSeam* seam = nullptr)
{
    GrowArray<Edge*> found;
    GrowArray<Edge*>& seamEdges = seam ? seam->edges : found;
    seamEdges.count = 0;
    if (seam)
        seam->stamp = getUniqueLargeInt();
    for (Edge* e : list)
        if (seam ? markSeamEdge(e, seam->stamp) : isSeamEdge(e))
            seamEdges.append(e);
    resolveBesideSeamEdges(mesh, seamEdges, seam);
}

// One vertex's step of the marking: the links cleared when clearLinks is set, the stamp,
// and its own partner when its image lies within the tolerance.
void markVertexOnPlane(Vertex* v, const MirrorPlane& plane, float tolerance, bool clearLinks, int stamp)
{
    if (clearLinks) {
        v->partner = nullptr;
        v->setOnMirrorPlane(false);
    }
    v->mark = stamp;
    if (nearItsImage(*v, plane.reflectPoint(*v), tolerance))
        makeOwnPartner(v);
}

// A face's step: its partner cleared when clearLinks is set, mark -1, and its own partner
// when its centre lies within the tolerance and a corner is stamped (around). True when
// it became its own partner.
bool markFaceOnPlane(Face* f, const MirrorPlane& plane, float tolerance, bool clearLinks, bool around)
{
    if (clearLinks)
        f->partner = nullptr;
    f->mark = -1;
    if (!around)
        return false;
    Point3D centre;
    setToFaceCenter(centre, f);
    if (!nearItsImage(centre, plane.reflectPoint(centre), tolerance))
        return false;
    f->partner = f;
    return true;
}

// The seam edges among a ring's corner edges (a face's outer ring or a hole ring): those
// whose corners are both marked. In a sound mesh every edge with faces is a corner edge of
// a ring of each, joining that corner's vertex to the next one's, so the rings with two
// marked corners in a row hold every seam edge that has faces; a seam edge without faces
// pairs nothing. The edges take the stamp and their list positions are kept; false when an
// edge's index is not its position.
bool takeSeamEdgesOfRing(const InnerShape& mesh, const Face* ring, int stamp, GrowArray<int>& positions)
{
    const int n = ring->corners.count;
    for (int k = 0; k < n; k++) {
        const FaceCorner& c = ring->corners.data[k];
        if (!c.edge || !c.vertex->isOnMirrorPlane() || !ring->corners.data[k + 1 == n ? 0 : k + 1].vertex->isOnMirrorPlane())
            continue;
        Edge* e = c.edge;
        if (!isSeamEdge(e))
            continue;
        if (e->index < 0 || e->index >= mesh.edges.count || mesh.edges.data[e->index] != e)
            return false;
        e->mark = stamp;
        positions.append(e->index);
    }
    return true;
}

// The marking of every vertex and face in one pass over the faces, each vertex marked where
// a corner first reaches it (the few no face reaches after), so the vertices are read from
// memory with the faces instead of in a pass of their own; the seam edges are found in the
// rings with two marked corners in a row instead of by a pass over every edge, whose marks
// are left as they are but the seam edges'. The faces also take what the flood starts from
// (prepared), and seam the seam edges in list order. False, with the marking unfinished,
// when the lists are not numbered (a face's index is not its position, or a corner's vertex
// is not the listed vertex its index names): then whether a corner is listed cannot be told
// from its index.
bool markWholeMeshInOnePass(InnerShape& mesh, float tolerance, int stamp, FoundSeam& seam, PreparedFaces& prepared)
{
    const MirrorPlane& plane = mesh.mirrorPlane();
    const auto& vertices = mesh.vertices;
    prepared.ownPartners.count = 0;
    seam.edges.count = 0;
    seam.stamp = getUniqueLargeInt();
    GrowArray<int> seamPositions;
    GrowArray<Face*> holed;
    bool seamByIndex = true;
    int reached = 0;
    for (int i = 0; i < mesh.faces.count; i++) {
        Face* f = mesh.faces.data[i];
        if (f->index != i)
            return false;
        // Bit k: corner k is marked (on rings of up to 32 corners).
        uint32_t marked = 0;
        const int n = f->corners.count;
        for (int k = 0; k < n; k++) {
            Vertex* v = f->corners.data[k].vertex;
            if (v->mark != stamp) {
                if (v->index < 0 || v->index >= vertices.count || vertices.data[v->index] != v)
                    return false;
                markVertexOnPlane(v, plane, tolerance, true, stamp);
                reached++;
            }
            if (k < 32 && v->isOnMirrorPlane())
                marked |= uint32_t(1) << k;
        }
        // Most rings have no two marked corners in a row and need no look at their edges.
        const uint32_t nextMarked = n > 0 && n <= 32 ? (marked >> 1) | ((marked & 1u) << (n - 1)) : 0;
        if (n > 32 || (marked & nextMarked))
            seamByIndex = seamByIndex && takeSeamEdgesOfRing(mesh, f, seam.stamp, seamPositions);
        if (f->holes.count > 0)
            holed.append(f);
        // Every corner is a listed vertex, so stamped: the face is round one when it has any.
        f->tag = i;
        if (markFaceOnPlane(f, plane, tolerance, true, n > 0))
            prepared.ownPartners.append(i);
    }
    if (reached < vertices.count)
        for (Vertex* v : vertices)
            if (v->mark != stamp)
                markVertexOnPlane(v, plane, tolerance, true, stamp);
    // Hole rings last: a vertex only they reach is marked by now.
    for (const Face* f : holed)
        for (int h = 0; h < f->holes.count; h++)
            seamByIndex = seamByIndex && takeSeamEdgesOfRing(mesh, &f->holes.data[h], seam.stamp, seamPositions);
    if (!seamByIndex) {
        // Unnumbered edges: the pass over every edge finds the seam instead.
        for (Edge* e : mesh.edges)
            if (markSeamEdge(e, seam.stamp))
                seam.edges.append(e);
        return true;
    }
    std::sort(seamPositions.begin(), seamPositions.end());
    seamPositions.count = int(std::unique(seamPositions.begin(), seamPositions.end()) - seamPositions.begin());
    for (int j : seamPositions)
        seam.edges.append(mesh.edges.data[j]);
    return true;
}

// markOnPlaneElements over every vertex, in one pass over the vertices and one over the
// faces, with the links cleared on the way when clearLinks is set: a large mesh is read
// from memory twice instead of once per step. Every face of the mesh is round some vertex,
// and every edge that has faces is one of theirs, so the edge list stands in for the faces'
// edges (the seam marks only reach an edge's faces). With seam and prepared given (and
// clearLinks set) one pass over the faces marks everything where the lists are numbered,
// and the result says whether the faces were prepared for the flood.
bool markWholeMeshOnPlane(InnerShape& mesh, float tolerance, bool clearLinks, FoundSeam* seam = nullptr,
                          PreparedFaces* prepared = nullptr)
{
    const MirrorPlane& plane = mesh.mirrorPlane();
    const int stamp = getUniqueLargeInt();
    const bool onePass =
        prepared && seam && clearLinks && markWholeMeshInOnePass(mesh, tolerance, stamp, *seam, *prepared);
    if (onePass) {
        resolveBesideSeamEdges(mesh, seam->edges, seam);
    } else {
        // Also what an unfinished single pass leaves: every step is redone from the start.
        for (Vertex* v : mesh.vertices)
            markVertexOnPlane(v, plane, tolerance, clearLinks, stamp);
        for (Face* f : mesh.faces) {
            bool around = false;
            for (const FaceCorner& c : f->corners)
                around = around || c.vertex->mark == stamp;
            markFaceOnPlane(f, plane, tolerance, clearLinks, around);
        }
        resolveMarkedInPlaneFaces(mesh, mesh.edges, seam);
    }
    return onePass;
}

} // namespace

void InnerShape::updateSymmetry(Vertex* point, Vertex* normal, Edge* seam, float tolerance)
{
    FoundSeam found;
    PreparedFaces start;
    bool prepared = false;
    if (seam && seam->end1 && seam->end2) {
        for (Vertex* v : vertices) {
            v->partner = nullptr;
            v->setOnMirrorPlane(false);
        }
        for (Face* f : faces)
            f->partner = nullptr;
        makeOwnPartner(seam->end1);
        makeOwnPartner(seam->end2);
        setMirrorPlaneFromSeam(seam);
    } else {
        const float t = maxOf(tolerance, minimumTolerance);
        if (point && normal)
            mirror.set(*point, *normal);
        // Every link is cleared on the way; the seam edges are found on the way too.
        prepared = markWholeMeshOnPlane(*this, t, true, &found, &start);
    }

    // The prepared start holds only while no face has lain in the plane: such a face
    // changes marks and the seam after the face pass.
    if (found.valid && prepared)
        pairFacesAcrossPlanePrepared(*this, found.edges, found.stamp, start);
    else if (found.valid)
        pairFacesAcrossPlane(faces, found.edges, found.stamp);
    else
        pairFacesAcrossPlane(faces);

    // With every vertex paired by the flood nothing below changes a link: the vertices
    // linked to themselves are known from this pass, and the faces need no list.
    GrowArray<Face*> unpairedFaces;
    GrowArray<Vertex*> unpairedVertices;
    GrowArray<Vertex*> ownUnmarked;
    collectUnpairedVertices(*this, unpairedVertices, &ownUnmarked);
    if (unpairedVertices.count == 0) {
        for (Vertex* v : ownUnmarked)
            v->setOnMirrorPlane(true);
        return;
    }
    collectUnpairedFaces(*this, unpairedFaces);
    pairVerticesByPosition(unpairedVertices);
    pairFacesByVertexPartners(unpairedFaces);
    // What is still unpaired.
    collectUnpaired(*this, unpairedFaces, unpairedVertices);
    if (unpairedVertices.count > 0) {
        // The corners of unpaired faces join the search, paired or not: their links are what
        // the neighbours are found through.
        GrowArray<Vertex*> corners;
        ::collectFaceVertices(unpairedFaces, corners);
        for (Vertex* v : corners)
            unpairedVertices.append(v);
        pairVerticesByNeighbours(unpairedVertices, false);
        pairFacesByVertexPartners(unpairedFaces);
        pairFacesAcrossPlane(faces);
    }

    for (Vertex* v : vertices)
        if (v->partner == v)
            v->setOnMirrorPlane(true);
}

void InnerShape::reapplySymmetry()
{
    if (isSymmetryOn())
        updateSymmetry(nullptr, nullptr, nullptr, minimumTolerance);
}

void InnerShape::updateSymmetryForVertices(const GrowArray<Vertex*>& list)
{
    GrowArray<Face*> around;
    collectFacesOfVertices(list, around);
    for (Face* f : around)
        f->partner = nullptr;
    for (Vertex* v : list)
        v->partner = nullptr;

    markOnPlaneElements(list, localTolerance);
    pairFacesAcrossPlane(around);

    GrowArray<Vertex*> unpaired;
    for (Vertex* v : list)
        if (!v->partner)
            unpaired.append(v);
    if (unpaired.count == 0)
        return;
    GrowArray<Face*> unpairedAround;
    collectFacesOfVertices(unpaired, unpairedAround);
    pairVerticesByPosition(unpaired);
    pairFacesByVertexPartners(unpairedAround);
}

void InnerShape::updateSymmetryForFaces(const GrowArray<Face*>& list)
{
    GrowArray<Vertex*> corners;
    ::collectFaceVertices(list, corners);
    updateSymmetryForVertices(corners);
}

void InnerShape::updateSymmetryForEdges(const GrowArray<Edge*>& list)
{
    GrowArray<Vertex*> ends;
    ::collectEdgeVertices(list, ends);
    updateSymmetryForVertices(ends);
}

void InnerShape::markOnPlaneElements(const GrowArray<Vertex*>& list, float tolerance)
{
    if (&list == &vertices) {
        markWholeMeshOnPlane(*this, tolerance, false);
        return;
    }
    const MirrorPlane& plane = mirrorPlane();
    for (Vertex* v : list)
        if (nearItsImage(*v, plane.reflectPoint(*v), tolerance))
            makeOwnPartner(v);

    GrowArray<Face*> around;
    collectFacesOfVertices(list, around);
    Point3D centre;
    for (Face* f : around) {
        setToFaceCenter(centre, f);
        if (nearItsImage(centre, plane.reflectPoint(centre), tolerance))
            f->partner = f;
    }

    GrowArray<Edge*> edgesAround;
    ::collectFaceEdges(around, edgesAround);
    resolveInPlaneFaces(edgesAround);
}

void InnerShape::resolveInPlaneFaces(const GrowArray<Edge*>& list)
{
    fillFaceMarks(-1);
    resolveMarkedInPlaneFaces(*this, list);
}

void InnerShape::setMirrorPlaneFromSeam(Edge* seam)
{
    GrowArray<Vertex*> onPlane;
    for (Vertex* v : vertices)
        if (v->isOnMirrorPlane())
            onPlane.append(v);
    if (onPlane.count == 0)
        return;

    Point3D point, normal;
    if (seam) {
        const Vertex& a = *seam->end1;
        const Vertex& b = *seam->end2;
        point = (a + b) * 0.5f;
        const Point3D along = Point3D::normalized(a - b);
        GrowArray<Edge*> one;
        one.append(seam);
        Point3D faceNormal;
        setAverageEdgeNormal(faceNormal, one);
        // The plane holds the seam edge and the normal of the faces beside it.
        normal = Point3D::normalized(Point3D::cross(Point3D::normalized(faceNormal), along));
        // A border edge has no faces on both sides to lean on: rather than a plane without a
        // normal, which would put every vertex on it, the current plane stays.
        if (normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f)
            return;
    } else {
        point = centroidOfPoints(onPlane);
        normal = Point3D::normalized(normalOfPoints(onPlane));
    }
    mirror.set(point, normal);
}
