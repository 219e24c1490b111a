// Taking over other meshes' elements. Until these are built here, neither changes anything.
#include "Base/InnerShape.h"

void InnerShape::copyFrom(const Geometry*) {}

void InnerShape::combine(const GrowArray<InnerShape*>&) {}
