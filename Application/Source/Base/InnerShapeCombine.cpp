#include "Base/InnerShape.h"
void InnerShape::combine(const GrowArray<InnerShape*>&) {}
