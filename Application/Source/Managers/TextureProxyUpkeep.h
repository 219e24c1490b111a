#pragma once
// The texture proxy upkeep for the scene files (SceneCommandManager::updateTextureProxies is
// the one after commands and paste).

struct SceneManagers;

// The upkeep's one run: a layout for every plain shape that has none (only with makeMissing),
// the layouts of shapes gone or met twice dropped, those of changed shapes rebuilt. Unforced
// it does nothing while no UV view is shown.
void upkeepTextureProxies(SceneManagers* managers, bool force, bool makeMissing);
// Before a save and after a read: the layouts there are kept in step with their shapes,
// rebuilt or dropped; none is made, so a file holds the layouts the scene had.
void refreshTextureLayouts(SceneManagers& managers);
