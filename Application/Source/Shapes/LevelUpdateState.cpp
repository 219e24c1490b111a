/*
 * Holds one state per stack, in a map keyed by the stack's address and filled on first lookup.
 */
#include "Shapes/LevelUpdateState.h"

#include <unordered_map>

namespace {

std::unordered_map<const SubdivisionLevels*, LevelUpdateState>& states()
{
    static std::unordered_map<const SubdivisionLevels*, LevelUpdateState> all;
    return all;
}

} // namespace

// Adding other stacks does not move an entry, so the reference holds until this stack is
// forgotten.
LevelUpdateState& levelUpdateState(const SubdivisionLevels& stack) { return states()[&stack]; }

void forgetLevelUpdateState(const SubdivisionLevels& stack) { states().erase(&stack); }
