// The preference tree: the built-in groups and their items as tables, the builder that
// turns them into the tree, and the lookups every option reader goes through. Groups are
// found by a walk of the tree and items by a walk of the group, comparing whole names
// exactly; nothing is indexed, and nothing built here is ever freed.
#include "Managers/PreferenceTree.h"

#include "Base/CommandNames.h"
#include "Base/Face.h"
#include "Base/ImperfectDrawing.h"
#include "Base/InnerShape.h"
#include "Base/Material.h"
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Base/TarnWindow.h"
#include "Managers/Camera.h"
#include "Managers/InputBindings.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/UndoManager.h"
#include "Managers/Viewport.h"
#include "Managers/WorkGrid.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureLayoutSettings.h"
#include "Shapes/TextureProxy.h"
#include "Tools/ManipulatorSettings.h"
#include "Tools/SceneToolManager.h"
#include "Tools/SurfaceToolSettings.h"
#include "Tools/TopologyBrushSettings.h"

#include <iterator>

namespace {

using Row = PreferenceItemRow;
using Kind = PreferenceItemKind;

// The base of the row makers: it sets the name and the kind, leaves the other fields at Row's own
// defaults, and a maker adds what its kind needs. The name is also the key by which getOption and
// findOrCreate find the item within its group, so a renamed row is lost to callers that still ask
// for the old name.
constexpr Row item(const char* name, Kind kind)
{
    Row r;
    r.name = name;
    r.kind = kind;
    return r;
}

// "Held" rows name no target, so makeItem hands the number itself to the OptionsValue, and the
// setting then lives in the tree and is read from there by group id and name, for example with
// getIntOption.
constexpr Row heldInt(const char* name, int value)
{
    Row r = item(name, Kind::Int);
    // Whole numbers share the value field with the other kinds and are cast back in makeItem: the
    // 15 of "Minutes To Autosave" goes in here and comes out through int(row.value) as 15.
    r.value = value;
    return r;
}

constexpr Row heldBool(const char* name, bool value)
{
    Row r = item(name, Kind::Bool);
    // makeItem turns this back into a bool by testing it against 0.0.
    r.value = value ? 1.0 : 0.0;
    return r;
}

// makeItem narrows the number to float, so a start value such as 0.0001 ends up as the nearest
// float, not as the exact decimal.
constexpr Row heldFloat(const char* name, double value)
{
    Row r = item(name, Kind::Float);
    r.value = value;
    return r;
}

// N is taken from the array, so the stored count follows the list when a text is added or removed.
// The index counts from 0 and is not checked against N: with the two softSelectionTypes, index 1
// starts the item at "Surface".
template <int N>
constexpr Row heldChoice(const char* name, const char* const (&choices)[N], int index)
{
    Row r = item(name, Kind::Choice);
    // Keeps the address of the caller's array, not the texts, so a choice list has to live as long
    // as the table does. The lists here stand at namespace scope for that reason.
    r.choices = choices;
    r.choiceCount = N;
    r.value = index;
    return r;
}

// The text pointer is kept as it is and read when makeItem builds the item, so it must still be
// valid then; a string literal is.
constexpr Row heldString(const char* name, const char* text)
{
    Row r = item(name, Kind::String);
    r.text = text;
    return r;
}

// Sets no start text, so the item begins with Row's own default for text. It differs from
// heldString in its kind, which makes makeItem ask for TypeFileName instead of TypeString.
constexpr Row fileName(const char* name)
{
    return item(name, Kind::FileName);
}

// Two texts with different uses: name is the item's key in its group, label is the text passed on
// for the button. "Topology Tool" with the label "Initialize" is found under the first and not
// under the second.
constexpr Row commandButton(const char* name, int commandId, const char* label)
{
    Row r = item(name, Kind::CommandButton);
    // For this kind the number is a command id, not a setting; makeItem passes it on as an int.
    r.value = commandId;
    r.text = label;
    return r;
}

// Like heldChoice, but the choices are ids instead of texts, kept in commandIds. choiceCount is
// shared by both forms, so code that reads it must look at the kind first to know which array it
// counts.
template <int N>
constexpr Row commandChoice(const char* name, const int (&groupIds)[N], int index)
{
    Row r = item(name, Kind::CommandChoice);
    r.commandIds = groupIds;
    r.choiceCount = N;
    r.value = index;
    return r;
}

// "Bound" rows carry the address of a variable of the program. makeItem gives that address to the
// OptionsValue, so option and program share one int and there is no start value to state here: the
// variable's own value is the start. The variable has to outlive the tree, which is never freed,
// so only statics belong here.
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

// Takes the address of the first component of an array, which needs room for at least r, g and b.
// The field is the one boundFloat uses; the kind alone tells makeItem that it points at a colour
// and not at a single float.
constexpr Row boundColor(const char* name, float* rgba)
{
    Row r = item(name, Kind::Color);
    r.floatTarget = rgba;
    return r;
}

// No start index is given, because the target already holds the choice. It uses the same intTarget
// as boundInt, and makeItem adds the texts.
template <int N>
constexpr Row boundChoice(const char* name, const char* const (&choices)[N], int* target)
{
    Row r = item(name, Kind::Choice);
    r.choices = choices;
    r.choiceCount = N;
    r.intTarget = target;
    return r;
}

// The setting is a member of the application object, and the table names no such object. So the
// row keeps a pointer to member, which makeItem applies to the owner it is given to get the real
// address.
constexpr Row fieldInt(const char* name, int SceneApplicationManager::*field)
{
    Row r = item(name, Kind::Int);
    r.intField = field;
    return r;
}

// The bool counterpart of fieldInt, resolved against the owner in the same way.
constexpr Row fieldBool(const char* name, bool SceneApplicationManager::*field)
{
    Row r = item(name, Kind::Bool);
    r.boolField = field;
    return r;
}

// Only r, g and b are kept; there is no alpha to give. With floatTarget left unset, makeItem
// builds the colour from these three numbers.
constexpr Row heldColor(const char* name, float r, float g, float b)
{
    Row row = item(name, Kind::Color);
    row.rgb[0] = r;
    row.rgb[1] = g;
    row.rgb[2] = b;
    return row;
}

// Stores the slot number and not an address, since the mouse table is reached through the
// application's bindings pointer. makeItem looks the slot up when the tree is built. The numbers
// are the table's own indices, so a row may move in the list but must keep its slot.
constexpr Row mouseBinding(const char* name, int slot)
{
    Row r = item(name, Kind::Int);
    r.mouseSlot = slot;
    return r;
}

// An int of the selection manager; held at the value given when there is none to bind to.
constexpr Row selectionFieldInt(const char* name, int SceneSelectionManager::*field, int fallback)
{
    Row r = heldInt(name, fallback);
    r.selectionIntField = field;
    return r;
}

// ---- Item tables, one per group, in the order the options window shows them.

const char* const unitChoices[] = {"Generic", "Metric", "English"};

// A choice goes by its position in the list, so inserting a text in the middle shifts the meaning
// of the positions after it; position 0 is "Docked Left" and 4 is "Floating Center".
const char* const openWindowPlaces[] = {"Docked Left", "Docked Right", "Floating Left", "Floating Right",
                                        "Floating Center"};

// "General Settings".
const Row generalSettingsItems[] = {
    boundChoice("Open Windows", openWindowPlaces, &TarnWindow::open_position_preference),
    heldInt("Minutes To Autosave", 15).min(0).stepBy(5),
    boundInt("Undo Level", &UndoManager::maxUndoLevel).min(1).stepBy(1),
    boundInt("Selection Radius", &SceneSelectionManager::highlightRadius).min(1).stepBy(1),
    boundInt("Manipulator Sensitivity", &ManipulatorSettings::mouseSensitivity).min(1).stepBy(1),
    heldChoice("Units", unitChoices, 0),
    heldFloat("Unit Scale", 1.0),
};

// "Subdivision Settings". The draw limit is the same setting as the one in "Display
// Settings"; the file stores it twice and the later copy wins.
const Row subdivisionSettingsItems[] = {
    boundInt("Max Subdivision Level", &Shape::max_subdivisions).min(1).stepBy(1),
    boundBool("Propagate Displacement to Base", &Shape::updateBaseFromDisp),
    boundBool("Propagate Displacement to Lower Subdivisions", &Shape::updateLevelsFromDisp),
    boundInt("Optimized Face Draw Limit", &ImperfectDrawing::faceDrawLimit).stepBy(1000),
    boundInt("Smooth Shade At SubD Level (0 to disable)", &Shape::smoothShadeSubDLevel).min(0).stepBy(1),
};

// "Window Options": the main window's saved geometry.
const Row windowOptionsItems[] = {
    fieldInt("Window X", &SceneApplicationManager::windowX),
    fieldInt("Window Y", &SceneApplicationManager::windowY),
    fieldInt("Window Width", &SceneApplicationManager::windowWidth),
    fieldInt("Window Height", &SceneApplicationManager::windowHeight),
    fieldBool("Window Maximized", &SceneApplicationManager::windowMaximized),
};

// The order must agree with the numbers that code using Light::defaultType expects: "Point" is 0,
// "Spot" 1 and "Directional" 2.
const char* const lightTypes[] = {"Point", "Spot", "Directional"};

// "Light Options": what a new light starts with.
const Row lightOptionsItems[] = {
    boundChoice("Type", lightTypes, &Light::defaultType),
    boundColor("Diffuse Color", Light::defaultDiffuse),
    boundColor("Ambient Color", Light::defaultAmbient),
    boundColor("Specular Color", Light::defaultSpecular),
    boundFloat("Constant Falloff", &Light::defaultConstantAttenuation).min(0).stepBy(0.01f),
    boundFloat("Linear Falloff", &Light::defaultLinearAttenuation).min(0).stepBy(0.01f),
    boundFloat("Quadratic Falloff", &Light::defaultQuadraticAttenuation).min(0).stepBy(0.01f),
    boundFloat("Spot Cutoff", &Light::defaultSpotCutoff).min(0).max(180).stepBy(0.5f),
    boundFloat("Spot Exponent", &Light::defaultSpotExponent).min(0).stepBy(0.05f),
    boundBool("Lock Lights To Camera", &SceneDisplayManager::lockCustomLightsToCamera),
    boundBool("Use Custom Lights", &SceneDisplayManager::useCustomLighting),
    boundBool("Show Lights", &Light::globalVisibility),
    commandButton("Create", 192, "Create"),
};

// "Color Settings": every colour static holds r, g, b and an alpha the items leave alone.
const Row colorSettingsItems[] = {
    boundColor("Viewport Background", Viewport::background_color),
    boundColor("Viewport Background Secondary", Viewport::background_color_2),
    boundColor("Grid", WorkGrid::lineColor),
    boundColor("Viewport Text", Viewport::text_color),
    boundColor("Viewport Selected", Viewport::color_selViewport),
    boundColor("Selection Tools", SceneSelectionManager::color_selection_box),
    boundColor("Manipulator X", ManipulatorSettings::color_manipX),
    boundColor("Manipulator Y", ManipulatorSettings::color_manipY),
    boundColor("Manipulator Z", ManipulatorSettings::color_manipZ),
    boundColor("Manipulator Center", ManipulatorSettings::color_manipC),
    boundColor("Manipulator Selected", ManipulatorSettings::color_manipEdit),
    boundColor("Soft Selection Near", InnerShape::color_softselNear),
    boundColor("Soft Selection Far", InnerShape::color_softselFar),
    boundColor("Selection Highlighting", InnerShape::color_highlight),
    boundColor("Shape Wireframe", InnerShape::color_shape),
    boundColor("Selected Shape Wireframe", InnerShape::color_selShape),
    boundColor("Selected Instance Wireframe", InnerShape::color_selInstance),
    boundColor("Unselected Vertices", InnerShape::color_vertex),
    boundColor("Selected Vertices", InnerShape::color_selVertex),
    boundColor("UV Pinned Vertices", TextureProxy::color_texPin),
    boundColor("Vertex Mode Wireframe", InnerShape::color_vertexEdge),
    boundColor("Unselected Edges", InnerShape::color_edge),
    boundColor("Unselected Creased Edges", InnerShape::color_creaseEdge),
    boundColor("Selected Edges", InnerShape::color_selEdge),
    boundColor("Selected Creased Edges", InnerShape::color_selCreaseEdge),
    boundColor("UV Seam Edges", TextureLayoutSettings::color_texSeam),
    boundColor("Selected Faces", InnerShape::color_selFace),
    boundColor("UV Faces", TextureProxy::color_texFace),
    boundColor("Face Mode Wireframe", InnerShape::color_face),
    boundColor("Multi Mode Wireframe", InnerShape::color_multiEdge),
    boundColor("Window", SceneApplicationManager::color_window),
    boundColor("Window Light", SceneApplicationManager::color_window_light),
    boundColor("Window Dark", SceneApplicationManager::color_window_dark),
    boundColor("Window Text", SceneApplicationManager::color_text),
    boundColor("Window Highlight", SceneApplicationManager::color_highlight),
    boundColor("Window Title Bar", SceneApplicationManager::color_window_titlebar),
    boundColor("Window Title Text", SceneApplicationManager::color_window_titletext),
    // The default material, copied in and out of Face::defaultMaterial; no field shows them.
    heldColor("Default Diffuse", 0.8f, 0.8f, 0.8f).hiddenItem(),
    heldColor("Default Ambient", 0.8f, 0.8f, 0.8f).hiddenItem(),
    heldColor("Default Specular", 0.0f, 0.0f, 0.0f).hiddenItem(),
    heldColor("Default Emissive", 0.0f, 0.0f, 0.0f).hiddenItem(),
    heldFloat("Default Shininess", 1.0).hiddenItem(),
    fileName("Default Texture Map").hiddenItem(),
};

// "Mouse Settings": the mouse-binding table, slot by slot. Per button the modifiers run
// none, Alt, Shift, Ctrl, AltShift, CtrlAlt, CtrlShift, then the double click; the
// left-and-middle chord has four places and the wheel no double click.
const Row mouseSettingsItems[] = {
    mouseBinding("LMB", 0),          mouseBinding("AltLMB", 1),      mouseBinding("ShiftLMB", 2),
    mouseBinding("CtrlLMB", 3),      mouseBinding("AltShiftLMB", 4), mouseBinding("CtrlAltLMB", 5),
    mouseBinding("CtrlShiftLMB", 6), mouseBinding("DLMB", 7),        mouseBinding("MMB", 8),
    mouseBinding("AltMMB", 9),       mouseBinding("ShiftMMB", 10),   mouseBinding("CtrlMMB", 11),
    mouseBinding("AltShiftMMB", 12), mouseBinding("CtrlAltMMB", 13), mouseBinding("CtrlShiftMMB", 14),
    mouseBinding("DMMB", 15),        mouseBinding("RMB", 16),        mouseBinding("AltRMB", 17),
    mouseBinding("ShiftRMB", 18),    mouseBinding("CtrlRMB", 19),    mouseBinding("AltShiftRMB", 20),
    mouseBinding("CtrlAltRMB", 21),  mouseBinding("CtrlShiftRMB", 22), mouseBinding("DRMB", 23),
    mouseBinding("LMMB", 24),        mouseBinding("AltLMMB", 25),    mouseBinding("ShiftLMMB", 26),
    mouseBinding("CtrlLMMB", 27),    mouseBinding("SU", 28),         mouseBinding("AltSU", 29),
    mouseBinding("ShiftSU", 30),     mouseBinding("CtrlSU", 31),     mouseBinding("AltShiftSU", 32),
    mouseBinding("CtrlAltSU", 33),   mouseBinding("CtrlShiftSU", 34), mouseBinding("SD", 35),
    mouseBinding("AltSD", 36),       mouseBinding("ShiftSD", 37),    mouseBinding("CtrlSD", 38),
    mouseBinding("AltShiftSD", 39),  mouseBinding("CtrlAltSD", 40),  mouseBinding("CtrlShiftSD", 41),
    mouseBinding("X1", 42),          mouseBinding("AltX1", 43),      mouseBinding("ShiftX1", 44),
    mouseBinding("CtrlX1", 45),      mouseBinding("AltShiftX1", 46), mouseBinding("CtrlAltX1", 47),
    mouseBinding("CtrlShiftX1", 48), mouseBinding("DX1", 49),        mouseBinding("X2", 50),
    mouseBinding("AltX2", 51),       mouseBinding("ShiftX2", 52),    mouseBinding("CtrlX2", 53),
    mouseBinding("AltShiftX2", 54),  mouseBinding("CtrlAltX2", 55),  mouseBinding("CtrlShiftX2", 56),
    mouseBinding("DX2", 57),
};

// These are labels, and the size cannot be reckoned from the position by doubling: position 1 is
// "512", not "256". Code that turns the choice into a size has to follow this exact list.
const char* const textureResolutions[] = {"128", "512", "1024", "2048"};
// Position 0 is "Selection" and position 1 is "Framed Selection";
// SceneDisplayManager::rotationStyle is the int bound to the choice.
const char* const rotationStyles[] = {"Selection", "Framed Selection"};

// "Display Settings".
const Row displaySettingsItems[] = {
    boundFloat("Edge Width", &InnerShape::line_width).min(1).max(10).stepBy(1),
    boundFloat("Vertex Size", &InnerShape::point_size).min(1).max(10).stepBy(1),
    boundFloat("Selected Edge Width", &InnerShape::sel_line_width).min(1).max(10).stepBy(1),
    boundFloat("Selected Vertex Size", &InnerShape::sel_point_size).min(1).max(10).stepBy(1),
    boundFloat("Edge Alpha", &InnerShape::edge_alpha).min(0).max(1).stepBy(0.01f),
    boundFloat("Face Alpha", &InnerShape::face_alpha).min(0).max(1).stepBy(0.01f),
    boundFloat("Normals Length", &InnerShape::normals_length),
    boundFloat("Camera Field Of View", &SceneDisplayManager::perspectiveFieldOfView).min(1).max(179).stepBy(0.5f),
    boundFloat("Near Clipping Plane Ratio", &Camera::near_clip_ratio)
        .min(0.000001f)
        .max(0.5f)
        .stepBy(0.0005f)
        .smallest(0.000001f),
    boundFloat("Walkthrough Mode Speed", &SceneDisplayManager::walkthroughSpeed).min(0),
    boundFloat("Work Grid Width", &WorkGrid::universalWidth).min(0.001f).units(),
    boundFloat("Work Grid Spacing", &WorkGrid::universalSpacing).min(0.001f).units(),
    boundInt("Work Grid Heavy Step", &WorkGrid::heavyStep).min(1).stepBy(1),
    boundFloat("Work Grid Alpha", &WorkGrid::universalAlpha).min(0).max(1),
    boundFloat("UV Grid Width", &WorkGrid::textureWidth).min(1),
    boundFloat("UV Grid Spacing", &WorkGrid::textureSpacing).min(0.001f),
    boundFloat("UV Grid Alpha", &WorkGrid::textureAlpha).min(0).max(1),
    boundFloat("UV Grid Texture Alpha", &SceneDisplayManager::textureBgAlpha).min(0).max(1),
    boundChoice("Texture Resolution", textureResolutions, &Material::textureResolution),
    boundInt("Optimized Face Draw Limit", &ImperfectDrawing::faceDrawLimit).stepBy(1000),
    boundChoice("Rotate Camera Around", rotationStyles, &SceneDisplayManager::rotationStyle),
    boundBool("Backface Culling", &SceneDisplayManager::backfaceCulling),
    boundBool("Show Subdivision Cages", &InnerShape::showCages),
    boundBool("Show Selection Subdivision Cages", &InnerShape::showCageSelection),
    boundBool("Show Selection Highlighting", &SceneSelectionManager::showHighlighting),
    boundBool("Triangulate Quads", &Face::tess_quads),
    boundBool("Draw Viewport Gradient", &Viewport::draw_bg_gradient),
};

// "Display": the Display menu's toggles, kept across runs.
const Row displayMenuItems[] = {
    boundBool("Show Buttons", &SceneDisplayManager::showButtons),
    boundBool("Show Grids", &SceneDisplayManager::showGrids),
    boundBool("Show Manipulators", &SceneToolManager::showingManips),
    boundBool("Show Viewport Images", &SceneDisplayManager::showViewportImages),
    boundBool("Show UV Seams", &SceneDisplayManager::showUVSeams),
};

// ---- Tools, modelling, selection and UV editing.

const char* const softSelectionTypes[] = {"Spherical", "Surface"};

// Held: the selection manager reads them, command 160 inverts "Enabled".
const Row softSelectionItems[] = {
    heldBool("Enabled", false),
    heldChoice("Type", softSelectionTypes, 1),
    heldFloat("Radius", 2.0).min(0).relative(0.05f).units(),
    heldFloat("Falloff", 1.0).min(0).max(2).stepBy(0.01f),
    commandButton("Radius From Sel", 274, "Radius From Sel"),
};

// The amount a new operation of each kind starts with.
const Row bevelItems[] = {
    boundFloat("Default Amount", &SceneToolManager::defaultBevelAmount)
        .min(0)
        .stepBy(0.01f)
        .relative(0.25f)
        .smallest(0.001f)
        .units(),
    commandButton("Bevel", 39, "Bevel"),
};

// The limits of -1 and 1 let the slide go both ways, while the bevel's minimum of 0 rules out a
// negative amount. "Default Amount" is used again in the groups that follow, which works because a
// lookup goes by group id first and by name second.
const Row slideItems[] = {
    boundFloat("Default Amount", &SceneToolManager::defaultSlideAmount).min(-1).max(1).stepBy(0.01f).units(),
    commandButton("Slide", 242, "Slide"),
};

// The amount has no minimum, so negative extrusions can be entered as well. Both settings are
// statics of SceneToolManager, so a change reaches them without a copying step.
const Row extrudeItems[] = {
    boundFloat("Default Amount", &SceneToolManager::defaultExtrudeAmount).relative(0.1f).units(),
    boundBool("Keep Faces Together", &SceneToolManager::extrudeFacesStayTogether),
    commandButton("Extrude", 37, "Extrude"),
};

const Row localMoveItems[] = {
    boundFloat("Default Amount", &SceneToolManager::defaultLocalMoveAmount).relative(0.05f).smallest(0.01f).units(),
    commandButton("Local Move", 205, "Local Move"),
};

// Same shape as the local move, with a finer smallest magnitude: 0.001 against 0.01.
const Row insetItems[] = {
    boundFloat("Default Amount", &SceneToolManager::defaultInsetAmount).relative(0.1f).smallest(0.001f).units(),
    commandButton("Inset Scale", 215, "Inset Scale"),
};

// A scale factor, not a length: no units.
const Row localScaleItems[] = {
    boundFloat("Default Amount", &SceneToolManager::defaultLocalScaleAmount).relative(0.1f).smallest(0.001f),
    commandButton("Local Scale", 216, "Local Scale"),
};

// Neither a minimum nor a smallest magnitude is set, so the thickness may be zero or negative as
// far as the row is concerned.
const Row shellItems[] = {
    boundFloat("Default Amount", &SceneToolManager::defaultShellAmount).relative(0.1f).units(),
    commandButton("Shell", 66, "Shell"),
};

// Iterations may be 0, since the minimum is not 1. Volume preservation is a share from 0 to 1 in
// steps of 0.05, which makes twenty steps from end to end.
const Row smoothItems[] = {
    boundInt("Iterations", &SceneCommandManager::smoothIterations).min(0),
    boundFloat("Volume Preservation", &SceneCommandManager::smoothVolumePreserve).min(0).max(1).stepBy(0.05f),
    commandButton("Smooth", 243, "Smooth"),
};

// Seven entries: the three local axes at 0 to 2, the three world axes at 3 to 5, and "Selection
// Normal" at 6. The order has to match what reads SceneCommandManager::flattenAxis.
const char* const flattenAxes[] = {"Local X", "Local Y", "Local Z",         "World X",
                                   "World Y", "World Z", "Selection Normal"};

const Row flattenItems[] = {
    boundChoice("Axis", flattenAxes, &SceneCommandManager::flattenAxis),
    commandButton("Flatten", 187, "Flatten"),
};

// The positive directions stand at 0 to 2 and the negative ones at 3 to 5, so the opposite of an
// entry lies three places on: "World Y" is 1 and "World -Y" is 4.
const char* const mirrorGeometryAxes[] = {"World X", "World Y", "World Z", "World -X", "World -Y", "World -Z"};

// The three settings are held, so they exist only in the tree, under group 177; a renamed item
// would no longer be found by code that reads it by name.
const Row mirrorGeometryItems[] = {
    heldChoice("Mirror From Axis", mirrorGeometryAxes, 0),
    heldFloat("Tolerance", 0.0).min(0).units(),
    heldBool("Enable Symmetry", true),
    commandButton("Mirror", 67, "Mirror"),
};

// Shared by the instance mirror and the symmetry items, so a change to the list or its order
// affects both groups.
const char* const localAxes[] = {"Local X", "Local Y", "Local Z"};

// The axis is held in the tree, but the tolerance is bound to Shape::instanceMirrorTolerance. Code
// can read the tolerance from the static directly and has to go through group 124 for the axis.
const Row instanceMirrorItems[] = {
    heldChoice("Mirror From Axis", localAxes, 0),
    boundFloat("Tolerance", &Shape::instanceMirrorTolerance).min(0).units(),
    commandButton("Toggle Mirror", 182, "Toggle Mirror"),
};

// This tolerance is InnerShape::mirrorTolerance, a different variable from the instance mirror's;
// the equal names do not tie the two together.
const Row symmetryItems[] = {
    heldChoice("Symmetry Axis", localAxes, 0),
    boundFloat("Tolerance", &InnerShape::mirrorTolerance).min(0).units(),
    commandButton("Calculate", 40, "Calculate"),
};

// Bound straight to Shape::vertexMergeTolerance, so an edit here changes the value that code
// reading the static sees, with nothing to apply afterwards.
const Row mergeItems[] = {
    boundFloat("Vertex Tolerance", &Shape::vertexMergeTolerance),
};

// The three buttons have command ids of their own and stand beside one shared setting. The ids are
// not in row order: Intersect is 61 and Combine is 60.
const Row booleanItems[] = {
    boundBool("Delete Originals", &SceneCommandManager::deleteOriginalFromBoolean),
    commandButton("Subtract", 59, "Subtract"),
    commandButton("Intersect", 61, "Intersect"),
    commandButton("Combine", 60, "Combine"),
};

// Starts at its own minimum: a cut needs at least one section.
const Row cutItems[] = {
    heldInt("Cut Sections", 1).min(1),
};

// Held in group 172. The polygon tool has an item of the same name in group 173, so the group id
// is what tells the two "Subsegments" apart.
const Row edgeToolItems[] = {
    heldInt("Subsegments", 0).min(0),
    commandButton("Initialize Tool", 71, "Initialize Tool"),
};

// The same items as the edge tool's, except that the button carries command 72. The rows are
// separate so that each tool keeps its own count.
const Row polygonToolItems[] = {
    heldInt("Subsegments", 0).min(0),
    commandButton("Initialize Tool", 72, "Initialize Tool"),
};

// Two bound statics of SurfaceToolSettings. As the names say, they concern the tool's startup, so
// a change made while the tool runs need not show at once.
const Row surfaceToolItems[] = {
    boundBool("Enable Surface Snapping on Tool Startup", &SurfaceToolSettings::startupSurfaceSnapping),
    boundBool("Ghost Shade Unselected Objects on Tool Startup", &SurfaceToolSettings::startupUnselectedToGhost),
    commandButton("Initialize Tool", 275, "Initialize Tool"),
};

// The face limit cannot go below 3, the fewest corners a face can have. The last two rows are
// commands and not settings: 100073 deletes the strokes and 239 is the tool itself.
const Row topologyToolItems[] = {
    boundInt("Maximum Face Size", &TopologyBrushSettings::faceLimit).min(3),
    boundFloat("Offset", &TopologyBrushSettings::offset),
    boundFloat("Merge Tolerance", &TopologyBrushSettings::mergeTolerance).min(0).stepBy(0.001f).units(),
    boundBool("Use Auto Tolerance", &TopologyBrushSettings::autoTolerance),
    commandButton("Delete All Strokes", 100073, "Delete All Strokes"),
    commandButton("Topology Tool", 239, "Initialize"),
};

// Sizes and offsets without limits or steps of their own; the three items write to the
// ManipulatorSettings statics.
const Row manipulatorItems[] = {
    boundInt("Manipulator Size", &ManipulatorSettings::manipSize),
    boundFloat("Manipulator Handle Offset", &ManipulatorSettings::handleOffset),
    boundBool("Show Planar Handles", &ManipulatorSettings::usePlanarHandles),
};

// The second target is called distanceSnapDeg but holds a length, not an angle: its row is the one
// marked with units, and the angle's row is not.
const Row snapManipulatorItems[] = {
    boundFloat("Rotation Snapping Angle", &ManipulatorSettings::rotationSnapDeg).stepBy(1),
    boundFloat("Distance Snapping Amount", &ManipulatorSettings::distanceSnapDeg).stepBy(0.1f).units(),
};

// Three blocks of four, each in the order =, !=, <, >. Entry 6, for example, is the third of the
// second block: "Vertices with edges <". A new comparison would have to go into all three blocks
// and would shift the later positions.
const char* const specialSelectTypes[] = {
    "Faces with sides =",    "Faces with sides !=",    "Faces with sides <",    "Faces with sides >",
    "Vertices with edges =", "Vertices with edges !=", "Vertices with edges <", "Vertices with edges >",
    "Edges with faces =",    "Edges with faces !=",    "Edges with faces <",    "Edges with faces >"};

// The amount has no label in the window, and an empty name in the file.
const Row selectSpecialItems[] = {
    boundChoice("Type", specialSelectTypes, &SceneSelectionManager::specialSelectType),
    boundInt("", &SceneSelectionManager::specialSelectAmount).min(0),
    commandButton("Select Special Geometry", 43, "Select"),
};

// No window shows it; it keeps the drag-selection style across runs.
const Row selectionStyleItems[] = {
    selectionFieldInt("Selection Style", &SceneSelectionManager::dragSelectionStyle, 1),
};

// One bound flag in group 125. It is apart from the selection style above, so that both can be
// looked up and saved on their own.
const Row areaSelectionItems[] = {
    boundBool("Only Select Fully Enclosed", &SceneSelectionManager::selectFullyEnclosed),
};

// The minimum of 1 keeps width, height and samples from reaching zero or below. The normal map
// group uses several of the same names but binds them to other statics, so the two kinds of map
// keep separate sizes and ray settings.
const Row displacementMapItems[] = {
    boundInt("Width", &SceneCommandManager::displacementMapWidth).min(1),
    boundInt("Height", &SceneCommandManager::displacementMapHeight).min(1),
    boundInt("Raycast Samples", &SceneCommandManager::displacementMapSamples).min(1).stepBy(1000),
    boundFloat("Raycast Distance", &SceneCommandManager::displacementMapRayLength).min(0).units(),
    commandButton("Generate Displacement Map", 270, "Generate"),
};

// "World" is position 0 and "Tangent" position 1, bound to SceneCommandManager::normalMapCoords.
const char* const normalMapSpaces[] = {"World", "Tangent"};
// The six possible orders of the three channels, at positions 0 to 5. The bound int is a position
// in this list, so reordering the texts would change what an existing setting means.
const char* const normalMapOrders[] = {"RGB", "RBG", "GRB", "GBR", "BRG", "BGR"};

// Swapping and inverting are separate settings: the order picks one of the six arrangements, and
// each of the three channels has its own invert flag. The last row is a command, so its text
// "Generate" is a button label and not a value.
const Row normalMapItems[] = {
    boundInt("Width", &SceneCommandManager::normalMapWidth).min(1),
    boundInt("Height", &SceneCommandManager::normalMapHeight).min(1),
    boundChoice("Coordinate Space", normalMapSpaces, &SceneCommandManager::normalMapCoords),
    boundChoice("RGB Order", normalMapOrders, &SceneCommandManager::normalMapSwap),
    boundBool("Invert Red", &SceneCommandManager::normalMapInvertRed),
    boundBool("Invert Green", &SceneCommandManager::normalMapInvertGreen),
    boundBool("Invert Blue", &SceneCommandManager::normalMapInvertBlue),
    boundInt("Raycast Samples", &SceneCommandManager::normalMapSamples).min(1).stepBy(1000),
    boundFloat("Raycast Distance", &SceneCommandManager::normalMapRayLength).min(0).units(),
    boundBool("Raycast Self", &SceneCommandManager::normalMapRaytrace),
    commandButton("Generate Normal Map", 58, "Generate"),
};

// The tolerance is an angle in degrees, limited to 0 to 180, the full range between two
// directions. Its button runs command 277, which the general "Recreate UVs Options" group offers
// too.
const Row planarRegionItems[] = {
    boundFloat("Degree Tolerance", &TextureProxy::uvPlanarRegionDegTol).min(0).max(180).stepBy(1),
    commandButton("Recreate UVs Using Planar Regions", 277, "Recreate UVs"),
};

// Five ways to recreate the UVs, each with its own command id, next to one spacing setting. The
// long name is the key and the short text is the label, so the planar button is looked up under
// its full name and not under "Planar".
const Row recreateUVItems[] = {
    boundFloat("Layout Spacing", &TextureLayoutSettings::uvLayoutSpacing).min(0).max(1).stepBy(0.005f),
    commandButton("Recreate UVs Using XYZ Coords", 248, "XYZ"),
    commandButton("Recreate UVs Per Face", 276, "Per Face"),
    commandButton("Recreate UVs Using Planar Regions", 277, "Planar"),
    commandButton("Recreate UVs Using LSCM Unwrapping", 278, "LSCM"),
    commandButton("Recreate UVs Using Neighbors", 279, "Neighbors"),
};

// The U and V amounts cannot be negative, because the direction comes from the command: U+ is 287
// and U- is 289. The ids do not run in row order, as V+ at 288 lies between the two. The rotation
// amount has no minimum.
const Row nudgeUVItems[] = {
    boundFloat("Nudge U Amount", &TextureProxy::nudgeUAmount).min(0).stepBy(0.005f),
    boundFloat("Nudge V Amount", &TextureProxy::nudgeVAmount).min(0).stepBy(0.005f),
    boundFloat("Nudge Rotation Degrees", &TextureProxy::nudgeRotateAmount).stepBy(1),
    commandButton("Nudge UVs U +", 287, "Nudge U+"),
    commandButton("Nudge UVs U -", 289, "Nudge U-"),
    commandButton("Nudge UVs V +", 288, "Nudge V+"),
    commandButton("Nudge UVs V -", 290, "Nudge V-"),
    commandButton("Nudge UVs Rotation +", 291, "Rotate +"),
    commandButton("Nudge UVs Rotation -", 292, "Rotate -"),
};

// Both colours are passed as arrays, which decay to the address of their first component, so no &
// is written as it is for the two sizes.
const Row exportUVImageItems[] = {
    boundInt("Image Width", &TextureProxy::imageExportWidth).min(0).stepBy(1),
    boundInt("Image Height", &TextureProxy::imageExportHeight).min(0).stepBy(1),
    boundColor("Background Color", TextureProxy::imageExportBG),
    boundColor("Line Color", TextureProxy::imageExportFG),
    commandButton("Export UVs To Image", 295, "Export Image"),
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

// A closed outline needs at least three sides, hence the minimum of 3 for the sections; the start
// value of 5 gives a pentagon.
const Row circleItems[] = {
    heldBool("Fill", false),
    heldBool("Spokes", false),
    heldFloat("Radius", 1.0).min(0).stepBy(0.05f).units(),
    heldInt("Sections", 5).min(3),
    commandButton("Create", 102, "Create"),
};

// The top radius may be 0 and starts there, which is the pointed form; a value above 0 describes a
// cone cut off at the top. The minimum of 3 applies to the sections around, while one section
// along the height is enough.
const Row coneItems[] = {
    heldBool("Spokes", false),
    heldFloat("Top Radius", 0.0).min(0).stepBy(0.05f).units(),
    heldFloat("Bottom Radius", 1.0).min(0).stepBy(0.05f).units(),
    heldFloat("Height", 2.0).min(0).stepBy(0.05f).units(),
    heldInt("Sections", 12).min(3),
    heldInt("Height Sections", 1).min(1),
    commandButton("Create", 103, "Create"),
};

// Both section counts have a minimum of 3, because the torus closes on itself in both directions.
// Nothing in the rows keeps the inner radius below the outer one.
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

// The start values of 12 and 6 make twice as many sections around as along the height.
const Row sphereItems[] = {
    heldFloat("Radius", 1.0).min(0).stepBy(0.05f).units(),
    heldInt("Sections", 12).min(2),
    heldInt("Height Sections", 6).min(2),
    commandButton("Create", 105, "Create"),
};

// Starts as a full turn of 360 degrees. The degrees have a minimum but no maximum, so more than
// one turn can be entered, and both radii start equal.
const Row arcItems[] = {
    heldFloat("Radius", 1.0).min(0).stepBy(0.05f).units(),
    heldFloat("Inner Radius", 1.0).min(0).stepBy(0.05f).units(),
    heldFloat("Height", 1.0).min(0).stepBy(0.05f).units(),
    heldFloat("Degrees", 360.0).min(0).stepBy(2.5f),
    heldInt("Sections", 20).min(1),
    commandButton("Create", 106, "Create"),
};

// Height and height sections both start at 0, so the default is a flat grid. That is why the
// height sections have a minimum of 0, while the other two directions need at least 1.
const Row gridItems[] = {
    heldFloat("Width", 1.0).min(0).stepBy(0.05f).units(),
    heldFloat("Depth", 1.0).min(0).stepBy(0.05f).units(),
    heldFloat("Height", 0.0).min(0).stepBy(0.05f).units(),
    heldInt("Width Sections", 1).min(1),
    heldInt("Depth Sections", 1).min(1),
    heldInt("Height Sections", 0).min(0),
    commandButton("Create", 107, "Create"),
};

// Positions 0 to 2 are the world axes, 3 to 5 the local ones and 6 the endpoints. The lathe items
// start at index 1, which is "World Y".
const char* const latheAxisChoices[] = {"World X", "World Y", "World Z", "Local X", "Local Y", "Local Z", "Endpoints"};

// Only the sections have a minimum of 1; degrees and merge tolerance may go down to 0. The
// settings are held, so the command has to read them from group 169 by these names.
const Row latheItems[] = {
    heldBool("Cap Ends", false),
    heldInt("Sections", 1).min(1),
    heldFloat("Degrees", 1.0).min(0).stepBy(1),
    heldFloat("Merge Tolerance", 1.0).min(0).stepBy(0.005f),
    heldChoice("Axis", latheAxisChoices, 1),
    commandButton("Create", 110, "Create"),
};

// A list apart from the lathe's: positions 0 to 2 agree with it, but 3 is "Normal" here and "Local
// X" there, so an index must not be carried from one group to the other.
const char* const extrusionAxisChoices[] = {"World X", "World Y", "World Z", "Normal"};

// Index 1 makes "World Y" the starting axis, as in the lathe group.
const Row extrusionItems[] = {
    heldFloat("Height", 1.0).min(0).stepBy(0.05f).units(),
    heldInt("Sections", 1).min(1),
    heldChoice("Axis", extrusionAxisChoices, 1),
    commandButton("Create", 111, "Create"),
};

// Scale and rotation are plain numbers here, without units; the rotation has no maximum and moves
// in steps of 1.
const Row pathExtrusionItems[] = {
    heldBool("Cap Ends", false),
    heldFloat("Scale", 1.0).min(0).stepBy(0.05f),
    heldFloat("Rotation", 1.0).min(0).stepBy(1),
    commandButton("Create", 112, "Create"),
};

// Four sections along the height at the start, where the cone has one, so the two tables cannot
// share their rows.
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

// "Export Subdivision Mesh" occurs in the tables of all seven formats with different start values:
// off here and for 3ds, Fact and Rib, on for Dxf, Stl and Pov. Check the format's own row before
// relying on a default.
const Row objItems[] = {
    heldFloat("Import Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldFloat("Export Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldBool("Import UVs", true),
    heldBool("Export UVs", true),
    heldBool("Import Groups As Objects", true),
    heldBool("Export Objects As Groups", true),
    heldBool("Export Subdivision Mesh", false),
};

// "Polygon Mesh" is position 0 and is the one the Dxf group starts with.
const char* const dxfFaceChoices[] = {"Polygon Mesh", "Face"};

// The two scale factors are separate items, so a file imported at 2 goes out at its own export
// factor and is not scaled back automatically by these settings.
const Row dxfItems[] = {
    heldFloat("Import Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldFloat("Export Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldChoice("Face Export", dxfFaceChoices, 0),
    heldBool("Export Subdivision Mesh", true),
};

// The 3ds format stores its meshes as triangles, which is what the de-triangulate setting is
// about: without it, quads come back from a file split in two.
const Row threeDsItems[] = {
    heldFloat("Import Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldFloat("Export Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldBool("Convert To Y Up", true),
    heldBool("De-Triangulate On Import", true),
    heldBool("Export Subdivision Mesh", false),
};

// The smallest set of the formats that import: two scale factors and the subdivision flag.
const Row factItems[] = {
    heldFloat("Import Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldFloat("Export Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldBool("Export Subdivision Mesh", false),
};

// Has an export factor but no import one. The render width and height move in steps of 10 and may
// be 0. The header and footer items are file names, for which no start value is given.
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

// An STL file lists its triangles without sharing corners, so an import has to join equal points;
// the tolerance of 0.0001 says how far apart they may lie. The format has a text and a binary
// form, and "Export Binary" starts on.
const Row stlItems[] = {
    heldFloat("Export Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldBool("Export Subdivision Mesh", true),
    heldBool("Export Binary", true),
    heldFloat("Import Scale Factor", 1.0).min(0).stepBy(0.05f),
    heldFloat("Import Vertex Merge Tolerance", 0.0001).min(0).stepBy(0.0001f),
};

// Like Rib, this group has an export factor and no import one. It adds a flag for materials and
// has no render size.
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

// Index 0 is the first entry of formatGroupIds, 100000, so the window starts with "Obj Options".
// The ids refer to groups in groupRows, so a new format has to be added in both places.
const Row fileFormatItems[] = {
    commandChoice("File Format", formatGroupIds, 0),
};

// The choices are the extensions of the scene save types (SceneApplicationManager::sceneSaveFilters).
constexpr Row sceneSaveTypeChoice(const char* name, int index)
{
    Row r = item(name, Kind::Choice);
    // The list is not known to the table, so choices and choiceCount stay unset, and this flag
    // tells choiceTexts to fetch the extensions when the item is built. The index therefore counts
    // extensions in the order sceneSaveFilters gives them.
    r.sceneSaveExtensions = true;
    r.value = index;
    return r;
}

// KeepRenderProgram in the preset code looks up "Render Command" and "Command Line Options" in
// group 191 by exactly these names, to put the user's own texts back after a preset is loaded.
// Rename a row here and that lookup must change with it, or a preset could set the program.
const Row renderExternalItems[] = {
    sceneSaveTypeChoice("File Format", 0),
    fileName("Render Command"),
    heldString("Command Line Options", ""),
    commandButton("Render", 190, "Render"),
};

// Takes the item count from the array, so adding a row to a table needs no change here. Only the
// address of the table is kept, which is why the item tables stand at namespace scope.
template <int N>
constexpr PreferenceGroupRow group(int id, const char* name, int updateCommand, const Row (&items)[N])
{
    // The order follows the fields of PreferenceGroupRow: id, name, update command, items, item
    // count.
    return {id, name, updateCommand, items, N};
}

constexpr PreferenceGroupRow group(int id, const char* name, int updateCommand)
{
    return {id, name, updateCommand, nullptr, 0};
}

// Stands in the update command's place for a group that has none. buildPreferences copies it
// unchanged into changeCommandId, so readers of that field have to take -1 as "no command".
constexpr int none = -1;

// The tree's built-in groups, in tree order.
const PreferenceGroupRow groupRows[] = {
    group(161, "Soft Selection", 100052, softSelectionItems),
    group(140, "Bevel", 100053, bevelItems),
    group(139, "Slide", 100059, slideItems),
    group(218, "Extrude", 100054, extrudeItems),
    group(263, "Local Move", 100055, localMoveItems),
    group(141, "Inset Scale", 100056, insetItems),
    group(264, "Local Scale", 100057, localScaleItems),
    group(142, "Shell", 100058, shellItems),
    group(244, "Smooth", none, smoothItems),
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
    group(189, "Flatten", none, flattenItems),
    group(177, "Mirror Geometry", none, mirrorGeometryItems),
    group(124, "Instance Mirror", none, instanceMirrorItems),
    group(230, "Symmetry", none, symmetryItems),
    group(74, "Merge", none, mergeItems),
    group(138, "Booleans", none, booleanItems),
    group(113, "General Settings", 100074, generalSettingsItems),
    group(214, "Subdivision Settings", none, subdivisionSettingsItems),
    group(172, "Edge Tool Options", none, edgeToolItems),
    group(173, "Polygon Tool Options", none, polygonToolItems),
    group(300, "Surface Tool Options", none, surfaceToolItems),
    group(100107, "Window Options", none, windowOptionsItems),
    group(194, "Light Options", 100072, lightOptionsItems),
    group(114, "Color Settings", 100070, colorSettingsItems),
    group(117, "Display Settings", 100071, displaySettingsItems),
    group(217, "Mouse Settings", none, mouseSettingsItems),
    group(240, "Topology Tool Options", none, topologyToolItems),
    group(147, "Manipulator Options", 100110, manipulatorItems),
    group(305, "Snap Manipulator Tool Options", none, snapManipulatorItems),
    group(119, "Select Special Options", none, selectSpecialItems),
    group(100131, "Display", none, displayMenuItems),
    group(49, "Cut Options", none, cutItems),
    group(271, "Displacement Map Options", none, displacementMapItems),
    group(204, "Normal Map Options", none, normalMapItems),
    group(100000, "Obj Options", none, objItems),
    group(100002, "Dxf Options", none, dxfItems),
    group(100001, "3ds Options", none, threeDsItems),
    group(100003, "Fact Options", none, factItems),
    group(100005, "Rib Options", none, ribItems),
    group(100004, "Stl Options", none, stlItems),
    group(100006, "Pov Options", none, povItems),
    group(197, "File Format Settings", none, fileFormatItems),
    group(191, "Render External Options", none, renderExternalItems),
    group(100023, "Selection Style Options", none, selectionStyleItems),
    group(125, "Area Selection Options", none, areaSelectionItems),
    group(283, "Recreate UVs Planar Regions Options", none, planarRegionItems),
    group(284, "Recreate UVs Options", none, recreateUVItems),
    group(293, "Nudge UVs Options", none, nudgeUVItems),
    group(296, "Export UVs To Image Options", none, exportUVImageItems),
};

// The texts of a choice row, copied into an array of their own. They come from one of two sources:
// the scene save types when sceneSaveExtensions is set, otherwise the row's fixed list.
GrowArray<GrowString> choiceTexts(const Row& row)
{
    GrowArray<GrowString> texts;
    if (row.sceneSaveExtensions) {
        GrowArray<GrowString> types;
        SceneApplicationManager::sceneSaveFilters(types);
        // The filters come in pairs, the extension first and its description after it, as in
        // presetTypes with "tnp" and "Tarn Preferences". Steps of two pick entries 0, 2, 4 and so
        // on, so choice 1 is entry 2 of the filters.
        for (int i = 0; i < types.count; i += 2)
            texts.append(types[i]);
        return texts;
    }
    // For a row without choices the count has to be 0, as nothing here tests row.choices for null.
    for (int i = 0; i < row.choiceCount; i++)
        texts.append(GrowString(row.choices[i]));
    return texts;
}

// Turns one table row into a new option. It first works out the address the option is bound to, if
// there is one, then builds the value by kind, and last applies limits, steps and flags. Addresses
// are resolved once, here: an item built as held because its manager was not there yet stays held
// when the manager appears later.
OptionsValue* makeItem(const Row& row, SceneApplicationManager& owner)
{
    const GrowString name(row.name);
    // A member of the owner comes before a plain static address. The result stays null when the
    // row has neither, and null is what selects the held form below.
    int* intTarget = row.intField ? &(owner.*row.intField) : row.intTarget;
    if (row.selectionIntField) {
        // Both pointers may be null while the application starts. The item then falls back to
        // row.value: "Selection Style" is built as a held 1 instead of a binding to
        // dragSelectionStyle.
        SceneSelectionManager* selection = owner.managers ? owner.managers->selectionManager : nullptr;
        intTarget = selection ? &(selection->*row.selectionIntField) : nullptr;
    }
    // The range test keeps a slot outside the table, or a row that is no mouse row, from forming
    // an address. Without bindings the target stays null and the mouse item becomes a plain held
    // int.
    if (row.mouseSlot >= 0 && row.mouseSlot < InputBindings::mouseSlotCount && owner.bindings)
        intTarget = &owner.bindings->mouseBindings[row.mouseSlot];
    // The same rule as for ints: a member of the owner first, then a static, otherwise null for a
    // held bool.
    bool* boolTarget = row.boolField ? &(owner.*row.boolField) : row.boolTarget;
    OptionsValue* value = nullptr;
    // There is no default case, and the calls after the switch use value without a null test. A
    // new kind therefore needs a case here that creates an option.
    switch (row.kind) {
    case Kind::Int:
        // The pointer and the int pick different constructors: the first binds the option to the
        // variable, the second gives it a number to start with.
        value = intTarget ? new OptionsValue(intTarget, name) : new OptionsValue(int(row.value), name);
        break;
    case Kind::Bool:
        value = boolTarget ? new OptionsValue(boolTarget, name) : new OptionsValue(row.value != 0.0, name);
        break;
    case Kind::Float:
        // Floats have no member or manager form, so the row's own floatTarget is the only thing to
        // test.
        value = row.floatTarget ? new OptionsValue(row.floatTarget, name) : new OptionsValue(float(row.value), name);
        break;
    case Kind::Choice:
        // Both forms get the same texts; they differ in whether the position lives in the
        // program's variable or starts from the row's value.
        value = intTarget ? new OptionsValue(intTarget, choiceTexts(row), name)
                          : new OptionsValue(int(row.value), choiceTexts(row), name);
        break;
    case Kind::String:
        // Strings and file names have no bound form here, so row.text is only their start text.
        value = new OptionsValue(GrowString(row.text), name, OptionsValue::TypeString);
        break;
    case Kind::FileName:
        value = new OptionsValue(GrowString(row.text), name, OptionsValue::TypeFileName);
        break;
    case Kind::Color: {
        // A local copy of the row's three numbers, which ends with this case; only the bound
        // colour may refer to its array for longer. The last constructor argument, true or false,
        // separates the two forms.
        float held[3] = {row.rgb[0], row.rgb[1], row.rgb[2]};
        value = row.floatTarget ? new OptionsValue(row.floatTarget, name, true) : new OptionsValue(held, name, false);
        break;
    }
    case Kind::CommandButton:
        // The arguments are the command id, the label and then the key name, in that order;
        // swapping the two texts would compile and make the button impossible to find by its name.
        value = new OptionsValue(int(row.value), GrowString(row.text), name, false);
        break;
    case Kind::CommandChoice: {
        // The ids are copied from the row's array into the GrowArray this constructor takes; the
        // order is kept, because row.value is an index into it.
        GrowArray<int> ids;
        for (int i = 0; i < row.choiceCount; i++)
            ids.append(row.commandIds[i]);
        value = new OptionsValue(int(row.value), ids, name);
        break;
    }
    }
    // Each limit has a flag beside it because 0 is a real limit: min(0) and no minimum at all
    // could not be told apart by the number alone.
    if (row.hasMinimum)
        value->setMinimum(row.minimum);
    if (row.hasMaximum)
        value->setMaximum(row.maximum);
    if (row.hasStep)
        value->setStep(row.step);
    if (row.hasRelativeStep)
        value->setRelativeStep(row.relativeStep);
    if (row.hasSmallestMagnitude)
        value->setSmallestMagnitude(row.smallestMagnitude);
    // Set for every item, not only when the row asks for units, so the result does not depend on
    // what the constructor chose.
    value->setUsesUnits(row.usesUnits);
    // A hidden item is built like the others and can still be found by name, as the default
    // material colours are; only its visibility is off.
    value->setVisible(!row.hidden);
    return value;
}

} // namespace

// Gives other code the built-in table itself, not a copy and not the live tree: groups made later
// by getPrefGroup are missing from it. The table is static, so the pointer stays valid as long as
// the program runs.
const PreferenceGroupRow* preferenceGroupRows(int* count)
{
    // The count is optional; a caller that passes null gets the table alone and has no other way
    // from here to know where it ends.
    if (count)
        *count = int(std::size(groupRows));
    return groupRows;
}

// Builds the tree from groupRows in table order. It is meant to run once, before the first lookup
// and after the bindings and the selection manager exist. It does not look for groups already
// there: a second run, or a group made earlier by getPrefGroup, would leave two groups with one
// id, and the lookups take the first.
void SceneApplicationManager::buildPreferences()
{
    for (const PreferenceGroupRow& row : groupRows) {
        PrefGroup* group = new PrefGroup(GrowString(row.name), row.groupId);
        // Copied as it stands, including -1 for a group without a command.
        group->changeCommandId = row.updateCommand;
        // Items are added in row order, which is the order the options window shows.
        for (int i = 0; i < row.itemCount; i++)
            group->addItem(makeItem(row.items[i], *this));
        // The tree keeps the pointer; the group must not be deleted while preferenceGroups refers
        // to it.
        preferenceGroups.append(group);
    }
}

// Returns the group with this id and makes one when there is none, so the result is not null and
// callers such as the preset code use it untested. The price is that asking for a wrong id adds a
// group to the tree; use getOption to look without adding.
PrefGroup* SceneApplicationManager::getPrefGroup(int groupId)
{
    for (PrefGroup* group : preferenceGroups)
        if (group && group->groupId == groupId)
            return group;
    // Reached for ids that groupRows does not list, such as the keyboard group 116 and the button
    // group 115 of the preset code. The command's name becomes the group's name.
    PrefGroup* group = new PrefGroup(GrowString(commandName(groupId)), groupId);
    // A group made here has no item table, so it must take items nobody declared. Groups from
    // buildPreferences do not get this setting there.
    group->setAcceptsUnknownItems(true);
    // Once appended, the group is found by the walk above, so the next call with this id returns
    // the same one.
    preferenceGroups.append(group);
    return group;
}

// Looks without creating a group. There are two kinds of miss: in a known group the caller gets
// whatever findItem returns, which may be null, while an unknown group gives the shared
// staticValue. A result that is not null therefore does not prove that the option exists.
OptionsValue* SceneApplicationManager::getOption(int groupId, const char* name)
{
    // The walk stops at the first group with the id, even when the item is missing from it; a
    // later group with the same id is not searched.
    for (PrefGroup* group : preferenceGroups)
        if (group && group->groupId == groupId)
            return group->findItem(GrowString(name));
    // One object serves all unknown groups, so a value written through this pointer would be seen
    // by the next caller that misses.
    return &OptionsValue::staticValue;
}

// The lookup behind the typed readers below. The group is made when it is missing; what a missing
// item gives is up to findItem, so callers still test for null.
OptionsValue* SceneApplicationManager::findOrCreate(int groupId, const char* name)
{
    return getPrefGroup(groupId)->findItem(GrowString(name));
}

// Goes through getOption, unlike the int and float versions below, so asking for a bool pointer
// adds no group to the tree. For an unknown group the pointer comes from the shared staticValue.
bool* SceneApplicationManager::getBoolOptionPointer(int groupId, const char* name)
{
    OptionsValue* value = getOption(groupId, name);
    return value ? value->boolPtr() : nullptr;
}

// Reads by name on every call, with a walk over the groups and one over the items, so code that
// needs a value in a tight loop should fetch it once. A missing item reads as 0.
float SceneApplicationManager::getFloatOption(int groupId, const char* name)
{
    OptionsValue* value = findOrCreate(groupId, name);
    return value ? value->floatValue() : 0.0f;
}

// A missing item reads as 0, which a caller cannot tell from a stored 0.
int SceneApplicationManager::getIntOption(int groupId, const char* name)
{
    OptionsValue* value = findOrCreate(groupId, name);
    return value ? value->intValue() : 0;
}

// A missing item reads as false, even for settings whose table row starts at true, so a misspelt
// name looks like a setting switched off.
bool SceneApplicationManager::getBoolOption(int groupId, const char* name)
{
    OptionsValue* value = findOrCreate(groupId, name);
    return value ? value->boolValue() : false;
}

// Returns the text by value, so the caller may keep it after the option changes. A missing item
// gives an empty text.
GrowString SceneApplicationManager::getStringOption(int groupId, const char* name)
{
    OptionsValue* value = findOrCreate(groupId, name);
    return value ? value->stringValue() : GrowString("");
}

// For choices: the text of the current choice and not its position. With the start values above,
// group 161 and "Type" give "Surface", while the position is 1.
GrowString SceneApplicationManager::getChoiceOptionText(int groupId, const char* name)
{
    OptionsValue* value = findOrCreate(groupId, name);
    return value ? value->choiceName() : GrowString("");
}

// Gives direct access to the option's int. For a bound item that is the program's own variable, so
// a write takes effect there without passing through the option's limits. Null when there is no
// item.
int* SceneApplicationManager::getIntOptionPointer(int groupId, const char* name)
{
    OptionsValue* value = findOrCreate(groupId, name);
    return value ? value->intPtr() : nullptr;
}

// As getIntOptionPointer, for floats. It too can add a group for an unknown id, and the caller has
// to test the result for null before using it.
float* SceneApplicationManager::getFloatOptionPointer(int groupId, const char* name)
{
    OptionsValue* value = findOrCreate(groupId, name);
    return value ? value->floatPtr() : nullptr;
}
