// Live symmetry of a shape: the cage's pairing and mode carried to every level.
#include "Shapes/Shape.h"

#include "Base/Face.h"
#include "Base/Vertex.h"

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

// Whether some vertex or face links to a partner the mesh no longer lists. Writes the
// vertex and face marks.
bool linksLeaveMesh(InnerShape& mesh)
{
    const int here = getUniqueLargeInt();
    for (Vertex* v : mesh.vertices)
        v->mark = here;
    for (Face* f : mesh.faces)
        f->mark = here;
    for (const Vertex* v : mesh.vertices)
        if (v->partner && v->partner->mark != here)
            return true;
    for (const Face* f : mesh.faces)
        if (f->partner && f->partner->mark != here)
            return true;
    return false;
}

} // namespace

void Shape::setSymmetryMode(bool on)
{
    // Edits made while symmetry was off did not keep the links: a delete leaves survivors
    // linked to vertices and faces it took, which the next mirrored edit would build on.
    // Such links are dropped by pairing afresh across the plane; links that are all still
    // in the mesh (set up, or read from a file) stay as they are.
    const bool switchingOn = on && !isSymmetryOn();
    setSymmetryOn(on);
    if (switchingOn && linksLeaveMesh(*this))
        InnerShape::reapplySymmetry();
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
