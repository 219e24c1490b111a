#pragma once
// Memory kept for reuse, given back to the system at once: the element pools' wholly free
// chunks, the spare chunks and lent-room blocks. A modeller keeps them between edits so the
// next level or mesh of about the same size costs no page faults; after a large scene is
// closed, or between benchmark cases, they would hold the largest mesh so far.
//
// Call on the scene's thread, with no level being built.

#include <cstddef>

// The bytes given back to the system.
size_t releaseSpareMemory();
