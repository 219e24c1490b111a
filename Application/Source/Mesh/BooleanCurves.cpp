// Cutting the faces of a boolean copy along the curves where the other copy's surface
// crosses them.
//
// A curve inside one parent triangle F runs from triangle to triangle of the other copy.
// It starts at a border hit h (an edge of F's mesh piercing the other's triangle N), passes
// the inner hits where edges of the other copy pierce F (each names the two triangles its
// edge lies between, so the next one is the hit naming the triangle the curve is in), and
// ends at the border hit of F whose pierced triangle is the last one reached:
//
//   h ---- p1 ---- p2 ---- h'      h pierced N0; p1's edge lies between N0 and N1;
//    N0      N1      N2            p2's between N1 and N2; h' pierced N2.
//
// Curves that never reach F's border close on themselves inside F; they become a hole ring
// of the piece holding them and a loop face with the same ring.
#include "Mesh/BooleanWork.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"

#include <algorithm>

namespace {

// The first hit of the list whose piercing edge lies along triangle n; -1 when none.
int hitAlong(const GrowArray<int>& list, const Face* n, const BooleanWork& work)
{
    for (int i = 0; i < list.count; i++) {
        const int k = list.data[i];
        if (work.firstEdgeFace(k) == n || work.secondEdgeFace(k) == n)
            return i;
    }
    return -1;
}

// Builds the curve of face that starts at its border hit h; the inner hits it takes leave
// the parent triangle's list.
void followCurve(Face* face, Vertex* h, GrowArray<int>& inner, const BooleanWork& work,
                 GrowArray<Vertex*>& chain)
{
    chain.count = 0;
    chain.append(h);
    Face* n = work.piercedFace(h->tag);
    // Each step uses up one inner hit, so the walk ends.
    for (;;) {
        const int at = hitAlong(inner, n, work);
        if (at < 0)
            break;
        const int k = inner.data[at];
        inner.removeAt(at);
        chain.append(work.hits.data[k]);
        n = work.faceAcross(k, n);
    }
    for (const FaceCorner& c : face->corners) {
        Vertex* v = c.vertex;
        if (v != h && v->isChanged() && work.piercedFace(v->tag) == n) {
            chain.append(v);
            return;
        }
    }
}

} // namespace

void traceBooleanCurves(BooleanSide& side, BooleanWork& work)
{
    InnerShape& mesh = *side.mesh;
    for (int i = 0; i < mesh.faces.count; i++)
        mesh.faces.data[i]->mark = i;

    GrowArray<Vertex*> chain;
    // A face that was cut is traced again at once for further curves (where the walk would
    // otherwise meet it again at the end of the list); its new piece went to the list's end.
    // Every cut joins two border hits of the face that were not neighbours, so each face
    // leaves the walk after a number of cuts bounded by its corners.
    int position = 0;
    while (position < mesh.faces.count) {
        Face* face = mesh.faces.data[position];
        bool cut = false;
        if (face->corners.count >= 4 && face->mark >= 0 && face->mark < side.parentCount) {
            GrowArray<int>& inner = side.faceHits[size_t(face->mark)];
            for (int c = 0; c < face->corners.count && !cut; c++) {
                Vertex* h = face->corners.data[c].vertex;
                if (!h->isChanged())
                    continue;
                followCurve(face, h, inner, work, chain);
                if (chain.count < 2)
                    continue;
                face->index = position;
                Face* piece = mesh.splitFaceAtPoints(chain, face);
                if (piece) {
                    piece->mark = face->mark;
                    cut = true;
                }
            }
        }
        if (!cut)
            position++;
    }
}

void closeBooleanLoops(BooleanSide& side, BooleanWork& work)
{
    InnerShape& mesh = *side.mesh;
    // The pieces of each parent triangle, gathered when the first loop needs them.
    std::vector<GrowArray<Face*>> pieces;
    GrowArray<Vertex*> loop;

    for (int j = 0; j < side.parentCount; j++) {
        GrowArray<int>& left = side.faceHits[size_t(j)];
        while (left.count > 0) {
            const int first = left.last();
            left.count--;
            loop.count = 0;
            loop.append(work.hits.data[first]);
            Face* n = work.firstEdgeFace(first);
            for (;;) {
                const int at = hitAlong(left, n, work);
                if (at < 0)
                    break;
                const int k = left.data[at];
                left.removeAt(at);
                loop.append(work.hits.data[k]);
                n = work.faceAcross(k, n);
            }
            // Only a curve that came back round to the first hit's other triangle is closed;
            // the rest of a curve that could not be followed is left alone.
            if (loop.count < 3 || n != work.secondEdgeFace(first))
                continue;

            if (pieces.empty()) {
                pieces.resize(size_t(side.parentCount));
                for (Face* f : mesh.faces)
                    if (f->mark >= 0 && f->mark < side.parentCount)
                        pieces[size_t(f->mark)].append(f);
            }
            Face* holder = nullptr;
            for (Face* f : pieces[size_t(j)]) {
                if (f->containsPoint(*loop.data[0])) {
                    holder = f;
                    break;
                }
            }
            if (!holder)
                continue;

            // The loop face faces the way its holder does; the hole ring runs the other way,
            // so each loop edge is run once in each direction.
            Point3D sum(0, 0, 0);
            for (int i = 0; i < loop.count; i++)
                sum = sum + Point3D::cross(*loop.data[i], *loop.data[(i + 1) % loop.count]);
            if (Point3D::dot(sum, holder->normal) < 0.0f)
                std::reverse(loop.begin(), loop.end());

            const int count = loop.count;
            Face* fill = new Face();
            fill->mark = -1;
            Face ring;
            PointerArray<Edge> made;
            made.reserve(count);
            for (int i = 0; i < count; i++) {
                Edge* e = new Edge(loop.data[i], loop.data[(i + 1) % count]);
                e->faces.append(holder);
                e->faces.append(fill);
                mesh.edges.append(e);
                made.append(e);
                fill->appendCorner(loop.data[i], e);
                mesh.vertices.append(loop.data[i]);
            }
            // Backwards: corner i of the ring is loop point count-1-i, leading to the one before.
            for (int i = count - 1; i >= 0; i--)
                ring.appendCorner(loop.data[i], made.data[(i + count - 1) % count]);
            holder->holes.append(ring);
            fill->computeNormal();
            mesh.faces.append(fill);
            side.loopFaces.append(fill);
        }
    }
}
