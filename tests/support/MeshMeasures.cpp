/*
 * Finds faults in a whole mesh and measures its volume. Both checks walk the edge list, stop at
 * the first bad edge and return its description, or an empty string when there is none. The
 * orientation check passes over edges without exactly two faces, so a test of a solid needs the
 * closedness check as well.
 */
#include "support/MeshMeasures.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"

#include <sstream>

namespace {

// +1 for each ring corner running along the edge from end1 to end2, -1 for each running back.
int runningSum(const Edge* e)
{
    int sum = 0;
    for (const Face* f : e->faces) {
        for (int r = 0; r <= f->holes.count; r++) {
            const GrowArray<FaceCorner>& ring = r == 0 ? f->corners : f->holes.data[r - 1].corners;
            for (int k = 0; k < ring.count; k++) {
                if (ring.data[k].edge != e)
                    continue;
                // Two faces running the edge in opposite directions give 1 - 1 = 0; running it the
                // same way they give 2 or -2.
                sum += ring.data[k].vertex == e->end1 ? 1 : -1;
            }
        }
    }
    return sum;
}

std::string describe(const Edge* e, const char* what)
{
    std::ostringstream s;
    s << "edge (" << e->end1->x << ", " << e->end1->y << ", " << e->end1->z << ") - (" << e->end2->x << ", "
      << e->end2->y << ", " << e->end2->z << ") " << what << " (" << e->faces.count << " faces)";
    return s.str();
}

} // namespace

std::string closednessFault(const InnerShape& mesh)
{
    for (const Edge* e : mesh.edges)
        if (e->faces.count != 2)
            return describe(e, "is not shared by two faces");
    return std::string();
}

std::string orientationFault(const InnerShape& mesh)
{
    for (const Edge* e : mesh.edges)
        if (e->faces.count == 2 && runningSum(e) != 0)
            return describe(e, "is run the same way by both faces");
    return std::string();
}

double enclosedVolume(InnerShape& mesh)
{
    GrowArray<int> triples;
    mesh.triangleIndices(triples);
    double sum = 0.0;
    for (int t = 0; t + 2 < triples.count; t += 3) {
        const Vertex* a = mesh.vertices.data[triples.data[t]];
        const Vertex* b = mesh.vertices.data[triples.data[t + 1]];
        const Vertex* c = mesh.vertices.data[triples.data[t + 2]];
        double cx = double(b->y) * c->z - double(b->z) * c->y;
        double cy = double(b->z) * c->x - double(b->x) * c->z;
        double cz = double(b->x) * c->y - double(b->y) * c->x;
        // Six times the signed volume of the tetrahedron between the origin and the triangle:
        // (1,0,0), (0,1,0), (0,0,1) adds 1, which the final division turns into 1/6.
        sum += double(a->x) * cx + double(a->y) * cy + double(a->z) * cz;
    }
    return sum / 6.0;
}
