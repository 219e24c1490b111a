/*
 * Turns raw vertices, faces and edges into a finished mesh, or into an empty one when the numbers
 * went bad. A caller first tests its parameters and size, then appends elements in the order the
 * lists should keep, and ends with one of three finish functions. These differ in the topology
 * step and the refresh flags and share their last steps. Positions are tested before topology and
 * refresh run, then once more after the axes and texture coordinates are set.
 */
#include "Shapes/PrimitiveConstruction.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Shapes/FaceBudget.h"
#include "Shapes/PlanarTextureCoordinates.h"

#include <cmath>

namespace PrimitiveBuild {

bool allFinite(std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

bool fitsBudget(double faces, double vertices, double edges)
{
    double largest = faces;
    if (vertices > largest)
        largest = vertices;
    if (edges > largest)
        largest = edges;
    // Negated so that a NaN face count, which neither comparison above can replace, is refused.
    // The upper bound also comes before the cast, which is only defined for values int64_t can
    // hold. With 100 faces, 121 vertices and 220 edges the budget is asked for 220.
    if (!(largest >= 0.0) || largest > double(maxLevelFaces))
        return false;
    return newLevelFits(int64_t(largest));
}

Vertex* addVertex(InnerShape& mesh, float x, float y, float z)
{
    Vertex* v = new Vertex(x, y, z);
    mesh.vertices.append(v);
    return v;
}

Vertex* addCopy(InnerShape& mesh, const Vertex* v)
{
    Vertex* copy = new Vertex(*v);
    mesh.vertices.append(copy);
    return copy;
}

Face* addFace(InnerShape& mesh, std::initializer_list<Vertex*> corners)
{
    Face* f = new Face();
    for (Vertex* v : corners)
        f->appendVertex(v);
    mesh.faces.append(f);
    return f;
}

Face* addFace(InnerShape& mesh, const GrowArray<Vertex*>& corners)
{
    Face* f = new Face();
    for (Vertex* v : corners)
        f->appendVertex(v);
    mesh.faces.append(f);
    return f;
}

Edge* addEdge(InnerShape& mesh, Vertex* a, Vertex* b)
{
    Edge* e = new Edge(a, b);
    mesh.edges.append(e);
    return e;
}

namespace {
bool isFinite(const Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
} // namespace

bool hasFinitePositions(const InnerShape& mesh)
{
    for (const Vertex* v : mesh.vertices)
        if (!isFinite(*v))
            return false;
    return isFinite(mesh.pivot());
}

void discard(InnerShape& mesh, const char* name)
{
    mesh.clearElements();
    mesh.name = name;
    // The pivot is zeroed too, because hasFinitePositions tests it: a NaN left there would make
    // the emptied mesh fail again.
    mesh.pivot().set(0.0f, 0.0f, 0.0f);
}

bool keepIfFinite(InnerShape& mesh, const char* name)
{
    if (hasFinitePositions(mesh))
        return true;
    discard(mesh, name);
    return false;
}

int ProfileSlots::borderSlot(const Vertex* v) const
{
    const int i = v->index;
    // The index is only a hint. A vertex outside the profile lists may carry any number, so the
    // range test guards the read and the pointer comparison decides.
    return i >= 0 && i < border.count && border.data[i] == v ? i : -1;
}

int ProfileSlots::innerSlot(const Vertex* v) const
{
    // Undoes the -1 - k encoding: index -1 gives slot 0 and -3 gives slot 2. A negative index also
    // guarantees that k is not negative.
    const int k = -1 - v->index;
    return v->index < 0 && k < inner.count && inner.data[k] == v ? k : -1;
}

void addProfileCaps(InnerShape& mesh, const InnerShape& profile, const ProfileSlots& slots,
                    const GrowArray<Vertex*>& lowBorder, const GrowArray<Vertex*>& lowInner,
                    const GrowArray<Vertex*>& highBorder, const GrowArray<Vertex*>& highInner, bool turnLow)
{
    for (const Face* f : profile.faces) {
        GrowArray<Vertex*> low, high;
        for (const FaceCorner& c : f->corners) {
            const int b = slots.borderSlot(c.vertex), k = b < 0 ? slots.innerSlot(c.vertex) : -1;
            // Stopping early leaves low shorter than the face's corner list, which is how the test
            // after the loop recognises a face to skip.
            if (b < 0 && k < 0)
                break;
            low.append(b >= 0 ? lowBorder.data[b] : lowInner.data[k]);
            high.append(b >= 0 ? highBorder.data[b] : highInner.data[k]);
        }
        if (low.count != f->corners.count || low.count < 3)
            continue;
        Face* lowFace = addFace(mesh, low);
        // Both caps start with the profile's winding, so exactly one is reversed to make them face
        // opposite ways.
        Face* highFace = addFace(mesh, high);
        (turnLow ? lowFace : highFace)->reverseWinding();
    }
}

namespace {
// The steps after the refresh, the same for every finish.
void placeAndCheck(InnerShape& mesh, const char* name)
{
    mesh.resetAxes();
    setUVsFromXYZ(mesh.faces);
    keepIfFinite(mesh, name);
}
} // namespace

void finishFromFaces(InnerShape& mesh, const char* name, bool positions)
{
    if (!keepIfFinite(mesh, name))
        return;
    mesh.finishTopology();
    mesh.refresh(true, positions, -1);
    placeAndCheck(mesh, name);
}

void finishWire(InnerShape& mesh, const char* name, bool recycleDuplicates)
{
    if (!keepIfFinite(mesh, name))
        return;
    mesh.rebuildEdges(recycleDuplicates);
    mesh.refresh(false, true, -1);
    placeAndCheck(mesh, name);
}

void finishAsBuilt(InnerShape& mesh, const char* name)
{
    if (!keepIfFinite(mesh, name))
        return;
    mesh.refresh(true, true, -1);
    placeAndCheck(mesh, name);
}

} // namespace PrimitiveBuild
