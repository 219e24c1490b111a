#pragma once
// The native text scene format ("tna"): the whole scene model as whitespace-separated
// keywords and values, written in the "C" locale with floats in their shortest
// six-digit form. The writer and the reader work on any stream; the entry points of the
// file dispatcher open the file.
#include "Base/GrowString.h"
#include "Files/SceneAdditions.h"

#include <istream>
#include <ostream>

struct SceneManagers;

// The longest word the reader takes; a longer one is skipped whole.
constexpr int textSceneMaxWord = 2047;

// Writes the scene to out; paths inside folder are written relative to it. False when
// the stream failed.
bool writeTextScene(std::ostream& out, const GrowString& folder, SceneManagers& managers, bool selectedOnly);
// Reads a scene from in into additions; stored paths are looked for from folder.
SceneReadResult readTextScene(std::istream& in, const GrowString& folder, SceneManagers& managers,
                              SceneAdditions& additions);

// The dispatcher's rows.
bool saveTextScene(const GrowString& path, SceneManagers& managers, bool selectedOnly, GrowString* reason);
SceneReadResult loadTextScene(const GrowString& path, SceneManagers& managers, SceneAdditions& additions);

// Skips to and past the first double quote (giving "" when none comes within 2048
// characters), then collects up to the next one; a text that reaches 2048 characters
// without it reads as "".
GrowString readQuotedString(std::istream& in);
