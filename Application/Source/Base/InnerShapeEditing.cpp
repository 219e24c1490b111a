// The editing operations of the mesh whose work belongs to the mesh operations. Until those
// are built here, each reports failure where it has a result and changes nothing.
#include "Base/InnerShape.h"

#include "Base/Face.h"

InnerShape* InnerShape::booleanOperation(InnerShape*, int) { return nullptr; }
