#pragma once
// One remembered change count of a mesh. A user of the mesh (a texture layout, a cache)
// stores the mesh's count under its own key and later asks whether the mesh changed since.

#include <cstdint>

struct ChangeStamp {
    int32_t changeCount = 0;
    int32_t key = 0;
};
