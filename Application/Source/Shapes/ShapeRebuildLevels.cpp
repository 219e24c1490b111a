// The shape side of rebuilding the levels after a topology edit.
#include "Shapes/Shape.h"

void Shape::rebuildLevels()
{
    levels.updateAfterEdit();
    propagateHidden();
    rebuildFastDrawArrays();
    propagateUVsToLevels();
    if (isSymmetryOn())
        syncSymmetryToLevels();
}

void Shape::rebuildLevelsIfDirty() { levels.rebuildAllIfDirty(); }
