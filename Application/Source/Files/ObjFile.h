#pragma once
// OBJ geometry with its MTL materials, read and written (option group 100000, "Obj
// Options"). The reader adds one shape per "o" (and, when asked, "g") name, each with
// vertices of its own; the writer writes the scene's shapes and instances with their
// normals, the texture coordinates of their UV layouts and a material file beside the
// OBJ, which replaces its old file only when the OBJ was written whole.
#include "Base/GrowArray.h"
#include "Base/GrowString.h"
#include "Files/SceneAdditions.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

class Image;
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
// The most materials one OBJ load makes, whatever its material files hold: each material
// costs a texture and a swatch once shown, and a few kilobytes of text can name millions.
constexpr int maxObjMaterials = 10000;

// What one OBJ load shares across its material files: the files already read (a library
// named again, or a file naming itself, is read once), the textures already decoded (a
// picture many materials name is decoded once), and the materials it may still make.
struct MtlLoadState {
    struct Texture {
        std::shared_ptr<Image> image; // null: the path gave no picture
        GrowString failure;           // why not
    };
    std::unordered_set<std::string> filesRead;
    std::unordered_map<std::string, Texture> textures; // by path tried
    std::unordered_set<std::string> failuresNoted;     // by the name the file gave
    int materialsLeft = maxObjMaterials;
    bool capNoted = false;
    int nonFinite = 0; // numbers read as 0 because they were not finite, in every file read
};

// Appends the materials of an MTL file to list; false (with the reason) when it cannot
// be opened. A number that does not parse ends the file, with a note. With a load state,
// a file it has read already adds nothing, textures come from its decoded pictures and no
// more materials are made than it has left; the notes of a texture that does not load and
// of the cap are added to note. Numbers that are not finite read as 0; they are counted in
// the state, or without one noted in note.
bool loadMtlFile(const GrowString& path, GrowArray<Material*>& list, GrowString* note,
                 MtlLoadState* state = nullptr);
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
