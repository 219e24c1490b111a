// Live symmetry of a shape: the cage's pairing and mode carried to every level.
#include "Shapes/Shape.h"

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
