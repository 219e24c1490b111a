// The scene editor's row of one object: its four buttons, their menus, and the operations
// on the object and on every other object of the scene.

#include "QtWindows/qtSceneEditorWidget.h"

#include "Base/InnerShape.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "QtWindows/qnMenuAction.h"
#include "QtWindows/qtTarnPushButton.h"
#include "Shapes/Shape.h"

#include <QCursor>
#include <QGridLayout>
#include <QMenu>

// Static, so a choice in one row's "Set Default" menu changes the layer button of every object
// row, for its left and its middle click. The starting type locks and gives shading 4.
int qtShapeEditWidget::defaultLayerType = 100087;

namespace {

struct MenuEntry {
    const char* label;
    int id;
};

// These ids are the shading modes themselves: shadingMenuTriggered passes them to setShadingMode
// unchanged, so an id must lie between ShadingFlat and ShadingWireframe to have an effect.
const MenuEntry shadingEntries[] = {
    {"Wireframe", 4}, {"Flat Shade", 0}, {"Smooth Shade", 1}, {"Ghosted Shade", 3}, {"Fast Draw", 2}};
// 100097 and 100099 occur in layerEntries too, with another effect: here they set the others'
// shading, there they toggle a layer type. This works because the two menus report to different
// slots.
const MenuEntry othersShadingEntries[] = {{"Wireframe", 100099}, {"Flat Shade", 100095}, {"Smooth Shade", 100096},
                                          {"Ghosted Shade", 100097}, {"Fast Draw", 100098}};
const MenuEntry lockingEntries[] = {{"Unlock", 100084}, {"Lock", 100083}, {"Unlock Others", 100086}, {"Lock Others", 100085}};
const MenuEntry hidingEntries[] = {{"Show", 100080}, {"Hide", 100079}, {"Show Others", 100082}, {"Hide Others", 100081}};
const MenuEntry layerEntries[] = {{"Hide", 100081},         {"Lock", 100085},
                                  {"Wireframe", 100099},    {"Ghost Shaded", 100097},
                                  {"Wireframe and Lock", 100087}, {"Ghost Shade and Lock", 100088}};
// These share a slot with layerEntries, so the ids of the two tables must stay distinct;
// layerMenuTriggered tells a new default from a layer to toggle by the id alone.
const MenuEntry defaultLayerEntries[] = {{"Hide", 100092},         {"Lock", 100091},
                                         {"Wireframe", 100093},    {"Ghost Shaded", 100094},
                                         {"Wireframe and Lock", 100089}, {"Ghost Shade and Lock", 100090}};

// "All Others To" entries and the mode each gives the others.
const int othersShadingModes[][2] = {{100095, 0}, {100096, 1}, {100097, 3}, {100098, 2}, {100099, 4}};
// "Set Default" entries and the layer type each makes the default.
const int defaultLayerTypes[][2] = {{100089, 100087}, {100090, 100088}, {100091, 100085},
                                    {100092, 100081}, {100093, 100099}, {100094, 100097}};

// What a layer type does to the other objects: hide them, lock them, and the shading it
// gives (-1 none).
struct LayerType {
    int id;
    bool hides;
    bool locks;
    int shading;
};
// For example, 100088 locks the others and gives them mode 3, while 100081 only hides them and
// leaves their shading alone.
const LayerType layerTypes[] = {{100081, true, false, -1}, {100085, false, true, -1}, {100099, false, false, 4},
                                {100097, false, false, 3}, {100087, false, true, 4},  {100088, false, true, 3}};

const LayerType* layerType(int id)
{
    for (const LayerType& type : layerTypes)
        if (type.id == id)
            return &type;
    // Reached for an unknown id, -1 included; the callers then return without changing anything.
    return nullptr;
}

// The array's length is deduced, so an entry added to a table needs no count changed here. The
// menu is a child of the owner, and Qt deletes it along with the row.
template <size_t N>
QMenu* makeMenu(QWidget* owner, const MenuEntry (&entries)[N])
{
    QMenu* menu = new QMenu(owner);
    for (const MenuEntry& entry : entries)
        menu->addAction(new qnMenuAction(entry.id, entry.label, menu));
    return menu;
}

bool objectLocked(const InnerShape* shape) { return shape->modeFlags & ModeLocked; }

void setObjectLocked(InnerShape* shape, bool on)
{
    // The bit operations work on int, hence the casts back to 16 bits. The other mode flags keep
    // their values.
    shape->modeFlags = on ? uint16_t(shape->modeFlags | ModeLocked) : uint16_t(shape->modeFlags & ~ModeLocked);
}

qtTarnPushButton* rowButton(QWidget* row)
{
    qtTarnPushButton* button = new qtTarnPushButton(row);
    button->setFixedWidth(18);
    return button;
}

} // namespace

// The icons must be loaded before anything else: setting the layer button's icon and the closing
// updateIcons both dereference the shared pointers. updateIcons also needs all the buttons made.
qtShapeEditWidget::qtShapeEditWidget(Shape* shape, SceneManagers* sceneManagers, QWidget* parent)
    : qtSceneEditorWidget(parent), object(shape), managers(sceneManagers)
{
    // Both arrays run in parallel, files[i] naming the picture for icons[i]. A new icon needs an
    // entry at the same place in each, and the count passed to loadIcons raised.
    QIcon** const icons[] = {&hiddenIcon, &shownIcon, &lockedIcon, &unlockedIcon, &wireIcon,
                             &flatIcon,   &smoothIcon, &ghostIcon, &layerIcon};
    const char* const files[] = {"hidden.png", "shown.png",  "locked.png", "unlocked.png", "wire.png",
                                 "flat.png",   "smooth.png", "ghost.png",  "layer.png"};
    loadIcons(managers, icons, files, 9);

    QGridLayout* grid = new QGridLayout(this);
    grid->setSpacing(1);
    grid->setContentsMargins(1, 1, 1, 1);
    shadingButton = rowButton(this);
    hidingButton = rowButton(this);
    lockingButton = rowButton(this);
    layerButton = rowButton(this);
    layerButton->setIcon(*layerIcon);
    grid->addWidget(layerButton, 0, 0);
    grid->addWidget(shadingButton, 0, 1);
    grid->addWidget(hidingButton, 0, 2);
    grid->addWidget(lockingButton, 0, 3);
    // An empty fifth column keeps a gap to the right of the locking button.
    grid->setColumnMinimumWidth(4, 5);

    connect(shadingButton, &qtTarnPushButton::leftClicked, this, &qtShapeEditWidget::shadingButtonClicked);
    connect(hidingButton, &qtTarnPushButton::leftClicked, this, &qtShapeEditWidget::hidingButtonClicked);
    connect(lockingButton, &qtTarnPushButton::leftClicked, this, &qtShapeEditWidget::lockingButtonClicked);
    connect(layerButton, &qtTarnPushButton::leftClicked, this, &qtShapeEditWidget::layerButtonClicked);
    connect(shadingButton, &qtTarnPushButton::middleClicked, this, &qtShapeEditWidget::shadingButtonMiddleClicked);
    connect(hidingButton, &qtTarnPushButton::middleClicked, this, &qtShapeEditWidget::hidingButtonMiddleClicked);
    connect(lockingButton, &qtTarnPushButton::middleClicked, this, &qtShapeEditWidget::lockingButtonMiddleClicked);
    connect(layerButton, &qtTarnPushButton::middleClicked, this, &qtShapeEditWidget::layerButtonMiddleClicked);
    connect(shadingButton, &qtTarnPushButton::rightClicked, this, &qtShapeEditWidget::shadingButtonRightClicked);
    connect(hidingButton, &qtTarnPushButton::rightClicked, this, &qtShapeEditWidget::hidingButtonRightClicked);
    connect(lockingButton, &qtTarnPushButton::rightClicked, this, &qtShapeEditWidget::lockingButtonRightClicked);
    connect(layerButton, &qtTarnPushButton::rightClicked, this, &qtShapeEditWidget::layerButtonRightClicked);
    updateIcons();
}

void qtShapeEditWidget::buildMenus()
{
    // shadingMenu stands for all six menus, since they are made together in this one call.
    if (shadingMenu)
        return;
    shadingMenu = makeMenu(this, shadingEntries);
    othersShadingMenu = makeMenu(this, othersShadingEntries);
    othersShadingMenu->setTitle("All Others To");
    shadingMenu->addMenu(othersShadingMenu);
    lockingMenu = makeMenu(this, lockingEntries);
    hidingMenu = makeMenu(this, hidingEntries);
    layerMenu = makeMenu(this, layerEntries);
    defaultLayerMenu = makeMenu(this, defaultLayerEntries);
    defaultLayerMenu->setTitle("Set Default");
    layerMenu->addMenu(defaultLayerMenu);
    // A submenu's entries reach the slot of the menu that holds it.
    connect(shadingMenu, &QMenu::triggered, this, &qtShapeEditWidget::shadingMenuTriggered);
    connect(lockingMenu, &QMenu::triggered, this, &qtShapeEditWidget::lockingMenuTriggered);
    connect(hidingMenu, &QMenu::triggered, this, &qtShapeEditWidget::hidingMenuTriggered);
    connect(layerMenu, &QMenu::triggered, this, &qtShapeEditWidget::layerMenuTriggered);
}

void qtShapeEditWidget::updateIcons()
{
    lockingButton->setIcon(objectLocked(object) ? *lockedIcon : *unlockedIcon);
    hidingButton->setIcon(object->isHidden() ? *hiddenIcon : *shownIcon);
    switch (object->shadingMode()) {
    case ShadingFlat:
        shadingButton->setIcon(*flatIcon);
        break;
    // Fast drawing has no icon of its own and shows the smooth one.
    case ShadingSmooth:
    case ShadingFast:
        shadingButton->setIcon(*smoothIcon);
        break;
    case ShadingGhosted:
        shadingButton->setIcon(*ghostIcon);
        break;
    case ShadingWireframe:
        shadingButton->setIcon(*wireIcon);
        break;
    // A mode not listed leaves the button's previous icon in place.
    default:
        break;
    }
}

// Null entries are skipped and the row's own object is recognised by address. Without an object
// manager f is never called, which the callers cannot tell from a scene with no other object.
template <typename F>
void qtShapeEditWidget::forOthers(F f) const
{
    if (!managers || !managers->objectManager)
        return;
    const GrowArray<Shape*> objects = managers->objectManager->objects;
    for (Shape* other : objects)
        if (other && other != object)
            f(other);
}

void qtShapeEditWidget::redraw(bool othersChanged)
{
    // Without an application manager the change to the objects stands, but nothing is redrawn.
    SceneApplicationManager* application = managers ? managers->applicationManager : nullptr;
    if (!application)
        return;
    application->refreshScene();
    if (othersChanged)
        application->requestObjectWindowsUpdate();
}

// Like the two setters after it, this changes all the objects first and asks for one redraw at the
// end, not one per object.
void qtShapeEditWidget::setOthersShading(int mode)
{
    forOthers([mode](Shape* other) { other->setShadingMode(mode); });
    redraw(true);
}

void qtShapeEditWidget::setOthersHidden(bool on)
{
    forOthers([on](Shape* other) { other->setHidden(on); });
    redraw(true);
}

void qtShapeEditWidget::setOthersLocked(bool on)
{
    forOthers([on](Shape* other) { setObjectLocked(other, on); });
    redraw(true);
}

// common stays at -1 until the first object is seen, which relies on modes not being negative.
// Others in modes 4 and 4 give 4; modes 4 and 1 give flat.
int qtShapeEditWidget::othersCommonShading() const
{
    int common = -1;
    bool differ = false;
    forOthers([&](Shape* other) {
        const int mode = other->shadingMode();
        if (common < 0)
            common = mode;
        else if (mode != common)
            differ = true;
    });
    // The condition covers both "no other object" and "they differ". A caller cannot tell either
    // from others that are all flat.
    return common < 0 || differ ? ShadingFlat : common;
}

bool qtShapeEditWidget::othersAllHidden() const
{
    bool all = true;
    forOthers([&](Shape* other) { all = all && other->isHidden(); });
    return all;
}

bool qtShapeEditWidget::othersAllLocked() const
{
    bool all = true;
    forOthers([&](Shape* other) { all = all && objectLocked(other); });
    return all;
}

// Gathers every property in one pass, then tests those the type is about. For hiding and locking,
// the row's own object must also be free of the treatment, so a scene where everything is locked
// does not count as being in the lock layer. The shading test looks at the others only.
bool qtShapeEditWidget::othersInLayerState(int type) const
{
    const LayerType* layer = layerType(type);
    if (!layer)
        return false;
    bool any = false, allHidden = true, allLocked = true, allShaded = true;
    forOthers([&](Shape* other) {
        any = true;
        allHidden = allHidden && other->isHidden();
        allLocked = allLocked && objectLocked(other);
        allShaded = allShaded && other->shadingMode() == layer->shading;
    });
    // With no others, toggleLayer takes its undo branch, which loops over nothing, so the row's
    // own object is left as it is.
    if (!any)
        return true;
    const bool hiddenState = allHidden && !object->isHidden();
    const bool lockedState = allLocked && !objectLocked(object);
    if (layer->hides)
        return hiddenState;
    // The combined types must be tested before the plain lock; otherwise 100087 would count as
    // applied whenever the others were locked, whatever their shading.
    if (layer->locks && layer->shading >= 0)
        return allShaded && lockedState;
    if (layer->locks)
        return lockedState;
    return allShaded;
}

// With type 100087, a first call unlocks the row's object, turns it flat if it was wireframe, and
// locks the others in mode 4. A second call then finds that state, unlocks the others and gives
// them the shading of the row's object.
void qtShapeEditWidget::toggleLayer(int type)
{
    const LayerType* layer = layerType(type);
    if (!layer)
        return;
    // The others' earlier states are not remembered. Undoing gives them one common state: shown,
    // unlocked or shaded like the row's object, as the type requires.
    if (othersInLayerState(type)) {
        // Take the treatment back.
        if (layer->hides)
            setOthersHidden(false);
        if (layer->locks)
            setOthersLocked(false);
        if (layer->shading >= 0)
            setOthersShading(object->shadingMode());
        return;
    }
    // The row's own object is spared the treatment.
    if (layer->locks)
        setObjectLocked(object, false);
    if (layer->hides)
        object->setHidden(false);
    // Only an object already in the layer's mode is changed, since it would look just like the
    // others. For 100097 an object in mode 3 becomes flat, while one in mode 1 stays in mode 1.
    if (layer->shading >= 0 && object->shadingMode() == layer->shading)
        object->setShadingMode(ShadingFlat);
    forOthers([layer](Shape* other) {
        if (layer->locks)
            setObjectLocked(other, true);
        if (layer->hides)
            other->setHidden(true);
        if (layer->shading >= 0)
            other->setShadingMode(layer->shading);
    });
    redraw(true);
}

// The parts of the treatment flip separately. With 100087, an unlocked object in mode 1 becomes
// locked and wireframe, and the next call makes it unlocked and flat; a locked object in mode 1
// becomes unlocked and wireframe.
void qtShapeEditWidget::applyLayerToObject(int type)
{
    const LayerType* layer = layerType(type);
    if (!layer)
        return;
    if (layer->hides)
        object->setHidden(!object->isHidden());
    if (layer->locks)
        setObjectLocked(object, !objectLocked(object));
    if (layer->shading >= 0) {
        // With the lock the shading toggles too; alone it is set.
        const bool toggles = layer->locks && object->shadingMode() == layer->shading;
        object->setShadingMode(toggles ? ShadingFlat : layer->shading);
    }
    redraw(true);
}

// The cycle is flat, smooth, ghosted, wireframe and back to flat. Fast drawing is not part of it
// and goes to flat through the default case.
void qtShapeEditWidget::shadingButtonClicked()
{
    int next;
    switch (object->shadingMode()) {
    case ShadingFlat:
        next = ShadingSmooth;
        break;
    case ShadingSmooth:
        next = ShadingGhosted;
        break;
    case ShadingGhosted:
        next = ShadingWireframe;
        break;
    default:
        next = ShadingFlat;
        break;
    }
    object->setShadingMode(next);
    object->refresh(true, false, -1);
    // The icon is chosen from the object's own state, so this must follow the change of mode.
    updateIcons();
    redraw(false);
}

void qtShapeEditWidget::hidingButtonClicked()
{
    object->setHidden(!object->isHidden());
    updateIcons();
    redraw(false);
}

void qtShapeEditWidget::lockingButtonClicked()
{
    setObjectLocked(object, !objectLocked(object));
    updateIcons();
    redraw(false);
}

void qtShapeEditWidget::layerButtonClicked() { toggleLayer(defaultLayerType); }

// With the row's object in mode 1, a first click gives the others mode 1, the next finds them
// sharing it and makes them wireframe, and a third returns them to 1. Because differing others
// count as flat, a flat object sends them straight to wireframe.
void qtShapeEditWidget::shadingButtonMiddleClicked()
{
    const int own = object->shadingMode();
    setOthersShading(othersCommonShading() == own ? ShadingWireframe : own);
}

// One visible object among the others is enough to hide them all; they are shown again only when
// all are hidden. The row's own object ends up visible either way.
void qtShapeEditWidget::hidingButtonMiddleClicked()
{
    const bool all = othersAllHidden();
    object->setHidden(false);
    setOthersHidden(!all);
}

// Works as the hiding button does: the others are unlocked only if every one was locked, and the
// row's own object ends up unlocked.
void qtShapeEditWidget::lockingButtonMiddleClicked()
{
    const bool all = othersAllLocked();
    setObjectLocked(object, false);
    setOthersLocked(!all);
}

void qtShapeEditWidget::layerButtonMiddleClicked() { applyLayerToObject(defaultLayerType); }

// buildMenus must run first, since the menu pointers are null until then. popup returns at once;
// the choice arrives later through the triggered signal, as for the other three buttons.
void qtShapeEditWidget::shadingButtonRightClicked()
{
    buildMenus();
    shadingMenu->popup(QCursor::pos());
}

void qtShapeEditWidget::hidingButtonRightClicked()
{
    buildMenus();
    hidingMenu->popup(QCursor::pos());
}

void qtShapeEditWidget::lockingButtonRightClicked()
{
    buildMenus();
    lockingMenu->popup(QCursor::pos());
}

void qtShapeEditWidget::layerButtonRightClicked()
{
    buildMenus();
    layerMenu->popup(QCursor::pos());
}

void qtShapeEditWidget::shadingMenuTriggered(QAction* mAct)
{
    const int id = sceneEditorEntryId(mAct);
    // Entries of the "All Others To" submenu arrive here too and are looked up first; 100098, for
    // example, gives the others mode 2.
    for (const auto& entry : othersShadingModes)
        if (entry[0] == id) {
            setOthersShading(entry[1]);
            return;
        }
    // What remains should be a mode for the row's own object. An id of -1, from an action that is
    // not one of these entries, stops here.
    if (id < ShadingFlat || id > ShadingWireframe)
        return;
    object->setShadingMode(id);
    redraw(true);
}

void qtShapeEditWidget::hidingMenuTriggered(QAction* mAct)
{
    switch (sceneEditorEntryId(mAct)) {
    case 100079:
    case 100080:
        // Both ids share this branch and the comparison picks the direction: 100079 hides, 100080
        // shows.
        object->setHidden(sceneEditorEntryId(mAct) == 100079);
        updateIcons();
        redraw(false);
        break;
    case 100081:
        setOthersHidden(true);
        break;
    case 100082:
        setOthersHidden(false);
        break;
    default:
        break;
    }
}

void qtShapeEditWidget::lockingMenuTriggered(QAction* mAct)
{
    switch (sceneEditorEntryId(mAct)) {
    case 100083:
    case 100084:
        // 100083 locks and 100084 unlocks.
        setObjectLocked(object, sceneEditorEntryId(mAct) == 100083);
        updateIcons();
        redraw(false);
        break;
    case 100085:
        setOthersLocked(true);
        break;
    case 100086:
        setOthersLocked(false);
        break;
    default:
        break;
    }
}

void qtShapeEditWidget::layerMenuTriggered(QAction* mAct)
{
    const int id = sceneEditorEntryId(mAct);
    // Choosing a default only stores the type: 100092 makes 100081 the default, and no object
    // changes until a layer button is clicked.
    for (const auto& entry : defaultLayerTypes)
        if (entry[0] == id) {
            defaultLayerType = entry[1];
            return;
        }
    // An id that is no layer type, such as -1, is dropped by toggleLayer.
    toggleLayer(id);
}
