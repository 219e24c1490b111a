#pragma once
// What the subdivision benchmarks count as memory in use: the bytes the heap has handed out
// (chunk sizes and headers included), the element objects the pools have handed out, and
// the whole chunks lists are cut from.

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/ListRoom.h"
#include "Base/Vertex.h"

#include <malloc.h>

inline double heapAndElementsInUse()
{
    struct mallinfo2 info = mallinfo2();
    double bytes = double(info.uordblks) + double(info.hblkhd);
    bytes += double(Vertex::vertexPool.bytesInUse());
    bytes += double(Edge::edgePool.bytesInUse());
    bytes += double(Face::facePool.bytesInUse());
    bytes += double(InnerShape::innerShapePool.bytesInUse());
    bytes += double(ListRoom::bytesHeld());
    return bytes;
}
