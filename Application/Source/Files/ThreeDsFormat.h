#pragma once
// 3DS files through lib3ds: the library reads and writes the chunks, Tarn maps its mesh
// and material records onto shapes and materials. lib3ds trusts the lengths and counts
// it reads, so every file first passes a bounded walk of its chunk tree.
#include "Base/GrowString.h"
#include "Files/SceneAdditions.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SceneManagers;

// True when every chunk lies inside its parent and the file, and every point, texel,
// face and material-group count fits its chunk's bytes; otherwise false with a reason.
// The chunks the reader never uses (keyframer, cameras, lights, views) are renamed in
// place so that lib3ds skips them unread.
bool check3dsChunks(unsigned char* bytes, std::size_t size, GrowString* reason);
// The first six bytes of a file of size bytes: a 3DS file chunk whose length (set on
// success) lies within the file. Checked before anything more is read.
bool check3dsHeader(const unsigned char* bytes, uint64_t size, uint32_t* length, GrowString* reason);

// The largest count lib3ds keeps in a mesh (its face indices are 16 bits).
constexpr int max3dsElements = 65535;

// The dispatcher's rows.
SceneReadResult load3dsFile(const GrowString& path, SceneManagers& managers, SceneAdditions& additions);
bool save3dsFile(const GrowString& path, SceneManagers& managers, bool selectedOnly, GrowString* reason);

// The in-memory forms, for tests and the fuzz entry point. folder is where texture
// names are looked for second.
SceneReadResult read3dsBytes(const unsigned char* bytes, std::size_t size, const GrowString& folder,
                             SceneManagers& managers, SceneAdditions& additions);
// The same on bytes the reader may change (the walk renames chunks in place): no copy.
SceneReadResult read3dsBytesInPlace(unsigned char* bytes, std::size_t size, const GrowString& folder,
                                    SceneManagers& managers, SceneAdditions& additions);
bool write3dsBytes(SceneManagers& managers, bool selectedOnly, std::vector<unsigned char>& bytes, GrowString* reason);
