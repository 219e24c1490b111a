#pragma once
// The rows the preference tree is built from: one row per built-in group, in the order the
// tree lists them (and the preference file writes them), each with its items in the order
// its options window shows them. An item either holds its value or is bound to a static
// setting or to a field of the application or selection manager, which the options windows
// and the preference file then read and write in place.

#include "Base/GrowString.h"

class SceneApplicationManager;
class SceneSelectionManager;

enum class PreferenceItemKind { Int, Bool, Float, Choice, String, FileName, Color, CommandButton, CommandChoice };

struct PreferenceItemRow {
    const char* name = "";
    PreferenceItemKind kind = PreferenceItemKind::Int;
    // The variable a bound item reads and writes; all null for a held item. A colour binds
    // to the first of the static's floats.
    int* intTarget = nullptr;
    bool* boolTarget = nullptr;
    float* floatTarget = nullptr;
    int SceneApplicationManager::*intField = nullptr;
    bool SceneApplicationManager::*boolField = nullptr;
    // A field of the selection manager, reached through the managers' record.
    int SceneSelectionManager::*selectionIntField = nullptr;
    // An entry of the application manager's mouse-binding table; -1 for none.
    int mouseSlot = -1;
    // A choice offering the extensions of the scene save types, in their order.
    bool sceneSaveExtensions = false;
    // A held number, bool, chosen index or the command of a button.
    double value = 0.0;
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    // A held string or file name, or a button's label.
    const char* text = "";
    const char* const* choices = nullptr;
    const int* commandIds = nullptr; // a command choice's group ids
    int choiceCount = 0;
    bool hasMinimum = false, hasMaximum = false, hasStep = false, hasRelativeStep = false,
         hasSmallestMagnitude = false;
    float minimum = 0.0f, maximum = 0.0f, step = 0.0f, relativeStep = 0.0f, smallestMagnitude = 0.0f;
    bool usesUnits = false;
    bool hidden = false;

    constexpr PreferenceItemRow min(float v) const
    {
        PreferenceItemRow r = *this;
        r.hasMinimum = true;
        r.minimum = v;
        return r;
    }
    constexpr PreferenceItemRow max(float v) const
    {
        PreferenceItemRow r = *this;
        r.hasMaximum = true;
        r.maximum = v;
        return r;
    }
    constexpr PreferenceItemRow stepBy(float v) const
    {
        PreferenceItemRow r = *this;
        r.hasStep = true;
        r.step = v;
        return r;
    }
    constexpr PreferenceItemRow relative(float v) const
    {
        PreferenceItemRow r = *this;
        r.hasRelativeStep = true;
        r.relativeStep = v;
        return r;
    }
    constexpr PreferenceItemRow smallest(float v) const
    {
        PreferenceItemRow r = *this;
        r.hasSmallestMagnitude = true;
        r.smallestMagnitude = v;
        return r;
    }
    constexpr PreferenceItemRow units() const
    {
        PreferenceItemRow r = *this;
        r.usesUnits = true;
        return r;
    }
    constexpr PreferenceItemRow hiddenItem() const
    {
        PreferenceItemRow r = *this;
        r.hidden = true;
        return r;
    }
};

struct PreferenceGroupRow {
    int groupId;
    const char* name;
    int updateCommand; // -1 for none
    const PreferenceItemRow* items;
    int itemCount;
};

// The built-in groups in tree order; *count receives their number.
const PreferenceGroupRow* preferenceGroupRows(int* count);
