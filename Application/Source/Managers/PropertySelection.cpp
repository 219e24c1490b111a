// Selections by a property instead of by position: elements by how many sides, edges or
// faces they have, the creased edges, the UV seams, and the faces using given materials.
#include "Managers/SceneSelectionManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"

namespace {

enum Mode { VertexMode = 0, EdgeMode = 1, FaceMode = 2 };

// What a "Type" counts; four comparisons of each, in the order of the choice list.
enum CountKind { CountFaceSides = 0, CountVertexEdges = 1, CountEdgeFaces = 2, CountKinds = 3 };

const int modeOfCount[CountKinds] = {FaceMode, VertexMode, EdgeMode};

// The elements of the object that compare, as Geometry pointers; false when none did.
bool collectByCount(Shape* object, int kind, int comparison, int amount, GrowArray<Geometry*>& out)
{
    const int before = out.count;
    if (kind == CountFaceSides) {
        GrowArray<Face*> faces;
        object->collectFacesBySideCount(comparison, amount, faces);
        for (Face* f : faces)
            out.append(f);
    } else if (kind == CountVertexEdges) {
        GrowArray<Vertex*> vertices;
        object->collectVerticesByValence(comparison, amount, vertices);
        for (Vertex* v : vertices)
            out.append(v);
    } else {
        GrowArray<Edge*> edges;
        object->collectEdgesByFaceCount(comparison, amount, edges);
        for (Edge* e : edges)
            out.append(e);
    }
    return out.count > before;
}

} // namespace

GrowArray<Shape*> SceneSelectionManager::propertySelectionCandidates() const
{
    if (selectedObjects.count > 0)
        return selectedObjects;
    return freeObjects();
}

void SceneSelectionManager::selectSpecialGeometry()
{
    const int type = specialSelectType;
    // A preference file may hold any number: outside the twelve types nothing is counted
    // (a negative type would give a negative remainder).
    const int kind = type >= 0 && type < 4 * CountKinds ? type / 4 : -1;
    GrowArray<Geometry*> collected;
    GrowArray<Shape*> found;
    if (kind >= 0)
        for (Shape* object : propertySelectionCandidates())
            if (collectByCount(object, kind, type % 4, specialSelectAmount, collected))
                found.append(object);
    if (collected.count == 0) {
        notifySelectionChanged(true);
        return;
    }
    setSelectionMode(modeOfCount[kind]);
    deselectAll();
    for (Shape* object : found)
        selectIfFree(object);
    for (Geometry* element : collected)
        selectIfFree(element);
    notifySelectionChanged(true);
}

void SceneSelectionManager::selectAllEdgesFlagged(uint8_t bit, bool inFlags2)
{
    // Each edge follows its object, as a pick list has them: the object comes active too.
    GrowArray<Geometry*> collected;
    for (Shape* object : propertySelectionCandidates()) {
        bool any = false;
        for (Edge* edge : object->edges)
            if ((inFlags2 ? edge->flags2 : edge->flags) & bit) {
                if (!any)
                    collected.append(object);
                any = true;
                collected.append(edge);
            }
    }
    if (collected.count > 0 && selectionMode != EdgeMode)
        setSelectionMode(EdgeMode);
    applyAddSelection(collected);
}

void SceneSelectionManager::selectAllCreasedEdges() { selectAllEdgesFlagged(EdgeCreased, false); }

void SceneSelectionManager::selectAllUVSeams() { selectAllEdgesFlagged(EdgeSeam, true); }

void SceneSelectionManager::selectFacesWithMaterials(const GrowArray<Material*>& materials)
{
    GrowArray<Geometry*> collected;
    GrowArray<Shape*> objects(selectedObjects);
    for (Shape* object : objects)
        for (Face* face : object->faces)
            if (materials.contains(face->material))
                collected.append(face);
    applyNewSelection(collected);
}

void SceneSelectionManager::selectAllWithSameMaterial()
{
    if (selectedFaces.count == 0) {
        showMessage("You must select at least one face to select all with same material");
        return;
    }
    GrowArray<Material*> materials;
    for (Face* face : selectedFaces)
        if (!materials.contains(face->material))
            materials.append(face->material);
    selectFacesWithMaterials(materials);
}
