#pragma once
// Scene descriptions for outside renderers and exchange: POV-Ray, RenderMan RIB and
// COLLADA geometry. Writers only; the scene is read, never changed but for scratch marks
// and each material's index.
#include "Base/GrowString.h"

struct SceneManagers;

// The dispatcher's rows ("pov", "rib"): the file at the (temporary) path; false, with a
// reason, when it could not be opened or a write failed.
bool savePovFile(const GrowString& path, SceneManagers& managers, bool selectedOnly, GrowString* reason);
bool saveRibFile(const GrowString& path, SceneManagers& managers, bool selectedOnly, GrowString* reason);

// Every object's own vertices and faces as a COLLADA 1.4.1 document, with one scene node
// per geometry so that importers find them, written aside and renamed into place; false
// with a reason when that failed. Reached by no command.
bool saveColladaFile(const GrowString& path, SceneManagers& managers, GrowString* reason = nullptr);
