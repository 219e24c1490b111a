#pragma once
// The scene the text format tests save and load: materials (one textured), a cube with a
// crease, a seam, a hole, symmetry partners, a hidden face and partial-subdivision marks,
// its UV layout, a second cube with displacement at levels 1 and 2, an instance, a light,
// and a group of every kind; plus helpers to read text into a scene.
#include "Files/SceneAdditions.h"

#include <string>

#include "Base/Edge.h"
#include "Base/GrowArray.h"

struct DispatchScene;
class Shape;

// A fresh folder under /tmp, removed with everything in it when the holder goes.
struct TemporaryFolder {
    std::string path; // ends without "/"
    TemporaryFolder();
    ~TemporaryFolder();
    std::string file(const char* name) const { return path + "/" + name; }
};

// Fills the scene; the texture file is made in folder.
void buildFixtureScene(DispatchScene& scene, const TemporaryFolder& folder);
// The fixture scene saved through the file dispatcher as folder/fileName (the extension
// picks the format), and the file's bytes.
std::string savedFixtureBytes(const TemporaryFolder& folder, const char* fileName);
// The mesh invariants of every shape of the scene and of its levels; "" when sound.
std::string checkSceneMeshes(DispatchScene& scene);
// The same for a list of shapes (such as additions not yet committed).
std::string checkShapeMeshes(const GrowArray<Shape*>& shapes);
// The first shape of the scene with the name; null when none has it.
Shape* objectNamed(DispatchScene& scene, const char* name);
// How many of the edges pass the test (Edge::isCreased, Edge::isSeam, ...).
int countFlagged(const PointerArray<Edge>& edges, bool (Edge::*test)() const);
// Reads text (paths looked for in folder), committing unless the read failed.
SceneReadResult loadText(DispatchScene& scene, const std::string& text, const std::string& folder = "/tmp/");
std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);
