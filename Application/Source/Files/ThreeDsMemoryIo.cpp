/*
 * Callbacks that let lib3ds treat a ThreeDsMemory as a file: they share its one position, and
 * reads copy from the input block while writes go to the output vector. Nothing here clears the
 * failed flag, so error still reports a failure after later calls succeed.
 */
#include "Files/ThreeDsMemoryIo.h"

#include <algorithm>
#include <cstring>
#include <lib3ds/io.h>

namespace {

ThreeDsMemory& memoryOf(void* self) { return *static_cast<ThreeDsMemory*>(self); }

std::size_t sizeOf(const ThreeDsMemory& m) { return m.output ? m.output->size() : m.inputSize; }

Lib3dsBool error(void* self) { return memoryOf(self).failed ? LIB3DS_TRUE : LIB3DS_FALSE; }

long seek(void* self, long offset, Lib3dsIoSeek origin)
{
    ThreeDsMemory& m = memoryOf(self);
    long base = 0;
    if (origin == LIB3DS_SEEK_CUR)
        base = m.position;
    else if (origin == LIB3DS_SEEK_END)
        base = long(sizeOf(m));
    // A target past the end is accepted; only a negative one fails, leaving the position
    // unchanged.
    const long target = base + offset;
    if (target < 0) {
        m.failed = true;
        return -1;
    }
    m.position = target;
    return 0;
}

long tell(void* self) { return memoryOf(self).position; }

// Past the end the bytes read as zeros and the io reports the failure.
std::size_t read(void* self, void* buffer, std::size_t size)
{
    ThreeDsMemory& m = memoryOf(self);
    const std::size_t total = sizeOf(m);
    const std::size_t at = std::size_t(m.position);
    // Comparing first keeps the unsigned total - at from wrapping after a seek past the end. With
    // 10 bytes, position 8 and size 6, n is 2 and four zeros follow.
    const std::size_t n = at < total ? std::min(size, total - at) : 0;
    if (n > 0)
        std::memcpy(buffer, m.input + at, n);
    if (n < size) {
        std::memset(static_cast<unsigned char*>(buffer) + n, 0, size - n);
        m.failed = true;
    }
    m.position += long(n);
    return n;
}

std::size_t write(void* self, const void* buffer, std::size_t size)
{
    ThreeDsMemory& m = memoryOf(self);
    if (!m.output) {
        m.failed = true;
        return 0;
    }
    const std::size_t at = std::size_t(m.position);
    // Growing only past the current end keeps later bytes when lib3ds seeks back to overwrite
    // earlier ones.
    if (m.output->size() < at + size)
        m.output->resize(at + size);
    std::memcpy(m.output->data() + at, buffer, size);
    m.position += long(size);
    return size;
}

} // namespace

Lib3dsIo* newThreeDsMemoryIo(ThreeDsMemory& memory) { return lib3ds_io_new(&memory, error, seek, tell, read, write); }
