// The preference tree: the built-in groups and their items as tables, the builder that
// turns them into the tree, and the lookups every option reader goes through. Groups are
// found by a walk of the tree and items by a walk of the group, comparing whole names
// exactly; nothing is indexed, and nothing built here is ever freed.
#include "Managers/PreferenceTree.h"

#include "Base/CommandNames.h"
#include "Base/Face.h"
#include "Base/ImperfectDrawing.h"
#include "Base/InnerShape.h"
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Managers/SceneApplicationManager.h"

#include <iterator>

namespace {

using Row = PreferenceItemRow;
using Kind = PreferenceItemKind;

constexpr Row item(const char* name, Kind kind)
{
    Row r;
    r.name = name;
    r.kind = kind;
    return r;
}

constexpr Row heldInt(const char* name, int value)
{
    Row r = item(name, Kind::Int);
    r.value = value;
    return r;
}

constexpr Row heldBool(const char* name, bool value)
{
    Row r = item(name, Kind::Bool);
    r.value = value ? 1.0 : 0.0;
    return r;
}

constexpr Row heldFloat(const char* name, double value)
{
    Row r = item(name, Kind::Float);
    r.value = value;
    return r;
}

template <int N>
constexpr Row heldChoice(const char* name, const char* const (&choices)[N], int index)
{
    Row r = item(name, Kind::Choice);
    r.choices = choices;
    r.choiceCount = N;
    r.value = index;
    return r;
}

constexpr Row heldString(const char* name, const char* text)
{
    Row r = item(name, Kind::String);
    r.text = text;
    return r;
}

constexpr Row fileName(const char* name)
{
    return item(name, Kind::FileName);
}

constexpr Row commandButton(const char* name, int commandId, const char* label)
{
    Row r = item(name, Kind::CommandButton);
    r.value = commandId;
    r.text = label;
    return r;
}

template <int N>
constexpr Row commandChoice(const char* name, const int (&groupIds)[N], int index)
{
    Row r = item(name, Kind::CommandChoice);
    r.commandIds = groupIds;
    r.choiceCount = N;
    r.value = index;
    return r;
}

constexpr Row boundInt(const char* name, int* target)
{
    Row r = item(name, Kind::Int);
    r.intTarget = target;
    return r;
}

constexpr Row boundBool(const char* name, bool* target)
{
    Row r = item(name, Kind::Bool);
    r.boolTarget = target;
    return r;
}

constexpr Row boundFloat(const char* name, float* target)
{
    Row r = item(name, Kind::Float);
    r.floatTarget = target;
    return r;
}

constexpr Row boundColor(const char* name, float* rgba)
{
    Row r = item(name, Kind::Color);
    r.floatTarget = rgba;
    return r;
}

constexpr Row fieldInt(const char* name, int SceneApplicationManager::*field)
{
    Row r = item(name, Kind::Int);
    r.intField = field;
    return r;
}

constexpr Row fieldBool(const char* name, bool SceneApplicationManager::*field)
{
    Row r = item(name, Kind::Bool);
    r.boolField = field;
    return r;
}

// ---- Item tables, one per group, in the order the options window shows them.

const char* const unitChoices[] = {"Generic", "Metric", "English"};

// "General Settings".
const Row generalSettingsItems[] = {
    heldChoice("Units", unitChoices, 0),
    heldFloat("Unit Scale", 1.0),
};

// "Subdivision Settings".
const Row subdivisionSettingsItems[] = {
    boundInt("Optimized Face Draw Limit", &ImperfectDrawing::faceDrawLimit).stepBy(1000),
};

// "Window Options": the main window's saved geometry.
const Row windowOptionsItems[] = {
    fieldInt("Window X", &SceneApplicationManager::windowX),
    fieldInt("Window Y", &SceneApplicationManager::windowY),
    fieldInt("Window Width", &SceneApplicationManager::windowWidth),
    fieldInt("Window Height", &SceneApplicationManager::windowHeight),
    fieldBool("Window Maximized", &SceneApplicationManager::windowMaximized),
};

// "Color Settings".
const Row colorSettingsItems[] = {
    boundColor("Soft Selection Near", InnerShape::color_softselNear),
    boundColor("Soft Selection Far", InnerShape::color_softselFar),
    boundColor("Selection Highlighting", InnerShape::color_highlight),
    boundColor("Shape Wireframe", InnerShape::color_shape),
    boundColor("Selected Shape Wireframe", InnerShape::color_selShape),
    boundColor("Selected Instance Wireframe", InnerShape::color_selInstance),
    boundColor("Unselected Vertices", InnerShape::color_vertex),
    boundColor("Selected Vertices", InnerShape::color_selVertex),
    boundColor("Vertex Mode Wireframe", InnerShape::color_vertexEdge),
    boundColor("Unselected Edges", InnerShape::color_edge),
    boundColor("Unselected Creased Edges", InnerShape::color_creaseEdge),
    boundColor("Selected Edges", InnerShape::color_selEdge),
    boundColor("Selected Creased Edges", InnerShape::color_selCreaseEdge),
    boundColor("Selected Faces", InnerShape::color_selFace),
    boundColor("Face Mode Wireframe", InnerShape::color_face),
    boundColor("Multi Mode Wireframe", InnerShape::color_multiEdge),
    boundColor("Window", SceneApplicationManager::color_window),
    boundColor("Window Light", SceneApplicationManager::color_window_light),
    boundColor("Window Dark", SceneApplicationManager::color_window_dark),
    boundColor("Window Text", SceneApplicationManager::color_text),
    boundColor("Window Highlight", SceneApplicationManager::color_highlight),
    boundColor("Window Title Bar", SceneApplicationManager::color_window_titlebar),
    boundColor("Window Title Text", SceneApplicationManager::color_window_titletext),
};

// "Display Settings".
const Row displaySettingsItems[] = {
    boundFloat("Edge Width", &InnerShape::line_width).min(1).max(10).stepBy(1),
    boundFloat("Vertex Size", &InnerShape::point_size).min(1).max(10).stepBy(1),
    boundFloat("Selected Edge Width", &InnerShape::sel_line_width).min(1).max(10).stepBy(1),
    boundFloat("Selected Vertex Size", &InnerShape::sel_point_size).min(1).max(10).stepBy(1),
    boundFloat("Edge Alpha", &InnerShape::edge_alpha).min(0).max(1).stepBy(0.01f),
    boundFloat("Face Alpha", &InnerShape::face_alpha).min(0).max(1).stepBy(0.01f),
    boundFloat("Normals Length", &InnerShape::normals_length),
    boundInt("Optimized Face Draw Limit", &ImperfectDrawing::faceDrawLimit).stepBy(1000),
    boundBool("Show Subdivision Cages", &InnerShape::showCages),
    boundBool("Show Selection Subdivision Cages", &InnerShape::showCageSelection),
    boundBool("Triangulate Quads", &Face::tess_quads),
};

// ---- The primitive creation groups: each holds the parameters its creation command reads,
// and its "Create" button runs that command.

const Row cubeItems[] = {
    heldFloat("Height", 1.0).min(0).stepBy(0.5f).units(),
    heldFloat("Width", 1.0).min(0).stepBy(0.5f).units(),
    heldFloat("Depth", 1.0).min(0).stepBy(0.5f).units(),
    heldInt("Height Sections", 1).min(1),
    heldInt("Width Sections", 1).min(1),
    heldInt("Depth Sections", 1).min(1),
    commandButton("Create", 108, "Create"),
};

const Row circleItems[] = {
    heldBool("Fill", false),
    heldBool("Spokes", false),
    heldFloat("Radius", 1.0).min(0).stepBy(0.05f).units(),
    heldInt("Sections", 5).min(3),
    commandButton("Create", 102, "Create"),
};

const Row coneItems[] = {
    heldBool("Spokes", false),
    heldFloat("Top Radius", 0.0).min(0).stepBy(0.05f).units(),
    heldFloat("Bottom Radius", 1.0).min(0).stepBy(0.05f).units(),
    heldFloat("Height", 2.0).min(0).stepBy(0.05f).units(),
    heldInt("Sections", 12).min(3),
    heldInt("Height Sections", 1).min(1),
    commandButton("Create", 103, "Create"),
};

const Row torusItems[] = {
    heldFloat("Inner Radius", 1.0).min(0).stepBy(0.05f).units(),
    heldFloat("Outer Radius", 2.0).min(0).stepBy(0.05f).units(),
    heldInt("Radial Sections", 10).min(3),
    heldInt("Circumference Sections", 10).min(3),
    commandButton("Create", 104, "Create"),
};

// Only the tolerance the subdivided-line remake reads; the golf hole's other values read 0.
const Row golfHoleItems[] = {
    heldFloat("Degree Tolerance", 7.0).stepBy(0.25f),
};

const Row sphereItems[] = {
    heldFloat("Radius", 1.0).min(0).stepBy(0.05f).units(),
    heldInt("Sections", 12).min(2),
    heldInt("Height Sections", 6).min(2),
    commandButton("Create", 105, "Create"),
};

const Row arcItems[] = {
    heldFloat("Radius", 1.0).min(0).stepBy(0.05f).units(),
    heldFloat("Inner Radius", 1.0).min(0).stepBy(0.05f).units(),
    heldFloat("Height", 1.0).min(0).stepBy(0.05f).units(),
    heldFloat("Degrees", 360.0).min(0).stepBy(2.5f),
    heldInt("Sections", 20).min(1),
    commandButton("Create", 106, "Create"),
};

const Row gridItems[] = {
    heldFloat("Width", 1.0).min(0).stepBy(0.05f).units(),
    heldFloat("Depth", 1.0).min(0).stepBy(0.05f).units(),
    heldFloat("Height", 0.0).min(0).stepBy(0.05f).units(),
    heldInt("Width Sections", 1).min(1),
    heldInt("Depth Sections", 1).min(1),
    heldInt("Height Sections", 0).min(0),
    commandButton("Create", 107, "Create"),
};

const char* const latheAxisChoices[] = {"World X", "World Y", "World Z", "Local X", "Local Y", "Local Z", "Endpoints"};

const Row latheItems[] = {
    heldBool("Cap Ends", false),
    heldInt("Sections", 1).min(1),
    heldFloat("Degrees", 1.0).min(0).stepBy(1),
    heldFloat("Merge Tolerance", 1.0).min(0).stepBy(0.005f),
    heldChoice("Axis", latheAxisChoices, 1),
    commandButton("Create", 110, "Create"),
};

const char* const extrusionAxisChoices[] = {"World X", "World Y", "World Z", "Normal"};

const Row extrusionItems[] = {
    heldFloat("Height", 1.0).min(0).stepBy(0.05f).units(),
    heldInt("Sections", 1).min(1),
    heldChoice("Axis", extrusionAxisChoices, 1),
    commandButton("Create", 111, "Create"),
};

const Row pathExtrusionItems[] = {
    heldBool("Cap Ends", false),
    heldFloat("Scale", 1.0).min(0).stepBy(0.05f),
    heldFloat("Rotation", 1.0).min(0).stepBy(1),
    commandButton("Create", 112, "Create"),
};

const Row cylinderItems[] = {
    heldBool("Spokes", false),
    heldFloat("Radius", 1.0).min(0).stepBy(0.05f).units(),
    heldFloat("Height", 2.0).min(0).stepBy(0.05f).units(),
    heldInt("Sections", 12).min(1),
    heldInt("Height Sections", 4).min(1),
    commandButton("Create", 109, "Create"),
};

// "Save Incremental Options".
const Row saveIncrementalItems[] = {
    heldInt("Number Padding", 3).min(1).max(10),
    heldInt("Max Index (0 to disable)", 100).min(0),
};

const Row objItems[] = {
    heldFloat("Import Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldFloat("Export Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldBool("Import UVs", true),
    heldBool("Export UVs", true),
    heldBool("Import Groups As Objects", true),
    heldBool("Export Objects As Groups", true),
    heldBool("Export Subdivision Mesh", false),
};

const char* const dxfFaceChoices[] = {"Polygon Mesh", "Face"};

const Row dxfItems[] = {
    heldFloat("Import Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldFloat("Export Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldChoice("Face Export", dxfFaceChoices, 0),
    heldBool("Export Subdivision Mesh", true),
};

const Row threeDsItems[] = {
    heldFloat("Import Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldFloat("Export Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldBool("Convert To Y Up", true),
    heldBool("De-Triangulate On Import", true),
    heldBool("Export Subdivision Mesh", false),
};

const Row factItems[] = {
    heldFloat("Import Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldFloat("Export Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldBool("Export Subdivision Mesh", false),
};

const Row ribItems[] = {
    heldFloat("Export Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldInt("Render Width", 800).min(0).stepBy(10),
    heldInt("Render Height", 600).min(0).stepBy(10),
    fileName("Header File"),
    fileName("Footer File"),
    heldBool("Include Camera", true),
    heldBool("Include Lights", true),
    heldBool("Export Subdivision Mesh", false),
};

const Row stlItems[] = {
    heldFloat("Export Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldBool("Export Subdivision Mesh", true),
    heldBool("Export Binary", true),
    heldFloat("Import Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldFloat("Import Vertex Merge Tolerance", 0.0001).min(0).stepBy(0.0001f),
};

const Row povItems[] = {
    heldFloat("Export Scale Factor", 1.0).min(0).stepBy(0.05f),
    fileName("Header File"),
    fileName("Footer File"),
    heldBool("Include Camera", true),
    heldBool("Include Lights", true),
    heldBool("Include Materials", true),
    heldBool("Export Subdivision Mesh", true),
};

// The format groups, so that the options window shows one of them at a time.
const int formatGroupIds[] = {100000, 100002, 100001, 100003, 100005, 100004, 100006};

const Row fileFormatItems[] = {
    commandChoice("File Format", formatGroupIds, 0),
};

// The extensions of the scene save types, in their order.
const char* const renderFormatChoices[] = {"tnb", "tna", "obj", "dxf", "3ds", "fac", "rib", "stl", "pov"};

const Row renderExternalItems[] = {
    heldChoice("File Format", renderFormatChoices, 0),
    fileName("Render Command"),
    heldString("Command Line Options", ""),
    commandButton("Render", 190, "Render"),
};

template <int N>
constexpr PreferenceGroupRow group(int id, const char* name, int updateCommand, const Row (&items)[N])
{
    return {id, name, updateCommand, items, N};
}

constexpr PreferenceGroupRow group(int id, const char* name, int updateCommand)
{
    return {id, name, updateCommand, nullptr, 0};
}

constexpr int none = -1;

// The tree's built-in groups, in tree order.
const PreferenceGroupRow groupRows[] = {
    group(161, "Soft Selection", 100052),
    group(140, "Bevel", 100053),
    group(139, "Slide", 100059),
    group(218, "Extrude", 100054),
    group(263, "Local Move", 100055),
    group(141, "Inset Scale", 100056),
    group(264, "Local Scale", 100057),
    group(142, "Shell", 100058),
    group(244, "Smooth", none),
    group(164, "Cube", 100051, cubeItems),
    group(174, "Circle", 100060, circleItems),
    group(167, "Cone", 100061, coneItems),
    group(168, "Torus", 100062, torusItems),
    group(100120, "Golf Hole", none, golfHoleItems),
    group(166, "Sphere", 100063, sphereItems),
    group(175, "Arc", 100064, arcItems),
    group(176, "Grid", 100065, gridItems),
    group(169, "Lathe", none, latheItems),
    group(170, "Extrusion", 100068, extrusionItems),
    group(171, "Path Extrusion", 100069, pathExtrusionItems),
    group(165, "Cylinder", 100066, cylinderItems),
    group(273, "Save Incremental Options", none, saveIncrementalItems),
    group(189, "Flatten", none),
    group(177, "Mirror Geometry", none),
    group(124, "Instance Mirror", none),
    group(230, "Symmetry", none),
    group(74, "Merge", none),
    group(138, "Booleans", none),
    group(113, "General Settings", 100074, generalSettingsItems),
    group(214, "Subdivision Settings", none, subdivisionSettingsItems),
    group(172, "Edge Tool Options", none),
    group(173, "Polygon Tool Options", none),
    group(300, "Surface Tool Options", none),
    group(100107, "Window Options", none, windowOptionsItems),
    group(194, "Light Options", 100072),
    group(114, "Color Settings", 100070, colorSettingsItems),
    group(117, "Display Settings", 100071, displaySettingsItems),
    group(217, "Mouse Settings", none),
    group(240, "Topology Tool Options", none),
    group(147, "Manipulator Options", 100110),
    group(305, "Snap Manipulator Tool Options", none),
    group(119, "Select Special Options", none),
    group(100131, "Display", none),
    group(49, "Cut Options", none),
    group(271, "Displacement Map Options", none),
    group(204, "Normal Map Options", none),
    group(100000, "Obj Options", none, objItems),
    group(100002, "Dxf Options", none, dxfItems),
    group(100001, "3ds Options", none, threeDsItems),
    group(100003, "Fact Options", none, factItems),
    group(100005, "Rib Options", none, ribItems),
    group(100004, "Stl Options", none, stlItems),
    group(100006, "Pov Options", none, povItems),
    group(197, "File Format Settings", none, fileFormatItems),
    group(191, "Render External Options", none, renderExternalItems),
    group(100023, "Selection Style Options", none),
    group(125, "Area Selection Options", none),
    group(283, "Recreate UVs Planar Regions Options", none),
    group(284, "Recreate UVs Options", none),
    group(293, "Nudge UVs Options", none),
    group(296, "Export UVs To Image Options", none),
};

GrowArray<GrowString> choiceTexts(const Row& row)
{
    GrowArray<GrowString> texts;
    for (int i = 0; i < row.choiceCount; i++)
        texts.append(GrowString(row.choices[i]));
    return texts;
}

OptionsValue* makeItem(const Row& row, SceneApplicationManager& owner)
{
    const GrowString name(row.name);
    int* intTarget = row.intField ? &(owner.*row.intField) : row.intTarget;
    bool* boolTarget = row.boolField ? &(owner.*row.boolField) : row.boolTarget;
    OptionsValue* value = nullptr;
    switch (row.kind) {
    case Kind::Int:
        value = intTarget ? new OptionsValue(intTarget, name) : new OptionsValue(int(row.value), name);
        break;
    case Kind::Bool:
        value = boolTarget ? new OptionsValue(boolTarget, name) : new OptionsValue(row.value != 0.0, name);
        break;
    case Kind::Float:
        value = row.floatTarget ? new OptionsValue(row.floatTarget, name) : new OptionsValue(float(row.value), name);
        break;
    case Kind::Choice:
        value = intTarget ? new OptionsValue(intTarget, choiceTexts(row), name)
                          : new OptionsValue(int(row.value), choiceTexts(row), name);
        break;
    case Kind::String:
        value = new OptionsValue(GrowString(row.text), name, OptionsValue::TypeString);
        break;
    case Kind::FileName:
        value = new OptionsValue(GrowString(row.text), name, OptionsValue::TypeFileName);
        break;
    case Kind::Color: {
        float held[3] = {row.rgb[0], row.rgb[1], row.rgb[2]};
        value = row.floatTarget ? new OptionsValue(row.floatTarget, name, true) : new OptionsValue(held, name, false);
        break;
    }
    case Kind::CommandButton:
        value = new OptionsValue(int(row.value), GrowString(row.text), name, false);
        break;
    case Kind::CommandChoice: {
        GrowArray<int> ids;
        for (int i = 0; i < row.choiceCount; i++)
            ids.append(row.commandIds[i]);
        value = new OptionsValue(int(row.value), ids, name);
        break;
    }
    }
    if (row.hasMinimum)
        value->setMinimum(row.minimum);
    if (row.hasMaximum)
        value->setMaximum(row.maximum);
    if (row.hasStep)
        value->setStep(row.step);
    if (row.hasSmallestMagnitude)
        value->setSmallestMagnitude(row.smallestMagnitude);
    value->setUsesUnits(row.usesUnits);
    value->setVisible(!row.hidden);
    return value;
}

} // namespace

const PreferenceGroupRow* preferenceGroupRows(int* count)
{
    if (count)
        *count = int(std::size(groupRows));
    return groupRows;
}

void SceneApplicationManager::buildPreferences()
{
    for (const PreferenceGroupRow& row : groupRows) {
        PrefGroup* group = new PrefGroup(GrowString(row.name), row.groupId);
        group->changeCommandId = row.updateCommand;
        for (int i = 0; i < row.itemCount; i++)
            group->addItem(makeItem(row.items[i], *this));
        preferenceGroups.append(group);
    }
}

PrefGroup* SceneApplicationManager::getPrefGroup(int groupId)
{
    for (PrefGroup* group : preferenceGroups)
        if (group && group->groupId == groupId)
            return group;
    PrefGroup* group = new PrefGroup(GrowString(commandName(groupId)), groupId);
    group->setAcceptsUnknownItems(true);
    preferenceGroups.append(group);
    return group;
}

OptionsValue* SceneApplicationManager::getOption(int groupId, const char* name)
{
    for (PrefGroup* group : preferenceGroups)
        if (group && group->groupId == groupId)
            return group->findItem(GrowString(name));
    return &OptionsValue::staticValue;
}

OptionsValue* SceneApplicationManager::findOrCreate(int groupId, const char* name)
{
    return getPrefGroup(groupId)->findItem(GrowString(name));
}

bool* SceneApplicationManager::getBoolOptionPointer(int groupId, const char* name)
{
    OptionsValue* value = getOption(groupId, name);
    return value ? value->boolPtr() : nullptr;
}

float SceneApplicationManager::getFloatOption(int groupId, const char* name)
{
    OptionsValue* value = findOrCreate(groupId, name);
    return value ? value->floatValue() : 0.0f;
}

int SceneApplicationManager::getIntOption(int groupId, const char* name)
{
    OptionsValue* value = findOrCreate(groupId, name);
    return value ? value->intValue() : 0;
}

bool SceneApplicationManager::getBoolOption(int groupId, const char* name)
{
    OptionsValue* value = findOrCreate(groupId, name);
    return value ? value->boolValue() : false;
}

GrowString SceneApplicationManager::getStringOption(int groupId, const char* name)
{
    OptionsValue* value = findOrCreate(groupId, name);
    return value ? value->stringValue() : GrowString("");
}

GrowString SceneApplicationManager::getChoiceOptionText(int groupId, const char* name)
{
    OptionsValue* value = findOrCreate(groupId, name);
    return value ? value->choiceName() : GrowString("");
}

int* SceneApplicationManager::getIntOptionPointer(int groupId, const char* name)
{
    OptionsValue* value = findOrCreate(groupId, name);
    return value ? value->intPtr() : nullptr;
}

float* SceneApplicationManager::getFloatOptionPointer(int groupId, const char* name)
{
    OptionsValue* value = findOrCreate(groupId, name);
    return value ? value->floatPtr() : nullptr;
}
