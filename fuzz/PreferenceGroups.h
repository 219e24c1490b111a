#pragma once
// The preference entries' clean-up between inputs: groups a file made for ids of its own go
// again, so runs do not pile up.

#include "Base/GrowArray.h"
#include "Base/PrefGroup.h"

inline void dropPreferenceGroupsFrom(GrowArray<PrefGroup*>& groups, int builtGroups)
{
    for (int i = builtGroups; i < groups.count; i++) {
        groups[i]->deleteItems();
        delete groups[i];
    }
    while (groups.count > builtGroups)
        groups.removeAt(groups.count - 1);
}
