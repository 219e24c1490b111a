#pragma once
// The exchange format tests' scene: the dispatch test scene with the preference tree
// built (the format groups and their defaults), and small helpers to write a file, load
// it and look at what came in.
#include "Base/OptionsValue.h"
#include "Files/SceneAdditions.h"
#include "support/DispatchScene.h"
#include "support/TextSceneFixture.h"

#include <set>
#include <string>
#include <tuple>

class InnerShape;

struct ExchangeScene : DispatchScene {
    ExchangeScene();
    ~ExchangeScene();
};

// Writes bytes to folder/name and loads that file into the scene.
SceneReadResult loadBytes(DispatchScene& scene, const TemporaryFolder& folder, const char* name,
                          const std::string& bytes);

using Position = std::tuple<float, float, float>;
// The positions of a mesh's vertices (rounded to 1e-4, so text precision does not matter).
std::set<Position> positionsOf(const InnerShape& mesh);
Position roundedPosition(float x, float y, float z);
// The number of faces of every object of the scene.
int sceneFaceCount(DispatchScene& scene);
