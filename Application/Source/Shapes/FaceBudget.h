#pragma once
// Whether a mesh of a given number of faces fits in memory: subdividing and the primitives
// ask before they build, so that a request that would exhaust the machine is refused
// instead of failing halfway.

#include <cstdint>

class InnerShape;
class Shape;

// Heap a subdivision level costs per face, with its vertices, edges, stencils and lists
// (measured on large all-quad levels, rounded up).
constexpr int64_t bytesPerLevelFace = 700;
// The most faces one level may have, whatever the memory: its lists count in 32-bit ints.
constexpr int64_t maxLevelFaces = 0x7FFFFFFF / 8;

// The machine's physical memory in bytes; 0 when it cannot be told.
int64_t physicalMemoryBytes();
// True when faceCount faces at bytesPerLevelFace each stay under half the physical memory
// and within maxLevelFaces (when the memory cannot be told, only that limit applies).
bool faceBudgetAllows(int64_t faceCount);
// Memory the system can give now without swapping (the kernel's MemAvailable); 0 when it
// cannot be told.
int64_t availableMemoryBytes();
// Where newLevelFits reads the memory available: availableMemoryBytes, or a test's own.
extern int64_t (*memoryAvailableNow)();
// True when faceBudgetAllows(faceCount) and those faces' heap also stays within three
// quarters of the memory available now. The budget alone is per level: Subdivide on every
// object of a scene, one after another, could take the machine's last memory (and the
// system would end the program, unsaved work and all).
bool newLevelFits(int64_t faceCount);
// The faces one subdivision step makes from mesh: one per outer-ring corner, and one for each
// edge without faces (its two halves and middle point cost about a face's share of edges
// and points; a long line subdivided again and again doubles each time).
int64_t nextLevelFaceCount(const InnerShape& mesh);
// The same with the edges without faces already counted.
int64_t nextLevelFaceCount(const InnerShape& mesh, int64_t facelessEdges);
// The edges of mesh without faces.
int64_t facelessEdgeCount(const InnerShape& mesh);
// nextLevelFaceCount of the shape's display level, its lines counted on the cage (each
// edge without faces there has 2^level pieces at a level): a scan of a large level's
// edges would cost Subdivide several milliseconds.
int64_t nextShownLevelFaceCount(Shape& shape);

// The most faces a level that a file asks for may have: the cage's faces (and its edges
// without faces) times fileLevelFacesPerCageFace (five levels of quads), and never less
// than fileLevelFaceFloor (a small cage still reaches the levels people model at). A file of a
// few hundred bytes cannot ask for minutes and gigabytes of subdivision this way, while a
// file holding a large cage still reopens at its level.
constexpr int64_t fileLevelFacesPerCageFace = 1024;
extern int64_t fileLevelFaceFloor; // 2^19; a setting, so tests can make it small
int64_t fileLevelFaceLimit(int64_t cageFaces);
// Subdivides shape toward the level a file asks for, as Shape::subdivide does and within
// fileLevelFaceLimit of its cage; the display level reached.
int subdivideForFile(Shape& shape, int level);
// Moves shape's display level to the level a file asks for: down as Shape::setDisplayLevel
// does, up as subdivideForFile does; the display level reached.
int reachLevelForFile(Shape& shape, int level);
