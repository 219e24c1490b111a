#pragma once
// The native binary scene format ("tnb"): a plain run of tagged chunks (four-character
// tag, uint32 body length, body), written in the order HEAD, MATR, SHAP, INST, LGHT,
// TEXP, GRPS, CIMG and read in any order. Objects are numbered across kinds in writing
// order; materials by their list position, the default material -1. The writer and the
// reader work on any stream; the entry points of the file dispatcher open the file.
#include "Base/GrowString.h"
#include "Files/SceneAdditions.h"

#include <cstdint>
#include <istream>
#include <ostream>

struct SceneManagers;

// The format version this writer produces; a file with a higher one is read with a warning.
constexpr uint32_t binarySceneVersion = 1;
// The most group records one GRPS chunk gives; the rest of the chunk is skipped.
constexpr int binarySceneMaxGroupRecords = 1000;

// Writes the scene to out; paths inside folder are written relative to it. False when
// the stream failed. The object manager is left in the space it was in.
bool writeBinaryScene(std::ostream& out, const GrowString& folder, SceneManagers& managers, bool selectedOnly);
// Reads size bytes of a scene from in into additions; stored paths are looked for from
// folder. A file cut short or damaged gives Partial with the byte offset, and what came
// before the damage; a file with no chunk of the format gives Failed.
SceneReadResult readBinaryScene(std::istream& in, int64_t size, const GrowString& folder, SceneManagers& managers,
                                SceneAdditions& additions);

// The dispatcher's rows.
bool saveBinaryScene(const GrowString& path, SceneManagers& managers, bool selectedOnly, GrowString* reason);
SceneReadResult loadBinaryScene(const GrowString& path, SceneManagers& managers, SceneAdditions& additions);
