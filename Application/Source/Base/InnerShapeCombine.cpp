// Taking over the elements of other shapes (Combine Objects, the merge tool).
#include "Base/InnerShape.h"

#include "Base/Face.h"
#include "Base/InstanceSource.h"

namespace {

// The instance interface of a shape that says it is an instance; null for any other shape.
const InstanceSource* instanceSourceOf(const InnerShape* shape)
{
    if (shape->shapeKind() != 2)
        return nullptr;
    return dynamic_cast<const InstanceSource*>(shape);
}

template <class T>
void takeOver(PointerArray<T>& into, PointerArray<T>& from)
{
    into.reserve(into.count + from.count);
    for (T* element : from)
        into.append(element);
    from.clear();
}

} // namespace

void InnerShape::combine(const GrowArray<InnerShape*>& shapes)
{
    bumpChangeCount();

    // Each other shape once, in its first position.
    for (InnerShape* s : shapes)
        if (s)
            s->tag = 0;
    PointerArray<InnerShape> others;
    for (InnerShape* s : shapes) {
        if (!s || s->tag != 0)
            continue;
        s->tag = 1;
        if (s != this)
            others.append(s);
    }

    // Instances give world-space copies of their masters, all made before any shape is
    // emptied (a master may be in the list too, or be this mesh). An instance the mesh
    // cannot read contributes nothing and is left alone.
    PointerArray<InnerShape> temporary;
    for (InnerShape*& s : others) {
        if (s->shapeKind() != 2)
            continue;
        const InstanceSource* instance = instanceSourceOf(s);
        if (instance) {
            s = new InnerShape(*instance);
            temporary.append(s);
        } else {
            s = nullptr;
        }
    }

    for (InnerShape* s : others) {
        if (!s)
            continue;
        takeOver(vertices, s->vertices);
        takeOver(edges, s->edges);
        takeOver(faces, s->faces);
    }

    // Emptied above, so recycling gives back only the meshes themselves.
    for (InnerShape* t : temporary)
        t->recycle();

    rebuildLevels();
    resetAxes();
}
