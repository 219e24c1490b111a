#pragma once
// The steps every primitive shape's constructor shares: clamping counts, refusing what
// cannot be built (non-finite parameters, meshes over the face budget), appending new
// elements in order, and discarding a result that left the range of floats.
//
// A refused primitive is an empty shape carrying its name; the create commands report it.

#include "Base/GrowArray.h"

#include <initializer_list>

class Edge;
class Face;
class InnerShape;
class Vertex;

namespace PrimitiveBuild {

// A count below least becomes least (negative counts are clamped as 0 is).
inline int atLeast(int count, int least) { return count < least ? least : count; }

// True when no value is a NaN or an infinity.
bool allFinite(std::initializer_list<float> values);

// Whether a mesh of about this many faces, vertices and edges may be built: the face budget
// asked for the largest of them. Doubles, so that products of large counts cannot wrap.
bool fitsBudget(double faces, double vertices, double edges);

// New elements from their pools, appended to the mesh's lists.
Vertex* addVertex(InnerShape& mesh, float x, float y, float z);
// A copy of v (position and normal), appended.
Vertex* addCopy(InnerShape& mesh, const Vertex* v);
// A face through the vertices in order, appended to the face list.
Face* addFace(InnerShape& mesh, std::initializer_list<Vertex*> corners);
Face* addFace(InnerShape& mesh, const GrowArray<Vertex*>& corners);
// A new face-less edge from a to b, appended to the edge list.
Edge* addEdge(InnerShape& mesh, Vertex* a, Vertex* b);

// True when every vertex position and the pivot are finite.
bool hasFinitePositions(const InnerShape& mesh);

// Recycles every element built so far and leaves the mesh empty under its name.
void discard(InnerShape& mesh, const char* name);

// The shared end of a constructor: when hasFinitePositions fails the mesh is discarded.
// True when the mesh was kept.
bool keepIfFinite(InnerShape& mesh, const char* name);

// The profile's vertices while a prism is built from it: border vertex i carries i in its
// index, inner vertex k carries -1 - k. A slot is -1 for a vertex that is not the one there.
struct ProfileSlots {
    const GrowArray<Vertex*>& border;
    const GrowArray<Vertex*>& inner;
    int borderSlot(const Vertex* v) const;
    int innerSlot(const Vertex* v) const;
};

// The prism's caps: for each profile face of three or more corners that are all border or
// inner vertices, a face through their low copies and then one through their high copies;
// the low cap is turned over when turnLow is set, the high one otherwise.
void addProfileCaps(InnerShape& mesh, const InnerShape& profile, const ProfileSlots& slots,
                    const GrowArray<Vertex*>& lowBorder, const GrowArray<Vertex*>& lowInner,
                    const GrowArray<Vertex*>& highBorder, const GrowArray<Vertex*>& highInner, bool turnLow);

// The whole end of a constructor, each between two keepIfFinite checks (a discarded mesh is
// left as it is): the topology step, the refresh, resetAxes and UVs from positions.
// For a mesh assembled from faces alone: finishTopology, then refresh(true, positions).
void finishFromFaces(InnerShape& mesh, const char* name, bool positions);
// For a mesh of edges alone: rebuildEdges(recycleDuplicates), then refresh(false, true).
void finishWire(InnerShape& mesh, const char* name, bool recycleDuplicates);
// For a mesh whose topology is already complete: refresh(true, true).
void finishAsBuilt(InnerShape& mesh, const char* name);

} // namespace PrimitiveBuild
