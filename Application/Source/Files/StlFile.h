#pragma once
// STL, the stereolithography triangle format, ASCII and binary (option group 100004,
// "Stl Options"). The writer exports one solid of every exported shape's triangles,
// moved so that no coordinate is negative; the reader builds one shape whose corners
// within a tolerance of each other share a vertex.
#include "Base/GrowString.h"
#include "Files/SceneAdditions.h"

struct SceneManagers;

constexpr int stlOptionsGroup = 100004;

// The dispatcher's rows.
bool saveStlFile(const GrowString& path, SceneManagers& managers, bool selectedOnly, GrowString* reason);
SceneReadResult loadStlFile(const GrowString& path, SceneManagers& managers, SceneAdditions& additions);

// The binary header the writer fills: exactly 80 bytes, no terminator.
extern const char stlBinaryHeader[81];
