// Interface state that outlives a run by way of the preference tree: which tool windows
// are open and how, the on-screen button pages, the default material, the interface
// colours and the length units. Each writer rebuilds or overwrites the items of its group;
// each reader walks them. Numbered items ("WindowIsOpen 3") are told apart by their first
// word only.
#include "Base/CommandNames.h"
#include "Base/Face.h"
#include "Base/FormatString.h"
#include "Base/Material.h"
#include "Base/OptionsValue.h"
#include "Base/PathHelpers.h"
#include "Base/Point3D.h"
#include "Base/PrefGroup.h"
#include "Base/SaturatingInt.h"
#include "Base/TarnApplicationWindow.h"
#include "Base/TarnWindow.h"
#include "Base/UnitConverter.h"
#include "Managers/OnScreenButtons.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneDisplayManager.h"

#include <cmath>

namespace {

// Moves state between live interface objects and flat lists of preference items. Tool windows and
// button pages are written from scratch, and their structure lies only in the order of the items:
// a header item opens a window, page or button, and what follows belongs to it until the next
// header. Material and unit values instead overwrite items already present in their groups and
// pass over those that are not. A full colour change or a unit change ends by refreshing the open
// tool windows, while a material-only change just requests a redraw.
constexpr int windowStateGroup = 100109;
constexpr int buttonGroup = 115;
constexpr int colorGroup = 114;
constexpr int generalGroup = 113;
// Stands in for a stored button command that is no command id, so that the button keeps its place
// and pictures on the page.
constexpr int noFunctionCommand = 150;

// The group with the id, or null: readers and the material writer make no group.
PrefGroup* existingGroup(const GrowArray<PrefGroup*>& tree, int id)
{
    // Null entries are skipped, and the first group wins if two share the id.
    for (PrefGroup* group : tree)
        if (group && group->groupId == id)
            return group;
    return nullptr;
}

GrowString keyOf(const OptionsValue* item)
{
    return item->name().firstWord();
}

// The whole first word is compared, so "ButtonPage 0" does not pass for "Button". The item must
// not be null; the readers check that before they call.
bool isKey(const OptionsValue* item, const char* key) { return keyOf(item) == GrowString(key); }

void refreshOpenWindows(const GrowArray<TarnWindow*>& windows)
{
    for (TarnWindow* window : windows)
        if (window && window->isOpen())
            window->refresh();
}

} // namespace

// ---- Tool windows

void SceneApplicationManager::storeWindowStates()
{
    PrefGroup* group = getPrefGroup(windowStateGroup);
    // Emptying the group first means a window closed since the last store leaves no entry behind.
    group->deleteItems();
    // One counter numbers all items of the group. A first window with three flags takes 0 for its
    // title, 1 for docking and 2 to 4 for the flags, so the next window starts at 5.
    int n = 0;
    for (TarnWindow* window : allWindows) {
        if (!window || !window->isOpen())
            continue;
        // The title is what the reader finds the window by, so a window whose title has changed
        // since is not restored.
        group->addItem(new OptionsValue(window->title(), formatString("WindowIsOpen %i", n), OptionsValue::TypeString));
        group->addItem(new OptionsValue(window->isDocked(), formatString("WindowDocked %i", n + 1)));
        n += 2;
        GrowArray<unsigned char> flags;
        window->storeState(flags);
        for (unsigned char flag : flags)
            group->addItem(new OptionsValue(flag != 0, formatString("VisiblePortion %i", n++)));
    }
}

// Opens the listed windows and hands each its docking and flags. Windows that are not listed are
// left as they are, not closed. The flags arrive one item at a time but restoreState takes them
// together, so they are gathered in pending until the next window begins or the list ends.
void SceneApplicationManager::readWindowStates()
{
    PrefGroup* group = existingGroup(preferenceGroups, windowStateGroup);
    if (!group)
        return;
    TarnWindow* current = nullptr;
    GrowArray<unsigned char> pending;
    for (OptionsValue* item : group->items) {
        if (!item)
            continue;
        if (isKey(item, "WindowIsOpen")) {
            // Hands over the flags of the previous window before this item starts a new one. A
            // window stored without flags gets no restoreState call.
            if (current && pending.count > 0)
                current->restoreState(pending);
            pending.clear();
            // Stays null when no window has the title; the docking and flag items that follow are
            // then dropped instead of landing on the previous window.
            current = nullptr;
            const GrowString title = item->stringValue();
            for (TarnWindow* window : allWindows) {
                if (window && window->title() == title) {
                    window->open();
                    current = window;
                }
            }
        } else if (isKey(item, "WindowDocked")) {
            if (current)
                current->setDocked(item->boolValue());
        } else if (isKey(item, "VisiblePortion")) {
            if (current)
                pending.append(item->boolValue() ? 1 : 0);
        }
    }
    // No further window item follows the last window, so its flags are handed over here.
    if (current && pending.count > 0)
        current->restoreState(pending);
}

// ---- On-screen button pages

void SceneApplicationManager::storeButtonPages()
{
    SceneDisplayManager* display = managers ? managers->displayManager : nullptr;
    if (!display)
        return;
    PrefGroup* group = getPrefGroup(buttonGroup);
    group->deleteItems();
    // Pages and buttons are numbered separately, and n is not reset per page: with two buttons on
    // the first page, the first button of the second is "Button 2". The numbers do not say which
    // page a button is on; its place after the page item does.
    int p = 0, n = 0;
    for (ButtonPage* page : display->buttonPages) {
        if (!page)
            continue;
        group->addItem(new OptionsValue(page->name, formatString("ButtonPage %i", p), OptionsValue::TypeString));
        group->addItem(new OptionsValue(page->persistent, formatString("Persistent %i", p)));
        for (PageButton* button : page->buttons) {
            if (!button)
                continue;
            // This item must come before the others of its button, because the reader creates the
            // button on meeting it and applies the rest to that one.
            group->addItem(new OptionsValue(button->commandId, formatString("Button %i", n)));
            group->addItem(new OptionsValue(button->upImageFile, formatString("UpFile %i", n), OptionsValue::TypeString));
            if (!button->downImageFile.isEmpty())
                group->addItem(
                    new OptionsValue(button->downImageFile, formatString("DownFile %i", n), OptionsValue::TypeString));
            // Two integers travel in one point item, with z unused. The reader turns x and y back
            // into ints.
            group->addItem(new OptionsValue(Point3D(float(button->offsetX), float(button->offsetY), 0.0f),
                                            formatString("Position %i", n)));
            group->addItem(new OptionsValue(Point3D(float(button->anchorXPercent), float(button->anchorYPercent), 0.0f),
                                            formatString("Anchor %i", n)));
            group->addItem(new OptionsValue(button->anchorType, formatString("AnchorType %i", n)));
            n++;
        }
        p++;
    }
}

// Replaces all pages by the stored ones. Items apply to the page and button read last, so they
// only make sense in the order storeButtonPages wrote them.
void SceneApplicationManager::readButtonPages(const GrowString& baseFolder)
{
    SceneDisplayManager* display = managers ? managers->displayManager : nullptr;
    PrefGroup* group = existingGroup(preferenceGroups, buttonGroup);
    if (!group || !display)
        return;
    // Reached only once the group and the display are known to exist; without a stored group the
    // present pages stay.
    display->clearButtonPages();
    const GrowString buttonFolder = preferencesFolder() + "Buttons/";
    // Where the stored file is gone, the one of that name beside the preset, then in the
    // user's button folder.
    auto imageFile = [&](const GrowString& stored) {
        GrowString file = findExistingFile(stored, baseFolder);
        if (file.isEmpty())
            file = findExistingFile(stored, buttonFolder);
        return file;
    };
    ButtonPage* page = nullptr;
    PageButton* button = nullptr;
    for (OptionsValue* item : group->items) {
        if (!item)
            continue;
        if (isKey(item, "ButtonPage")) {
            page = new ButtonPage(item->stringValue());
            display->addButtonPage(page);
            // A new page has no button yet. Without this reset, a stray picture or position item
            // would change the last button of the page before.
            button = nullptr;
        } else if (!page) {
            // Items ahead of the first page have nothing to belong to.
            continue;
        } else if (isKey(item, "Persistent")) {
            page->persistent = item->boolValue();
        } else if (isKey(item, "Button")) {
            int command = item->intValue();
            if (!isCommandId(command))
                command = noFunctionCommand;
            // Starts with no picture and zero offsets and anchors; the items that follow fill
            // these in, and a missing one leaves the initial value.
            button = new PageButton(command, GrowString(""), 0, 0, 0, 0);
            // Bound once the pages are read: binding every button at each one read was
            // quadratic in the buttons of a file.
            page->buttons.append(button);
        } else if (!button) {
            continue;
        } else if (isKey(item, "UpFile")) {
            const GrowString stored = item->stringValue();
            // A picture that cannot be found keeps the placeholder, and its name, so that it
            // is not lost from the settings.
            if (!button->loadUpImage(imageFile(stored)))
                button->upImageFile = stored;
        } else if (isKey(item, "DownFile")) {
            const GrowString stored = item->stringValue();
            if (!button->loadDownImage(imageFile(stored)))
                button->downImageFile = stored;
        } else if (isKey(item, "Position")) {
            const Point3D p = item->pointValue();
            button->setOffset(saturatingInt(double(p.x)), saturatingInt(double(p.y)));
        } else if (isKey(item, "Anchor")) {
            const Point3D p = item->pointValue();
            button->anchorXPercent = saturatingInt(double(p.x));
            button->anchorYPercent = saturatingInt(double(p.y));
        } else if (isKey(item, "AnchorType")) {
            button->setAnchor(item->intValue());
        }
    }
    display->bindButtonStates();
}

// ---- The default material

namespace {

// The index is the position in materialColorNames, so the two must keep the same order. Any index
// other than 0, 1 or 2 gives the emission colour.
float* materialColor(Material* material, int which)
{
    switch (which) {
    case 0: return material->diffuse;
    case 1: return material->ambient;
    case 2: return material->specular;
    default: return material->emission;
    }
}

const char* const materialColorNames[4] = {"Default Diffuse", "Default Ambient", "Default Specular", "Default Emissive"};

} // namespace

// Copies the live default material into the colour group. Only items found there are changed; none
// is added, so a missing item means that value is not kept.
void SceneApplicationManager::storeDefaultMaterial()
{
    PrefGroup* group = existingGroup(preferenceGroups, colorGroup);
    Material* material = Face::defaultMaterial;
    if (!group || !material)
        return;
    for (int c = 0; c < 4; c++)
        if (OptionsValue* item = group->findItem(GrowString(materialColorNames[c])))
            item->setColorFrom(materialColor(material, c));
    if (OptionsValue* item = group->findItem(GrowString("Default Shininess")))
        item->setFloat(material->shininess);
    if (OptionsValue* item = group->findItem(GrowString("Default Texture Map")))
        item->setString(material->textureFileName);
}

// Copies the stored values into the live default material. A value without an item stays as it
// was.
void SceneApplicationManager::readDefaultMaterial()
{
    Material* material = Face::defaultMaterial;
    if (!material)
        return;
    if (PrefGroup* group = existingGroup(preferenceGroups, colorGroup)) {
        for (OptionsValue* item : group->items) {
            if (!item)
                continue;
            bool done = false;
            for (int c = 0; c < 4 && !done; c++) {
                // Full names are compared here, since these items all share the first word
                // "Default".
                if (item->name() == GrowString(materialColorNames[c])) {
                    const float* rgb = item->colorPtr();
                    float* target = materialColor(material, c);
                    target[0] = rgb[0];
                    target[1] = rgb[1];
                    target[2] = rgb[2];
                    // Only red, green and blue are taken from the item; the default material is
                    // always made opaque in all four colours.
                    target[3] = 1.0f;
                    done = true;
                }
            }
            if (done)
                continue;
            if (item->name() == GrowString("Default Shininess"))
                material->shininess = item->floatValue();
            else if (item->name() == GrowString("Default Texture Map"))
                material->loadTexture(item->stringValue());
        }
    }
    // Set even when there is no colour group, so the material carries this name after every read.
    material->name = "Default";
}

// With materialOnly the live material is the source and the interface colours are left alone;
// otherwise the preference items are the source.
void SceneApplicationManager::applyColorSettings(bool materialOnly)
{
    if (materialOnly) {
        // Storing has to come first: reading straight away would overwrite the live material with
        // the older stored values.
        storeDefaultMaterial();
        readDefaultMaterial();
        redrawRequested = true;
        return;
    }
    if (applicationWindow)
        applicationWindow->setUiColors(color_window, color_window_light, color_window_dark, color_text, color_highlight,
                                       color_window_titlebar, color_window_titletext);
    readDefaultMaterial();
    redrawRequested = true;
    refreshOpenWindows(allWindows);
}

// ---- Units

void SceneApplicationManager::storeUnitSettings()
{
    if (!unitConverter)
        return;
    PrefGroup* group = existingGroup(preferenceGroups, generalGroup);
    if (!group)
        return;
    // The choice indices are 0 generic, 1 metric and 2 English, the same that applyUnitSettings
    // switches on.
    if (OptionsValue* units = group->findItem(GrowString("Units")))
        units->setChoiceIndex(unitConverter->isMetric() ? 1 : unitConverter->isEnglish() ? 2 : 0);
    if (OptionsValue* scale = group->findItem(GrowString("Unit Scale")))
        scale->setFloat(float(unitConverter->scale()));
}

void SceneApplicationManager::applyUnitSettings()
{
    if (!unitConverter)
        return;
    PrefGroup* group = existingGroup(preferenceGroups, generalGroup);
    OptionsValue* units = group ? group->findItem(GrowString("Units")) : nullptr;
    OptionsValue* scaleItem = group ? group->findItem(GrowString("Unit Scale")) : nullptr;
    // A missing group or item counts as 0 and so selects generic units, unlike an index outside 0
    // to 2.
    switch (units ? units->choiceIndex() : 0) {
    case 0: unitConverter->setGeneric(); break;
    case 1: unitConverter->setMetric(); break;
    case 2: unitConverter->setEnglish(); break;
    default: break; // an unknown mode leaves the one there is
    }
    // Lengths are divided by the scale: one that is no positive number would show every
    // length as garbage, so it counts as 1.
    double scale = scaleItem ? double(scaleItem->floatValue()) : 0.0;
    // The negated comparison also catches NaN, which fails every comparison; isfinite catches
    // infinity. A missing item arrives as 0 and becomes 1, while 2.5 passes unchanged.
    if (!(scale > 0.0) || !std::isfinite(scale))
        scale = 1.0;
    unitConverter->setScale(scale);
    refreshOpenWindows(allWindows);
}
