#pragma once
// Large pieces of memory for the element pools and the lists of subdivision levels: 2 MiB
// each, aligned to their size (so that a pointer inside finds its chunk) and advised for
// huge pages, which the kernel then maps with one fault instead of 512. A chunk given back
// is kept for the next taker until releaseSpare returns the spare ones to the system.

#include <cstddef>
#include <cstdint>

namespace MemoryChunks {

constexpr size_t chunkBytes = size_t(2) << 20;

// A chunk, its contents undefined; null when the system refuses the memory.
void* take();
// Hands a chunk back for reuse.
void giveBack(void* chunk);
// Returns every spare chunk to the system; the bytes returned.
size_t releaseSpare();

// bytes rounded up to whole pages.
inline size_t wholePages(size_t bytes) { return (bytes + 4095) & ~size_t(4095); }

// A fresh mapping of wholePages(bytes), aligned like a chunk and
// advised for huge pages; null when the system refuses. Handed back with unmapLarge.
void* mapLarge(size_t bytes);
void unmapLarge(void* block, size_t bytes);

// The chunk a pointer into chunk memory lies in.
inline void* chunkOf(const void* p) { return reinterpret_cast<void*>(uintptr_t(p) & ~uintptr_t(chunkBytes - 1)); }

} // namespace MemoryChunks
