// Live symmetry of a shape: the cage's pairing and mode carried to every level.
#include "Shapes/Shape.h"

#include "Base/Face.h"
#include "Base/Vertex.h"

#include <algorithm>
#include <vector>

void Shape::syncSymmetryToLevels()
{
    levels.propagateSymmetryPartners(faces);
    GrowArray<InnerShape*> meshes;
    collectLevelMeshes(meshes);
    const bool on = isSymmetryOn();
    for (InnerShape* mesh : meshes) {
        if (mesh == this)
            continue;
        mesh->setSymmetryOn(on);
        mesh->setMirrorPlane(mirror);
    }
}

namespace {

// Whether some element of the list links to a partner the list does not hold. The partners
// are compared as pointers, never read: one the mesh let go of may be back in its pool.
template <class T>
bool linksLeaveList(const PointerArray<T>& list)
{
    std::vector<const T*> held(list.begin(), list.end());
    std::sort(held.begin(), held.end());
    for (const T* t : list)
        if (t->partner && !std::binary_search(held.begin(), held.end(), static_cast<const T*>(t->partner)))
            return true;
    return false;
}

// Whether some vertex or face links to a partner the mesh no longer lists.
bool linksLeaveMesh(const InnerShape& mesh) { return linksLeaveList(mesh.vertices) || linksLeaveList(mesh.faces); }

} // namespace

// Edits made while symmetry was off did not keep the links: a delete leaves survivors
// linked to vertices and faces it took, which the next mirrored edit would build on, and
// which go back to their pools once the delete leaves the history. Such links are dropped
// by pairing afresh across the plane; links that are all still in the mesh (set up, or read
// from a file) stay as they are. The mode stays as it was.
void Shape::pairAfreshIfLinksLeaveMesh()
{
    if (!linksLeaveMesh(*this))
        return;
    const bool on = isSymmetryOn();
    setSymmetryOn(true);
    InnerShape::reapplySymmetry();
    setSymmetryOn(on);
}

void Shape::setSymmetryMode(bool on)
{
    const bool switchingOn = on && !isSymmetryOn();
    setSymmetryOn(on);
    if (switchingOn)
        pairAfreshIfLinksLeaveMesh();
    syncSymmetryToLevels();
}

void Shape::updateSymmetry(Vertex* point, Vertex* normal, Edge* seam, float tolerance)
{
    InnerShape::updateSymmetry(point, normal, seam, tolerance);
    syncSymmetryToLevels();
}

void Shape::reapplySymmetry()
{
    InnerShape::reapplySymmetry();
    syncSymmetryToLevels();
}
