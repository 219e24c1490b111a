// Keeping the levels in step with the cage: numbering, refresh and the shading mode.
#include "Shapes/Shape.h"

#include "Shapes/LevelUpkeepClock.h"

#include <algorithm>

void Shape::renumberElements()
{
    InnerShape::renumberElements();
    for (int level = 1; level < levels.levelCount(); level++)
        if (InnerShape* mesh = levels.levels.data[level]->mesh)
            mesh->InnerShape::renumberElements();
}

void Shape::refresh(bool normals, bool positions, int mode)
{
    if (mode == -1)
        mode = effectiveShadingMode();
    // The cage's vertices are where the user put them: never recomputed.
    InnerShape::refresh(normals, false, mode);
    dropImperfectDrawArrays();
    // Right after a level update that refreshed its region, with nothing changed since, the
    // rest of every level is as it was: the edits that refresh the whole mesh after their
    // update need only the cage. The first refresh takes the note, so a later one (after
    // symmetry moved points, say) refreshes in full.
    const bool regionDone = levels.regionRefreshedAt >= 0 && levels.regionRefreshedAt == changeCount() &&
                            mode == shadingMode();
    levels.regionRefreshedAt = -1;
    if (regionDone)
        return; // the update refilled the fast arrays too
    // Levels above the display level are brought up to date when they are shown.
    const int top = std::min(levels.displayLevel, levels.highestLevel());
    LevelUpkeepClock upkeep(top >= 1);
    for (int level = 1; level <= top; level++)
        if (InnerShape* mesh = levels.levels.data[level]->mesh)
            mesh->refresh(normals, positions, mode);
    rebuildFastDrawArrays();
}

void Shape::setShadingMode(int mode)
{
    InnerShape::setShadingMode(mode);
    const int levelMode = effectiveShadingMode();
    for (int level = 1; level < levels.levelCount(); level++)
        if (InnerShape* mesh = levels.levels.data[level]->mesh)
            mesh->InnerShape::setShadingMode(levelMode);
    refresh(true, false, -1);
}
