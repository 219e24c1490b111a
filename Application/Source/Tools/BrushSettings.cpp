// The sculpting tool's brushes in preference group 251: one run of items per brush, each
// item named by a key word and a number (the reader ignores the numbers).
#include "Tools/SceneToolManager.h"

#include "Base/FormatString.h"
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Managers/SceneApplicationManager.h"
#include "Tools/DisplacementBrush.h"
#include "Tools/DisplacementTool.h"

#include <cstring>
#include <string>

namespace {

constexpr int brushGroup = 251;

// The number follows a space, as in "Strength 5", and loadBrushes cuts the name at the first space
// to get the key word back. A key word must therefore contain no space itself.
GrowString numbered(const char* word, int number) { return formatString("%s %d", word, number); }

bool isKind(OptionsValue* item, int kind) { return item->valueType() == kind; }

// A float item, or an int one read as a float; false for any other kind.
bool readFloat(OptionsValue* item, float& out)
{
    if (isKind(item, OptionsValue::TypeFloat)) {
        out = item->floatValue();
        return true;
    }
    if (isKind(item, OptionsValue::TypeInt)) {
        out = float(item->intValue());
        return true;
    }
    return false;
}

// Unlike readFloat this converts nothing: a float item is refused, and out keeps the value it had.
bool readInt(OptionsValue* item, int& out)
{
    if (!isKind(item, OptionsValue::TypeInt))
        return false;
    out = item->intValue();
    return true;
}

bool readBool(OptionsValue* item, bool& out)
{
    if (!isKind(item, OptionsValue::TypeBool))
        return false;
    out = item->boolValue();
    return true;
}

// Both string kinds are accepted, although storeBrushes itself writes the brush name and the stamp
// path as plain strings.
bool readString(OptionsValue* item, GrowString& out)
{
    if (!isKind(item, OptionsValue::TypeString) && !isKind(item, OptionsValue::TypeFileName))
        return false;
    out = item->stringValue();
    return true;
}

// The curve read for a brush: exactly four control points, or the default curve.
void applyCurve(DisplacementBrush* brush, const GrowArray<Point3D>& points)
{
    if (!brush)
        return;
    // The points go straight into the curve's own array, which leaves its lookup table as it was;
    // loadBrushes rebuilds the tables once at its end. With no points read, the curve keeps what
    // the brush was constructed with; with three or five, say, it gets the default points.
    GrowArray<Point3D>& curve = brush->falloffCurve->controlPoints();
    if (points.count == 4)
        curve = points;
    else if (points.count > 0)
        FalloffCurve::defaultPoints(curve);
}

} // namespace

// Replaces the group's contents with the current brushes. The guard comes before deleteItems, so
// without a tool or an application manager the stored brushes stay as they are. The order of the
// items matters to loadBrushes: "Brush" has to open a run, since the items after it act on the
// brush it creates.
void SceneToolManager::storeBrushes()
{
    if (!displacementTool || !managers || !managers->applicationManager)
        return;
    PrefGroup* group = managers->applicationManager->getPrefGroup(brushGroup);
    group->deleteItems();
    DisplacementBrush* active = displacementTool->activeBrush();
    int number = 0;
    for (DisplacementBrush* brush : displacementTool->brushList()) {
        group->addItem(new OptionsValue(brush->name, numbered("Brush", number), OptionsValue::TypeString));
        group->addItem(new OptionsValue(brush->operation(), numbered("Operation", number)));
        // Null arguments ask for the stored radius without a conversion. Both radii have to be
        // written before RadiusType: on loading, setScreenRadius and setWorldRadius each switch
        // the leading radius, and only the RadiusType item that follows puts the saved choice
        // back.
        group->addItem(new OptionsValue(brush->screenRadius(nullptr, nullptr), numbered("ScreenRadius", number)));
        group->addItem(new OptionsValue(brush->worldRadius(nullptr, nullptr), numbered("WorldRadius", number)));
        group->addItem(new OptionsValue(brush->radiusType(), numbered("RadiusType", number)));
        group->addItem(new OptionsValue(brush->strength(), numbered("Strength", number)));
        group->addItem(new OptionsValue(brush->focus(), numbered("Focus", number)));
        group->addItem(new OptionsValue(brush->strengthPressure, numbered("StrengthFlag", number)));
        group->addItem(new OptionsValue(brush->radiusPressure, numbered("RadiusFlag", number)));
        group->addItem(new OptionsValue(brush->focusPressure, numbered("FocusFlag", number)));
        group->addItem(new OptionsValue(brush->shortcutKey, numbered("ShortcutKey", number)));
        // The count runs on through the curve points and into the next brush. With four points the
        // first brush writes "Brush 0" and "CurvePoint 1" to "CurvePoint 4", and the second starts
        // at "Brush 5".
        number++;
        for (const Point3D& p : brush->falloffCurve->controlPoints())
            group->addItem(new OptionsValue(p, numbered("CurvePoint", number++)));
        // Only the presence of this item counts: the loader looks at its name, not at its value,
        // and activates the brush whose run it stands in.
        if (brush == active)
            group->addItem(new OptionsValue(true, GrowString("ActiveBrush")));
        const GrowString stampFile = brush->imageFileName();
        if (!stampFile.isEmpty())
            group->addItem(new OptionsValue(stampFile, numbered("ImageFile", number), OptionsValue::TypeString));
    }
}

// Reads the group front to back, with brush as the one that items currently apply to. With replace
// false the loaded brushes are added to those the tool already has.
void SceneToolManager::loadBrushes(bool replace)
{
    if (!displacementTool || !managers || !managers->applicationManager)
        return;
    SceneApplicationManager* app = managers->applicationManager;
    PrefGroup* group = app->getPrefGroup(brushGroup);
    if (replace)
        displacementTool->deleteAllBrushes();
    DisplacementBrush* brush = nullptr;
    GrowArray<Point3D> curvePoints;
    for (int i = 0; i < group->itemCount(); i++) {
        OptionsValue* item = group->item(i);
        if (!item)
            continue;
        const char* text = item->name().cStr();
        const char* space = text ? std::strchr(text, ' ') : nullptr;
        // "Strength 5" gives "Strength"; a name without a space, such as "ActiveBrush", is taken
        // whole.
        const std::string word = text ? (space ? std::string(text, size_t(space - text)) : std::string(text)) : "";
        if (word == "Brush") {
            // The curve of the previous brush is complete only when the next one starts, so it is
            // applied here, before brush changes. At the first "Brush" item there is no previous
            // brush and applyCurve returns at once.
            applyCurve(brush, curvePoints);
            curvePoints.clear();
            brush = new DisplacementBrush;
            GrowString name;
            if (readString(item, name))
                brush->name = name;
            // The brush joins the tool before its settings are read; the items that follow reach
            // it through the same pointer, and "ActiveBrush" can then select a brush the tool
            // already holds.
            displacementTool->addBrush(brush);
            continue;
        }
        // Items before the first brush have nothing to act on.
        if (!brush)
            continue;
        float f = 0.0f;
        int n = 0;
        bool b = false;
        GrowString s;
        // Key word and kind are tested together, so an item of the wrong kind changes nothing and
        // the brush keeps its default. An operation outside 0 to 5 becomes 0, and a radius type
        // other than 0 becomes 1.
        if (word == "Operation" && readInt(item, n))
            brush->setOperation(n >= 0 && n <= 5 ? n : 0);
        else if (word == "ScreenRadius" && readFloat(item, f))
            brush->setScreenRadius(f);
        else if (word == "WorldRadius" && readFloat(item, f))
            brush->setWorldRadius(f);
        else if (word == "RadiusType" && readInt(item, n))
            brush->setRadiusType(n == 0 ? 0 : 1);
        else if (word == "Strength" && readFloat(item, f))
            brush->setStrength(f);
        else if (word == "Focus" && readFloat(item, f))
            brush->setFocus(f);
        else if (word == "StrengthFlag" && readBool(item, b))
            brush->strengthPressure = b;
        else if (word == "RadiusFlag" && readBool(item, b))
            brush->radiusPressure = b;
        else if (word == "FocusFlag" && readBool(item, b))
            brush->focusPressure = b;
        else if (word == "ShortcutKey" && readInt(item, n))
            brush->shortcutKey = n;
        else if (word == "CurvePoint" && isKind(item, OptionsValue::TypePoint))
            curvePoints.append(item->pointValue());
        else if (word == "ActiveBrush")
            displacementTool->setActiveBrush(brush);
        else if (word == "ImageFile" && readString(item, s)) {
            // A stamp that fails to load does not stop the loading: the reason is shown, and the
            // brush stays in the list and weighs by its curve.
            brush->setImageFile(s);
            if (!brush->stampError.isEmpty())
                app->showMessage(brush->stampError, 0);
        }
    }
    // No further "Brush" item follows the last brush, so its curve is applied after the loop.
    applyCurve(brush, curvePoints);
    for (DisplacementBrush* each : displacementTool->brushList())
        each->rebuildFalloffCurve();
}
