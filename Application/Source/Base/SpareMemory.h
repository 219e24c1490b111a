#pragma once
// Memory kept for reuse, given back to the system at once: the element pools' wholly free
// chunks, the spare chunks and lent-room blocks, and the room of the operations that keep
// their working lists between calls. A modeller keeps them between edits so the
// next level or mesh of about the same size costs no page faults; after a large scene is
// closed, or between benchmark cases, they would hold the largest mesh so far.
//
// Call on the scene's thread, with no level being built.

#include <cstddef>

// The bytes given back to the system.
size_t releaseSpareMemory();

// An operation that keeps its working lists between calls (a second call on a large mesh
// then faults no new pages) has them emptied by releaseSpareMemory too: release frees the
// room and returns its bytes. Registered once, on the operation's first call; a few dozen
// at most.
void releaseWithSpareMemory(size_t (*release)());
