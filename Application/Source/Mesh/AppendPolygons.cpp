// Appending a batch of polygons. The first one goes in the plain way, which leaves its
// corners and edges agreeing and each vertex pair with one edge. From there each further
// polygon needs only what appendPolygon's passes would find near it, kept for the batch's
// vertices: the faces through them, whether the mesh lists them, the edges between them.
#include "Mesh/AppendPolygons.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/InnerShapeNormals.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace {

class BatchNeighbourhood {
public:
    BatchNeighbourhood(InnerShape& mesh, const GrowArray<GrowArray<Vertex*>>& lists, int from) : mesh(mesh)
    {
        for (int k = from; k < lists.count; k++)
            for (Vertex* v : lists.data[k])
                around.emplace(v, Around());
        for (Vertex* v : mesh.vertices) {
            auto found = around.find(v);
            if (found != around.end())
                found->second.listed = true;
        }
        for (Face* f : mesh.faces) {
            if (f->corners.count == 0)
                cornerless = true;
            for (const FaceCorner& c : f->corners) {
                auto found = around.find(c.vertex);
                if (found != around.end())
                    found->second.faces.push_back(f);
            }
        }
        // After a rebuild each pair has one edge; the first listed would win anyway.
        for (Edge* e : mesh.edges)
            if (around.count(e->end1) && around.count(e->end2))
                pairs.emplace(pairOf(e->end1, e->end2), e);
    }

    // A face the list spans has every outer corner among the list's vertices, so it is among
    // the faces through them; a face without corners is spanned by any list.
    bool someFaceIsSpanned(const GrowArray<Vertex*>& list) const
    {
        if (cornerless)
            return true;
        const int stamp = getUniqueLargeInt();
        for (Vertex* v : list)
            v->mark = stamp;
        for (Vertex* v : list) {
            for (const Face* f : around.at(v).faces) {
                bool spanned = true;
                for (const FaceCorner& c : f->corners) {
                    if (c.vertex->mark != stamp) {
                        spanned = false;
                        break;
                    }
                }
                if (spanned)
                    return true;
            }
        }
        return false;
    }

    // The new face and its vertices joined to the lists, with what the edge rebuild would
    // do for it alone: each corner takes its pair's edge (a new one appended, in corner
    // order, for a pair without), the face goes last in those edges' face lists, and their
    // boundary bits follow their face counts. The rest of the mesh is as the rebuild leaves it.
    Face* appendRingFace(const GrowArray<Vertex*>& ring)
    {
        for (Vertex* v : ring) {
            Around& a = around.at(v);
            if (!a.listed) {
                a.listed = true; // a vertex repeated in the ring joins once
                mesh.vertices.append(v);
            }
        }
        Face* face = new Face();
        for (Vertex* v : ring)
            face->appendVertex(v);
        mesh.faces.append(face);
        const int n = face->corners.count;
        for (int k = 0; k < n; k++) {
            FaceCorner& c = face->corners.data[k];
            Vertex* next = face->corners.data[(k + 1) % n].vertex;
            Edge*& e = pairs[pairOf(c.vertex, next)];
            if (!e) {
                e = new Edge(c.vertex, next);
                mesh.edges.append(e);
            }
            e->faces.append(face);
            c.edge = e;
            around.at(c.vertex).faces.push_back(face);
        }
        for (FaceCorner& c : face->corners)
            c.edge->setBoundary(c.edge->faces.count <= 1);
        return face;
    }

private:
    struct Around {
        bool listed = false;
        std::vector<Face*> faces;
    };
    using Pair = std::pair<const Vertex*, const Vertex*>;
    struct PairHash {
        size_t operator()(const Pair& p) const
        {
            return std::hash<const Vertex*>()(p.first) * 31u ^ std::hash<const Vertex*>()(p.second);
        }
    };
    static Pair pairOf(const Vertex* a, const Vertex* b) { return a < b ? Pair(a, b) : Pair(b, a); }

    InnerShape& mesh;
    std::unordered_map<const Vertex*, Around> around;
    std::unordered_map<Pair, Edge*, PairHash> pairs;
    bool cornerless = false;
};

} // namespace

void appendPolygons(InnerShape& mesh, const GrowArray<GrowArray<Vertex*>>& lists)
{
    int k = 0;
    while (k < lists.count) {
        const int before = mesh.faces.count;
        mesh.InnerShape::appendPolygon(lists.data[k++]);
        if (mesh.faces.count != before && !mesh.isSymmetryOn())
            break;
    }
    if (k == lists.count)
        return;

    BatchNeighbourhood batch(mesh, lists, k);
    bool appended = false;
    GrowArray<Vertex*> ring;
    for (; k < lists.count; k++) {
        mesh.bumpChangeCount();
        if (!polygonRing(lists.data[k], ring) || batch.someFaceIsSpanned(ring))
            continue;
        Face* face = batch.appendRingFace(ring);
        orientAppendedFace(mesh, face);
        face->computeNormal();
        GrowArray<Face*> created;
        created.append(face);
        mesh.fillRegionTextureCoordinates(created);
        appended = true;
    }
    if (!appended)
        return;
    // What the last polygon's rebuild, refresh and symmetry update would have left.
    mesh.renumberElements();
    mesh.refresh(true, false, -1);
    mesh.reapplySymmetry();
}
