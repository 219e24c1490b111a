/*
 * Counts the faces a subdivision step would make and decides whether that many may be built. The
 * fixed budget rests on physical memory and is checked first; newLevelFits then also asks what is
 * available at the moment. A memory reading of 0 means unknown, and the comparison that needs it
 * is passed over.
 */
#include "Shapes/FaceBudget.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Shapes/Shape.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

int64_t physicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return int64_t(pages) * int64_t(pageSize);
}

bool faceBudgetAllows(int64_t faceCount)
{
    // Level lists are counted in 32-bit ints and hold up to about six entries a face.
    if (faceCount < 0 || faceCount > maxLevelFaces)
        return false;
    // With 16 GiB, half is 8589934592 bytes; at 700 a face the quotient is 12271335, so 12271334
    // faces still pass.
    const int64_t memory = physicalMemoryBytes();
    if (memory <= 0)
        return true;
    // Compared by division, so a huge count cannot overflow the product.
    return faceCount < (memory / 2) / bytesPerLevelFace;
}

int64_t availableMemoryBytes()
{
    std::FILE* info = std::fopen("/proc/meminfo", "r");
    if (!info)
        return 0;
    char line[256];
    // Stays at -1 when no line matches, which the test after the loop turns into 0.
    long long kilobytes = -1;
    while (std::fgets(line, sizeof line, info))
        if (std::sscanf(line, "MemAvailable: %lld kB", &kilobytes) == 1)
            break;
    std::fclose(info);
    if (kilobytes <= 0 || kilobytes > INT64_MAX / 1024)
        return 0;
    return int64_t(kilobytes) * 1024;
}

int64_t (*memoryAvailableNow)() = availableMemoryBytes;

bool newLevelFits(int64_t faceCount)
{
    if (!faceBudgetAllows(faceCount))
        return false;
    const int64_t available = memoryAvailableNow ? memoryAvailableNow() : 0;
    if (available <= 0)
        return true;
    return faceCount < (available / 4 * 3) / bytesPerLevelFace;
}

int64_t nextLevelFaceCount(const InnerShape& mesh, int64_t facelessEdges)
{
    int64_t total = facelessEdges;
    for (const Face* f : mesh.faces)
        total += f->corners.count;
    return total;
}

int64_t nextLevelFaceCount(const InnerShape& mesh) { return nextLevelFaceCount(mesh, facelessEdgeCount(mesh)); }

int64_t facelessEdgeCount(const InnerShape& mesh)
{
    int64_t total = 0;
    for (const Edge* e : mesh.edges)
        total += e->faces.count == 0;
    return total;
}

int64_t nextShownLevelFaceCount(Shape& shape)
{
    return nextLevelFaceCount(*shape.displayLevelMesh(), facelessEdgeCount(shape) << shape.displayLevel());
}

int64_t fileLevelFaceFloor = int64_t(1) << 19;

int64_t fileLevelFaceLimit(int64_t cageFaces)
{
    // Testing by division keeps the product within maxLevelFaces. 100 cage faces give 102400, so
    // the initial floor of 524288 applies, while 1000 give 1024000.
    if (cageFaces <= 0 || cageFaces > maxLevelFaces / fileLevelFacesPerCageFace)
        return cageFaces <= 0 ? fileLevelFaceFloor : maxLevelFaces;
    return std::max(fileLevelFaceFloor, cageFaces * fileLevelFacesPerCageFace);
}
