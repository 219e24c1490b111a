#pragma once
// What the edit, topology and clipboard commands of SceneCommandManager share: the
// managers of the command manager's record, the status-line refusal, one undo step
// around a command that records several changes, and the geometry record around one
// shape's change.

#include "Base/Edge.h"
#include "Base/GrowArray.h"
#include "Base/GrowString.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/URChangeGeometry.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"

class SceneToolManager;

struct EditContext {
    SceneCommandManager& commands;
    SceneApplicationManager* application = nullptr;
    SceneSelectionManager* selection = nullptr;
    SceneObjectManager* objects = nullptr;
    SceneToolManager* tools = nullptr;

    explicit EditContext(SceneCommandManager& m) : commands(m)
    {
        if (!m.managers)
            return;
        application = m.managers->applicationManager;
        selection = m.managers->selectionManager;
        objects = m.managers->objectManager;
        tools = m.managers->toolManager;
    }
    // The commands read the selection and change the scene: without both there is nothing
    // to act on.
    bool ready() const { return selection && objects; }
    // A refusal or report on the status line.
    void say(const char* text) const
    {
        if (application)
            application->showMessage(GrowString(text), 0);
    }
    void announce() const
    {
        if (selection)
            selection->notifySelectionChanged(true);
    }
    int mode() const { return selection ? selection->selectionMode : 4; }
    int space() const { return objects ? objects->space() : 0; }
};

// One undo step for the records made while it lives. A step that recorded nothing leaves
// no trace: it neither marks the scene modified nor drops the redo history.
class UndoStep {
public:
    explicit UndoStep(SceneCommandManager& m) : commands(m), history(m.editHistory), wasModified(m.isModified())
    {
        if (history)
            history->beginGroup();
    }
    ~UndoStep() { close(); }
    void close()
    {
        if (!history)
            return;
        history->endGroupIfUsed();
        history = nullptr;
        // A group counts as a change only when it closes: the title learns of it now.
        if (!wasModified && commands.isModified() && commands.managers && commands.managers->applicationManager)
            commands.managers->applicationManager->updateWindowTitle();
    }
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;

private:
    SceneCommandManager& commands;
    UndoManager* history;
    bool wasModified;
};

// The shapes of the list that have a mesh to edit (plain shapes and UV layouts; lights and
// instances have none), each once.
inline GrowArray<Shape*> meshShapes(const GrowArray<Shape*>& list)
{
    GrowArray<Shape*> out;
    for (Shape* shape : list) {
        if (!shape || out.contains(shape))
            continue;
        const int kind = shape->shapeKind();
        if (kind == 1 || kind == 4)
            out.append(shape);
    }
    return out;
}

// Records each shape's geometry around change(shape), one record a shape.
template <class Change>
void recordEachShape(SceneCommandManager& m, const GrowArray<Shape*>& shapes, bool ownsRemoved, Change change)
{
    for (Shape* shape : shapes) {
        URChangeGeometry* record = new URChangeGeometry(shape, ownsRemoved);
        change(shape);
        m.addUndo(record);
    }
}

// An edit that puts new elements in place of old ones: each shape recorded around
// change(shape) in one step, then the selection announced once the step is closed, so the
// lists and the frame are made again and none names an element the records now hold (and
// free once the history drops them).
template <class Change>
void replaceInOneStep(SceneCommandManager& m, const EditContext& c, const GrowArray<Shape*>& shapes, Change change)
{
    {
        UndoStep step(m);
        recordEachShape(m, shapes, true, change);
    }
    c.announce();
}

// Each new edge that is neither hidden nor locked gets its selected bit.
inline void selectEdges(const GrowArray<Edge*>& edges)
{
    for (Edge* edge : edges)
        SceneSelectionManager::selectIfFree(edge);
}
