// The shape side of rebuilding the levels after a topology edit.
#include "Shapes/Shape.h"

#include "Shapes/LevelRegionAttributes.h"
#include "Shapes/LevelUpdateState.h"
#include "Shapes/LevelUpkeepClock.h"

void Shape::rebuildLevels()
{
    LevelUpkeepClock upkeep;
    levels.updateAfterEdit();
    carryAttributesAfterUpdate(*this);
}

void carryAttributesAfterUpdate(Shape& shape)
{
    const LevelUpdateState& state = levelUpdateState(shape.levels);
    if (!state.onlyRegion) {
        shape.carryAttributesToLevels();
        return;
    }
    // Only the region's descendants are new or moved: the rest of every level holds what it
    // was given before.
    propagateHiddenOverRegion(shape, state.region);
    shape.rebuildFastDrawArrays();
    propagateUVsOverRegion(shape, state.region);
    if (shape.isSymmetryOn())
        shape.syncSymmetryToLevels();
}

// What the levels take from the cage once their meshes have changed: hidden bits, fast
// arrays, texture coordinates and, under live symmetry, the partners.
void Shape::carryAttributesToLevels()
{
    LevelUpkeepClock upkeep;
    propagateHidden();
    rebuildFastDrawArrays();
    propagateUVsToLevels();
    if (isSymmetryOn())
        syncSymmetryToLevels();
}

void Shape::refreshAfterEdit(bool positions)
{
    const bool regionDone = levels.regionRefreshedAt >= 0 && levels.regionRefreshedAt == changeCount() &&
                            effectiveShadingMode() == shadingMode();
    levels.regionRefreshedAt = -1;
    if (!regionDone)
        refresh(true, positions, -1);
}

void Shape::rebuildLevelsIfDirty()
{
    LevelUpkeepClock upkeep;
    const bool rebuilding = levels.levelsDirty;
    levels.rebuildAllIfDirty();
    // A full rebuild replaces every level element: they take the cage's attributes again.
    if (rebuilding)
        carryAttributesToLevels();
    dropImperfectDrawArrays();
}
