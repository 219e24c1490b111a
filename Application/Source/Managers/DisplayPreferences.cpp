// Lights and cameras in the preferences: which camera each viewport of each layout shows,
// the current and alternate layout, and the default light set, written into preference
// groups at shutdown and read back at start-up; and "Make Scene Lights Default".
//
// The groups are read from files a user may have edited or that came with a preset, so
// every item is checked for its kind and its value before it is used.
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Managers/Camera.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "Shapes/Light.h"

#include <cmath>

namespace {

// The layout groups, in the order they are written and read.
struct LayoutGroup {
    int groupId;
    ViewportLayout* SceneDisplayManager::*layout;
};
// Storing and loading both walk this table from top to bottom. If several groups carry a true
// "Current" item, setViewLayout is called for each of them in this order, so the single layout's
// call comes last.
const LayoutGroup layoutGroups[6] = {
    {91, &SceneDisplayManager::fourViewLayout},      {93, &SceneDisplayManager::horizontalSplitLayout},
    {94, &SceneDisplayManager::verticalSplitLayout}, {255, &SceneDisplayManager::threeViewRightLayout},
    {256, &SceneDisplayManager::threeViewLeftLayout}, {92, &SceneDisplayManager::singleLayout},
};

// The viewport extents are written for the record; loading keeps this run's extents.
struct ExtentItem {
    // The prefix ends in a blank so that a number can follow it. The loader has no branch for
    // these keys, so it passes over them.
    const char* prefix;
    float Viewport::*side;
};
const ExtentItem extentItems[4] = {
    {"LeftSide ", &Viewport::left},
    {"RightSide ", &Viewport::right},
    {"BottomSide ", &Viewport::bottom},
    {"TopSide ", &Viewport::top},
};

// The light's colours and numbers in item order, each with the range GL takes.
struct ColourItem {
    const char* prefix;
    float (Light::*colour)[4];
};
const ColourItem colourItems[3] = {
    {"Ambient ", &Light::ambient},
    {"Diffuse ", &Light::diffuse},
    {"Specular ", &Light::specular},
};

// One row drives both storing and loading of a number, so a new setting needs only a new row here.
struct NumberItem {
    const char* prefix;
    float Light::*value;
    float minimum, maximum;
    float alsoAllowed; // a value outside the range GL takes too; NaN for none
};
// With the SpotCutoff row, 45 and 90 pass by the range and 180 passes as the extra value, while
// 120 is refused. NAN works as "none" because no value compares equal to it.
const NumberItem numberItems[5] = {
    {"Constant ", &Light::constantAttenuation, 0.0f, HUGE_VALF, NAN},
    {"Linear ", &Light::linearAttenuation, 0.0f, HUGE_VALF, NAN},
    {"Quadratic ", &Light::quadraticAttenuation, 0.0f, HUGE_VALF, NAN},
    {"SpotCutoff ", &Light::spotCutoff, 0.0f, 90.0f, 180.0f},
    {"SpotExponent ", &Light::spotExponent, 0.0f, 128.0f, NAN},
};

// Builds an item name such as "CameraName 2" from "CameraName " and 2. The loaders compare only
// the first word, so the number tells items apart in the file but does not decide where a value
// goes.
GrowString numbered(const char* prefix, int n)
{
    GrowString name(prefix);
    name += n;
    return name;
}

// The prefix without its blank: the key an item's first word is compared with.
bool isKey(const GrowString& key, const char* prefix)
{
    // "Ambient " becomes "Ambient" here, which is what firstWord yields for an item named "Ambient
    // 0". The tables can therefore serve both for writing names and for matching them.
    GrowString bare(prefix);
    if (bare.length() > 0 && bare.charAt(bare.length() - 1) == ' ')
        bare.remove(bare.length() - 1, 1);
    return key == bare;
}

bool finite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

bool acceptable(const NumberItem& item, float value)
{
    // This test has to come first: an infinite value would otherwise pass the rows whose maximum
    // is HUGE_VALF.
    if (!std::isfinite(value))
        return false;
    return (value >= item.minimum && value <= item.maximum) || value == item.alsoAllowed;
}

// The kind is checked before the value is read, so an item of another kind counts as false.
bool isTrue(OptionsValue* item) { return item->valueType() == OptionsValue::TypeBool && item->boolValue(); }

// Applies one item of the light group to the current light; false when the key is none
// of the light's.
bool applyLightItem(Light* light, const GrowString& key, OptionsValue* item)
{
    // A known key with a wrong kind or an unusable value still returns true. The result tells
    // whether the key belongs to a light, not whether anything was changed, and a refused value
    // leaves the light's present one in place.
    const int kind = item->valueType();
    for (const ColourItem& c : colourItems) {
        if (!isKey(key, c.prefix))
            continue;
        const float* rgb = kind == OptionsValue::TypeColor ? item->colorPtr() : nullptr;
        if (rgb && finite3(rgb)) {
            float* to = light->*c.colour;
            to[0] = rgb[0];
            to[1] = rgb[1];
            to[2] = rgb[2];
            // Only three components are read from the item, so the fourth is always set to full.
            to[3] = 1.0f;
        }
        return true;
    }
    for (const NumberItem& f : numberItems) {
        if (!isKey(key, f.prefix))
            continue;
        if (kind == OptionsValue::TypeFloat && acceptable(f, item->floatValue()))
            light->*f.value = item->floatValue();
        return true;
    }
    const bool isPosition = isKey(key, "Position "), isTarget = isKey(key, "Target ");
    if (!isPosition && !isTarget)
        return false;
    if (kind == OptionsValue::TypePoint && item->pointPtr()) {
        const Point3D p = item->pointValue();
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
            if (isPosition)
                light->setPosition(p);
            else
                light->target.set(p);
        }
    }
    return true;
}

} // namespace

// Returns the first group with the id and skips null entries. Null means the group is absent,
// which the callers check before they use the result.
PrefGroup* SceneDisplayManager::groupWithId(const GrowArray<PrefGroup*>& groups, int id)
{
    for (int i = 0; i < groups.count; i++)
        if (groups[i] && groups[i]->groupId == id)
            return groups[i];
    return nullptr;
}

// The list is empty without an application manager, and the store and load calls without arguments
// then do nothing. Otherwise the light group comes first, followed by the layout groups in table
// order.
GrowArray<PrefGroup*> SceneDisplayManager::preferenceGroups()
{
    GrowArray<PrefGroup*> groups;
    SceneApplicationManager* application = managers ? managers->applicationManager : nullptr;
    if (!application)
        return groups;
    groups.append(application->getPrefGroup(lightsGroupId));
    for (const LayoutGroup& row : layoutGroups)
        groups.append(application->getPrefGroup(row.groupId));
    return groups;
}

void SceneDisplayManager::storePreferences()
{
    GrowArray<PrefGroup*> groups = preferenceGroups();
    if (groups.count > 0)
        storePreferences(groups);
}

void SceneDisplayManager::loadPreferences()
{
    GrowArray<PrefGroup*> groups = preferenceGroups();
    if (groups.count > 0)
        loadPreferences(groups);
}

void SceneDisplayManager::storePreferences(const GrowArray<PrefGroup*>& groups)
{
    storeCameraLayouts(groups);
    storeLights(groupWithId(groups, lightsGroupId));
}

void SceneDisplayManager::loadPreferences(const GrowArray<PrefGroup*>& groups)
{
    loadCameraLayouts(groups);
    loadLights(groupWithId(groups, lightsGroupId));
}

void SceneDisplayManager::storeCameraLayouts(const GrowArray<PrefGroup*>& groups)
{
    for (const LayoutGroup& row : layoutGroups) {
        PrefGroup* group = groupWithId(groups, row.groupId);
        ViewportLayout* layout = this->*row.layout;
        if (!group || !layout)
            continue;
        // Old items are dropped first, so a viewport that no longer has a camera leaves no stale
        // entry from an earlier store.
        group->deleteItems();
        int n = 0;
        for (int i = 0; i < layout->count(); i++) {
            Viewport* viewport = layout->viewports[i];
            if (!viewport || !viewport->camera)
                continue;
            group->addItem(new OptionsValue(viewport->camera->name, numbered("CameraName ", n), OptionsValue::TypeString));
            for (const ExtentItem& e : extentItems)
                group->addItem(new OptionsValue(viewport->*e.side, numbered(e.prefix, n)));
            n++;
        }
        // The two marks are written only when true; a layout without them is simply neither
        // alternate nor current.
        if (alternateLayoutId == layout->layoutId)
            group->addItem(new OptionsValue(true, GrowString("Alternate")));
        if (layout == currentLayout)
            group->addItem(new OptionsValue(true, GrowString("Current")));
    }
}

void SceneDisplayManager::loadCameraLayouts(const GrowArray<PrefGroup*>& groups)
{
    for (const LayoutGroup& row : layoutGroups) {
        PrefGroup* group = groupWithId(groups, row.groupId);
        ViewportLayout* layout = this->*row.layout;
        if (!group || !layout)
            continue;
        // Counts the camera names accepted so far in this group. The order of the items picks the
        // viewport, and an item that is not a string does not use up a place.
        int k = 0;
        for (int i = 0; i < group->itemCount(); i++) {
            OptionsValue* item = group->item(i);
            if (!item)
                continue;
            const GrowString key = item->name().firstWord();
            if (key == GrowString("CameraName")) {
                if (item->valueType() != OptionsValue::TypeString)
                    continue;
                // Past the last viewport the first one takes the name.
                Viewport* viewport = layout->viewportAt(k++);
                if (!viewport)
                    continue;
                const GrowString name = item->stringValue();
                // A name that matches no camera leaves the viewport's camera as it was. The loop
                // runs on after a match, so the last of several cameras with the same name is
                // taken.
                for (int c = 0; c < cameras.count; c++)
                    if (cameras[c]->name == name)
                        viewport->camera = cameras[c];
            } else if (key == GrowString("Alternate")) {
                if (isTrue(item))
                    alternateLayoutId = layout->layoutId;
            } else if (key == GrowString("Current")) {
                if (isTrue(item))
                    setViewLayout(layout->layoutId, true);
            }
        }
    }
}

void SceneDisplayManager::storeLights(PrefGroup* group)
{
    if (!group)
        return;
    group->deleteItems();
    // A set made up of just the built-in light is stored as an empty group. loadLights finds no
    // light in it and falls back to that same light with the lock on.
    if (defaultLights.count == 0 || (defaultLights.count == 1 && defaultLights[0] == defaultLight))
        return;
    int n = 0;
    for (int i = 0; i < defaultLights.count; i++) {
        Light* light = defaultLights[i];
        if (!light)
            continue;
        // This item has to come before the light's other items: on loading it creates the light
        // that the items after it are applied to.
        group->addItem(new OptionsValue(int(light->type), numbered("NewLight ", n)));
        for (const ColourItem& c : colourItems)
            group->addItem(new OptionsValue(light->*c.colour, numbered(c.prefix, n), false));
        for (const NumberItem& f : numberItems)
            group->addItem(new OptionsValue(light->*f.value, numbered(f.prefix, n)));
        group->addItem(new OptionsValue(light->pivot(), numbered("Position ", n)));
        group->addItem(new OptionsValue(Point3D(light->target), numbered("Target ", n)));
        n++;
    }
    // Written once for the whole set, after the lights, and without a number.
    group->addItem(new OptionsValue(lockDefaultLightsToCamera, GrowString("LockDefaultLights")));
}

// Replaces the whole default set from the group. A null group skips the reading loop, so the set
// ends up as the built-in light alone, locked to the camera.
void SceneDisplayManager::loadLights(PrefGroup* group)
{
    // "Load Preferences" runs this again: the lights of the set it replaces go back.
    for (int i = 0; i < defaultLights.count; i++)
        if (defaultLights[i] && defaultLights[i] != defaultLight)
            defaultLights[i]->recycle();
    defaultLights.clear();
    lockDefaultLightsToCamera = true;
    // The light that receives the items being read. It is null until a valid NewLight is met, so
    // settings that come before one are ignored.
    Light* current = nullptr;
    for (int i = 0; group && i < group->itemCount(); i++) {
        OptionsValue* item = group->item(i);
        if (!item)
            continue;
        const GrowString key = item->name().firstWord();
        if (key == GrowString("NewLight")) {
            // A light of no known type takes its settings with it.
            current = nullptr;
            if (item->valueType() != OptionsValue::TypeInt)
                continue;
            const int type = item->intValue();
            // The number comes from a file, so it is checked against the first and last light type
            // before it is cast to the enumeration.
            if (type < LightPoint || type > LightDirectional)
                continue;
            // White at the origin is only a starting point; the items that follow overwrite it,
            // and a missing or refused position leaves the light at the origin.
            const float white[3] = {1.0f, 1.0f, 1.0f};
            current = new Light(LightType(type), Point3D(0.0f, 0.0f, 0.0f), white);
            defaultLights.append(current);
        } else if (key == GrowString("LockDefaultLights")) {
            if (item->valueType() == OptionsValue::TypeBool)
                lockDefaultLightsToCamera = item->boolValue();
        } else if (current) {
            // The result is not used, so an unknown key is skipped and reading goes on with the
            // next item.
            applyLightItem(current, key, item);
        }
    }
    // The set never stays empty. The built-in light stands in when no light could be read, and a
    // lock value read from the group is overridden too.
    if (defaultLights.count == 0) {
        defaultLights.append(defaultLight);
        lockDefaultLightsToCamera = true;
    }
}

// Replaces the default set with copies of the given lights. With no usable light in the list, the
// built-in light becomes the set again and the lock stays on.
void SceneDisplayManager::makeSceneLightsDefault(const GrowArray<Light*>& sceneLights)
{
    redrawRequested = true;
    lockDefaultLightsToCamera = true;
    // The built-in light is spared because the set only refers to it and may need it again as the
    // fallback below.
    for (int i = 0; i < defaultLights.count; i++)
        if (defaultLights[i] && defaultLights[i] != defaultLight)
            defaultLights[i]->recycle();
    defaultLights.clear();
    // Copies: later edits of the scene's lights leave the default set alone.
    for (int i = 0; i < sceneLights.count; i++)
        if (sceneLights[i])
            defaultLights.append(new Light(*sceneLights[i]));
    // The copies take over the lock setting that applied to the custom lights, so they follow the
    // camera, or not, as that setting says.
    if (defaultLights.count > 0)
        lockDefaultLightsToCamera = lockCustomLightsToCamera;
    else
        defaultLights.append(defaultLight);
}
