#pragma once
// lib3ds reads and writes through a Lib3dsIo; these put it on a block of memory, so the
// reader sees only the bytes the chunk walk checked and the writer's output goes to the
// file through one checked write.
#include <cstddef>
#include <vector>

typedef struct Lib3dsIo Lib3dsIo;

struct ThreeDsMemory {
    const unsigned char* input = nullptr; // reading: the bytes, not owned
    std::size_t inputSize = 0;
    std::vector<unsigned char>* output = nullptr; // writing: grows as lib3ds writes
    long position = 0;
    bool failed = false;
};

// A new Lib3dsIo on memory (lib3ds_io_free releases it); memory must outlive it.
Lib3dsIo* newThreeDsMemoryIo(ThreeDsMemory& memory);
