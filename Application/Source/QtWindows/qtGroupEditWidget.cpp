// The scene editor's row of one group: menus on the group's members, the middle button on
// everything outside the group.
//
// The outside: an object group's is every scene object that is not a member; an edge,
// face or vertex group's is every element of that kind in the group's shapes that is not a
// member; a plain group has none. Members are found by stamping their tags with a fresh
// number, after the members that edits recycled were dropped by address.

#include "QtWindows/qtSceneEditorWidget.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Group.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "QtWindows/qnMenuAction.h"
#include "QtWindows/qtTarnPushButton.h"
#include "Shapes/Shape.h"

#include <QCursor>
#include <QGridLayout>
#include <QMenu>

// Shared by every group row; the layer button's middle click hands it to applyLayerToGroup, where
// 100087 locks the group and then sets it to wireframe.
int qtGroupEditWidget::defaultLayerType = 100087;

namespace {

// Pairs the text shown in a menu with the number that comes back through sceneEditorEntryId when
// the entry is picked.
struct MenuEntry {
    const char* label;
    int id;
};

// The ids go unchanged to setShadingMode, so picking "Wireframe" sends 4. An id outside
// ShadingFlat to ShadingWireframe would be ignored by shadingMenuTriggered.
const MenuEntry shadingEntries[] = {{"Wireframe", 4},         {"Flat Shade", 0},    {"Smooth Shade", 1},
                                    {"Smooth Flat Shade", 1}, {"Ghosted Shade", 3}, {"Fast Draw", 2}};
// For locking and hiding the id is the wanted state itself, 0 for off and 1 for on; the handlers
// accept no other value.
const MenuEntry lockingEntries[] = {{"Unlocked", 0}, {"Locked", 1}};
const MenuEntry hidingEntries[] = {{"Shown", 0}, {"Hidden", 1}};

// Taking the table by reference lets the compiler deduce its length, so a new entry needs no count
// changed. The owner deletes the menu, and the menu deletes its actions.
template <size_t N>
QMenu* makeMenu(QWidget* owner, const MenuEntry (&entries)[N])
{
    QMenu* menu = new QMenu(owner);
    for (const MenuEntry& entry : entries)
        menu->addAction(new qnMenuAction(entry.id, entry.label, menu));
    return menu;
}

// A scene object's lock is a bit of modeFlags, while elementLocked reads a bit of flags2.
// othersAllLocked chooses between the two by group type.
bool objectLocked(const InnerShape* shape) { return shape->modeFlags & ModeLocked; }

// The bit operations promote to int, so the result is cast back to 16 bits; the other mode bits
// keep their values.
void setObjectLocked(InnerShape* shape, bool on)
{
    shape->modeFlags = on ? uint16_t(shape->modeFlags | ModeLocked) : uint16_t(shape->modeFlags & ~ModeLocked);
}

bool elementLocked(const Geometry* g) { return g->flags2 & GeomLocked; }

// After the dead shapes were dropped, every shape of the list is a live scene shape,
// listed by its Shape address.
Shape* shapeOf(InnerShape* shape) { return static_cast<Shape*>(shape); }

// Unhides the outline of a face. A corner may lack its vertex or its edge, so each is tested by
// itself.
void showCorners(Face* face)
{
    for (FaceCorner& corner : face->corners) {
        if (corner.vertex)
            corner.vertex->setHidden(false);
        if (corner.edge)
            corner.edge->setHidden(false);
    }
}

// Hiding touches the face alone, because its edges and vertices can belong to other faces too;
// showing it also brings back its corners, which may have been hidden separately.
void setFaceHidden(Face* face, bool on)
{
    face->setHidden(on);
    if (!on)
        showCorners(face);
}

// Marks all members with one number, so that a later membership test is a single comparison and
// old tags need no clearing. It writes through every pointer, so dead members must be dropped
// first.
int stampOf(const GrowArray<Geometry*>& members)
{
    const int stamp = getUniqueLargeInt();
    for (Geometry* member : members)
        member->tag = stamp;
    return stamp;
}

} // namespace

// The group is read here and in every handler, so it must not be null and must outlive the row.
// The menus are not made yet; buildMenus does that at the first click that needs one.
qtGroupEditWidget::qtGroupEditWidget(Group* shown, SceneManagers* sceneManagers, QWidget* parent)
    : qtSceneEditorWidget(parent), group(shown), managers(sceneManagers)
{
    // The two arrays run in parallel: each file name belongs to the icon pointer at the same
    // index, and the count passed to loadIcons must match both. updateIcons dereferences these
    // pointers, so it comes last in the constructor.
    QIcon** const icons[] = {&hidingIcon, &lockingIcon, &shadingIcon, &layerIcon};
    const char* const files[] = {"hiding.png", "locking.png", "shading.png", "layer.png"};
    loadIcons(managers, icons, files, 4);

    QGridLayout* grid = new QGridLayout(this);
    grid->setSpacing(1);
    grid->setContentsMargins(1, 1, 1, 1);
    auto button = [this] {
        qtTarnPushButton* b = new qtTarnPushButton(this);
        b->setFixedWidth(18);
        return b;
    };
    shadingButton = button();
    hidingButton = button();
    lockingButton = button();
    layerButton = button();
    // Only an object group's members carry a lock of their own here.
    lockingButton->setEnabled(group->type == GroupObjects);
    grid->addWidget(layerButton, 0, 0);
    grid->addWidget(shadingButton, 0, 1);
    grid->addWidget(hidingButton, 0, 2);
    grid->addWidget(lockingButton, 0, 3);
    for (int column = 0; column < 4; column++)
        grid->setColumnStretch(column, 0);

    // For shading, hiding and locking, left and right click open the same menu and middle click
    // acts on the outside. The layer button differs: left isolates, middle applies
    // defaultLayerType, right opens the locking menu.
    connect(shadingButton, &qtTarnPushButton::leftClicked, this, &qtGroupEditWidget::shadingButtonClicked);
    connect(hidingButton, &qtTarnPushButton::leftClicked, this, &qtGroupEditWidget::hidingButtonClicked);
    connect(lockingButton, &qtTarnPushButton::leftClicked, this, &qtGroupEditWidget::lockingButtonClicked);
    connect(layerButton, &qtTarnPushButton::leftClicked, this, &qtGroupEditWidget::layerButtonClicked);
    connect(shadingButton, &qtTarnPushButton::middleClicked, this, &qtGroupEditWidget::shadingButtonMiddleClicked);
    connect(hidingButton, &qtTarnPushButton::middleClicked, this, &qtGroupEditWidget::hidingButtonMiddleClicked);
    connect(lockingButton, &qtTarnPushButton::middleClicked, this, &qtGroupEditWidget::lockingButtonMiddleClicked);
    connect(layerButton, &qtTarnPushButton::middleClicked, this, &qtGroupEditWidget::layerButtonMiddleClicked);
    connect(shadingButton, &qtTarnPushButton::rightClicked, this, &qtGroupEditWidget::shadingButtonRightClicked);
    connect(hidingButton, &qtTarnPushButton::rightClicked, this, &qtGroupEditWidget::hidingButtonRightClicked);
    connect(lockingButton, &qtTarnPushButton::rightClicked, this, &qtGroupEditWidget::lockingButtonRightClicked);
    connect(layerButton, &qtTarnPushButton::rightClicked, this, &qtGroupEditWidget::layerButtonRightClicked);
    updateIcons();
}

// Makes all three menus at the first request. They are created together, so shadingMenu stands for
// the set, and the early return also keeps the triggered signals from being connected twice, which
// would run each handler twice per pick.
void qtGroupEditWidget::buildMenus()
{
    if (shadingMenu)
        return;
    shadingMenu = makeMenu(this, shadingEntries);
    lockingMenu = makeMenu(this, lockingEntries);
    hidingMenu = makeMenu(this, hidingEntries);
    connect(shadingMenu, &QMenu::triggered, this, &qtGroupEditWidget::shadingMenuTriggered);
    connect(lockingMenu, &QMenu::triggered, this, &qtGroupEditWidget::lockingMenuTriggered);
    connect(hidingMenu, &QMenu::triggered, this, &qtGroupEditWidget::hidingMenuTriggered);
}

void qtGroupEditWidget::updateIcons()
{
    shadingButton->setIcon(*shadingIcon);
    hidingButton->setIcon(*hidingIcon);
    lockingButton->setIcon(*lockingIcon);
    layerButton->setIcon(*layerIcon);
}

// Has to run before any code here follows a member or shape pointer of the group, since edits can
// leave recycled ones in its lists. Without a selection manager nothing is dropped.
void qtGroupEditWidget::dropDeadMembers()
{
    if (managers && managers->selectionManager)
        managers->selectionManager->dropDeadGroupMembers();
}

void qtGroupEditWidget::redraw()
{
    if (SceneApplicationManager* application = managers ? managers->applicationManager : nullptr) {
        application->refreshScene();
        application->requestObjectWindowsUpdate();
    }
}

// Calls f once for each listed object or element that does not carry the members' fresh stamp:
// with 2 of 5 scene objects in the group, f runs 3 times. The callback must not change tags,
// because the comparison is made while the walk is under way. For a plain group f is never called,
// so callers must give a sensible answer for an empty outside.
template <typename F>
void qtGroupEditWidget::forOutside(F f)
{
    dropDeadMembers();
    const int stamp = stampOf(group->members);
    switch (group->type) {
    case GroupObjects:
        if (managers && managers->objectManager) {
            const GrowArray<Shape*> objects = managers->objectManager->objects;
            for (Shape* object : objects)
                if (object->tag != stamp)
                    f(static_cast<Geometry*>(object));
        }
        break;
    case GroupEdges:
        // Only the shapes the group lists are searched; elements of other scene shapes are not
        // counted as outside.
        for (InnerShape* shape : group->shapes)
            for (Edge* edge : shape->edges)
                if (edge->tag != stamp)
                    f(static_cast<Geometry*>(edge));
        break;
    case GroupFaces:
        for (InnerShape* shape : group->shapes)
            for (Face* face : shape->faces)
                if (face->tag != stamp)
                    f(static_cast<Geometry*>(face));
        break;
    case GroupVertices:
        for (InnerShape* shape : group->shapes)
            for (Vertex* vertex : shape->vertices)
                if (vertex->tag != stamp)
                    f(static_cast<Geometry*>(vertex));
        break;
    default:
        break;
    }
}

// Shading belongs to a whole shape, so a group holding one face of a shape changes the look of all
// that shape.
void qtGroupEditWidget::setGroupShading(int mode)
{
    dropDeadMembers();
    for (InnerShape* shape : group->shapes)
        shape->setShadingMode(mode);
    redraw();
}

// In a group of any other type no flag changes and only the redraw happens.
void qtGroupEditWidget::setGroupLocked(bool on)
{
    dropDeadMembers();
    if (group->type == GroupObjects)
        for (Geometry* member : group->members)
            member->setFlag2(GeomLocked, on);
    redraw();
}

// Works in three steps: the members' own flags, then the neighbouring elements that must follow
// them, then propagateHidden on each shape. That last step has to see the finished flags, so new
// cases belong before it.
void qtGroupEditWidget::setGroupHidden(bool on)
{
    dropDeadMembers();
    for (Geometry* member : group->members)
        member->setHidden(on);
    switch (group->type) {
    case GroupFaces:
        // Only showing spreads to the corners; hiding a face leaves its edges and vertices as they
        // are for the faces beside it.
        if (!on)
            for (Geometry* member : group->members)
                showCorners(static_cast<Face*>(member));
        break;
    case GroupEdges:
        // The faces on both sides of a member edge follow it. When showing, setFaceHidden also
        // unhides the other corners of those faces, including edges outside the group.
        for (Geometry* member : group->members)
            for (Face* face : static_cast<Edge*>(member)->faces)
                setFaceHidden(face, on);
        break;
    case GroupVertices: {
        // Marks serve as a membership test for vertices: all are set to 0 in the group's shapes,
        // then the members to 1. Skipping the reset would let marks left by other work count as
        // members.
        for (InnerShape* shape : group->shapes)
            shape->fillVertexMarks(0);
        for (Geometry* member : group->members)
            if (member->geometryType() == 0)
                static_cast<Vertex*>(member)->mark = 1;
        // One marked end or corner is enough for an edge or face to follow. Hiding a single corner
        // of a cube built of quads therefore hides 3 edges and 3 faces.
        for (InnerShape* shape : group->shapes) {
            for (Edge* edge : shape->edges)
                if ((edge->end1 && edge->end1->mark == 1) || (edge->end2 && edge->end2->mark == 1))
                    edge->setHidden(on);
            for (Face* face : shape->faces)
                for (const FaceCorner& corner : face->corners)
                    if (corner.vertex && corner.vertex->mark == 1) {
                        face->setHidden(on);
                        // The face has its state now; further corners could only set it again.
                        break;
                    }
        }
        break;
    }
    default:
        break;
    }
    for (InnerShape* shape : group->shapes)
        shapeOf(shape)->propagateHidden();
    redraw();
}

// Turns a layer type into lock, hide and shading calls on this group. Type 100088, for example,
// locks and then ghosts it, while 100097 ghosts it without locking. An unlisted type changes
// nothing and only redraws.
void qtGroupEditWidget::applyLayerToGroup(int type)
{
    switch (type) {
    case 100081:
        setGroupHidden(true);
        break;
    case 100085:
        setGroupLocked(true);
        break;
    case 100087:
        setGroupLocked(true);
        setGroupShading(ShadingWireframe);
        break;
    case 100088:
        setGroupLocked(true);
        setGroupShading(ShadingGhosted);
        break;
    case 100099:
        setGroupShading(ShadingWireframe);
        break;
    case 100097:
        setGroupShading(ShadingGhosted);
        break;
    default:
        break;
    }
    redraw();
}

// Flags the outside elements and what hangs on them: the ends and faces of an edge, the corners of
// a face. These neighbours may be shared with members, so hiding the outside can hide parts of the
// group as well; isolate shows the group afterwards for that reason.
void qtGroupEditWidget::setOthersHidden(bool on)
{
    const int type = group->type;
    forOutside([on, type](Geometry* g) {
        g->setHidden(on);
        if (type == GroupEdges) {
            Edge* edge = static_cast<Edge*>(g);
            if (edge->end1)
                edge->end1->setHidden(on);
            if (edge->end2)
                edge->end2->setHidden(on);
            for (Face* face : edge->faces)
                face->setHidden(on);
        } else if (type == GroupFaces) {
            Face* face = static_cast<Face*>(g);
            for (FaceCorner& corner : face->corners) {
                if (corner.vertex)
                    corner.vertex->setHidden(on);
                if (corner.edge)
                    corner.edge->setHidden(on);
            }
        }
    });
    // The outside objects of an object group are not in group->shapes, so there is nothing in that
    // list to propagate for them.
    if (type != GroupObjects)
        for (InnerShape* shape : group->shapes)
            shapeOf(shape)->propagateHidden();
    redraw();
}

// An empty outside gives true, as in a plain group or when every element is a member. The walk
// visits all elements even after the answer has become false.
bool qtGroupEditWidget::othersAllHidden()
{
    bool all = true;
    forOutside([&all](Geometry* g) { all = all && g->isHidden(); });
    return all;
}

// The group type decides which lock bit is written, and othersAllLocked must read the same one, or
// the middle click could not tell that the outside is already locked.
void qtGroupEditWidget::setOthersLocked(bool on)
{
    const bool objects = group->type == GroupObjects;
    forOutside([on, objects](Geometry* g) {
        if (objects)
            setObjectLocked(static_cast<Shape*>(g), on);
        else
            g->setFlag2(GeomLocked, on);
    });
    redraw();
}

// Like othersAllHidden, it answers true when there is nothing outside.
bool qtGroupEditWidget::othersAllLocked()
{
    const bool objects = group->type == GroupObjects;
    bool all = true;
    forOutside([&](Geometry* g) {
        all = all && (objects ? objectLocked(static_cast<Shape*>(g)) : elementLocked(g));
    });
    return all;
}

// Gives the one shading mode shared by all objects outside the group, or -1 when they differ, when
// there are none, or when this is not an object group. Modes 4, 4 give 4; modes 4, 4, 1 give -1.
// The -1 also means "none seen yet" in the loop, so it must not be used as a real mode.
int qtGroupEditWidget::othersCommonShading()
{
    if (group->type != GroupObjects || !managers || !managers->objectManager)
        return -1;
    dropDeadMembers();
    const int stamp = getUniqueLargeInt();
    // Here the group's shapes are stamped instead of its members, because shading is a property of
    // shapes.
    for (InnerShape* shape : group->shapes)
        shape->tag = stamp;
    int common = -1;
    const GrowArray<Shape*> objects = managers->objectManager->objects;
    for (Shape* object : objects) {
        if (object->tag == stamp)
            continue;
        if (common < 0)
            common = object->shadingMode();
        else if (object->shadingMode() != common)
            return -1;
    }
    return common;
}

// Has an effect for object groups only; for the others it just redraws.
void qtGroupEditWidget::setOthersShading(int mode)
{
    if (group->type == GroupObjects && managers && managers->objectManager) {
        dropDeadMembers();
        const int stamp = getUniqueLargeInt();
        for (InnerShape* shape : group->shapes)
            shape->tag = stamp;
        const GrowArray<Shape*> objects = managers->objectManager->objects;
        for (Shape* object : objects)
            if (object->tag != stamp)
                object->setShadingMode(mode);
    }
    redraw();
}

// When the whole outside is hidden already, shows it again and leaves the group's own state alone;
// otherwise hides the outside and shows the group.
void qtGroupEditWidget::isolate()
{
    if (othersAllHidden()) {
        setOthersHidden(false);
        return;
    }
    // The order matters: hiding the outside may also hide edges and vertices shared with members,
    // and the second call brings those back.
    setOthersHidden(true);
    setGroupHidden(false);
}

void qtGroupEditWidget::shadingButtonClicked() { shadingButtonRightClicked(); }

void qtGroupEditWidget::hidingButtonClicked() { hidingButtonRightClicked(); }

void qtGroupEditWidget::lockingButtonClicked() { lockingButtonRightClicked(); }

void qtGroupEditWidget::layerButtonClicked() { isolate(); }

// Gives the outside the shading of the group's first shape, or wireframe when it has that shading
// already. With own mode 1, outside modes 1, 1 lead to wireframe, while 1, 0 yield -1 from
// othersCommonShading and so become 1.
void qtGroupEditWidget::shadingButtonMiddleClicked()
{
    dropDeadMembers();
    // With no shape there is no mode to compare with: nothing happens.
    if (group->shapes.count == 0)
        return;
    const int own = group->shapes[0]->shadingMode();
    setOthersShading(othersCommonShading() == own ? ShadingWireframe : own);
}

void qtGroupEditWidget::hidingButtonMiddleClicked() { isolate(); }

// The locking counterpart of isolate: a fully locked outside is unlocked, otherwise it is locked
// and the group's members are unlocked.
void qtGroupEditWidget::lockingButtonMiddleClicked()
{
    if (othersAllLocked()) {
        setOthersLocked(false);
        return;
    }
    setOthersLocked(true);
    setGroupLocked(false);
}

void qtGroupEditWidget::layerButtonMiddleClicked() { applyLayerToGroup(defaultLayerType); }

// buildMenus must come first, as the menu pointer is null until then. popup returns at once, so
// the choice arrives later in shadingMenuTriggered; the two handlers below work the same way.
void qtGroupEditWidget::shadingButtonRightClicked()
{
    buildMenus();
    shadingMenu->popup(QCursor::pos());
}

void qtGroupEditWidget::hidingButtonRightClicked()
{
    buildMenus();
    hidingMenu->popup(QCursor::pos());
}

void qtGroupEditWidget::lockingButtonRightClicked()
{
    buildMenus();
    lockingMenu->popup(QCursor::pos());
}

void qtGroupEditWidget::layerButtonRightClicked() { lockingButtonRightClicked(); }

// The id is checked against the range of modes, so an action without a usable id does not reach
// the shapes.
void qtGroupEditWidget::shadingMenuTriggered(QAction* mAct)
{
    const int id = sceneEditorEntryId(mAct);
    if (id >= ShadingFlat && id <= ShadingWireframe)
        setGroupShading(id);
}

void qtGroupEditWidget::hidingMenuTriggered(QAction* mAct)
{
    const int id = sceneEditorEntryId(mAct);
    if (id == 0 || id == 1)
        setGroupHidden(id != 0);
}

void qtGroupEditWidget::lockingMenuTriggered(QAction* mAct)
{
    const int id = sceneEditorEntryId(mAct);
    if (id == 0 || id == 1)
        setGroupLocked(id != 0);
}
