#include "Managers/SelectionGoneFromScene.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"

#include <unordered_set>

namespace {

// The elements named by the lists and the frame that are still found in the scene: the named
// ones are gathered first (a few), then one walk over the scene's meshes finds them.
struct Named {
    std::unordered_set<const void*> named, found;

    template <class T>
    void add(const GrowArray<T*>& list)
    {
        for (T* element : list)
            if (element)
                named.insert(element);
    }
    void see(const void* element)
    {
        if (named.count(element))
            found.insert(element);
    }
    void seeMesh(const InnerShape& mesh)
    {
        for (const Vertex* v : mesh.vertices)
            see(v);
        for (const Edge* e : mesh.edges)
            see(e);
        for (const Face* f : mesh.faces)
            see(f);
    }
    template <class T>
    bool allFound(const GrowArray<T*>& list) const
    {
        for (T* element : list)
            if (element && !found.count(element))
                return false;
        return true;
    }
    template <class T>
    void keepFound(GrowArray<T*>& list) const
    {
        list.compact([this](T* element) { return element && found.count(element) > 0; });
    }
};

} // namespace

void letFrameGo(ShapeAdjuster& frame)
{
    frame.reset();
    frame.setEditMode(false);
}

void dropSelectionGoneFromScene(SceneSelectionManager& s)
{
    SceneManagers* managers = s.managers;
    SceneObjectManager* objects = managers ? managers->objectManager : nullptr;
    if (!objects)
        return;
    ShapeAdjuster* frame = managers->toolManager ? managers->toolManager->shapeAdjuster : nullptr;
    // Each of the selection's lists, given to f.
    const auto eachList = [&s](auto&& f) {
        f(s.selectedObjects);
        f(s.editableShapes);
        f(s.selectedFaces);
        f(s.selectedEdges);
        f(s.selectedVertices);
        f(s.softSelectedVertices);
    };
    // Each of the frame's lists of shapes and mesh elements, given to f.
    const auto eachFrameList = [frame](auto&& f) {
        f(frame->editedShapes);
        f(frame->selectedObjects);
        f(frame->selectedFaces);
        f(frame->selectedEdges);
        f(frame->selectedVertices);
        f(frame->facesToRebuild);
    };
    Named n;
    eachList([&n](const auto& list) { n.add(list); });
    // The frame's own points (pivots, mirror points, axes) are parts of their shapes, not
    // elements of a mesh: its shapes and mesh elements tell whether it is still whole.
    GrowArray<Vertex*> framePoints;
    if (frame) {
        eachFrameList([&n](const auto& list) { n.add(list); });
        std::unordered_set<const Vertex*> ownPoints(frame->auxiliaryPoints.begin(), frame->auxiliaryPoints.end());
        for (Vertex* p : frame->movingPoints)
            if (!ownPoints.count(p))
                framePoints.append(p);
        n.add(framePoints);
    }
    if (n.named.empty())
        return;
    for (Shape* shape : objects->allShapes) {
        n.see(shape);
        n.see(static_cast<InnerShape*>(shape));
        n.seeMesh(*shape);
        for (int level = 1; level <= shape->highestLevel(); level++)
            if (const InnerShape* mesh = shape->levelMesh(level)) {
                n.see(mesh);
                n.seeMesh(*mesh);
            }
    }
    if (n.found.size() == n.named.size())
        return;
    eachList([&n](auto& list) { n.keepFound(list); });
    if (!frame)
        return;
    bool whole = n.allFound(framePoints);
    eachFrameList([&n, &whole](const auto& list) { whole = whole && n.allFound(list); });
    if (!whole)
        letFrameGo(*frame);
}
