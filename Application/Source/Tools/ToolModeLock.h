#pragma once
// The start and end the split and merge tools share: while either runs, the selection mode
// is held at the tool's own, the cut cursor shows, and the start leaves a marker in the edit
// history so that undoing past it ends the tool.

struct SceneManagers;

// After the tool's own clear (which locks the mode) with the lock as it was before it: the
// marker; an unlocked mode saved and changed to mode; the lock; the cursor. A selection
// without objects ends the tools at once.
void beginLockedMode(SceneManagers* managers, bool wasLocked, bool& lockMode, int& savedSelectionMode, int mode);
// Unlocks, announces the selection, puts back the default cursor and the saved mode.
void endLockedMode(SceneManagers* managers, bool& lockMode, int savedSelectionMode);
