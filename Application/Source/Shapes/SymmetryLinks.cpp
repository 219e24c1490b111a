// Whether a shape's symmetry links still name its own elements, and pairing it afresh when not.
#include "Shapes/SymmetryLinks.h"

#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"

#include <algorithm>
#include <vector>

bool symmetryLinksInMesh(const InnerShape& mesh)
{
    std::vector<const void*> named;
    for (const Vertex* v : mesh.vertices)
        if (v->partner && v->partner != v)
            named.push_back(v->partner);
    for (const Face* f : mesh.faces)
        if (f->partner && f->partner != f)
            named.push_back(f->partner);
    if (named.empty())
        return true;
    // Addresses only: reading a partner the mesh no longer lists may be a use after recycle.
    std::vector<const void*> held;
    held.reserve(size_t(mesh.vertices.count) + size_t(mesh.faces.count));
    for (const Vertex* v : mesh.vertices)
        held.push_back(v);
    for (const Face* f : mesh.faces)
        held.push_back(f);
    std::sort(held.begin(), held.end());
    for (const void* p : named)
        if (!std::binary_search(held.begin(), held.end(), p))
            return false;
    return true;
}

void keepSymmetryLinksCurrent(Shape& shape)
{
    if (symmetryLinksInMesh(shape))
        return;
    // A delete leaves survivors linked to what it took, which a mirrored edit or a restore
    // would build on: the links are worked out again on the plane the shape has. Under live
    // symmetry too: an undo can bring back a link to an element the shape no longer holds,
    // and the writers follow the links they find.
    shape.updateSymmetry(nullptr, nullptr, nullptr, 0.0f);
}
