#pragma once
// DXF drawing exchange (option group 100002, "Dxf Options"): polygons as 3DFACE entities
// or one polyface-mesh POLYLINE per object, loose edges as LINE entities. DXF is Z-up:
// a point (x, y, z) is written as (x, -z, y) and read back the other way round.
#include "Base/GrowString.h"
#include "Files/SceneAdditions.h"

struct SceneManagers;

constexpr int dxfOptionsGroup = 100002;

// The dispatcher's rows.
bool saveDxfFile(const GrowString& path, SceneManagers& managers, bool selectedOnly, GrowString* reason);
SceneReadResult loadDxfFile(const GrowString& path, SceneManagers& managers, SceneAdditions& additions);
