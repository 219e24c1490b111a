// After a boolean, edges and slivers that the vanishing move of the tool made thin shrink to
// nothing: edges whose ends meet once the move is gone, and faces folded flat between them.
// Their ends become one vertex, and a ring that loses its area on the way loses those corners:
//
//   a --- b        a,b'  ---      ring a b b' a' ... becomes a b ...: the sliver between
//   |     |   ->                  a-b and a'-b' goes, and the faces beside it meet.
//   a' -- b'
#include "Mesh/BooleanWork.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

int findRoot(std::vector<int>& parent, int i)
{
    while (parent[size_t(i)] != i) {
        parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        i = parent[size_t(i)];
    }
    return i;
}

// The ring with every vertex replaced by the one it became, repeats and spikes (a b a)
// taken out; false when fewer than three corners are left. A ring that changes loses its
// corners' edges, which the rebuild then finds.
bool weldRing(GrowArray<FaceCorner>& ring, const std::vector<Vertex*>& becomes)
{
    bool changed = false;
    for (FaceCorner& c : ring) {
        Vertex* v = becomes[size_t(c.vertex->mark)];
        changed = changed || v != c.vertex;
    }
    if (!changed)
        return ring.count >= 3;
    GrowArray<FaceCorner> kept;
    auto same = [&](int i, int j) { return kept.data[i].vertex == kept.data[j].vertex; };
    for (FaceCorner c : ring) {
        c.vertex = becomes[size_t(c.vertex->mark)];
        c.edge = nullptr;
        kept.append(c);
        // Fold back what the last corner undoes: a repeat, or the tip of a spike.
        for (bool folded = true; folded;) {
            folded = false;
            const int n = kept.count;
            if (n >= 2 && same(n - 1, n - 2)) {
                kept.count--;
                folded = true;
            } else if (n >= 3 && same(n - 1, n - 3)) {
                kept.count -= 2;
                folded = true;
            }
        }
    }
    // The same across the ring's start.
    for (bool folded = true; folded && kept.count >= 2;) {
        folded = false;
        const int n = kept.count;
        if (same(0, n - 1)) {
            kept.count--;
            folded = true;
        } else if (n >= 3 && same(1, n - 1)) {
            // ... a | x, a, ...: the spike tip x at the start.
            for (int i = 0; i + 2 < n; i++)
                kept.data[i] = kept.data[i + 2];
            kept.count -= 2;
            folded = true;
        } else if (n >= 3 && same(0, n - 2)) {
            kept.count -= 2;
            folded = true;
        }
    }
    if (kept.count < 3)
        return false;
    ring = kept;
    return true;
}


// The ring of face that runs from a straight to b; null when none does.
GrowArray<FaceCorner>* ringRunning(Face* face, const Vertex* a, const Vertex* b, int& at)
{
    auto search = [&](GrowArray<FaceCorner>& ring) {
        for (int i = 0; i < ring.count; i++) {
            if (ring.data[i].vertex == a && ring.data[(i + 1) % ring.count].vertex == b) {
                at = i;
                return true;
            }
        }
        return false;
    };
    if (search(face->corners))
        return &face->corners;
    for (Face& hole : face->holes)
        if (search(hole.corners))
            return &hole.corners;
    return nullptr;
}

// A corner b whose ring comes in from a and goes back out towards a (a, b, c on one line,
// a and c on the same side of b) folds the ring over itself: the nearer of a and c lies on
// the other's side, which the face beyond that side does not know. The corner goes, and the
// face beyond the longer side gets the nearer point:
//
//   a <------ b        ring ... a b c ...  becomes  ... a c ...
//   c ------------>    the face across b-c (running c b) becomes c a b
//
// Repeated until no ring folds. Each step keeps the number of corners but shortens the rings'
// sides in all by at least twice the nearer side less four times its distance from the line
// (|ac| <= |bc| - |ab| + 2 off, and both rings give up b-c for a-c), so it ends when the
// nearer side is longer than three reaches (foldsAt).
// Whether ring folds over itself at corner i (see unfoldRings); aNearer says whether the
// corner before it is the nearer neighbour.
bool foldsAt(const GrowArray<FaceCorner>& ring, int i, float reach, bool& aNearer)
{
    const Vertex* a = ring.data[(i + ring.count - 1) % ring.count].vertex;
    const Vertex* b = ring.data[i].vertex;
    const Vertex* c = ring.data[(i + 1) % ring.count].vertex;
    const Point3D ba = *a - *b, bc = *c - *b;
    const float la = ba.length(), lc = bc.length();
    // A nearer side within a few reaches is a collapsed edge, not a fold: moving its end across
    // need not shorten anything, and two faces can then hand a corner back and forth for ever.
    if (Point3D::dot(ba, bc) <= 0.0f || std::min(la, lc) <= 3.0f * reach)
        return false;
    // The nearer end's distance from the line through b and the farther one.
    const float off = la <= lc ? Point3D::cross(ba, bc).length() / lc : Point3D::cross(ba, bc).length() / la;
    if (off > reach)
        return false;
    aNearer = la <= lc;
    return true;
}

// Whether some ring of the mesh folds anywhere.
bool anyRingFolds(const InnerShape& mesh, float reach)
{
    bool aNearer = false;
    auto folds = [&](const GrowArray<FaceCorner>& ring) {
        for (int i = 0; i < ring.count && ring.count >= 3; i++)
            if (foldsAt(ring, i, reach, aNearer))
                return true;
        return false;
    };
    for (const Face* f : mesh.faces) {
        if (folds(f->corners))
            return true;
        for (const Face& hole : f->holes)
            if (folds(hole.corners))
                return true;
    }
    return false;
}

// The length of every ring side, hole rings too.
double ringLength(const InnerShape& mesh)
{
    double length = 0.0;
    auto add = [&](const GrowArray<FaceCorner>& ring) {
        for (int i = 0; i < ring.count; i++)
            length += double((*ring.data[(i + 1) % ring.count].vertex - *ring.data[i].vertex).length());
    };
    for (const Face* f : mesh.faces) {
        add(f->corners);
        for (const Face& hole : f->holes)
            add(hole.corners);
    }
    return length;
}

// Whether some ring changed; stuck says the rings stopped getting shorter, which would
// have them change for ever.
bool unfoldRings(InnerShape& mesh, float reach, bool& stuck)
{
    bool changed = false;
    stuck = false;
    double length = 0.0;
    for (bool again = true; again;) {
        again = false;
        // Most results fold nowhere: then the table of who runs which side is not needed.
        if (!anyRingFolds(mesh, reach)) {
            mesh.faces.compact([](Face* f) { return f->corners.count >= 3; });
            for (Face* f : mesh.faces)
                f->holes.compact([](Face& hole) { return hole.corners.count >= 3; });
            break;
        }
        // Every step of the last pass took off more than two reaches; a pass that did not
        // would have the rings go round for ever.
        const double now = ringLength(mesh);
        if (changed && now > length - double(reach)) {
            stuck = true;
            break;
        }
        length = now;
        // Who runs each side, for this pass; a face changed in this pass waits for the next.
        std::map<std::pair<const Vertex*, const Vertex*>, Face*> runs;
        auto note = [&](Face* f, const GrowArray<FaceCorner>& ring) {
            for (int i = 0; i < ring.count; i++) {
                const Vertex* from = ring.data[i].vertex;
                const Vertex* to = ring.data[(i + 1) % ring.count].vertex;
                runs[std::make_pair(from, to)] = f;
            }
        };
        for (Face* f : mesh.faces) {
            note(f, f->corners);
            for (const Face& hole : f->holes)
                note(f, hole.corners);
        }
        const int touched = getUniqueLargeInt();
        auto unfoldIn = [&](Face* f, GrowArray<FaceCorner>& ring) {
            for (int i = 0; i < ring.count && ring.count >= 3; i++) {
                Vertex* a = ring.data[(i + ring.count - 1) % ring.count].vertex;
                Vertex* b = ring.data[i].vertex;
                Vertex* c = ring.data[(i + 1) % ring.count].vertex;
                bool aNearer = false;
                if (!foldsAt(ring, i, reach, aNearer))
                    continue;
                // The face across the longer side, and where its ring runs that side.
                auto found = aNearer ? runs.find(std::pair<const Vertex*, const Vertex*>(c, b))
                                     : runs.find(std::pair<const Vertex*, const Vertex*>(b, a));
                if (found == runs.end() || found->second->mark == touched || found->second == f)
                    continue;
                Face* across = found->second;
                int at = -1;
                GrowArray<FaceCorner>* other = aNearer ? ringRunning(across, c, b, at) : ringRunning(across, b, a, at);
                if (!other)
                    continue;
                FaceCorner inserted = other->data[at];
                inserted.vertex = aNearer ? a : c;
                inserted.edge = nullptr;
                other->data[at].edge = nullptr;
                other->append(inserted);
                for (int k = other->count - 1; k > at + 1; k--)
                    other->data[k] = other->data[k - 1];
                other->data[at + 1] = inserted;
                ring.removeAt(i);
                ring.data[(i + ring.count - 1) % ring.count].edge = nullptr;
                f->mark = touched;
                across->mark = touched;
                changed = true;
                again = true;
                return;
            }
        };
        for (Face* f : mesh.faces) {
            if (f->mark == touched)
                continue;
            unfoldIn(f, f->corners);
            for (Face& hole : f->holes)
                if (f->mark != touched)
                    unfoldIn(f, hole.corners);
        }
        // Rings that folded down to a line hold nothing.
        mesh.faces.compact([](Face* f) { return f->corners.count >= 3; });
        for (Face* f : mesh.faces)
            f->holes.compact([](Face& hole) { return hole.corners.count >= 3; });
    }
    return changed;
}

} // namespace

static void weldVertices(InnerShape& mesh, std::vector<int>& parent);

bool weldCollapsedEdges(InnerShape& mesh)
{
    if (mesh.vertices.count == 0)
        return true;
    Point3D lo = *mesh.vertices.data[0], hi = lo;
    for (const Vertex* v : mesh.vertices) {
        lo.set(std::min(lo.x, v->x), std::min(lo.y, v->y), std::min(lo.z, v->z));
        hi.set(std::max(hi.x, v->x), std::max(hi.y, v->y), std::max(hi.z, v->z));
    }
    const Point3D size = hi - lo;
    // A few units of float rounding of the largest coordinate span: the cut points that
    // meet once the move is gone come from different triangles and may round apart.
    const float reach = 1e-6f * std::max(size.x, std::max(size.y, size.z));

    std::vector<int> parent(size_t(mesh.vertices.count));
    for (int i = 0; i < mesh.vertices.count; i++) {
        mesh.vertices.data[i]->mark = i;
        parent[size_t(i)] = i;
    }
    bool welded = false;
    for (const Edge* e : mesh.edges) {
        if ((*e->end1 - *e->end2).length() > reach)
            continue;
        const int a = findRoot(parent, e->end1->mark), b = findRoot(parent, e->end2->mark);
        if (a != b) {
            parent[size_t(std::max(a, b))] = std::min(a, b);
            welded = true;
        }
    }
    if (welded)
        weldVertices(mesh, parent);
    bool stuck = false;
    const bool unfolded = unfoldRings(mesh, reach, stuck);
    if (!welded && !unfolded)
        return true;
    mesh.bumpChangeCount();
    mesh.rebuildEdges(false);
    // Edges only the removed faces held go.
    mesh.edges.compact([](Edge* e) { return e->faces.count > 0; });
    return !stuck;
}

static void weldVertices(InnerShape& mesh, std::vector<int>& parent)
{
    std::vector<Vertex*> becomes(size_t(mesh.vertices.count));
    for (int i = 0; i < mesh.vertices.count; i++)
        becomes[size_t(i)] = mesh.vertices.data[findRoot(parent, i)];

    // Two edges that come to join one pair are one edge; it divides faces for the
    // triangulation only when both did.
    std::map<std::pair<Vertex*, Vertex*>, bool> diagonal;
    mesh.edges.compact([&](Edge* e) {
        e->end1 = becomes[size_t(e->end1->mark)];
        e->end2 = becomes[size_t(e->end2->mark)];
        if (e->end1 == e->end2)
            return false;
        const auto key = std::minmax(e->end1, e->end2);
        auto found = diagonal.find(key);
        if (found == diagonal.end())
            diagonal.emplace(key, e->isDiagonal());
        else
            found->second = found->second && e->isDiagonal();
        return true;
    });
    for (Edge* e : mesh.edges)
        e->setDiagonal(diagonal[std::minmax(e->end1, e->end2)]);

    mesh.faces.compact([&](Face* f) {
        if (!weldRing(f->corners, becomes))
            return false;
        f->holes.compact([&](Face& hole) { return weldRing(hole.corners, becomes); });
        return true;
    });
    mesh.vertices.compact([&](Vertex* v) { return becomes[size_t(v->mark)] == v; });
}
