/*
 * Turns a command id into work. Handlers share one signature and take the dispatching manager, the
 * call and two integers, a and b, which let one handler serve many ids. Rows bind an id to a
 * handler, its integers and marker bits, or to a window getter or a bool to flip. Four row lists,
 * one per kind of command type, are sorted on first use and bisected by find. runCommandRow then
 * wraps the chosen row in its undo records, long-operation notice and redraw flags, in a fixed
 * order that handlers such as buttonsShown and deInstance depend on.
 */
#include "Managers/CommandTables.h"

#include "Base/FormatString.h"

#include "Base/GrowArray.h"
#include "Base/Point3D.h"
#include "Base/PrefGroup.h"
#include "Base/TarnDialog.h"
#include "Base/TarnWindow.h"
#include "Managers/AboutBox.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/URaddShapes.h"
#include "Managers/URdeleteShapes.h"
#include "Managers/UndoManager.h"
#include "Shapes/Light.h"
#include "Shapes/TextureProxy.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "Tools/TopologyBrush.h"

#include <algorithm>
#include <vector>

namespace {

// ---- The managers of the dispatching manager's record; null when the record lacks one.

SceneApplicationManager* application(SceneCommandManager& m)
{
    // Null passes on through these accessors, so a handler tests the one pointer it gets back and
    // does nothing when either the record or the manager in it is absent.
    return m.managers ? m.managers->applicationManager : nullptr;
}
SceneDisplayManager* display(SceneCommandManager& m)
{
    return m.managers ? m.managers->displayManager : nullptr;
}
SceneSelectionManager* selection(SceneCommandManager& m)
{
    return m.managers ? m.managers->selectionManager : nullptr;
}
SceneToolManager* tools(SceneCommandManager& m)
{
    return m.managers ? m.managers->toolManager : nullptr;
}
SceneObjectManager* objects(SceneCommandManager& m)
{
    return m.managers ? m.managers->objectManager : nullptr;
}

// ---- History, repeat and the command manager's own small commands

void undoEdit(SceneCommandManager& m, const CommandCall&, int, int) { m.undo(); }
void redoEdit(SceneCommandManager& m, const CommandCall&, int, int) { m.redo(); }

void undoSelection(SceneCommandManager& m, const CommandCall&, int, int)
{
    // Selection steps live in a history of their own, apart from the edit history that undoEdit
    // reaches through the manager, and that history may be absent.
    if (m.selectionHistory)
        m.selectionHistory->undo();
}

void redoSelection(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (m.selectionHistory)
        m.selectionHistory->redo();
}

// Sends the remembered id as a fresh type 0 command, so it passes through the main table with its
// usual markers and undo records. The id of this row, 181, must stay out of isRepeatableCommand:
// the dispatcher stores a repeatable id before the handler runs, so 181 would replace the command
// to be repeated and this would send itself.
void repeatLast(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneApplicationManager* app = application(m))
        app->sendCommand(m.lastRepeatableCommand, "", 0, 0, 0);
}

// The row's integers are the step itself: 5 and 6 give (0, 1) and (0, -1), 7 and 8 give (-1, 0)
// and (1, 0).
void nudge(SceneCommandManager& m, const CommandCall&, int dx, int dy) { m.nudgeSelection(dx, dy); }
void instanceMirror(SceneCommandManager& m, const CommandCall&, int, int) { m.toggleInstanceMirror(); }
void lightDefaults(SceneCommandManager& m, const CommandCall&, int, int) { m.applyLightDefaults(); }

// Serves the option-change commands of the primitives. The row names the creation command and the
// option command to remake it by, so 100051 passes 108 and 100051. The two may differ from the id
// received: 100067 passes 107 and 100065, exactly as 100065 does, so both changes remake the same
// primitive in the same way.
void recreate(SceneCommandManager& m, const CommandCall&, int creationId, int optionsId)
{
    m.recreatePrimitive(creationId, optionsId);
}

// ---- Edit, topology and clipboard commands of the command manager

using CommandOperation = void (SceneCommandManager::*)();

// The member pointer is a template argument, not a stored value, so each operation yields a plain
// function of the common handler type. That function has its own address, which is how
// commandOperation finds its name in handlerNames.
template <CommandOperation operation>
void editCommand(SceneCommandManager& m, const CommandCall&, int, int)
{
    (m.*operation)();
}

// a: 0 subtract, 1 combine, 2 intersect.
void booleanCommand(SceneCommandManager& m, const CommandCall&, int kind, int) { m.booleanOperation(kind); }

// The new loop slides at once unless another tool is running.
void splitLoopCommand(SceneCommandManager& m, const CommandCall&, int, int)
{
    // The loop has to exist before a slide can take hold of it, so the split comes first. If a
    // tool is already active, the split still happens and just the slide is left out.
    m.splitLoop(true);
    SceneToolManager* t = tools(m);
    if (t && !t->isToolActive(nullptr))
        t->startSlide(true, false);
}

// ---- UV edit and layout commands, map images and the shape display commands

// a: toggle, b: the value set.
void pinUVs(SceneCommandManager& m, const CommandCall&, int toggle, int value) { m.pinUVVertices(toggle, value); }
// The rows cover three cases with the pair (toggle, value): 268 passes (0, 1) to set, 269 passes
// (0, 0) to clear and 258 passes (1, 1) to toggle.
void markSeams(SceneCommandManager& m, const CommandCall&, int toggle, int value) { m.markUVSeams(toggle, value); }
// a: along V, b: positive.
void nudgeUVs(SceneCommandManager& m, const CommandCall&, int alongV, int positive) { m.nudgeUVs(alongV, positive); }
// a: 1 turns by 360 minus the nudge rotation.
void rotateUVsNudge(SceneCommandManager& m, const CommandCall&, int complement, int)
{
    // The nudge amount is a static setting read when the command runs, so an edited amount counts
    // from the next nudge on without touching the table. For the half turn in flipUVs the
    // complement makes no difference to the angle, since 360 minus 180 is 180 again.
    m.rotateUVs(Point3D(0.0f, 0.0f, 1.0f), complement, TextureProxy::nudgeRotateAmount);
}
// Half a turn about V through the frame's origin mirrors U.
void flipUVs(SceneCommandManager& m, const CommandCall&, int, int) { m.rotateUVs(Point3D(0.0f, 1.0f, 0.0f), true, 180.0f); }
// On and off are separate ids here rather than one toggle: 82 passes 1 and 83 passes 0, so
// repeating either leaves the state as it is. Normals (89, 90) and textures (136, 137) are paired
// the same way.
void wireOverlay(SceneCommandManager& m, const CommandCall&, int on, int) { m.setWireOverlay(on); }
void showNormals(SceneCommandManager& m, const CommandCall&, int on, int) { m.setShowNormals(on); }
void showTextures(SceneCommandManager& m, const CommandCall&, int on, int) { m.setShowTextures(on); }
// The command id itself is the argument, so setShadingMode works in terms of ids 80, 81, 183, 219
// and 220. Renumbering one of these rows means changing that method too.
void shadingMode(SceneCommandManager& m, const CommandCall& call, int, int) { m.setShadingMode(call.id); }

// ---- Objects and primitives

// The object manager's operations that take no argument.
using ObjectOperation = void (SceneObjectManager::*)();

// Same pattern as editCommand, for the object manager. The operation reports nothing back; whether
// a creation command really made a shape is found out by runCommandRow, which compares the scene
// before and after for rows marked AddShapes.
template <ObjectOperation operation>
void objectCommand(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneObjectManager* o = objects(m))
        (o->*operation)();
}

// Rows 248 and 276 to 279 share this handler and are told apart by the id handed on, so the object
// manager has to know those ids.
void recreateUVs(SceneCommandManager& m, const CommandCall& call, int, int)
{
    if (SceneObjectManager* o = objects(m))
        o->recreateUVs(call.id);
}

// The replaced instances leave under a record of their own that holds them, so that Undo
// brings the same instances back; the row's add-shapes record joins it in one step.
void deInstance(SceneCommandManager& m, const CommandCall&, int, int)
{
    SceneObjectManager* o = objects(m);
    if (!o)
        return;
    // The record has to be made before deInstance runs, because it is the scene as it stands now
    // that it later compares with. Made afterwards, it would find no shape missing and Undo could
    // not bring the instances back.
    URdeleteShapes* removal = new URdeleteShapes(o, true);
    o->deInstance();
    if (removal->removesShapes()) {
        m.addUndo(removal);
    } else {
        // Uncommitted, the record holds the scene's snapshot: it must not recycle it.
        removal->heldShapes.clear();
        // The record has one owner at the end of either branch: the history after addUndo, or this
        // function, which deletes it when no shape left the scene.
        delete removal;
    }
}

// ---- Application and windows

void closeMain(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneApplicationManager* app = application(m))
        app->closeMainWindow();
}

// One OK box.
void aboutBox(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneApplicationManager* app = application(m))
        app->messageBox(aboutBoxText(programDataFolder(app->startUpFolder)), true);
}

void onlineManual(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneApplicationManager* app = application(m))
        app->openOnlineManual();
}

void contextMenu(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneApplicationManager* app = application(m))
        app->showContextMenu();
}

void clearFileHistory(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneApplicationManager* app = application(m))
        app->recentFiles.clear();
}

// ---- The File menu: a is 1 for Export Scene..., b the recent file's index.

template <auto command>
void fileCommand(SceneCommandManager& m, const CommandCall&, int, int)
{
    // With auto the template accepts a member pointer of any signature that can be called without
    // arguments, so a file operation that returns a status fits as well as a void one. The result
    // is dropped here.
    if (SceneApplicationManager* app = application(m))
        (app->*command)();
}

void openSceneAsking(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneApplicationManager* app = application(m))
        app->openScene(GrowString(""), true);
}

// Serves both Save As and Export Scene. Row 98 passes exportOnly 0, which makes the four flags
// true, true, false, false; row 303 passes 1, which makes them false, false, false, true. A change
// to the order of saveSceneAs's bool parameters would compile here without a warning, so check
// this call when touching it.
void saveSceneAsking(SceneCommandManager& m, const CommandCall&, int exportOnly, int)
{
    SceneApplicationManager* app = application(m);
    if (!app)
        return;
    // A scene that has a name is offered under that name (and its type), not as "Scene".
    const GrowString proposed = app->currentFileName.isEmpty() ? GrowString("Scene") : app->currentFileName.fileNamePart();
    app->saveSceneAs(GrowString(""), !exportOnly, !exportOnly, false, exportOnly != 0, proposed);
}

// The index arrives in b, the second integer, while a stays 0: command 100012 opens index 2.
void openRecent(SceneCommandManager& m, const CommandCall&, int, int index) { m.openRecentFile(index); }
void renderExternal(SceneCommandManager& m, const CommandCall&, int, int) { m.renderExternal(); }

// The options windows show a group afresh: its items are dropped, so the window builds
// them again from the tool's settings. a: the group (253 or 254), which is also the
// window's command.
void reopenOptionsWindow(SceneCommandManager& m, const CommandCall&, int groupId, int)
{
    // Without the application manager there is neither a group nor a window, so the command ends
    // here. The row's Redraw marker still takes effect, as runCommandRow applies it after the
    // handler returns.
    SceneApplicationManager* app = application(m);
    if (!app)
        return;
    // The items must go before the window opens, or it would show the old ones. A missing group is
    // no obstacle: the window is opened all the same.
    if (PrefGroup* group = app->getPrefGroup(groupId))
        group->deleteItems();
    // The two windows have different classes, and a conditional expression needs one common type,
    // hence the casts to the base. Any group other than 253 falls to the create window, so a third
    // options window would need a case of its own.
    TarnWindow* window = groupId == 253 ? static_cast<TarnWindow*>(app->toolPropertiesWindow())
                                        : static_cast<TarnWindow*>(app->createPropertiesWindow());
    if (window)
        window->open();
}

// One handler for every id in toolGroups; the id handed on says which group to open. Its address
// is also what opensOptionsWindow looks for, so a tool group given another handler would start to
// overwrite the command that Repeat remembers.
void toolOptions(SceneCommandManager& m, const CommandCall& call, int, int)
{
    if (SceneApplicationManager* app = application(m))
        app->openToolOptions(call.id);
}

// The counterpart of toolOptions for the ids in createGroups, and likewise recognised by its
// address in opensOptionsWindow.
void createOptions(SceneCommandManager& m, const CommandCall& call, int, int)
{
    if (SceneApplicationManager* app = application(m))
        app->openCreateOptions(call.id);
}

// The window getters bring members with differing return types down to one function type, so a row
// can hold any of them. Nothing is opened here: runCommandRow calls the getter each time the
// command runs and opens the result, and a null result is passed over. A new tool window needs a
// getter of this shape and a windowRow.
TarnWindow* numericalEditor(const SceneApplicationManager& a) { return a.numericalWindow(); }
TarnWindow* materialEditor(const SceneApplicationManager& a) { return a.materialsWindow(); }
TarnWindow* generalSettings(const SceneApplicationManager& a) { return a.generalSettingsWindow(); }
TarnWindow* colorSettings(const SceneApplicationManager& a) { return a.colorSettingsWindow(); }
TarnWindow* buttonSettings(const SceneApplicationManager& a) { return a.buttonSettingsWindow(); }
TarnWindow* keyboardSettings(const SceneApplicationManager& a) { return a.keyboardSettingsWindow(); }
TarnWindow* displaySettings(const SceneApplicationManager& a) { return a.displaySettingsWindow(); }
TarnWindow* sceneInfo(const SceneApplicationManager& a) { return a.sceneInfoWindow(); }
TarnWindow* objectProperties(const SceneApplicationManager& a) { return a.objectPropertiesWindow(); }
TarnWindow* mouseSettings(const SceneApplicationManager& a) { return a.mouseSettingsWindow(); }
TarnWindow* sceneEditor(const SceneApplicationManager& a) { return a.sceneEditorWindow(); }
TarnWindow* brushEditor(const SceneApplicationManager& a) { return a.brushWindow(); }
TarnWindow* contextHelp(const SceneApplicationManager& a) { return a.contextHelpWindow(); }
TarnWindow* tutorials(const SceneApplicationManager& a) { return a.tutorialsWindow(); }

// ---- Views and display

void viewCamera(SceneCommandManager& m, const CommandCall&, int view, int)
{
    // The view number comes from the row and does not simply follow the id: 24 to 29 give 0 to 5,
    // but 30 gives 7 and 31 gives 6, and 260 and 261 give 8 and 9.
    if (SceneDisplayManager* d = display(m))
        d->setViewCamera(view);
}

void viewLayout(SceneCommandManager& m, const CommandCall&, int layout, int keep)
{
    // Layout numbers are not in id order either: 92 gives 0, 91 gives 1, 94 gives 2 and 93 gives
    // 3. All layout rows pass 0 for keep, so the second argument is false for each of them.
    if (SceneDisplayManager* d = display(m))
        d->setViewLayout(layout, keep != 0);
}

void walkthrough(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneDisplayManager* d = display(m))
        d->toggleWalkthroughMode();
}

void focus(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneDisplayManager* d = display(m))
        d->focusSelection();
}

void frame(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneDisplayManager* d = display(m))
        d->frameSelection();
}

void cycleShading(SceneCommandManager& m, const CommandCall&, int direction, int)
{
    // Direction is 1 for command 23 and -1 for command 57.
    if (SceneDisplayManager* d = display(m))
        d->cycleShading(direction);
}

void zoomIn(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneDisplayManager* d = display(m))
        d->zoomViewIn();
}

void zoomOut(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneDisplayManager* d = display(m))
        d->zoomViewOut();
}

// Where the view turns, pans and zooms about: the tool manager decides.
Point3D navigationCenter(SceneCommandManager& m)
{
    // Without a tool manager the view still navigates, about the origin.
    SceneToolManager* t = tools(m);
    return t ? t->navigationCenter() : Point3D(0.0f, 0.0f, 0.0f);
}

// a: 0 pan, 1 zoom, 2 rotate.
void beginNavigation(SceneCommandManager& m, const CommandCall& call, int kind, int)
{
    // The press point comes from the call, so these rows mean something just for commands sent
    // with a mouse position. Any kind other than 0 or 1 rotates.
    SceneDisplayManager* d = display(m);
    if (!d)
        return;
    // The centre is asked for once, at the press, and the same point goes to whichever movement
    // begins.
    const Point3D center = navigationCenter(m);
    if (kind == 0)
        d->beginPanView(call.x, call.y, center);
    else if (kind == 1)
        d->beginZoomView(call.x, call.y, center);
    else
        d->beginRotateView(call.x, call.y, center);
}

void viewManipulation(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneDisplayManager* d = display(m))
        d->enterViewManipulationMode();
}

// Needs two managers, the object manager for the scene's lights and the display manager to receive
// them. If either is missing, nothing changes.
void makeLightsDefault(SceneCommandManager& m, const CommandCall&, int, int)
{
    SceneDisplayManager* d = display(m);
    SceneObjectManager* o = objects(m);
    if (!d || !o)
        return;
    GrowArray<Light*> lights;
    // The list holds Shape pointers and the cast is unchecked, so the object manager must keep
    // nothing but Light objects in its lights list. With no lights in the scene an empty array is
    // passed on.
    for (Shape* shape : o->lights)
        lights.append(static_cast<Light*>(shape));
    d->makeSceneLightsDefault(lights);
}

void selectImage(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneDisplayManager* d = display(m))
        d->selectReferenceImage();
}

void chooseImage(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneDisplayManager* d = display(m))
        d->chooseReferenceImage();
}

// ---- Settings files and the settings windows' changes

void saveAllSettings(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneApplicationManager* app = application(m))
        app->saveAllSettings();
}

void loadAllSettings(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneApplicationManager* app = application(m))
        app->loadAllSettings();
}

void colorSettingsChanged(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneApplicationManager* app = application(m))
        app->applyColorSettings(false);
}

void unitSettingsChanged(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneApplicationManager* app = application(m))
        app->applyUnitSettings();
}

void deleteImage(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneDisplayManager* d = display(m))
        d->deleteReferenceImage();
}

void fieldOfView(SceneCommandManager& m, const CommandCall&, int, int)
{
    // The new angle is applied before the refresh, so the redrawn scene already shows it. The
    // refresh does not depend on the display manager and happens without it.
    if (SceneDisplayManager* d = display(m))
        d->applyFieldOfView();
    if (SceneApplicationManager* app = application(m))
        app->refreshScene();
}

// ---- On-screen button pages

// A fresh user folder has no button pages: the page commands, and Show Buttons, say so
// rather than doing nothing where the user cannot see why.
const char* const noButtonPages = "There are no button pages yet: add one with Editors/Options > Button Settings";

// Shared by the page commands and Show Buttons, so that a command with no visible effect explains
// itself in the status line.
void sayAboutButtonPages(SceneCommandManager& m, const char* text)
{
    if (SceneApplicationManager* app = application(m))
        app->showMessage(GrowString(text), 0);
}

// After the row inverted showButtons: the hit map follows what is shown.
void buttonsShown(SceneCommandManager& m, const CommandCall&, int, int)
{
    // runCommandRow flips a row's setting before it calls the handler, so showButtons already has
    // its new value here. Turning the buttons on with no pages therefore gives the message, and
    // turning them off does not. If the flip came after the handler, both the layout and this test
    // would work from the old state.
    if (SceneDisplayManager* d = display(m)) {
        d->layoutButtonPages();
        if (SceneDisplayManager::showButtons && d->buttonPages.count == 0)
            sayAboutButtonPages(m, noButtonPages);
    }
}

// The index counts from 0 while the user's page numbers count from 1: command 151 passes 0 and
// command 159 passes 8.
void buttonPage(SceneCommandManager& m, const CommandCall&, int index, int)
{
    SceneDisplayManager* d = display(m);
    if (!d)
        return;
    // With three pages, command 155 passes index 4; 4 is not below 3, so the text reads "There is
    // no button page 5: there are only 3". The formatted string is a temporary, but it lives until
    // the end of the whole call expression, which is long enough for the message to be built from
    // its characters.
    if (d->buttonPages.count == 0)
        sayAboutButtonPages(m, noButtonPages);
    else if (index >= d->buttonPages.count)
        sayAboutButtonPages(m, formatString("There is no button page %d: there %s only %d", index + 1,
                                            d->buttonPages.count == 1 ? "is" : "are", d->buttonPages.count)
                                   .cStr());
    // Reached after either message as well, so selectButtonPage is also called with an index past
    // the last page, or with no pages at all. The check above chooses the wording and does not
    // guard this call.
    d->selectButtonPage(index);
}

// a: 1 next, -1 previous.
void cycleButtonPages(SceneCommandManager& m, const CommandCall&, int direction, int)
{
    // As in buttonPage, the messages explain why nothing seems to happen and do not stop the call:
    // the cycle is still requested with no page or with a single one.
    SceneDisplayManager* d = display(m);
    if (!d)
        return;
    if (d->buttonPages.count == 0)
        sayAboutButtonPages(m, noButtonPages);
    else if (d->buttonPages.count == 1)
        sayAboutButtonPages(m, "There is only one button page");
    d->cycleButtonPage(direction);
}

// ---- Selection

void selectionMode(SceneCommandManager& m, const CommandCall&, int mode, int)
{
    // The selection undo is not recorded here. The rows carry the Sel marker, and runCommandRow
    // records the old state before this handler changes it. Modes 0, 1 and 2 belong to commands
    // 32, 33 and 34, mode 3 to 246 and mode 4 to 35.
    if (SceneSelectionManager* s = selection(m))
        s->setSelectionMode(mode);
}

void deselect(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneSelectionManager* s = selection(m))
        s->deselectAll();
}

void dragStyle(SceneCommandManager& m, const CommandCall&, int style, int)
{
    if (SceneSelectionManager* s = selection(m))
        s->setDragSelectionStyle(style);
}

// The selection manager's operations that take no argument.
using SelectionOperation = void (SceneSelectionManager::*)();

// Covers commands with and without a selection undo: the difference lies in the row's Sel marker,
// not in the handler. Leaving the marker off a new row that changes the selection means Undo
// Selection will not know about it.
template <SelectionOperation operation>
void selectionCommand(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneSelectionManager* s = selection(m))
        (s->*operation)();
}

// The targets run against the ids: 17 passes 2, 18 passes 1 and 19 passes 0.
void convertSelection(SceneCommandManager& m, const CommandCall&, int target, int)
{
    if (SceneSelectionManager* s = selection(m))
        s->convertSelection(target);
}

// The bound mouse commands, at the press point. a: the operation (1 new, 2 add,
// 3 subtract, 4 complement); b: 1 through, 0 visible.
void selectAtPoint(SceneCommandManager& m, const CommandCall& call, int operation, int through)
{
    // Both integers come from the row. Commands 9003 to 9006 pass operations 4 down to 1 with
    // through set, and 9007 to 9010 pass the same four without it, so 9008 subtracts what is
    // visible at the point.
    if (SceneSelectionManager* s = selection(m))
        s->selectAtPoint(call.x, call.y, operation, through != 0);
}

void tweak(SceneCommandManager& m, const CommandCall& call, int, int)
{
    // Uses the press point as selectAtPoint does, but its row has no Sel marker, so runCommandRow
    // records no selection step for it.
    if (SceneSelectionManager* s = selection(m))
        s->tweak(call.x, call.y);
}

// ---- Tools, manipulators and snapping

void frameEditMode(SceneCommandManager& m, const CommandCall&, int, int)
{
    // The mode is a static of ShapeAdjuster, yet it is changed through the instance's setter and
    // not by a toggle row. The adjuster may not exist, and then the mode stays as it was.
    SceneToolManager* t = tools(m);
    if (t && t->shapeAdjuster)
        t->shapeAdjuster->setEditMode(!ShapeAdjuster::editMode);
}

void reposition(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneToolManager* t = tools(m))
        t->setAllowReposition(!t->allowsReposition());
}

// a: the style the command turns on; asked for again, snapping goes off. 0 is off.
void snapping(SceneCommandManager&, const CommandCall&, int style, int)
{
    // Asking for style 2 gives 2 when snapping is off or at 1, and 0 when it is at 2. Styles
    // replace one another and do not combine. When the key or button was held for a drag,
    // snappingOff clears the style at the end, whichever way this toggle went.
    SceneToolManager::snappingStyle = (style != 0 && SceneToolManager::snappingStyle == style) ? 0 : style;
}

// The tool manager's operations that take no argument.
using ToolOperation = void (SceneToolManager::*)();

// As editCommand, for the tool manager. The tools started this way outlive the call: their ends
// come as separate commands of type 3 or 4 with the same id, which dragEndRows and keyReleaseRows
// map to endTools, finishTools or holdKey.
template <ToolOperation operation>
void toolCommand(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneToolManager* t = tools(m))
        (t->*operation)();
}

// The "Delete All Strokes" button: the brush keeps its strokes between starts.
void clearTopologyStrokes(SceneCommandManager& m, const CommandCall&, int, int)
{
    // The brush is a separate object that may be absent, and then there are no strokes to clear.
    if (SceneToolManager* t = tools(m))
        if (t->topologyBrush)
            t->topologyBrush->clearStrokes();
}

// a: 0 standard, 1 world, 2 object, 3 normal.
void orientFrame(SceneCommandManager& m, const CommandCall&, int kind, int)
{
    if (SceneToolManager* t = tools(m))
        t->orientManipulator(kind);
}

// a: the auto-orient mode to store; the frame follows at the next selection change.
void autoOrient(SceneCommandManager& m, const CommandCall&, int mode, int)
{
    if (SceneToolManager* t = tools(m))
        t->setAutoOrientMode(mode);
}

// a: the mode turned on (1 world, 3 normal); asked for again, the other one takes over.
// Either way the frame is oriented at once.
void toggleAutoOrient(SceneCommandManager& m, const CommandCall&, int mode, int)
{
    SceneToolManager* t = tools(m);
    if (!t)
        return;
    // Subtracting from 4 swaps 1 and 3, which holds for these two modes alone. Pressing the world
    // command (1) gives 1 from any other mode; pressed again, 4 - 1 gives 3, and the normal
    // command (3) pressed twice comes back to 1. A mode of 2 would map to itself and never leave.
    const int next = t->autoOrientMode() == mode ? 4 - mode : mode;
    // The mode is stored first, and then the frame is turned using the same number. This works
    // because world is 1 and normal is 3 both as an auto-orient mode and as a manipulator
    // orientation.
    t->setAutoOrientMode(next);
    t->orientManipulator(next);
}

// a: the handle the drag is held to (0-2 axes, 3 free, 4-6 planes).
void constrain(SceneCommandManager& m, const CommandCall&, int handle, int)
{
    // The handle numbers skip within the id range: 206 to 208 pass axes 0 to 2, 209 to 211 pass
    // planes 4 to 6, and 212 passes 3. Command 213 does not come here but calls grabFreeHandle.
    if (SceneToolManager* t = tools(m))
        t->setActiveHandle(handle);
}

// a: the persistent manipulator's kind (0 move, 1 scale, 2 rotate, 3 universal, 4 snap,
// 5 none).
void selectManipulator(SceneCommandManager& m, const CommandCall&, int kind, int)
{
    // Kinds do not follow the ids: 53 is kind 0, 55 is 1, 54 is 2, 52 is 3, 304 is 4 and 265 is 5.
    // The same ids have type 3 rows that put back the default manipulator when a drag on the
    // binding ends.
    if (SceneToolManager* t = tools(m))
        t->selectManipulator(kind);
}

// a: the slide is a split loop's; b: the default amount is applied.
void slide(SceneCommandManager& m, const CommandCall&, int splitLoop, int applyDefault)
{
    // Row 242 passes (0, 1), a plain slide with the default amount applied. The other combination
    // in use, a split loop's slide without the default amount, is started directly by
    // splitLoopCommand.
    if (SceneToolManager* t = tools(m))
        t->startSlide(splitLoop != 0, applyDefault != 0);
}

// The option groups' change commands: the running operation takes the edited amount,
// and the view shows it at once.
using AmountOperation = void (SceneToolManager::*)(float);

// The second template argument is the address of a static setting, not its value. It is read each
// time the command runs, so the operation gets the amount as last edited even though the tables
// were built long before.
template <AmountOperation operation, float* amount>
void applyAmount(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneToolManager* t = tools(m))
        (t->*operation)(*amount);
    // The refresh follows the new amount, so the view shows the result. It does not depend on the
    // tool manager being present.
    if (SceneApplicationManager* app = application(m))
        app->refreshScene();
}

// ---- The ends of drags, repeats and held keys

void endTools(SceneCommandManager& m, const CommandCall&, int, int)
{
    // Used for type 3 commands, and for type 4 on command 45. It ends whatever tools are active
    // and does not check that they were started by the id that was released.
    if (SceneToolManager* t = tools(m))
        t->endActiveTools();
}

// The point-placing tools finish what was placed, as Return would.
void finishTools(SceneCommandManager& m, const CommandCall&, int, int)
{
    SceneToolManager* t = tools(m);
    if (!t)
        return;
    // The order matters: the placed points are completed while the tool is still active. Ending
    // the tool first would leave enterPressed nothing to finish.
    t->enterPressed();
    t->endActiveTools();
}

// Toggles pressed and dragged away flip back when released.
void resend(SceneCommandManager& m, const CommandCall& call, int, int)
{
    // The type sent is 0, so the command is looked up in the main table and runs its press action
    // a second time. Passing on the original type 3 would lead back to this very row.
    if (SceneApplicationManager* app = application(m))
        app->sendCommand(call.id, call.text, 0, call.x, call.y);
}

// Assigns 0 outright where snapping would toggle. If the press had just turned snapping off,
// toggling again at the end of the drag would switch it back on.
void snappingOff(SceneCommandManager&, const CommandCall&, int, int) { SceneToolManager::snappingStyle = 0; }

void releaseConstraint(SceneCommandManager& m, const CommandCall& call, int, int)
{
    // The end of the drag on a constrained handle is handed over as a mouse release at the
    // command's own point, so the drag finishes where the pointer is.
    if (SceneToolManager* t = tools(m))
        t->mouseRelease(call.x, call.y);
}

void holdKey(SceneCommandManager& m, const CommandCall&, int, int)
{
    if (SceneToolManager* t = tools(m))
        t->holdKeyReleased();
}

// a: the options group the held key opens.
void openOptionsOf(SceneCommandManager& m, const CommandCall&, int groupCommand, int)
{
    // Holding the key becomes an ordinary type 0 command for the options group: 105 sends 166 and
    // 108 sends 164, both of which the main table gives to createOptions. Options commands are
    // kept out of the repeat memory, so the primitive stays what Repeat makes.
    if (SceneApplicationManager* app = application(m))
        app->sendCommand(groupCommand, "", 0, 0, 0);
}

// ---- The operation of each handler, by name, so a row can be told by what it runs

struct HandlerName {
    // The key is the function's address. For a template handler the entry must name the same
    // instantiation as the row, with the same arguments, to be found.
    CommandHandler handler;
    const char* name;
};

// A handler used in a row needs an entry here, or commandOperation answers "?" for it. Names need
// not be unique: resend and openOptionsOf both read "sendCommand", and rotateUVsNudge and flipUVs
// both read "rotateUVs". Nothing is run through this list, so a wrong name misleads whoever asks
// for it but does not change what a command does.
const HandlerName handlerNames[] = {
    {undoEdit, "undo"},
    {redoEdit, "redo"},
    {undoSelection, "undoSelection"},
    {redoSelection, "redoSelection"},
    {repeatLast, "repeat"},
    {nudge, "nudgeSelection"},
    {instanceMirror, "toggleInstanceMirror"},
    {lightDefaults, "applyLightDefaults"},
    {recreate, "recreatePrimitive"},
    {booleanCommand, "booleanOperation"},
    {splitLoopCommand, "splitLoop"},
    {recreateUVs, "recreateUVs"},
    {deInstance, "deInstance"},
    {closeMain, "closeMainWindow"},
    {aboutBox, "messageBox"},
    {onlineManual, "openOnlineManual"},
    {contextMenu, "showContextMenu"},
    {clearFileHistory, "clearFileHistory"},
    {openSceneAsking, "openScene"},
    {saveSceneAsking, "saveSceneAs"},
    {openRecent, "openRecentFile"},
    {renderExternal, "renderExternal"},
    {reopenOptionsWindow, "reopenOptionsWindow"},
    {toolOptions, "openToolOptions"},
    {createOptions, "openCreateOptions"},
    {viewCamera, "setViewCamera"},
    {viewLayout, "setViewLayout"},
    {walkthrough, "toggleWalkthroughMode"},
    {focus, "focusSelection"},
    {frame, "frameSelection"},
    {cycleShading, "cycleShading"},
    {zoomIn, "zoomViewIn"},
    {zoomOut, "zoomViewOut"},
    {beginNavigation, "beginNavigation"},
    {viewManipulation, "enterViewManipulationMode"},
    {makeLightsDefault, "makeSceneLightsDefault"},
    {selectImage, "selectReferenceImage"},
    {chooseImage, "chooseReferenceImage"},
    {saveAllSettings, "saveAllSettings"},
    {loadAllSettings, "loadAllSettings"},
    {colorSettingsChanged, "applyColorSettings"},
    {unitSettingsChanged, "applyUnitSettings"},
    {deleteImage, "deleteReferenceImage"},
    {fieldOfView, "applyFieldOfView"},
    {buttonsShown, "layoutButtonPages"},
    {buttonPage, "selectButtonPage"},
    {cycleButtonPages, "cycleButtonPage"},
    {selectionMode, "setSelectionMode"},
    {deselect, "deselectAll"},
    {dragStyle, "setDragSelectionStyle"},
    {convertSelection, "convertSelection"},
    {selectAtPoint, "selectAtPoint"},
    {tweak, "tweak"},
    {frameEditMode, "setEditMode"},
    {reposition, "setAllowReposition"},
    {snapping, "snappingStyle"},
    {orientFrame, "orientManipulator"},
    {autoOrient, "setAutoOrientMode"},
    {toggleAutoOrient, "toggleAutoOrient"},
    {constrain, "setActiveHandle"},
    {selectManipulator, "selectManipulator"},
    {slide, "startSlide"},
    {endTools, "endActiveTools"},
    {finishTools, "enterPressed+endActiveTools"},
    {resend, "sendCommand"},
    {snappingOff, "snappingOff"},
    {releaseConstraint, "mouseRelease"},
    {holdKey, "holdKeyReleased"},
    {openOptionsOf, "sendCommand"},
    {applyAmount<&SceneToolManager::applyBevelAmount, &SceneToolManager::defaultBevelAmount>, "applyBevelAmount"},
    {applyAmount<&SceneToolManager::applyExtrudeAmount, &SceneToolManager::defaultExtrudeAmount>, "applyExtrudeAmount"},
    {applyAmount<&SceneToolManager::applyInsetAmount, &SceneToolManager::defaultInsetAmount>, "applyInsetAmount"},
    {applyAmount<&SceneToolManager::applyLocalMoveAmount, &SceneToolManager::defaultLocalMoveAmount>, "applyLocalMoveAmount"},
    {applyAmount<&SceneToolManager::applyLocalScaleAmount, &SceneToolManager::defaultLocalScaleAmount>, "applyLocalScaleAmount"},
    {applyAmount<&SceneToolManager::applyShellAmount, &SceneToolManager::defaultShellAmount>, "applyShellAmount"},
    {applyAmount<&SceneToolManager::applySlideAmount, &SceneToolManager::defaultSlideAmount>, "applySlideAmount"},
    {editCommand<&SceneCommandManager::breakSelection>, "breakSelection"},
    {editCommand<&SceneCommandManager::bridge>, "bridge"},
    {editCommand<&SceneCommandManager::clearHigherSubdivision>, "clearHigherSubdivision"},
    {editCommand<&SceneCommandManager::combineSelectedObjects>, "combineSelectedObjects"},
    {editCommand<&SceneCommandManager::creaseEdges>, "creaseEdges"},
    {editCommand<&SceneCommandManager::cutSelection>, "cutSelection"},
    {editCommand<&SceneCommandManager::deleteSelection>, "deleteSelection"},
    {editCommand<&SceneCommandManager::duplicate>, "duplicate"},
    {editCommand<&SceneCommandManager::fillHole>, "fillHole"},
    {editCommand<&SceneCommandManager::flattenSelection>, "flattenSelection"},
    {editCommand<&SceneCommandManager::merge>, "merge"},
    {editCommand<&SceneCommandManager::mirrorGeometry>, "mirrorGeometry"},
    {editCommand<&SceneCommandManager::paste>, "paste"},
    {editCommand<&SceneCommandManager::refineControlMesh>, "refineControlMesh"},
    {editCommand<&SceneCommandManager::remakeSubdividedLines>, "remakeSubdividedLines"},
    {editCommand<&SceneCommandManager::reverseNormals>, "reverseNormals"},
    {editCommand<&SceneCommandManager::smoothSelection>, "smoothSelection"},
    {editCommand<&SceneCommandManager::spinEdges>, "spinEdges"},
    {editCommand<&SceneCommandManager::subdivideObjects>, "subdivideObjects"},
    {editCommand<&SceneCommandManager::toggleCurrentSubdivision>, "toggleCurrentSubdivision"},
    {editCommand<&SceneCommandManager::triangulate>, "triangulate"},
    {editCommand<&SceneCommandManager::uncreaseEdges>, "uncreaseEdges"},
    {editCommand<&SceneCommandManager::unifyNormals>, "unifyNormals"},
    {editCommand<&SceneCommandManager::unsubdivideObjects>, "unsubdivideObjects"},
    {fileCommand<&SceneApplicationManager::loadIntoScene>, "loadIntoScene"},
    {fileCommand<&SceneApplicationManager::newScene>, "newScene"},
    {fileCommand<&SceneApplicationManager::revertToAutosave>, "revertToAutosave"},
    {fileCommand<&SceneApplicationManager::saveIncremental>, "saveIncremental"},
    {fileCommand<&SceneApplicationManager::saveScene>, "saveScene"},
    {fileCommand<&SceneApplicationManager::saveScreenshot>, "saveScreenshot"},
    {fileCommand<&SceneApplicationManager::saveSelection>, "saveSelection"},
    {objectCommand<&SceneObjectManager::addLight>, "addLight"},
    {objectCommand<&SceneObjectManager::createArc>, "createArc"},
    {objectCommand<&SceneObjectManager::createArray>, "createArray"},
    {objectCommand<&SceneObjectManager::createCircle>, "createCircle"},
    {objectCommand<&SceneObjectManager::createCone>, "createCone"},
    {objectCommand<&SceneObjectManager::createCube>, "createCube"},
    {objectCommand<&SceneObjectManager::createCylinder>, "createCylinder"},
    {objectCommand<&SceneObjectManager::createExtrusion>, "createExtrusion"},
    {objectCommand<&SceneObjectManager::createGrid>, "createGrid"},
    {objectCommand<&SceneObjectManager::createInstances>, "createInstances"},
    {objectCommand<&SceneObjectManager::createLathe>, "createLathe"},
    {objectCommand<&SceneObjectManager::createPathExtrusion>, "createPathExtrusion"},
    {objectCommand<&SceneObjectManager::createSphere>, "createSphere"},
    {objectCommand<&SceneObjectManager::createTorus>, "createTorus"},
    {selectionCommand<&SceneSelectionManager::applySoftSelectionOptions>, "applySoftSelectionOptions"},
    {selectionCommand<&SceneSelectionManager::assignSoftSelectionRadius>, "assignSoftSelectionRadius"},
    {selectionCommand<&SceneSelectionManager::calculateSymmetry>, "calculateSymmetry"},
    {selectionCommand<&SceneSelectionManager::deselectInactive>, "deselectInactive"},
    {selectionCommand<&SceneSelectionManager::expandSelection>, "expandSelection"},
    {selectionCommand<&SceneSelectionManager::groupSelection>, "groupSelection"},
    {selectionCommand<&SceneSelectionManager::growSelection>, "growSelection"},
    {selectionCommand<&SceneSelectionManager::hideSelection>, "hideSelection"},
    {selectionCommand<&SceneSelectionManager::hideUnselected>, "hideUnselected"},
    {selectionCommand<&SceneSelectionManager::invertSelection>, "invertSelection"},
    {selectionCommand<&SceneSelectionManager::restoreSymmetry>, "restoreSymmetry"},
    {selectionCommand<&SceneSelectionManager::selectAffectedGroups>, "selectAffectedGroups"},
    {selectionCommand<&SceneSelectionManager::selectAll>, "selectAll"},
    {selectionCommand<&SceneSelectionManager::selectAllCreasedEdges>, "selectAllCreasedEdges"},
    {selectionCommand<&SceneSelectionManager::selectAllUVSeams>, "selectAllUVSeams"},
    {selectionCommand<&SceneSelectionManager::selectAllWithSameMaterial>, "selectAllWithSameMaterial"},
    {selectionCommand<&SceneSelectionManager::selectLoop>, "selectLoop"},
    {selectionCommand<&SceneSelectionManager::selectNextGroup>, "selectNextGroup"},
    {selectionCommand<&SceneSelectionManager::selectPath>, "selectPath"},
    {selectionCommand<&SceneSelectionManager::selectRing>, "selectRing"},
    {selectionCommand<&SceneSelectionManager::selectSpecialGeometry>, "selectSpecialGeometry"},
    {selectionCommand<&SceneSelectionManager::showAll>, "showAll"},
    {selectionCommand<&SceneSelectionManager::shrinkSelection>, "shrinkSelection"},
    {selectionCommand<&SceneSelectionManager::softSelectionFalloffDown>, "softSelectionFalloffDown"},
    {selectionCommand<&SceneSelectionManager::softSelectionFalloffUp>, "softSelectionFalloffUp"},
    {selectionCommand<&SceneSelectionManager::softSelectionRadiusDown>, "softSelectionRadiusDown"},
    {selectionCommand<&SceneSelectionManager::softSelectionRadiusUp>, "softSelectionRadiusUp"},
    {selectionCommand<&SceneSelectionManager::toggleSoftSelection>, "toggleSoftSelection"},
    {selectionCommand<&SceneSelectionManager::toggleSymmetry>, "toggleSymmetry"},
    {selectionCommand<&SceneSelectionManager::unselectedToGhost>, "unselectedToGhost"},
    {selectionCommand<&SceneSelectionManager::unselectedToWireframe>, "unselectedToWireframe"},
    {toolCommand<&SceneToolManager::extrude>, "extrude"},
    {toolCommand<&SceneToolManager::grabFreeHandle>, "grabFreeHandle"},
    {toolCommand<&SceneToolManager::orientSelectionToWorld>, "orientSelectionToWorld"},
    {toolCommand<&SceneToolManager::recenterObjectAxis>, "recenterObjectAxis"},
    {toolCommand<&SceneToolManager::resetToDefaultManipulator>, "resetToDefaultManipulator"},
    {toolCommand<&SceneToolManager::setObjectAxis>, "setObjectAxis"},
    {toolCommand<&SceneToolManager::startBevel>, "startBevel"},
    {toolCommand<&SceneToolManager::startInset>, "startInset"},
    {toolCommand<&SceneToolManager::startLocalMove>, "startLocalMove"},
    {toolCommand<&SceneToolManager::startLocalRotate>, "startLocalRotate"},
    {toolCommand<&SceneToolManager::startLocalScale>, "startLocalScale"},
    {toolCommand<&SceneToolManager::startOrient>, "startOrient"},
    {toolCommand<&SceneToolManager::startShell>, "startShell"},
    {toolCommand<&SceneToolManager::startTestTool>, "startTestTool"},
    {toolCommand<&SceneToolManager::toggleDisplacementTool>, "toggleDisplacementTool"},
    {toolCommand<&SceneToolManager::startEdgeTool>, "startEdgeTool"},
    {toolCommand<&SceneToolManager::startPolygonTool>, "startPolygonTool"},
    {toolCommand<&SceneToolManager::appendPolygon>, "appendPolygon"},
    {toolCommand<&SceneToolManager::appendEdges>, "appendEdges"},
    {toolCommand<&SceneToolManager::startSurfaceTool>, "startSurfaceTool"},
    {toolCommand<&SceneToolManager::startTopologyBrush>, "startTopologyBrush"},
    {clearTopologyStrokes, "clearStrokes"},
    {pinUVs, "pinUVVertices"},
    {markSeams, "markUVSeams"},
    {nudgeUVs, "nudgeUVs"},
    {rotateUVsNudge, "rotateUVs"},
    {flipUVs, "rotateUVs"},
    {wireOverlay, "setWireOverlay"},
    {showNormals, "setShowNormals"},
    {showTextures, "setShowTextures"},
    {shadingMode, "setShadingMode"},
    {editCommand<&SceneCommandManager::unwrapUVs>, "unwrapUVs"},
    {editCommand<&SceneCommandManager::arrangeUVsInBounds>, "arrangeUVsInBounds"},
    {editCommand<&SceneCommandManager::scaleUVsToBounds>, "scaleUVsToBounds"},
    {editCommand<&SceneCommandManager::scaleUVsProportionally>, "scaleUVsProportionally"},
    {editCommand<&SceneCommandManager::moveAndSewUVs>, "moveAndSewUVs"},
    {editCommand<&SceneCommandManager::mirrorUVs>, "mirrorUVs"},
    {editCommand<&SceneCommandManager::exportUVImage>, "exportUVImage"},
    {editCommand<&SceneCommandManager::generateNormalMap>, "generateNormalMap"},
    {editCommand<&SceneCommandManager::generateDisplacementMap>, "generateDisplacementMap"},
};

// ---- The rows

constexpr unsigned Sel = MarkSelection;
// The markers are bits of one mask and can be joined in a row, as in Redraw | Changed. They are
// acted on by runCommandRow: Sel and AddShapes do their work before the handler, Redraw and
// Changed after it.
constexpr unsigned Redraw = MarkRedraw;
constexpr unsigned Changed = MarkChanged;
constexpr unsigned AddShapes = MarkAddShapes;

// CommandRow is filled by position: id, handler, a, b, markers, properties group, window getter,
// setting. The helpers below and the rows written out in full depend on that order, so a field
// added in the middle of the struct would shift them all.
CommandRow row(int id, CommandHandler handler, int a = 0, int b = 0, unsigned markers = 0)
{
    return CommandRow{id, handler, a, b, markers, 0, nullptr, nullptr};
}

// A row without a handler: opening the window is all it does. Command 251, which opens a window
// and also runs a handler, is written out in full instead.
CommandRow windowRow(int id, ToolWindowGetter window, unsigned markers)
{
    return CommandRow{id, nullptr, 0, 0, markers, 0, window, nullptr};
}

// A row that first shows its options group in an open Tool Properties window.
CommandRow propertiesRow(int id, CommandHandler handler, int a, int group)
{
    // Takes no b and no markers. Command 242 needs b = 1 together with group 139, so it cannot be
    // made by this helper and is spelled out field by field.
    return CommandRow{id, handler, a, 0, 0, group, nullptr, nullptr};
}

// Keeps the address of the setting, so the command flips the live value and sees changes made
// elsewhere. The bool must outlive the table, which is why the rows point at static members.
CommandRow toggleRow(int id, bool* setting, unsigned markers)
{
    return CommandRow{id, nullptr, 0, 0, markers, 0, nullptr, setting};
}

// Types 0 and 1, grouped as the commands are.
std::vector<CommandRow> mainRows()
{
    // The order of rows is for people: SortedTable sorts them by id, and where an id occurs twice
    // the first one listed wins, so the rows appended after this list lose to these. Do not add
    // rows for id 0 or for 200000 to 299999, since commandDispatch takes those before it consults
    // this table. Row 100110 has no handler and no window and does nothing but ask for a redraw.
    std::vector<CommandRow> rows = {
        // History, repeat and moving the selection.
        row(68, undoEdit),
        row(69, redoEdit),
        row(233, undoSelection),
        row(234, redoSelection),
        row(181, repeatLast),
        row(5, nudge, 0, 1),
        row(6, nudge, 0, -1),
        row(7, nudge, -1, 0),
        row(8, nudge, 1, 0),
        // Application.
        row(9, closeMain),
        row(100008, aboutBox),
        row(120, onlineManual),
        windowRow(126, contextHelp, 0),
        windowRow(129, tutorials, 0),
        row(9002, contextMenu),
        row(100116, clearFileHistory),
        // Files.
        row(95, fileCommand<&SceneApplicationManager::newScene>),
        row(96, openSceneAsking),
        row(97, fileCommand<&SceneApplicationManager::saveScene>),
        row(98, saveSceneAsking, 0),
        row(303, saveSceneAsking, 1),
        // The loaded objects are one undoable step, so the scene counts as modified.
        row(99, fileCommand<&SceneApplicationManager::loadIntoScene>, 0, 0, AddShapes),
        row(101, fileCommand<&SceneApplicationManager::saveSelection>),
        row(122, fileCommand<&SceneApplicationManager::revertToAutosave>),
        row(128, fileCommand<&SceneApplicationManager::saveScreenshot>),
        row(272, fileCommand<&SceneApplicationManager::saveIncremental>),
        row(190, renderExternal),
        row(237, saveAllSettings),
        row(238, loadAllSettings),
        // Tool and settings windows.
        windowRow(86, numericalEditor, Redraw),
        windowRow(87, materialEditor, Redraw),
        windowRow(113, generalSettings, Redraw),
        windowRow(114, colorSettings, Redraw),
        windowRow(115, buttonSettings, Redraw),
        windowRow(116, keyboardSettings, Redraw),
        windowRow(117, displaySettings, Redraw),
        windowRow(118, sceneInfo, Redraw),
        windowRow(193, objectProperties, Redraw),
        windowRow(217, mouseSettings, Redraw),
        windowRow(252, sceneEditor, Redraw),
        // The brush window, then the sculpting tool on or off.
        CommandRow{251, toolCommand<&SceneToolManager::toggleDisplacementTool>, 0, 0, Redraw, 0, brushEditor, nullptr},
        row(253, reopenOptionsWindow, 253, 0, Redraw),
        row(254, reopenOptionsWindow, 254, 0, Redraw),
        // Option changes.
        row(100051, recreate, 108, 100051),
        row(100060, recreate, 102, 100060),
        row(100061, recreate, 103, 100061),
        row(100062, recreate, 104, 100062),
        row(100063, recreate, 105, 100063),
        row(100064, recreate, 106, 100064),
        row(100065, recreate, 107, 100065),
        row(100066, recreate, 109, 100066),
        row(100067, recreate, 107, 100065),
        row(100070, colorSettingsChanged),
        row(100071, fieldOfView),
        row(100074, unitSettingsChanged),
        row(100072, lightDefaults),
        row(100110, nullptr, 0, 0, Redraw),
        // Clipboard, deletion and the edit and topology commands.
        row(1, editCommand<&SceneCommandManager::paste>),
        row(62, editCommand<&SceneCommandManager::duplicate>),
        row(10, editCommand<&SceneCommandManager::deleteSelection>),
        row(63, editCommand<&SceneCommandManager::creaseEdges>),
        row(64, editCommand<&SceneCommandManager::uncreaseEdges>),
        row(46, editCommand<&SceneCommandManager::triangulate>),
        row(47, editCommand<&SceneCommandManager::subdivideObjects>, 0, 0, MarkLong),
        row(50, editCommand<&SceneCommandManager::unsubdivideObjects>),
        row(88, editCommand<&SceneCommandManager::clearHigherSubdivision>, 0, 0, MarkLong),
        row(100, editCommand<&SceneCommandManager::toggleCurrentSubdivision>, 0, 0, MarkLong),
        row(48, editCommand<&SceneCommandManager::refineControlMesh>),
        propertiesRow(59, booleanCommand, 0, 138),
        propertiesRow(60, booleanCommand, 1, 138),
        propertiesRow(61, booleanCommand, 2, 138),
        propertiesRow(67, editCommand<&SceneCommandManager::mirrorGeometry>, 0, 177),
        row(70, editCommand<&SceneCommandManager::combineSelectedObjects>),
        row(73, editCommand<&SceneCommandManager::merge>),
        row(75, editCommand<&SceneCommandManager::unifyNormals>),
        row(76, editCommand<&SceneCommandManager::reverseNormals>),
        row(143, editCommand<&SceneCommandManager::spinEdges>),
        row(178, editCommand<&SceneCommandManager::cutSelection>),
        row(45, splitLoopCommand),
        propertiesRow(187, editCommand<&SceneCommandManager::flattenSelection>, 0, 189),
        propertiesRow(243, editCommand<&SceneCommandManager::smoothSelection>, 0, 244),
        row(223, editCommand<&SceneCommandManager::breakSelection>),
        row(231, editCommand<&SceneCommandManager::bridge>),
        row(245, editCommand<&SceneCommandManager::fillHole>),
        row(307, editCommand<&SceneCommandManager::remakeSubdividedLines>),
        // Objects.
        row(182, instanceMirror),
        row(2, objectCommand<&SceneObjectManager::createArray>, 0, 0, AddShapes),
        row(3, objectCommand<&SceneObjectManager::createInstances>),
        row(85, deInstance, 0, 0, AddShapes),
        row(192, objectCommand<&SceneObjectManager::addLight>),
        row(102, objectCommand<&SceneObjectManager::createCircle>, 0, 0, AddShapes),
        row(103, objectCommand<&SceneObjectManager::createCone>, 0, 0, AddShapes),
        row(104, objectCommand<&SceneObjectManager::createTorus>, 0, 0, AddShapes),
        row(105, objectCommand<&SceneObjectManager::createSphere>, 0, 0, AddShapes),
        row(106, objectCommand<&SceneObjectManager::createArc>, 0, 0, AddShapes),
        row(107, objectCommand<&SceneObjectManager::createGrid>, 0, 0, AddShapes),
        row(108, objectCommand<&SceneObjectManager::createCube>, 0, 0, AddShapes),
        row(109, objectCommand<&SceneObjectManager::createCylinder>, 0, 0, AddShapes),
        row(110, objectCommand<&SceneObjectManager::createLathe>, 0, 0, AddShapes),
        row(111, objectCommand<&SceneObjectManager::createExtrusion>, 0, 0, AddShapes),
        row(112, objectCommand<&SceneObjectManager::createPathExtrusion>, 0, 0, AddShapes),
        // UV mapping: the dispatcher has shown the UV views before 248 and 276-278.
        row(248, recreateUVs),
        row(276, recreateUVs),
        row(277, recreateUVs),
        row(278, recreateUVs),
        row(279, recreateUVs),
        // Manipulators and snapping.
        row(121, reposition),
        toggleRow(123, &SceneToolManager::showingManips, Redraw | Changed),
        row(22, frameEditMode, 0, 0, Redraw),
        row(38, snapping, 0, 0, Redraw),
        row(247, snapping, 1, 0, Changed | Redraw),
        row(184, snapping, 2, 0, Changed | Redraw),
        row(148, snapping, 3, 0, Changed | Redraw),
        row(308, toolCommand<&SceneToolManager::startTestTool>),
        row(275, toolCommand<&SceneToolManager::startSurfaceTool>, 0, 0, Redraw),
        row(239, toolCommand<&SceneToolManager::startTopologyBrush>, 0, 0, Redraw),
        row(100073, clearTopologyStrokes, 0, 0, Redraw),
        // The point-adding tools, and appending through the selected vertices.
        row(71, toolCommand<&SceneToolManager::startEdgeTool>),
        row(72, toolCommand<&SceneToolManager::startPolygonTool>),
        row(41, toolCommand<&SceneToolManager::appendPolygon>),
        row(44, toolCommand<&SceneToolManager::appendEdges>),
        row(250, toolCommand<&SceneToolManager::toggleDisplacementTool>, 0, 0, Redraw),
        row(53, selectManipulator, 0, 0, Redraw),
        row(55, selectManipulator, 1, 0, Redraw),
        row(54, selectManipulator, 2, 0, Redraw),
        row(52, selectManipulator, 3, 0, Redraw),
        row(304, selectManipulator, 4, 0, Redraw),
        row(265, selectManipulator, 5, 0, Redraw),
        CommandRow{37, toolCommand<&SceneToolManager::extrude>, 0, 0, 0, 218, nullptr, nullptr},
        CommandRow{205, toolCommand<&SceneToolManager::startLocalMove>, 0, 0, 0, 263, nullptr, nullptr},
        CommandRow{215, toolCommand<&SceneToolManager::startInset>, 0, 0, 0, 141, nullptr, nullptr},
        CommandRow{216, toolCommand<&SceneToolManager::startLocalScale>, 0, 0, 0, 264, nullptr, nullptr},
        row(100118, toolCommand<&SceneToolManager::startLocalRotate>),
        CommandRow{39, toolCommand<&SceneToolManager::startBevel>, 0, 0, 0, 140, nullptr, nullptr},
        CommandRow{242, slide, 0, 1, 0, 139, nullptr, nullptr},
        CommandRow{66, toolCommand<&SceneToolManager::startShell>, 0, 0, 0, 142, nullptr, nullptr},
        row(130, toolCommand<&SceneToolManager::startOrient>),
        row(100053, applyAmount<&SceneToolManager::applyBevelAmount, &SceneToolManager::defaultBevelAmount>),
        row(100054, applyAmount<&SceneToolManager::applyExtrudeAmount, &SceneToolManager::defaultExtrudeAmount>),
        row(100055,
            applyAmount<&SceneToolManager::applyLocalMoveAmount, &SceneToolManager::defaultLocalMoveAmount>),
        row(100056, applyAmount<&SceneToolManager::applyInsetAmount, &SceneToolManager::defaultInsetAmount>),
        row(100057,
            applyAmount<&SceneToolManager::applyLocalScaleAmount, &SceneToolManager::defaultLocalScaleAmount>),
        row(100058, applyAmount<&SceneToolManager::applyShellAmount, &SceneToolManager::defaultShellAmount>),
        row(100059, applyAmount<&SceneToolManager::applySlideAmount, &SceneToolManager::defaultSlideAmount>),
        // The constrain commands: axes, planes, free, and the screen plane.
        row(206, constrain, 0),
        row(207, constrain, 1),
        row(208, constrain, 2),
        row(209, constrain, 4),
        row(210, constrain, 5),
        row(211, constrain, 6),
        row(212, constrain, 3),
        row(213, toolCommand<&SceneToolManager::grabFreeHandle>),
        // The frame's orientation and the objects' axes.
        row(77, orientFrame, 1),
        row(79, orientFrame, 3),
        row(203, orientFrame, 2),
        row(198, toggleAutoOrient, 1),
        row(200, toggleAutoOrient, 3),
        row(199, autoOrient, 2),
        row(201, autoOrient, 4),
        row(202, autoOrient, 0),
        row(78, toolCommand<&SceneToolManager::orientSelectionToWorld>),
        row(65, toolCommand<&SceneToolManager::setObjectAxis>),
        row(232, toolCommand<&SceneToolManager::recenterObjectAxis>),
        // Selection.
        row(32, selectionMode, 0, 0, Sel),
        row(33, selectionMode, 1, 0, Sel),
        row(34, selectionMode, 2, 0, Sel),
        row(246, selectionMode, 3, 0, Sel),
        row(35, selectionMode, 4, 0, Sel),
        row(188, deselect, 0, 0, Sel),
        row(186, dragStyle, 0),
        row(185, dragStyle, 1),
        row(42, dragStyle, 2),
        row(14, selectionCommand<&SceneSelectionManager::selectAll>, 0, 0, Sel),
        row(15, selectionCommand<&SceneSelectionManager::deselectInactive>, 0, 0, Sel),
        row(16, selectionCommand<&SceneSelectionManager::invertSelection>, 0, 0, Sel),
        row(17, convertSelection, 2, 0, Sel),
        row(18, convertSelection, 1, 0, Sel),
        row(19, convertSelection, 0, 0, Sel),
        row(20, selectionCommand<&SceneSelectionManager::expandSelection>, 0, 0, Sel),
        row(235, selectionCommand<&SceneSelectionManager::growSelection>, 0, 0, Sel),
        row(236, selectionCommand<&SceneSelectionManager::shrinkSelection>, 0, 0, Sel),
        row(4, selectionCommand<&SceneSelectionManager::groupSelection>),
        row(135, selectionCommand<&SceneSelectionManager::selectAffectedGroups>, 0, 0, Sel),
        row(162, selectionCommand<&SceneSelectionManager::selectNextGroup>, 0, 0, Sel),
        row(56, selectionCommand<&SceneSelectionManager::selectLoop>, 0, 0, Sel),
        row(179, selectionCommand<&SceneSelectionManager::selectRing>, 0, 0, Sel),
        row(241, selectionCommand<&SceneSelectionManager::selectPath>, 0, 0, Sel),
        // Special selections, hiding and showing, the unselected objects' shading and
        // symmetry: none records a selection undo ("Restore Symmetry" records its move).
        row(43, selectionCommand<&SceneSelectionManager::selectSpecialGeometry>),
        row(297, selectionCommand<&SceneSelectionManager::selectAllWithSameMaterial>),
        row(298, selectionCommand<&SceneSelectionManager::selectAllCreasedEdges>),
        row(299, selectionCommand<&SceneSelectionManager::selectAllUVSeams>),
        row(11, selectionCommand<&SceneSelectionManager::hideSelection>),
        row(13, selectionCommand<&SceneSelectionManager::hideUnselected>),
        row(12, selectionCommand<&SceneSelectionManager::showAll>),
        row(84, selectionCommand<&SceneSelectionManager::unselectedToWireframe>),
        row(301, selectionCommand<&SceneSelectionManager::unselectedToGhost>),
        row(40, selectionCommand<&SceneSelectionManager::calculateSymmetry>),
        row(163, selectionCommand<&SceneSelectionManager::restoreSymmetry>),
        row(259, selectionCommand<&SceneSelectionManager::toggleSymmetry>),
        row(9001, tweak),
        row(9003, selectAtPoint, 4, 1, Sel),
        row(9004, selectAtPoint, 3, 1, Sel),
        row(9005, selectAtPoint, 2, 1, Sel),
        row(9006, selectAtPoint, 1, 1, Sel),
        row(9007, selectAtPoint, 4, 0, Sel),
        row(9008, selectAtPoint, 3, 0, Sel),
        row(9009, selectAtPoint, 2, 0, Sel),
        row(9010, selectAtPoint, 1, 0, Sel),
        // Soft selection.
        row(160, selectionCommand<&SceneSelectionManager::toggleSoftSelection>),
        row(100052, selectionCommand<&SceneSelectionManager::applySoftSelectionOptions>),
        row(224, selectionCommand<&SceneSelectionManager::softSelectionFalloffUp>),
        row(225, selectionCommand<&SceneSelectionManager::softSelectionFalloffDown>),
        row(226, selectionCommand<&SceneSelectionManager::softSelectionRadiusUp>),
        row(227, selectionCommand<&SceneSelectionManager::softSelectionRadiusDown>),
        row(274, selectionCommand<&SceneSelectionManager::assignSoftSelectionRadius>),
        // UV mapping.
        toggleRow(262, &TextureProxy::liveUnwrapping, 0),
        // UV editing, layout, map images and the shape display commands.
        row(249, editCommand<&SceneCommandManager::unwrapUVs>),
        row(257, pinUVs, 0, 1),
        row(266, pinUVs, 1, 0),
        row(267, pinUVs, 0, 0),
        row(268, markSeams, 0, 1),
        row(258, markSeams, 1, 1),
        row(269, markSeams, 0, 0),
        row(280, editCommand<&SceneCommandManager::arrangeUVsInBounds>),
        row(281, editCommand<&SceneCommandManager::scaleUVsToBounds>),
        row(282, editCommand<&SceneCommandManager::scaleUVsProportionally>),
        row(285, editCommand<&SceneCommandManager::moveAndSewUVs>),
        row(286, editCommand<&SceneCommandManager::mirrorUVs>),
        row(287, nudgeUVs, 0, 1),
        row(288, nudgeUVs, 1, 1),
        row(289, nudgeUVs, 0, 0),
        row(290, nudgeUVs, 1, 0),
        row(291, rotateUVsNudge, 1),
        row(292, rotateUVsNudge, 0),
        row(294, flipUVs),
        row(295, editCommand<&SceneCommandManager::exportUVImage>),
        row(58, editCommand<&SceneCommandManager::generateNormalMap>),
        row(270, editCommand<&SceneCommandManager::generateDisplacementMap>),
        row(82, wireOverlay, 1),
        row(83, wireOverlay, 0),
        row(89, showNormals, 1),
        row(90, showNormals, 0),
        row(136, showTextures, 1),
        row(137, showTextures, 0),
        row(80, shadingMode),
        row(81, shadingMode),
        row(183, shadingMode),
        row(219, shadingMode),
        row(220, shadingMode),
        // Views and display.
        row(24, viewCamera, 0),
        row(25, viewCamera, 1),
        row(26, viewCamera, 2),
        row(27, viewCamera, 3),
        row(28, viewCamera, 4),
        row(29, viewCamera, 5),
        row(30, viewCamera, 7),
        row(31, viewCamera, 6),
        row(260, viewCamera, 8),
        row(261, viewCamera, 9),
        row(92, viewLayout, 0, 0),
        row(91, viewLayout, 1, 0),
        row(94, viewLayout, 2, 0),
        row(93, viewLayout, 3, 0),
        row(255, viewLayout, 4, 0),
        row(256, viewLayout, 5, 0),
        row(21, walkthrough, 0, 0, Redraw),
        row(127, focus),
        row(23, cycleShading, 1),
        row(57, cycleShading, -1),
        row(180, frame),
        row(228, zoomIn),
        row(229, zoomOut),
        row(9011, beginNavigation, 0),
        row(9012, beginNavigation, 1),
        row(9013, beginNavigation, 2),
        row(9014, viewManipulation),
        toggleRow(131, &SceneDisplayManager::showGrids, Redraw),
        toggleRow(149, &SceneDisplayManager::showViewportImages, Redraw),
        toggleRow(302, &SceneDisplayManager::showUVSeams, Redraw),
        toggleRow(195, &SceneDisplayManager::useCustomLighting, Redraw),
        toggleRow(36, &SceneDisplayManager::lockCustomLightsToCamera, Redraw),
        toggleRow(196, &Light::globalVisibility, Redraw),
        row(51, makeLightsDefault),
        row(144, chooseImage),
        row(145, selectImage, 0, 0, Sel),
        row(146, deleteImage, 0, 0, Redraw),
        // On-screen button pages.
        CommandRow{132, buttonsShown, 0, 0, Redraw, 0, nullptr, &SceneDisplayManager::showButtons},
        row(133, cycleButtonPages, -1),
        row(134, cycleButtonPages, 1),
    };

    // The option groups open in the window their kind belongs to.
    static const int toolGroups[] = {49,  74,  119, 124, 125, 138, 139, 140, 141, 142, 147,
                                     161, 177, 189, 191, 194, 197, 204, 214, 218, 230, 244,
                                     263, 264, 271, 273, 283, 284, 293, 296, 305};
    // The list an id stands in decides the window it opens, through toolOptions or createOptions.
    // Ids 164 and 166 are also sent by the repeat-start rows, so removing them here would leave
    // those held keys without effect.
    static const int createGroups[] = {164, 165, 166, 167, 168, 169, 170, 171,
                                       172, 173, 174, 175, 176, 240, 300, 100120};
    // Of the tool groups, 214 alone also asks for a redraw.
    for (int id : toolGroups)
        rows.push_back(row(id, toolOptions, 0, 0, id == 214 ? Redraw : 0));
    for (int id : createGroups)
        rows.push_back(row(id, createOptions));
    // The five recent files.
    for (int i = 0; i < 5; i++)
        rows.push_back(row(100010 + i, openRecent, 0, i));
    // "Button Page 1" ... "Button Page 9".
    for (int id = 151; id <= 159; id++)
        rows.push_back(row(id, buttonPage, id - 151));
    // The two loops above pass their index differently: a recent file's goes in b, so 100013
    // carries b = 3, and a button page's goes in a, so 155 carries a = 4. The handlers read the
    // matching one.
    return rows;
}

// Type 3: the end of a drag or of a key's repeat undoes or finishes what the press began.
std::vector<CommandRow> dragEndRows()
{
    // The ids are those of the press commands; what differs is the type they arrive with. An id
    // not listed here does nothing at the end of a drag, because the dispatcher finds no row and
    // does not fall back to the main table.
    std::vector<CommandRow> rows;
    // Commands whose press may leave a tool running. Besides the value tools this includes the
    // loop split (45), whose slide starts on the press, and merge (73) and cut (178). A new
    // command that starts a tool for dragging belongs in this list, or the tool stays active after
    // the button is let go.
    for (int id : {37, 39, 45, 66, 73, 130, 178, 205, 215, 216, 242, 250})
        rows.push_back(row(id, endTools));
    // These tools collect points, so they go to finishTools, which completes what was placed
    // before it ends them. Under endTools that completing step would be missing.
    for (int id : {41, 44, 71, 72, 275})
        rows.push_back(row(id, finishTools));
    // In the main table 132, 149 and 302 each invert a bool, so a second run restores the value
    // from before the press. Command 92 runs setViewLayout with layout 0 again.
    for (int id : {92, 132, 149, 302})
        rows.push_back(row(id, resend));
    // The same three ids that turn a snapping style on in the main table, so a style held for one
    // drag does not remain afterwards.
    for (int id : {148, 184, 247})
        rows.push_back(row(id, snappingOff, 0, 0, Changed));
    // Covers the constrain commands 206 to 212 and the free handle, 213.
    for (int id = 206; id <= 213; id++)
        rows.push_back(row(id, releaseConstraint));
    // A subdivision key held and released takes back what its press did.
    rows.push_back(row(47, editCommand<&SceneCommandManager::unsubdivideObjects>));
    // The opposite pairing of the main table: there 50 removes a subdivision and 47 adds one, here
    // 50 adds and 47 removes. Keep the two tables in step if either id changes.
    rows.push_back(row(50, editCommand<&SceneCommandManager::subdivideObjects>));
    // A toggle is its own opposite, so the press's operation is simply run a second time.
    rows.push_back(row(100, editCommand<&SceneCommandManager::toggleCurrentSubdivision>));
    // A manipulator binding dragged: back to the manipulator in use before.
    for (int id : {52, 53, 54, 55, 265, 304})
        rows.push_back(row(id, toolCommand<&SceneToolManager::resetToDefaultManipulator>));
    return rows;
}

// Type 4: a held key of a value tool lets go of the value.
std::vector<CommandRow> keyReleaseRows()
{
    // As with drag ends, an id without a row here is ignored when its key is released.
    std::vector<CommandRow> rows;
    // The drag-end tools without 45, 73, 178 and 250. These go to holdKeyReleased and not to
    // endActiveTools, and the view is redrawn afterwards.
    for (int id : {37, 39, 66, 130, 205, 215, 216, 242})
        rows.push_back(row(id, holdKey, 0, 0, Redraw));
    // The loop split's key ends its slide outright, just as a drag end does, where the value tools
    // above go through holdKeyReleased.
    rows.push_back(row(45, endTools));
    return rows;
}

// Type 2: holding a primitive's key opens its options.
std::vector<CommandRow> repeatStartRows()
{
    // Command 105 makes a sphere and 108 a cube; holding either key opens the matching options
    // group. Any other id arriving with type 2 finds no row and is ignored.
    return {row(105, openOptionsOf, 166), row(108, openOptionsOf, 164)};
}

// Sorted once, so that find can bisect. A later row with an id already listed is dropped;
// the tests keep the tables free of such rows.
struct SortedTable {
    // Owns the rows that table points into. A copy of this struct would carry a table still
    // pointing at the original's rows, so the instances are function statics that are built in
    // place and handed out by reference.
    std::vector<CommandRow> rows;
    CommandTable table;

    // Takes the list by value and moves it into the member, so the rows built by the caller are
    // taken over and not copied again.
    explicit SortedTable(std::vector<CommandRow> unsorted) : rows(std::move(unsorted))
    {
        // The sort has to be stable: rows with equal ids keep the order they were listed in, and
        // the step below keeps the first of them. Ids 5, 3, 5 become 3, 5, 5, with the earlier 5
        // in front, and then 3, 5.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const CommandRow& l, const CommandRow& r) { return l.id < r.id; });
        // unique compares neighbours and no more, so it depends on the sort just done. It moves
        // the kept rows to the front, and erase cuts off what remains behind them.
        rows.erase(std::unique(rows.begin(), rows.end(),
                               [](const CommandRow& l, const CommandRow& r) { return l.id == r.id; }),
                   rows.end());
        // Set last, because sorting and erasing change which rows there are and how many. From
        // here on the vector must not change, or the pointer and count would no longer match it.
        table = CommandTable{rows.data(), int(rows.size())};
    }
};

} // namespace

// Returns a pointer into the table's own rows, or null for an id it does not hold. The rows must
// be sorted by id, which SortedTable sees to.
const CommandRow* CommandTable::find(int id) const
{
    const CommandRow* end = rows + count;
    const CommandRow* it =
        std::lower_bound(rows, end, id, [](const CommandRow& r, int key) { return r.id < key; });
    // lower_bound gives the first row whose id is not below the one sought, which need not be
    // equal: with ids 3, 5 and 8, a search for 4 stops at 5 and the answer is null. The end test
    // comes first, since an id above all others, or an empty table, leaves no row to read.
    return it != end && it->id == id ? it : nullptr;
}

const CommandTable& mainCommandTable()
{
    // Built on the first call and kept until the program ends, so the rows that find returns stay
    // valid between commands. The language guarantees a single initialisation even if two threads
    // arrive together. The other three tables work the same way.
    static const SortedTable sorted(mainRows());
    return sorted.table;
}

const CommandTable& repeatStartCommandTable()
{
    static const SortedTable sorted(repeatStartRows());
    return sorted.table;
}

const CommandTable& dragEndCommandTable()
{
    static const SortedTable sorted(dragEndRows());
    return sorted.table;
}

const CommandTable& keyReleaseCommandTable()
{
    static const SortedTable sorted(keyReleaseRows());
    return sorted.table;
}

// Runs one row. What must see the old state comes first (selection undo, add-shapes record,
// modified flag), then the window, the setting and the handler in that order, then the undo step
// and the flags. Parts a row leaves null or zero are skipped, so one routine serves handler,
// window and toggle rows alike.
void runCommandRow(SceneCommandManager& m, const CommandRow& row, const CommandCall& call)
{
    SceneApplicationManager* app = application(m);
    // The group is brought up before the handler runs, so an open properties window already shows
    // the operation's options when it starts.
    if (row.propertiesGroup != 0 && app)
        app->updateToolProperties(row.propertiesGroup);
    // Must precede the handler, which is about to replace the selection this records.
    if (row.markers & MarkSelection)
        m.recordSelectionUndo();
    // The record compares the scene before and after, so it is made before the handler.
    // Records the handler adds of its own join it in one step.
    URaddShapes* added = nullptr;
    // Stays null unless the row adds shapes and the manager has an edit history. The later tests
    // on it tell whether a group was opened here and so has to be closed.
    UndoManager* history = nullptr;
    int recordsBefore = 0;
    // Read before the group is opened and before the handler can change anything. The window title
    // is then refreshed just on the step from unmodified to modified, and a scene that was already
    // modified is left alone.
    const bool wasModified = m.isModified();
    // Without an object manager there is no scene to compare, so such a row runs with no record
    // and no group.
    if ((row.markers & MarkAddShapes) && objects(m)) {
        added = new URaddShapes(objects(m), true);
        history = m.editHistory;
        if (history) {
            // Opening a group lets records added by the handler and the add-shapes record undo
            // together. The size is noted right after, so a later growth can only come from the
            // handler. For deInstance the removal record raises it by one.
            history->beginGroup();
            recordsBefore = history->openGroupSize();
        }
    }
    // Kept in a variable so that the begin and end calls are decided by the same test and come in
    // pairs.
    const bool longOperation = (row.markers & MarkLong) && app;
    if (longOperation)
        app->beginLongOperation();
    // The window opens before the handler is called: command 251 shows the brush window first and
    // then switches the sculpting tool.
    if (row.window && app)
        if (TarnWindow* window = row.window(*app))
            window->open();
    // The flip comes before the handler, because a row may have both: buttonsShown lays out the
    // pages according to the value set here.
    if (row.toggledSetting)
        *row.toggledSetting = !*row.toggledSetting;
    if (row.handler)
        row.handler(m, call, row.a, row.b);
    if (longOperation)
        app->endLongOperation();
    if (added) {
        // A refusal (or a build refused) added nothing and leaves no step.
        if (added->addsShapes() || (history && history->openGroupSize() > recordsBefore)) {
            if (app)
                app->refreshScene();
            m.addUndo(added);
        } else {
            // The record was not handed to the history, so it is still owned here and has to be
            // deleted.
            delete added;
        }
        // Reached whether the record was kept or deleted, since the group was opened in both
        // cases. Skipping it after a refusal would leave the group open and draw later, unrelated
        // edits into the same step.
        if (history)
            history->endGroupIfUsed();
        // A group counts as a change only when it closes.
        if (!wasModified && m.isModified() && app)
            app->updateWindowTitle();
    }
    // The flags are only ever raised here, never lowered, so a request made by the handler, or by
    // a command it ran in turn, is not lost when this row has no marker.
    if (row.markers & MarkRedraw)
        m.redrawRequested = true;
    if (row.markers & MarkChanged)
        m.sceneWasChanged = true;
}

// Names what a row does, for telling rows apart. The handler takes precedence: 251 also opens a
// window but reads "toggleDisplacementTool", and 132 also flips a setting but reads
// "layoutButtonPages".
const char* commandOperation(const CommandRow& row)
{
    // Without a handler the answer is "open" for a window row and "toggle" for a setting row. The
    // empty name is left for a row such as 100110, which has neither.
    if (!row.handler)
        return row.window ? "open" : row.toggledSetting ? "toggle" : "";
    for (const HandlerName& entry : handlerNames)
        if (entry.handler == row.handler)
            return entry.name;
    // Distinct from the empty name: the row does have a handler, but handlerNames has no entry for
    // it.
    return "?";
}

// Asks the main table which handler the id has, so a group added to toolGroups or createGroups is
// recognised without a second list to maintain. The dispatcher uses the answer to keep options
// commands out of the repeat memory. An unknown id gives false, and so do 253 and 254, which run
// reopenOptionsWindow.
bool opensOptionsWindow(int id)
{
    const CommandRow* row = mainCommandTable().find(id);
    return row && (row->handler == toolOptions || row->handler == createOptions);
}
