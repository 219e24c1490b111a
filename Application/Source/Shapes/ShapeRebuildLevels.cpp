// The shape side of rebuilding the levels after a topology edit.
#include "Shapes/Shape.h"

void Shape::rebuildLevels()
{
    levels.updateAfterEdit();
    carryAttributesToLevels();
}

// What the levels take from the cage once their meshes have changed: hidden bits, fast
// arrays, texture coordinates and, under live symmetry, the partners.
void Shape::carryAttributesToLevels()
{
    propagateHidden();
    rebuildFastDrawArrays();
    propagateUVsToLevels();
    if (isSymmetryOn())
        syncSymmetryToLevels();
}

void Shape::rebuildLevelsIfDirty()
{
    const bool rebuilding = levels.levelsDirty;
    levels.rebuildAllIfDirty();
    // A full rebuild replaces every level element: they take the cage's attributes again.
    if (rebuilding)
        carryAttributesToLevels();
    dropImperfectDrawArrays();
}
