/*
 * Wraps a DispatchScene so that a test can run a command and learn from one string whether a mesh
 * of the scene is broken. Tests add shapes, choose elements by index or pointer, call run(), then
 * read the undo and redo depths and the last status line. The component helpers share one path:
 * object mode, everything deselected, the shape made active, then the component mode and its
 * elements.
 */
#pragma once
// A DispatchScene for the edit, topology and clipboard command tests: commands run through
// the dispatcher, selections made by hand, the history counted, and every mesh of the scene
// checked after each command.

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"

#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <initializer_list>
#include <string>

struct EditCommandScene {
    DispatchScene scene;

    EditCommandScene()
    {
        scene.application.buildPreferences();
        // Building the preferences may write to the window log, so it is emptied and status()
        // starts from nothing.
        scene.window.log.clear();
    }
    // The body runs before the scene member is destroyed, so the application that lists the groups
    // is still there.
    ~EditCommandScene() { freePreferenceTree(scene.application); }

    // The command through the dispatcher (type 0 unless given), then the checker on every
    // mesh of the scene; "" when all are sound.
    std::string run(int id, int type = 0)
    {
        scene.commands.commandDispatch(id, "", type, 0, 0);
        return checkScene();
    }
    std::string checkScene() const
    {
        // Stops at the first broken mesh and returns the shape's name and the fault; shapes of a
        // kind other than 1 are passed over.
        for (Shape* shape : scene.objects.allShapes) {
            if (shape->shapeKind() != 1)
                continue;
            const std::string fault = checkMeshInvariants(*shape);
            if (!fault.empty())
                return std::string(shape->name.cStr()) + ": " + fault;
        }
        return "";
    }
    int steps() const { return scene.commands.editHistory->undoStack.count; }
    int redoSteps() const { return scene.commands.editHistory->redoStack.count; }
    std::string status() const { return lastStatusLine(scene.window); }
    int objectCount() const { return scene.objects.objects.count; }

    Shape* add(Shape* shape, const char* name = "Object")
    {
        shape->name = name;
        shape->refresh(true, true, -1);
        scene.objects.addShape(shape);
        return shape;
    }
    // A component mode with exactly the listed elements selected (their shape active).
    template <class T>
    void selectComponents(int mode, Shape* shape, std::initializer_list<T*> list)
    {
        scene.selection.setSelectionMode(4);
        scene.selection.deselectAll();
        shape->setSelected(true);
        scene.selection.notifySelectionChanged(true);
        // The mode changes only after the shape is announced as selected; the elements are then
        // marked in the new mode and need a second notice of their own.
        scene.selection.setSelectionMode(mode);
        for (T* element : list)
            element->setSelected(true);
        scene.selection.notifySelectionChanged(true);
    }
    void selectFaces(Shape* shape, std::initializer_list<int> indices)
    {
        // Indices are places in the shape's current arrays, so after an edit the same number can
        // mean another element. The lambda returns Geometry*, which lets one template serve faces,
        // edges and vertices.
        selectIndices(2, shape, indices, [shape](int i) -> Geometry* { return shape->faces[i]; });
    }
    void selectEdges(Shape* shape, std::initializer_list<int> indices)
    {
        selectIndices(1, shape, indices, [shape](int i) -> Geometry* { return shape->edges[i]; });
    }
    void selectVertices(Shape* shape, std::initializer_list<int> indices)
    {
        selectIndices(0, shape, indices, [shape](int i) -> Geometry* { return shape->vertices[i]; });
    }
    void selectObjects(std::initializer_list<Shape*> list)
    {
        scene.selection.setSelectionMode(4);
        scene.selection.deselectAll();
        for (Shape* s : list)
            s->setSelected(true);
        scene.selection.notifySelectionChanged(true);
    }

private:
    template <class Get>
    void selectIndices(int mode, Shape* shape, std::initializer_list<int> indices, Get get)
    {
        scene.selection.setSelectionMode(4);
        scene.selection.deselectAll();
        shape->setSelected(true);
        scene.selection.notifySelectionChanged(true);
        scene.selection.setSelectionMode(mode);
        for (int i : indices)
            get(i)->setSelected(true);
        scene.selection.notifySelectionChanged(true);
    }
};
