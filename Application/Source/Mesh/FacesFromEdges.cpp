// Turning the small closed cycles of a mesh's edge network into faces (the topology brush's
// face building), and the vertex normals that let the cycles be traced where no face exists.
//
// Each vertex's edges are sorted counterclockwise about its normal; the sector between two
// neighbouring edges is occupied once a face or a traced cycle passes through it. A walk
// turns, at every vertex, from the edge it arrived along to the next edge counterclockwise:
//
//        e_next              arriving along e_in at P, the walk leaves along the entry after
//          \   sector m      e_in in P's sorted list and occupies sector m between them
//           P ------ e_in
//
// so every new face winds the same way, clockwise, about the vertex normals.

#include "Base/Face.h"
#include "Base/InnerShape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

const double DegreesPerRadian = 57.29577951308232;
const uint16_t ShadingModeBits = uint16_t(0x1F << 5);

Point3D directionAway(const Edge* e, const Vertex* v) { return Point3D::normalized(*e->otherEnd(v) - *v); }

// A vertex's edges sorted by angle and the sector flags: flag m belongs to the sector
// between entry m - 1 and entry m (the last entry before entry 0).
struct SectorTable {
    PointerArray<Edge> edges;
    GrowArray<uint8_t> occupied;

    int find(const Edge* e) const { return edges.indexOf(const_cast<Edge*>(e)); }
};

// The normal a vertex without faces gets from the fan of its edges: for each edge, the cross
// product with the first other edge less than 90 degrees away (else the last other edge),
// turned to agree with the sum so far.
Point3D edgeFanNormal(const Vertex* v, const PointerArray<Edge>& fan)
{
    Point3D sum(0.0f, 0.0f, 0.0f);
    for (int j = 0; j < fan.count; j++) {
        const Point3D dj = directionAway(fan.data[j], v);
        Point3D dk;
        bool any = false;
        for (int k = 0; k < fan.count; k++) {
            if (k == j)
                continue;
            dk = directionAway(fan.data[k], v);
            any = true;
            if (std::acos(double(Point3D::dot(dj, dk))) * DegreesPerRadian < 90.0)
                break;
        }
        if (!any)
            continue;
        Point3D c = Point3D::cross(dj, dk);
        if (j > 0 && Point3D::dot(c, Point3D::normalized(sum)) < 0.0f)
            c = -c;
        sum = sum + c;
    }
    return sum;
}

// Turns one end's normal to agree with the other, already settled end.
void settleFrom(const Vertex* settled, Vertex* next)
{
    if (Point3D::dot(Point3D(next->normal), Point3D(settled->normal)) < 0.0f)
        next->normal.set(-next->normal.x, -next->normal.y, -next->normal.z);
}

} // namespace

void InnerShape::computeEdgeNetworkNormals()
{
    if (vertices.count < 2)
        return;
    for (Vertex* v : vertices)
        v->normal.set(0.0f, 0.0f, 0.0f);
    // Entry i of the tables belongs to vertex i; the marks then tell vertices with faces (-1).
    VertexEdgeTables tables;
    buildVertexEdgeTables(tables);
    for (Face* f : faces) {
        for (const FaceCorner& c : f->corners) {
            c.vertex->mark = -1;
            c.vertex->normal.set(Point3D(c.vertex->normal) + f->normal);
        }
    }
    for (int i = 0; i < vertices.count; i++) {
        Vertex* v = vertices.data[i];
        Point3D sum(v->normal);
        if (v->mark != -1)
            sum = sum + edgeFanNormal(v, tables.data[i]);
        v->normal.set(Point3D::normalized(sum));
    }

    agreeNormalsAlongEdges();
}

// The rule: vertex 0 is reached first; passes over the edge list in order then reach an
// edge's unreached end from its reached one, turning its normal to agree; after a pass that
// reached nothing, the first end of the last edge with neither end reached starts again.
// Passing over the whole list again and again would take a pass per layer of the network;
// instead every edge is visited at the moment a pass would first find one of its ends
// reached: events ordered by (pass, position in the edge list), an edge at position i
// seen in pass p when an end was reached at position j of pass p and i > j, else in p + 1.
void InnerShape::agreeNormalsAlongEdges()
{
    if (vertices.count == 0)
        return;
    VertexEdgeTables tables;
    buildVertexEdgeTables(tables); // vertex marks: positions
    numberEdgeMarks();
    auto isOwn = [&](const Vertex* v) {
        return v && v->mark >= 0 && v->mark < vertices.count && vertices.data[v->mark] == v;
    };
    GrowArray<uint8_t> reached;
    reached.reserve(vertices.count);
    for (int i = 0; i < vertices.count; i++)
        reached.append(0);
    auto isReached = [&](const Vertex* v) { return reached.data[v->mark] != 0; };
    // An edge to a vertex outside the vertex list carries nothing either way.
    auto joinsOwn = [&](const Edge* e) { return isOwn(e->end1) && isOwn(e->end2); };

    const int64_t span = edges.count + 1;
    GrowArray<int64_t> events; // a min-heap of pass * span + position
    auto later = [](int64_t a, int64_t b) { return a > b; };
    auto reach = [&](Vertex* v, int64_t pass, int position) {
        reached.data[v->mark] = 1;
        for (const Edge* e : tables.data[v->mark]) {
            events.append((e->mark > position ? pass : pass + 1) * span + e->mark);
            std::push_heap(events.begin(), events.end(), later);
        }
    };

    reach(vertices.data[0], 1, -1);
    int64_t lastReachingPass = 0;
    int untouched = edges.count - 1; // edges only ever leave the unreached state
    for (;;) {
        while (events.count > 0) {
            std::pop_heap(events.begin(), events.end(), later);
            const int64_t event = events.data[--events.count];
            const int64_t pass = event / span;
            const int position = int(event % span);
            Edge* e = edges.data[position];
            if (!joinsOwn(e))
                continue;
            const bool reached1 = isReached(e->end1), reached2 = isReached(e->end2);
            if (reached1 == reached2)
                continue;
            Vertex* from = reached1 ? e->end1 : e->end2;
            Vertex* to = reached1 ? e->end2 : e->end1;
            settleFrom(from, to);
            reach(to, pass, position);
            lastReachingPass = pass;
        }
        auto bothUnreached = [&](const Edge* e) { return joinsOwn(e) && !isReached(e->end1) && !isReached(e->end2); };
        while (untouched >= 0 && !bothUnreached(edges.data[untouched]))
            untouched--;
        if (untouched < 0)
            break;
        // The pass after the last one that reached anything reaches nothing; the next starts here.
        reach(edges.data[untouched]->end1, lastReachingPass + 2, -1);
        lastReachingPass++;
    }
    for (int i = 0; i < vertices.count; i++)
        vertices.data[i]->mark = reached.data[i] ? 1 : -1;
}

void InnerShape::makeFacesFromEdges(int maxSides)
{
    bumpChangeCount();
    const int facesBefore = faces.count;
    computeEdgeNetworkNormals();

    // Vertex marks: list positions (entries of the tables); edge marks: list positions.
    VertexEdgeTables fans;
    buildVertexEdgeTables(fans);
    fillVertexTags(-1);
    numberEdgeMarks();
    fillEdgeTags(0);
    GrowArray<SectorTable> sectors;
    sectors.reserve(vertices.count);
    for (int i = 0; i < vertices.count; i++) {
        Vertex* v = vertices.data[i];
        sectors.append(SectorTable());
        SectorTable& t = sectors.last();
        t.edges = std::move(fans.data[i]);
        Point3D n(v->normal);
        if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)
            n.set(0.0f, 1.0f, 0.0f);
        v->sortEdgesByAngle(t.edges, n);
        t.occupied.reserve(t.edges.count);
        for (int k = 0; k < t.edges.count; k++)
            t.occupied.append(0);
    }
    // The table of a vertex of this mesh (null for any other).
    auto sectorsOf = [&](const Vertex* v) -> SectorTable* {
        if (v->mark < 0 || v->mark >= vertices.count || vertices.data[v->mark] != v)
            return nullptr;
        return &sectors.data[v->mark];
    };

    // The sectors the existing faces' outer rings pass through. Hole rings are not looked at.
    for (Face* f : faces) {
        const int n = f->corners.count;
        for (int i = 0; i < n; i++) {
            const FaceCorner& corner = f->corners.data[i];
            const Edge* previous = f->corners.data[(i + n - 1) % n].edge;
            SectorTable* t = sectorsOf(corner.vertex);
            if (!t || !previous)
                continue;
            const int count = t->edges.count;
            const int k = t->find(previous);
            if (k < 0)
                continue;
            if (t->edges.data[(k + 1) % count] == corner.edge)
                t->occupied.data[(k + 1) % count] = 1;
            else if (t->edges.data[(k + count - 1) % count] == corner.edge)
                t->occupied.data[k] = 1;
        }
    }

    // Every sector a walk passes stays occupied whether or not it closes into a face; the
    // start sector is not flagged.
    GrowArray<FaceCorner> cycle;
    for (int s = 0; s < vertices.count; s++) {
        Vertex* start = vertices.data[s];
        SectorTable& startTable = sectors.data[s];
        for (int i = 0; i < startTable.edges.count; i++) {
            if (startTable.occupied.data[i])
                continue;
            cycle.count = 0;
            FaceCorner first;
            first.vertex = start;
            first.edge = startTable.edges.data[i];
            cycle.append(first);
            Edge* e = first.edge;
            Vertex* p = e->otherEnd(start);
            while (p != start) {
                SectorTable* t = sectorsOf(p);
                if (!t)
                    break;
                const int k = t->find(e);
                if (k < 0)
                    break;
                const int m = (k + 1) % t->edges.count;
                if (t->occupied.data[m])
                    break;
                t->occupied.data[m] = 1;
                e = t->edges.data[m];
                FaceCorner corner;
                corner.vertex = p;
                corner.edge = e;
                cycle.append(corner);
                p = e->otherEnd(p);
            }
            if (p == start && cycle.count >= 3 && cycle.count <= maxSides) {
                Face* f = new Face();
                f->corners = cycle;
                faces.append(f);
            }
        }
    }

    // Flat shading whether or not a face was made; the previous-mode bits keep their value.
    modeFlags = uint16_t(modeFlags & ~ShadingModeBits);
    if (faces.count > facesBefore) {
        rebuildEdges(false);
        // The walk winds the new faces clockwise about the vertex normals, while a face that
        // was there gave its corners its own normal: new faces that touch the old ones follow
        // their orientation. New faces alone keep theirs (a lone loop keeps both sides).
        if (facesBefore > 0) {
            PointerArray<Face> made;
            made.reserve(faces.count - facesBefore);
            for (int i = facesBefore; i < faces.count; i++)
                made.append(faces.data[i]);
            unifyNormals(made);
        }
        refresh(true, true, -1);
    }
}
