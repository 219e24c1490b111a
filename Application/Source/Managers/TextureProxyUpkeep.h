#pragma once
// The texture proxy upkeep for the scene files (SceneCommandManager::updateTextureProxies is
// the one after commands and paste).

#include "Base/GrowArray.h"

class Shape;
class TextureProxy;
struct SceneManagers;

// The upkeep's one run: a layout for every plain shape that has none (only with makeMissing),
// the layouts of shapes gone or met twice dropped, those of changed shapes rebuilt. Unforced
// it does nothing while no UV view is shown. With the objects a paste copied and their copies
// (lists of one length), a copy whose object got its layout earlier in the same run takes a
// copy of that layout (copyLayoutForCopy), which is what building it would make. True when
// the run announced the selection (it does whenever a layout was made, dropped or rebuilt).
bool upkeepTextureProxies(SceneManagers* managers, bool force, bool makeMissing,
                          const GrowArray<Shape*>* copiedFrom = nullptr, const GrowArray<Shape*>* copies = nullptr);
// Before a save and after a read: the layouts there are, shown or hidden, kept in step with
// their shapes, rebuilt or dropped; none is made, so a file holds the layouts the scene had.
void refreshTextureLayouts(SceneManagers& managers);
// Inside a command's undo step, before it joins a layout across every unmarked edge: the
// layout is brought up to date with its shape, and its borders become the shape's seams,
// so that UV discontinuities the upkeep split stay split.
void markLayoutBordersAsSeams(TextureProxy& proxy);
// Whether the layout's shape changed since the layout was last built, by whoever built it
// (the upkeep, a UV command, a file): its face pairs may then name faces an edit has
// recycled, and its points may show coordinates an undo has replaced. The upkeep brings a
// shown layout up to date after the next command while a UV view is on screen, a hidden one
// only once it is shown again, or before a save or a command that reads it.
bool layoutMayBeStale(const TextureProxy& proxy);
// Before a command reads the layouts: every hidden layout whose shape changed since it was
// built (the upkeep leaves those alone) is rebuilt (leaving the shapes' seams as they were)
// and the selection copied onto the layouts again. True when any was rebuilt.
bool rebuildStaleLayouts(SceneManagers& managers);
