#pragma once
// OBJ geometry with its MTL materials, read and written (option group 100000, "Obj
// Options"). The reader adds one shape per "o" (and, when asked, "g") name, each with
// vertices of its own; the writer writes the scene's shapes and instances with their
// normals, the texture coordinates of their UV layouts and a material file beside the
// OBJ, which replaces its old file only when the OBJ was written whole.
#include "Base/GrowArray.h"
#include "Base/GrowString.h"
#include "Files/SceneAdditions.h"

class Material;
class SafeFileWrite;
struct SceneManagers;

constexpr int objOptionsGroup = 100000;

// The dispatcher's rows.
SceneReadResult loadObjFile(const GrowString& path, SceneManagers& managers, SceneAdditions& additions);
// Writes the OBJ to the layer's temporary file and the material file as its companion.
bool saveObjFile(SafeFileWrite& write, SceneManagers& managers, bool selectedOnly, GrowString* reason);

// The OBJ text alone: "mtllib mtlName" heads it unless mtlName is empty; targetPath names
// the file-level object.
bool writeObjFile(const GrowString& path, const GrowString& targetPath, const GrowString& mtlName,
                  SceneManagers& managers, bool selectedOnly, GrowString* reason);
// Appends the materials of an MTL file to list; false (with the reason) when it cannot
// be opened. A number that does not parse ends the file, with a note.
bool loadMtlFile(const GrowString& path, GrowArray<Material*>& list, GrowString* note);
// One block per material; textures inside folder are named relative to it. False for an
// empty list (nothing is written) or a failed write.
bool saveMtlFile(const GrowString& path, const GrowString& folder, const GrowArray<Material*>& list,
                 GrowString* reason);

// The material file's name for an OBJ target: its file name without extension, ".mtl",
// blanks as "_".
GrowString mtlFileNameFor(const GrowString& target);
// The texture file of a "map_Kd" line's rest: the -s, -o and -mm options dropped.
GrowString mtlTextureName(const GrowString& rest);
// A material name as both files write it: blanks as "_".
GrowString objMaterialName(const GrowString& name);
// The folder a file lies in, ending in "/"; "" for a bare file name.
GrowString objFolderOf(const GrowString& path);
