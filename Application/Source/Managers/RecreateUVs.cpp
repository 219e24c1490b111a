// Recreate UVs (248, 276-279): new texture coordinates for the selected objects or faces
// by one of the layout methods, one undo step of texture snapshots. In UV space the
// selection is of layouts; the commands act on their source shapes and faces.
#include "Managers/SceneObjectManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/GrowString.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/URchangeTextures.h"
#include "Managers/UndoManager.h"
#include "Shapes/TextureProxy.h"

#include <unordered_map>

namespace {

struct UVMethod {
    int commandId;
    int method;
};
const UVMethod uvMethods[] = {{248, 1}, {276, 2}, {277, 3}, {278, 5}, {279, 4}};
const int lscmMethod = 5;

int methodOf(int commandId)
{
    for (const UVMethod& m : uvMethods)
        if (m.commandId == commandId)
            return m.method;
    return 0;
}

Shape* modelShapeOf(Shape* shape)
{
    return shape->shapeKind() == 4 ? static_cast<TextureProxy*>(shape)->source : shape;
}

// Unwrapping needs somewhere to cut: an open border or a marked seam.
bool hasCutEdge(const Shape& shape)
{
    for (const Edge* e : shape.edges)
        if (e->faces.count < 2 || e->isSeam())
            return true;
    return false;
}

} // namespace

void SceneObjectManager::recreateUVs(int commandId)
{
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    SceneCommandManager* commands = managers ? managers->commandManager : nullptr;
    if (!selection || !commands || !commands->editHistory)
        return;
    GrowArray<Shape*> shapes;
    for (Shape* shape : selection->editableShapes)
        if (Shape* model = modelShapeOf(shape))
            if (!shapes.contains(model))
                shapes.append(model);
    GrowArray<Face*> faces;
    if (editingSpace == 1) {
        std::unordered_map<const Face*, Face*> sourceOf;
        for (Shape* proxy : textureProxies)
            for (const FacePair& pair : static_cast<TextureProxy*>(proxy)->facePairs)
                sourceOf[pair.proxyFace] = pair.sourceFace;
        for (Face* f : selection->selectedFaces) {
            auto it = sourceOf.find(f);
            if (it != sourceOf.end() && it->second)
                faces.append(it->second);
        }
    } else {
        faces.assign(selection->selectedFaces);
    }
    // Only plain shapes carry texture coordinates of their own.
    shapes.compact([](Shape* s) { return s->shapeKind() == 1; });
    if (shapes.count == 0) {
        showStatus("You must select at least one object or face to recreate UVs");
        return;
    }
    const int method = methodOf(commandId);
    if (method == lscmMethod && faces.count == 0) {
        for (Shape* shape : shapes) {
            if (!hasCutEdge(*shape)) {
                showStatus("You cannot create UVs using LSCM unwrapping unless some edges have only one face "
                           "attached or are marked as texture seams");
                return;
            }
        }
    }
    const bool wasModified = commands->isModified();
    // Each shape's layout is built from its own selected faces: given the whole list, the
    // first layout would write the other shapes' corners before their records were taken.
    std::unordered_map<const Face*, int> listed;
    for (int i = 0; i < faces.count; i++)
        listed.emplace(faces[i], i);
    commands->editHistory->beginGroup();
    for (Shape* shape : shapes) {
        GrowArray<Face*> own;
        for (Face* f : shape->faces)
            if (listed.count(f))
                own.append(f);
        if (faces.count > 0 && own.count == 0)
            continue;
        URchangeTextures* record = new URchangeTextures(shape);
        shape->setShowTextures(true);
        TextureProxy* layout = new TextureProxy(shape, method, own.count > 0 ? &own : nullptr);
        layout->recycle();
        commands->addUndo(record);
    }
    commands->editHistory->endGroup();
    // A group counts as a change only when it closes.
    if (!wasModified && managers->applicationManager)
        managers->applicationManager->updateWindowTitle();
    sceneWasChanged = true;
    redrawRequested = true;
}
