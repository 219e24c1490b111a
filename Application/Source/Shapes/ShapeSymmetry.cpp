// Live symmetry of a shape: the cage's pairing and mode carried to every level.
#include "Shapes/Shape.h"

#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/SymmetryLinks.h"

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

void Shape::setSymmetryMode(bool on)
{
    // Links left stale while symmetry was off are made again before it comes on.
    if (on)
        keepSymmetryLinksCurrent(*this);
    setSymmetryOn(on);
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
