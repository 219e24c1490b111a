// The preference tree: the built-in group index, the items built so far with their kinds,
// defaults, limits and bindings, the lookups and their answers for missing groups and
// items, and groups of hostile contents such as a preference file may bring in.
#include "Managers/SceneApplicationManager.h"

#include "Base/CommandNames.h"
#include "Base/Face.h"
#include "Base/ImperfectDrawing.h"
#include "Base/InnerShape.h"
#include "Base/OptionsValue.h"
#include "Base/Point3D.h"
#include "Base/PrefGroup.h"
#include "Managers/SceneDisplayManager.h"
#include "support/RecordingApplicationWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

struct GroupIndexRow {
    // The id is both the key for getPrefGroup and the number commandName is asked about, so one
    // row checks the two tables against each other.
    int id;
    const char* name;
    const char* displayName;
    // Compared with the group's changeCommandId; -1 stands for a group without such a command.
    int updateCommand;
};

// The group index as the settings documentation lists it.
const GroupIndexRow groupIndex[] = {
    {161, "Soft Selection", "Soft Selection Options", 100052},
    {140, "Bevel", "Bevel Options", 100053},
    {139, "Slide", "Slide Options", 100059},
    {218, "Extrude", "Extrude Options", 100054},
    {263, "Local Move", "Local Move Options", 100055},
    {141, "Inset Scale", "Inset Options", 100056},
    {264, "Local Scale", "Local Scale Options", 100057},
    {142, "Shell", "Shell Options", 100058},
    {244, "Smooth", "Smooth Options", -1},
    {164, "Cube", "Cube Options", 100051},
    {174, "Circle", "Circle Options", 100060},
    {167, "Cone", "Cone Options", 100061},
    {168, "Torus", "Torus Options", 100062},
    {100120, "Golf Hole", "", -1},
    {166, "Sphere", "Sphere Options", 100063},
    {175, "Arc", "Arc Options", 100064},
    {176, "Grid", "Grid Options", 100065},
    {169, "Lathe", "Lathe Options", -1},
    {170, "Extrusion", "Extrusion Object Options", 100068},
    {171, "Path Extrusion", "Path Extrusion Options", 100069},
    {165, "Cylinder", "Cylinder Options", 100066},
    {273, "Save Incremental Options", "Save Incremental Options", -1},
    {189, "Flatten", "Flatten Options", -1},
    {177, "Mirror Geometry", "Mirror Geometry Options", -1},
    {124, "Instance Mirror", "Instance Mirror Options", -1},
    {230, "Symmetry", "Symmetry Options", -1},
    {74, "Merge", "Merge Options", -1},
    {138, "Booleans", "Boolean Options", -1},
    {113, "General Settings", "General Settings", 100074},
    {214, "Subdivision Settings", "Subdivision Settings", -1},
    {172, "Edge Tool Options", "Edge Tool Options", -1},
    {173, "Polygon Tool Options", "Polygon Tool Options", -1},
    {300, "Surface Tool Options", "Surface Tool Options", -1},
    {100107, "Window Options", "", -1},
    {194, "Light Options", "Light Options", 100072},
    {114, "Color Settings", "Color Settings", 100070},
    {117, "Display Settings", "Display Settings", 100071},
    {217, "Mouse Settings", "Mouse Settings", -1},
    {240, "Topology Tool Options", "Topology Tool Options", -1},
    {147, "Manipulator Options", "Manipulator Options", 100110},
    {305, "Snap Manipulator Tool Options", "Snap Manipulator Tool Options", -1},
    {119, "Select Special Options", "Select Special Options", -1},
    {100131, "Display", "Display", -1},
    {49, "Cut Options", "Cut Options", -1},
    {271, "Displacement Map Options", "Displacement Map Options", -1},
    {204, "Normal Map Options", "Normal Map Options", -1},
    {100000, "Obj Options", "Obj Options", -1},
    {100002, "Dxf Options", "Dxf Options", -1},
    {100001, "3ds Options", "3ds Options", -1},
    {100003, "Fact Options", "Fact Options", -1},
    {100005, "Rib Options", "Rib Options", -1},
    {100004, "Stl Options", "Stl Options", -1},
    {100006, "Pov Options", "Pov Options", -1},
    {197, "File Format Settings", "File Format Settings", -1},
    {191, "Render External Options", "Render External Options", -1},
    {100023, "Selection Style Options", "Selection Style", -1},
    {125, "Area Selection Options", "Area Selection Options", -1},
    {283, "Recreate UVs Planar Regions Options", "Recreate UVs Planar Regions Options", -1},
    {284, "Recreate UVs Options", "Recreate UVs Options", -1},
    {293, "Nudge UVs Options", "Nudge UVs Options", -1},
    {296, "Export UVs To Image Options", "Export UVs To Image Options", -1},
};

// Builds the whole tree anew for each test on a manager of its own, without a controller. Bound
// items write static variables that outlive the manager, so a test that changes those has to
// restore them itself.
class PreferenceTree : public ::testing::Test {
protected:
    void SetUp() override { manager.buildPreferences(); }

    // Returns the names in the order the group holds them. getPrefGroup makes a group for an
    // unknown id, so a wrong id gives an empty list and leaves an extra group behind. Each item is
    // dereferenced, so this must not be used on a group that holds a null item.
    std::vector<std::string> itemNames(int groupId)
    {
        std::vector<std::string> names;
        PrefGroup* group = manager.getPrefGroup(groupId);
        for (int i = 0; i < group->itemCount(); i++)
            names.push_back(group->item(i)->name().cStr());
        return names;
    }

    // Declared before manager, which is given its address: members are built in this order and
    // destroyed in reverse.
    RecordingApplicationWindow window;
    SceneApplicationManager manager{&window, GrowString("")};
};

// Restores a static float or int after a test wrote it through its item.
template <class T>
class Keep {
public:
    // Copies the value when it is made, so it must be created before the first write to the
    // target.
    explicit Keep(T* target) : target(target), saved(*target) {}
    // Runs on every way out of the test, including the early return of a failed ASSERT. The target
    // must still exist, which holds for the statics it is used with.
    ~Keep() { *target = saved; }

private:
    T* target;
    T saved;
};

} // namespace

// Compares by position and not only by id, so a new group has to be added to the table at the same
// place as in the tree.
TEST_F(PreferenceTree, BuildsTheSixtyOneGroupsInIndexOrder)
{
    const int rows = int(sizeof(groupIndex) / sizeof(groupIndex[0]));
    // Checks the table itself first; together with the next line it keeps the loop inside both
    // lists.
    ASSERT_EQ(rows, 61);
    ASSERT_EQ(manager.preferenceGroups.count, 61);
    for (int i = 0; i < rows; i++) {
        const GroupIndexRow& row = groupIndex[i];
        PrefGroup* group = manager.preferenceGroups[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(group->groupId, row.id);
        EXPECT_STREQ(group->name.cStr(), row.name);
        EXPECT_EQ(group->changeCommandId, row.updateCommand);
        EXPECT_FALSE(group->acceptsUnknownItems()) << "the file may not add items to a built group";
        // The preference file writes the display name beside the id.
        EXPECT_STREQ(commandName(row.id), row.displayName);
        // getPrefGroup makes a group when it finds none. Getting the same pointer back here, and
        // the same count after the loop, shows that every id was found.
        EXPECT_EQ(manager.getPrefGroup(row.id), group) << "found, not made again";
    }
    EXPECT_EQ(manager.preferenceGroups.count, 61);
}

// Checks the item names of each group in order, then a sample of defaults, then the kinds and
// limits. The getters look items up by these exact strings, so a renamed item would not fail
// loudly: its readers would get 0, false or an empty text.
TEST_F(PreferenceTree, FormatRenderAndIncrementalGroupsHoldTheirItems)
{
    struct Expect {
        int id;
        std::vector<std::string> names;
    };
    const Expect groups[] = {
        {273, {"Number Padding", "Max Index (0 to disable)"}},
        {100000, {"Import Scale Factor", "Export Scale Factor", "Import UVs", "Export UVs", "Import Groups As Objects",
                  "Export Objects As Groups", "Export Subdivision Mesh"}},
        {100002, {"Import Scale Factor", "Export Scale Factor", "Face Export", "Export Subdivision Mesh"}},
        {100001, {"Import Scale Factor", "Export Scale Factor", "Convert To Y Up", "De-Triangulate On Import",
                  "Export Subdivision Mesh"}},
        {100003, {"Import Scale Factor", "Export Scale Factor", "Export Subdivision Mesh"}},
        {100005, {"Export Scale Factor", "Render Width", "Render Height", "Header File", "Footer File",
                  "Include Camera", "Include Lights", "Export Subdivision Mesh"}},
        {100004, {"Export Scale Factor", "Export Subdivision Mesh", "Export Binary", "Import Scale Factor",
                  "Import Vertex Merge Tolerance"}},
        {100006, {"Export Scale Factor", "Header File", "Footer File", "Include Camera", "Include Lights",
                  "Include Materials", "Export Subdivision Mesh"}},
        {197, {"File Format"}},
        {191, {"File Format", "Render Command", "Command Line Options", "Render"}},
        {100107, {"Window X", "Window Y", "Window Width", "Window Height", "Window Maximized"}},
    };
    for (const Expect& g : groups) {
        SCOPED_TRACE(g.id);
        EXPECT_EQ(itemNames(g.id), g.names);
        PrefGroup* group = manager.getPrefGroup(g.id);
        for (int i = 0; i < group->itemCount(); i++)
            EXPECT_TRUE(group->item(i)->isVisible());
    }

    // Defaults, read as the readers and writers read them.
    EXPECT_FLOAT_EQ(manager.getFloatOption(100000, "Import Scale Factor"), 1.0f);
    EXPECT_EQ(manager.getIntOption(100005, "Render Width"), 800);
    EXPECT_EQ(manager.getIntOption(100005, "Render Height"), 600);
    EXPECT_TRUE(manager.getBoolOption(100000, "Import UVs"));
    // The default of this item depends on the format: off for group 100000, on for 100002.
    EXPECT_FALSE(manager.getBoolOption(100000, "Export Subdivision Mesh"));
    EXPECT_TRUE(manager.getBoolOption(100002, "Export Subdivision Mesh"));
    EXPECT_FLOAT_EQ(manager.getFloatOption(100004, "Import Vertex Merge Tolerance"), 0.0001f);
    EXPECT_EQ(manager.getIntOption(273, "Number Padding"), 3);
    EXPECT_EQ(manager.getIntOption(273, "Max Index (0 to disable)"), 100);
    EXPECT_STREQ(manager.getChoiceOptionText(100002, "Face Export").cStr(), "Polygon Mesh");
    EXPECT_STREQ(manager.getStringOption(100005, "Header File").cStr(), "");
    EXPECT_STREQ(manager.getStringOption(191, "Command Line Options").cStr(), "");

    // Kinds and limits the options windows use.
    OptionsValue* padding = manager.getOption(273, "Number Padding");
    // Filled in by the limit getters, whose return value says whether the item has such a limit at
    // all. The number is compared only after a call that returned true; after a false one it may
    // be left over from an earlier call.
    float limit = 0.0f;
    EXPECT_TRUE(padding->getMinimum(&limit));
    EXPECT_EQ(limit, 1.0f);
    EXPECT_TRUE(padding->getMaximum(&limit));
    EXPECT_EQ(limit, 10.0f);
    EXPECT_FALSE(padding->getStep(&limit));
    OptionsValue* maxIndex = manager.getOption(273, "Max Index (0 to disable)");
    EXPECT_TRUE(maxIndex->getMinimum(&limit));
    // Has a lower limit but no upper one, so the two must be asked for separately.
    EXPECT_FALSE(maxIndex->getMaximum(&limit));
    OptionsValue* width = manager.getOption(100005, "Render Width");
    EXPECT_EQ(width->type(), OptionsValue::TypeInt);
    EXPECT_TRUE(width->getStep(&limit));
    EXPECT_EQ(limit, 10.0f);
    OptionsValue* scale = manager.getOption(100000, "Export Scale Factor");
    EXPECT_EQ(scale->type(), OptionsValue::TypeFloat);
    EXPECT_TRUE(scale->getStep(&limit));
    EXPECT_FLOAT_EQ(limit, 0.05f);
    EXPECT_EQ(manager.getOption(100006, "Footer File")->type(), OptionsValue::TypeFileName);
    EXPECT_EQ(manager.getOption(191, "Render Command")->type(), OptionsValue::TypeFileName);
    EXPECT_EQ(manager.getOption(191, "Command Line Options")->type(), OptionsValue::TypeString);
    // A command item stands for a button: it carries the command to run and a label, which is
    // separate from the name used for the lookup.
    OptionsValue* render = manager.getOption(191, "Render");
    EXPECT_EQ(render->type(), OptionsValue::TypeCommand);
    EXPECT_EQ(render->commandId(), 190);
    EXPECT_STREQ(render->label().cStr(), "Render");

    // The choices are ids and not texts. Each one is the id of that format's own options group, so
    // the chosen id leads straight to the group to show.
    OptionsValue* formats = manager.getOption(197, "File Format");
    ASSERT_EQ(formats->type(), OptionsValue::TypeCommandChoice);
    const int formatIds[] = {100000, 100002, 100001, 100003, 100005, 100004, 100006};
    // Stops the test here if the count differs, because the loop below indexes up to 6.
    ASSERT_EQ(formats->commandIds().count, 7);
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(formats->commandIds()[i], formatIds[i]);
    // The chosen index starts at 0, so the answer is the first id of the list.
    EXPECT_EQ(formats->chosenCommandId(), 100000);
}

// Checks each primitive's item names in order, the button with its creation command, and then the
// values the getters give for an untouched tree.
TEST_F(PreferenceTree, PrimitiveGroupsHoldWhatTheirCreationCommandsRead)
{
    struct Expect {
        int id;
        std::vector<std::string> names;
        // Held beside the names because the button's command cannot be worked out from the group
        // id: group 164 runs 108, while 174 runs 102.
        int createCommand; // 0: the group has no button
    };
    const Expect groups[] = {
        {164, {"Height", "Width", "Depth", "Height Sections", "Width Sections", "Depth Sections", "Create"}, 108},
        {174, {"Fill", "Spokes", "Radius", "Sections", "Create"}, 102},
        {167, {"Spokes", "Top Radius", "Bottom Radius", "Height", "Sections", "Height Sections", "Create"}, 103},
        {168, {"Inner Radius", "Outer Radius", "Radial Sections", "Circumference Sections", "Create"}, 104},
        {100120, {"Degree Tolerance"}, 0},
        {166, {"Radius", "Sections", "Height Sections", "Create"}, 105},
        {175, {"Radius", "Inner Radius", "Height", "Degrees", "Sections", "Create"}, 106},
        {176, {"Width", "Depth", "Height", "Width Sections", "Depth Sections", "Height Sections", "Create"}, 107},
        {169, {"Cap Ends", "Sections", "Degrees", "Merge Tolerance", "Axis", "Create"}, 110},
        {170, {"Height", "Sections", "Axis", "Create"}, 111},
        {171, {"Cap Ends", "Scale", "Rotation", "Create"}, 112},
        {165, {"Spokes", "Radius", "Height", "Sections", "Height Sections", "Create"}, 109},
    };
    for (const Expect& g : groups) {
        SCOPED_TRACE(g.id);
        EXPECT_EQ(itemNames(g.id), g.names);
        PrefGroup* group = manager.getPrefGroup(g.id);
        for (int i = 0; i < group->itemCount(); i++) {
            OptionsValue* item = group->item(i);
            EXPECT_TRUE(item->isVisible());
            // The type numbers follow a parity rule: an even type keeps its value inside the item,
            // an odd one is bound to a variable elsewhere. A new kind has to keep to the rule, or
            // this check loses its meaning.
            EXPECT_EQ(item->type() % 2, 0) << "held, not bound: " << item->name().cStr();
        }
        if (g.createCommand) {
            OptionsValue* create = manager.getOption(g.id, "Create");
            // getOption answers null when a known group lacks the item, so the test must stop here
            // before the pointer is used.
            ASSERT_NE(create, nullptr);
            EXPECT_EQ(create->type(), OptionsValue::TypeCommand);
            EXPECT_EQ(create->commandId(), g.createCommand);
            EXPECT_STREQ(create->label().cStr(), "Create");
        }
    }

    // What the creation commands read with no preference file.
    for (const char* side : {"Width", "Height", "Depth"})
        EXPECT_FLOAT_EQ(manager.getFloatOption(164, side), 1.0f) << side;
    for (const char* sections : {"Width Sections", "Height Sections", "Depth Sections"})
        EXPECT_EQ(manager.getIntOption(164, sections), 1) << sections;
    EXPECT_FLOAT_EQ(manager.getFloatOption(166, "Radius"), 1.0f);
    EXPECT_EQ(manager.getIntOption(166, "Sections"), 12);
    EXPECT_EQ(manager.getIntOption(166, "Height Sections"), 6);
    // The lathe defaults are all 1, its degrees included, whereas the arc below starts at a full
    // 360.
    EXPECT_EQ(manager.getIntOption(169, "Sections"), 1);
    EXPECT_FLOAT_EQ(manager.getFloatOption(169, "Degrees"), 1.0f);
    EXPECT_FLOAT_EQ(manager.getFloatOption(169, "Merge Tolerance"), 1.0f);
    // The getter for ints gives the index of a choice and getChoiceOptionText the text at that
    // index: here 1 and "World Y".
    EXPECT_EQ(manager.getIntOption(169, "Axis"), 1);
    EXPECT_STREQ(manager.getChoiceOptionText(169, "Axis").cStr(), "World Y");
    EXPECT_STREQ(manager.getChoiceOptionText(170, "Axis").cStr(), "World Y");
    EXPECT_FALSE(manager.getBoolOption(174, "Fill"));
    EXPECT_EQ(manager.getIntOption(176, "Height Sections"), 0);
    EXPECT_FLOAT_EQ(manager.getFloatOption(175, "Degrees"), 360.0f);
    EXPECT_FLOAT_EQ(manager.getFloatOption(100120, "Degree Tolerance"), 7.0f);
    // This group's only item is "Degree Tolerance", so the 0 is the answer for a missing item and
    // not a stored default.
    EXPECT_EQ(manager.getIntOption(100120, "Difficulty"), 0);

    // Lengths go through the unit converter; counts and angles do not.
    float limit = 0.0f;
    OptionsValue* cubeHeight = manager.getOption(164, "Height");
    // usesUnits marks the items whose value is a length. A count or an angle carrying the flag
    // would be scaled along with the user's units.
    EXPECT_TRUE(cubeHeight->usesUnits());
    EXPECT_TRUE(cubeHeight->getMinimum(&limit));
    EXPECT_EQ(limit, 0.0f);
    EXPECT_TRUE(cubeHeight->getStep(&limit));
    EXPECT_EQ(limit, 0.5f);
    OptionsValue* torusSections = manager.getOption(168, "Radial Sections");
    EXPECT_FALSE(torusSections->usesUnits());
    EXPECT_TRUE(torusSections->getMinimum(&limit));
    // Three is the fewest sections that can enclose an area.
    EXPECT_EQ(limit, 3.0f);
    OptionsValue* arcDegrees = manager.getOption(175, "Degrees");
    EXPECT_FALSE(arcDegrees->usesUnits());
    EXPECT_TRUE(arcDegrees->getStep(&limit));
    EXPECT_EQ(limit, 2.5f);
    OptionsValue* golf = manager.getOption(100120, "Degree Tolerance");
    // An item may have a step without a minimum, so neither limit can be inferred from the other.
    EXPECT_FALSE(golf->getMinimum(&limit));
    EXPECT_TRUE(golf->getStep(&limit));
    EXPECT_EQ(limit, 0.25f);
}

// Compares the complete name lists, so an item that is added, dropped or moved in one of these
// groups needs the same change here. The second half covers choice values, the binding of the
// colours and some limits.
TEST_F(PreferenceTree, SettingsGroupsHoldTheirItemsBuiltSoFarInTableOrder)
{
    const std::vector<std::string> general = {"Open Windows",           "Minutes To Autosave", "Undo Level",
                                              "Selection Radius",       "Manipulator Sensitivity", "Units",
                                              "Unit Scale"};
    EXPECT_EQ(itemNames(113), general);
    const std::vector<std::string> subdivision = {
        "Max Subdivision Level", "Propagate Displacement to Base", "Propagate Displacement to Lower Subdivisions",
        "Optimized Face Draw Limit", "Smooth Shade At SubD Level (0 to disable)"};
    EXPECT_EQ(itemNames(214), subdivision);
    const std::vector<std::string> colours = {
        "Viewport Background", "Viewport Background Secondary", "Grid", "Viewport Text", "Viewport Selected",
        "Selection Tools", "Manipulator X", "Manipulator Y", "Manipulator Z", "Manipulator Center",
        "Manipulator Selected", "Soft Selection Near", "Soft Selection Far", "Selection Highlighting",
        "Shape Wireframe", "Selected Shape Wireframe", "Selected Instance Wireframe", "Unselected Vertices",
        "Selected Vertices", "UV Pinned Vertices", "Vertex Mode Wireframe", "Unselected Edges",
        "Unselected Creased Edges", "Selected Edges", "Selected Creased Edges", "UV Seam Edges", "Selected Faces",
        "UV Faces", "Face Mode Wireframe", "Multi Mode Wireframe", "Window", "Window Light", "Window Dark",
        "Window Text", "Window Highlight", "Window Title Bar", "Window Title Text", "Default Diffuse",
        "Default Ambient", "Default Specular", "Default Emissive", "Default Shininess", "Default Texture Map"};
    EXPECT_EQ(itemNames(114), colours);
    const std::vector<std::string> display = {
        "Edge Width", "Vertex Size", "Selected Edge Width", "Selected Vertex Size", "Edge Alpha", "Face Alpha",
        "Normals Length", "Camera Field Of View", "Near Clipping Plane Ratio", "Walkthrough Mode Speed",
        "Work Grid Width", "Work Grid Spacing", "Work Grid Heavy Step", "Work Grid Alpha", "UV Grid Width",
        "UV Grid Spacing", "UV Grid Alpha", "UV Grid Texture Alpha", "Texture Resolution",
        "Optimized Face Draw Limit", "Rotate Camera Around", "Backface Culling", "Show Subdivision Cages",
        "Show Selection Subdivision Cages", "Show Selection Highlighting", "Triangulate Quads",
        "Draw Viewport Gradient"};
    EXPECT_EQ(itemNames(117), display);

    // The held settings of the unit converter.
    EXPECT_EQ(manager.getOption(113, "Units")->type(), OptionsValue::TypeChoice);
    // The chosen index starts at 0, which reads "Generic". The pointer writes below move it to 2,
    // which reads "English".
    EXPECT_EQ(manager.getIntOption(113, "Units"), 0);
    EXPECT_STREQ(manager.getChoiceOptionText(113, "Units").cStr(), "Generic");
    EXPECT_FLOAT_EQ(manager.getFloatOption(113, "Unit Scale"), 1.0f);
    *manager.getIntOptionPointer(113, "Units") = 2;
    *manager.getFloatOptionPointer(113, "Unit Scale") = 0.5f;
    // The pointers lead to the items' own storage, so the getters see a write made through them at
    // once, without any setter call.
    EXPECT_EQ(manager.getIntOption(113, "Units"), 2);
    EXPECT_STREQ(manager.getChoiceOptionText(113, "Units").cStr(), "English");
    EXPECT_FLOAT_EQ(manager.getFloatOption(113, "Unit Scale"), 0.5f);

    // Every interface colour here is bound; the six default-material items after them are
    // held and hidden. The display rows carry the window's limits.
    PrefGroup* colourGroup = manager.getPrefGroup(114);
    // The group has 43 items, so this covers indexes 0 to 36 and the next loop 37 to 42. Both
    // count back from the end: a new interface colour belongs before the six default-material
    // items, or it falls into the wrong loop.
    for (int i = 0; i < colourGroup->itemCount() - 6; i++)
        EXPECT_EQ(colourGroup->item(i)->type(), OptionsValue::TypeColorBound) << colourGroup->item(i)->name().cStr();
    for (int i = colourGroup->itemCount() - 6; i < colourGroup->itemCount(); i++)
        EXPECT_FALSE(colourGroup->item(i)->isVisible()) << colourGroup->item(i)->name().cStr();
    float limit = 0.0f;
    OptionsValue* edgeAlpha = manager.getOption(117, "Edge Alpha");
    EXPECT_TRUE(edgeAlpha->getMaximum(&limit));
    EXPECT_EQ(limit, 1.0f);
    EXPECT_TRUE(edgeAlpha->getStep(&limit));
    EXPECT_FLOAT_EQ(limit, 0.01f);
    // A minimum is not a given among the display rows: this item has none.
    EXPECT_FALSE(manager.getOption(117, "Normals Length")->getMinimum(&limit));
    // Group 117 has an item of the same name, so the group id is needed to tell the two apart.
    EXPECT_TRUE(manager.getOption(214, "Optimized Face Draw Limit")->getStep(&limit));
    EXPECT_EQ(limit, 1000.0f);
}

// Writes through items and reads the variables, and in places the other way round, to show that a
// bound item keeps no copy that could fall behind.
TEST_F(PreferenceTree, BoundItemsWriteTheirVariablesInPlace)
{
    // These statics are shared by the whole test program. The guards are made before the first
    // write and put the old values back when the test ends.
    Keep<float> keepWidth(&InnerShape::line_width);
    Keep<int> keepLimit(&ImperfectDrawing::faceDrawLimit);
    Keep<bool> keepQuads(&Face::tess_quads);
    Keep<bool> keepCages(&InnerShape::showCages);
    // Keep holds a single value, so the two colour arrays, four floats each, are copied by hand
    // here and copied back at the end.
    float savedWindow[4], savedSelFace[4];
    std::copy(SceneApplicationManager::color_window, SceneApplicationManager::color_window + 4, savedWindow);
    std::copy(InnerShape::color_selFace, InnerShape::color_selFace + 4, savedSelFace);

    // Compares addresses, not values: the option pointer is the variable itself, so a write
    // through it needs no further step to take effect.
    EXPECT_EQ(manager.getFloatOptionPointer(117, "Edge Width"), &InnerShape::line_width);
    manager.getOption(117, "Edge Width")->setFloat(7.0f);
    EXPECT_EQ(InnerShape::line_width, 7.0f);
    // Sets the opposite of the current value, so the write is a real change whatever the default
    // is.
    manager.getOption(117, "Triangulate Quads")->setBool(!Face::tess_quads);
    EXPECT_EQ(manager.getBoolOption(117, "Triangulate Quads"), Face::tess_quads);
    *manager.getBoolOptionPointer(117, "Show Subdivision Cages") = true;
    EXPECT_TRUE(InnerShape::showCages);

    // Both draw-limit items are one setting: a change through either shows in the other.
    OptionsValue* subdivisionLimit = manager.getOption(214, "Optimized Face Draw Limit");
    OptionsValue* displayLimit = manager.getOption(117, "Optimized Face Draw Limit");
    // Two separate items with one variable behind them. If this were a single item, the checks
    // below would prove nothing about sharing.
    ASSERT_NE(subdivisionLimit, displayLimit);
    subdivisionLimit->setInt(1234);
    // One write of 1234 is looked for in three places: the variable in ImperfectDrawing, the one
    // in SceneDisplayManager, and the display group's item.
    EXPECT_EQ(ImperfectDrawing::faceDrawLimit, 1234);
    EXPECT_EQ(SceneDisplayManager::imperfectFaceDrawLimit, 1234);
    EXPECT_EQ(manager.getIntOption(117, "Optimized Face Draw Limit"), 1234);
    // The same test in the other direction, with another number so that a leftover 1234 cannot
    // pass.
    displayLimit->setInt(5000);
    EXPECT_EQ(manager.getIntOption(214, "Optimized Face Draw Limit"), 5000);

    // A bound colour writes r, g, b and leaves the alpha.
    manager.getOption(114, "Window")->setColor(0.1f, 0.2f, 0.3f);
    EXPECT_FLOAT_EQ(SceneApplicationManager::color_window[0], 0.1f);
    EXPECT_FLOAT_EQ(SceneApplicationManager::color_window[2], 0.3f);
    // setColor takes three components while the array has four; the last must still be opaque
    // after the write.
    EXPECT_FLOAT_EQ(SceneApplicationManager::color_window[3], 1.0f);
    manager.getOption(114, "Selected Faces")->setColor(0.0f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(InnerShape::color_selFace[1], 1.0f);

    // The geometry items write this manager's fields.
    manager.getOption(100107, "Window X")->setInt(321);
    // A negative height is stored as it is: neither the item nor its setter clamps it.
    manager.getOption(100107, "Window Height")->setInt(-44);
    manager.getOption(100107, "Window Maximized")->setBool(true);
    EXPECT_EQ(manager.windowX, 321);
    EXPECT_EQ(manager.windowHeight, -44);
    EXPECT_TRUE(manager.windowMaximized);
    // Here the field is written directly and the item is read, which completes the check in both
    // directions. These fields belong to this manager, so they need no restoring.
    manager.windowWidth = 640;
    EXPECT_EQ(manager.getIntOption(100107, "Window Width"), 640);

    std::copy(savedWindow, savedWindow + 4, SceneApplicationManager::color_window);
    std::copy(savedSelFace, savedSelFace + 4, InnerShape::color_selFace);
}

// The lookups differ in what they do for an unknown id. getPrefGroup and most typed getters append
// an empty group, while getOption and getBoolOptionPointer leave the list alone. The counts after
// each step, starting from 61, keep the two sorts apart.
TEST_F(PreferenceTree, MissingGroupsAndItemsAnswerTheDefaults)
{
    // An id without a group: the getter answers 0 and leaves a new empty group at the end.
    EXPECT_EQ(manager.getIntOption(999, "Segments"), 0);
    // The getter added one group to the 61 built ones, and new groups go to the end, so it sits at
    // index 61.
    ASSERT_EQ(manager.preferenceGroups.count, 62);
    PrefGroup* made = manager.preferenceGroups[61];
    EXPECT_EQ(made->groupId, 999);
    EXPECT_STREQ(made->name.cStr(), "");
    EXPECT_EQ(made->itemCount(), 0);
    // The opposite of a built group, which refuses them: a group made on demand has no items of
    // its own, so whatever a file brings for it is taken as it comes.
    EXPECT_TRUE(made->acceptsUnknownItems());
    EXPECT_EQ(made->changeCommandId, -1);
    EXPECT_EQ(manager.getIntOption(999, "Segments"), 0);
    EXPECT_EQ(manager.preferenceGroups.count, 62) << "the second call finds that group";
    // A group made on demand for a named id takes the id's display name.
    EXPECT_STREQ(manager.getPrefGroup(116)->name.cStr(), "Keyboard Settings");

    // getOption and the bool pointer make nothing.
    EXPECT_EQ(manager.getOption(998, "Anything"), &OptionsValue::staticValue);
    EXPECT_EQ(manager.getBoolOptionPointer(998, "Anything"), OptionsValue::staticValue.boolPtr());
    // Still 63, as after the group for 116 was made, so neither of the two calls added one.
    EXPECT_EQ(manager.preferenceGroups.count, 63);
    EXPECT_EQ(manager.getOption(100000, "Missing"), nullptr);
    EXPECT_EQ(manager.getBoolOptionPointer(100000, "Missing"), nullptr);

    // Each typed getter on a missing group creates it, then answers its default.
    struct Getter {
        const char* what;
        int id;
        // Calls one getter and says whether it gave the default of its kind, so a single loop can
        // drive getters of different return types.
        std::function<bool(SceneApplicationManager&, int)> answersDefault;
    };
    const Getter getters[] = {
        {"float", 1001, [](SceneApplicationManager& m, int id) { return m.getFloatOption(id, "x") == 0.0f; }},
        {"int", 1002, [](SceneApplicationManager& m, int id) { return m.getIntOption(id, "x") == 0; }},
        {"bool", 1003, [](SceneApplicationManager& m, int id) { return !m.getBoolOption(id, "x"); }},
        {"string", 1004, [](SceneApplicationManager& m, int id) { return m.getStringOption(id, "x").isEmpty(); }},
        {"choice", 1005, [](SceneApplicationManager& m, int id) { return m.getChoiceOptionText(id, "x").isEmpty(); }},
        {"int pointer", 1006, [](SceneApplicationManager& m, int id) { return m.getIntOptionPointer(id, "x") == nullptr; }},
        {"float pointer", 1007,
         [](SceneApplicationManager& m, int id) { return m.getFloatOptionPointer(id, "x") == nullptr; }},
    };
    for (const Getter& g : getters) {
        SCOPED_TRACE(g.what);
        // Taken anew in each round, since every getter adds a group. Each row has an id of its
        // own, because a repeated id would be found and the count would not grow.
        const int before = manager.preferenceGroups.count;
        EXPECT_TRUE(g.answersDefault(manager, g.id));
        EXPECT_EQ(manager.preferenceGroups.count, before + 1);
        // A new group is appended, so the last one must carry the id just asked for.
        EXPECT_EQ(manager.preferenceGroups.last()->groupId, g.id);
        // A known group without the item answers the same, and makes nothing.
        EXPECT_TRUE(g.answersDefault(manager, 100000));
        EXPECT_EQ(manager.preferenceGroups.count, before + 1);
    }

    // Names match exactly.
    EXPECT_EQ(manager.getFloatOption(100000, "import scale factor"), 0.0f);
    EXPECT_EQ(manager.getFloatOption(100000, "Import Scale Factor "), 0.0f);
    EXPECT_EQ(manager.getIntOption(100120, "Segments"), 0);
}

// The text is looked up from the index at each call, so writing the index through the pointer is
// enough to change it.
TEST_F(PreferenceTree, ChoiceTextFollowsTheChosenIndex)
{
    EXPECT_STREQ(manager.getChoiceOptionText(191, "File Format").cStr(), "tnb");
    int* index = manager.getIntOptionPointer(191, "File Format");
    ASSERT_NE(index, nullptr);
    *index = 8;
    // Index 8 still has a text and 9 has none, so the list runs from 0 to 8. An index outside it,
    // above or below, gives an empty text and is never used to read the list.
    EXPECT_STREQ(manager.getChoiceOptionText(191, "File Format").cStr(), "pov");
    *index = 9;
    EXPECT_STREQ(manager.getChoiceOptionText(191, "File Format").cStr(), "");
    *index = -1;
    EXPECT_STREQ(manager.getChoiceOptionText(191, "File Format").cStr(), "");
    // A command choice has no texts of its own.
    EXPECT_STREQ(manager.getChoiceOptionText(197, "File Format").cStr(), "");
    // The index of a command choice can still be read as an int, even though it has no text to
    // show.
    EXPECT_EQ(manager.getIntOption(197, "File Format"), 0);
}

// Fills a new group with items that a well-formed tree would not hold, such as a null item,
// repeated and empty names, and indexes outside their lists. It then reads them through the
// matching getters, and after that through every getter.
TEST_F(PreferenceTree, HostileGroupContentsNeverBreakTheGetters)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Id 5000 is unknown, so this call makes the group, the only one the test adds.
    PrefGroup* hostile = manager.getPrefGroup(5000);
    GrowArray<GrowString> two;
    two.append(GrowString("A"));
    two.append(GrowString("B"));
    GrowArray<int> ids;
    ids.append(100000);
    float nanColour[3] = {nan, nan, nan};
    // Put first, so each lookup by name has to step over it before it reaches a real item.
    hostile->addItem(nullptr);
    hostile->addItem(new OptionsValue(7, GrowString("Count")));
    // Same name as the item before it but another value, 99 against 7, so the lookup shows which
    // of the two it takes.
    hostile->addItem(new OptionsValue(99, GrowString("Count")));
    hostile->addItem(new OptionsValue(true, GrowString("")));
    hostile->addItem(new OptionsValue(nan, GrowString("Ratio")));
    // Index 7 in a list of two texts; the next item has -3. The constructors keep such indexes as
    // given, and the text lookup has to deal with them.
    hostile->addItem(new OptionsValue(7, two, GrowString("High")));
    hostile->addItem(new OptionsValue(-3, two, GrowString("Low")));
    hostile->addItem(new OptionsValue(1, two, GrowString("Good")));
    hostile->addItem(new OptionsValue(GrowString("hello"), GrowString("Text"), OptionsValue::TypeString));
    hostile->addItem(new OptionsValue(GrowString("/x/y"), GrowString("File"), OptionsValue::TypeFileName));
    hostile->addItem(new OptionsValue(nanColour, GrowString("Colour"), false));
    hostile->addItem(new OptionsValue(190, GrowString("Go"), GrowString("Button"), false));
    hostile->addItem(new OptionsValue(Point3D(1.0f, 2.0f, 3.0f), GrowString("Point")));
    // Index 5 in a list that holds a single command id.
    hostile->addItem(new OptionsValue(5, ids, GrowString("Formats")));
    // The cast selects the constructor that binds to an int variable. With no variable given, the
    // item falls back on storage of its own, as the write through its pointer below shows.
    hostile->addItem(new OptionsValue(static_cast<int*>(nullptr), GrowString("Unbound")));
    hostile->addItem(new OptionsValue(static_cast<GrowString*>(nullptr), GrowString("Unbound Text"), OptionsValue::TypeString));
    // A name of 5000 characters, to be found again only by its full length.
    hostile->addItem(new OptionsValue(1, GrowString(std::string(5000, 'n').c_str())));

    // The values the items hold, read through the getter of their kind.
    EXPECT_EQ(manager.getIntOption(5000, "Count"), 7) << "the first of repeated names";
    EXPECT_TRUE(manager.getBoolOption(5000, "")) << "an empty name is a name";
    // A null name is treated like the empty one, so it finds the same item.
    EXPECT_TRUE(manager.getBoolOption(5000, nullptr));
    EXPECT_TRUE(std::isnan(manager.getFloatOption(5000, "Ratio"))) << "the getter hands on what the item holds";
    // The index comes back as stored, without clamping; only the text lookup on the next line
    // checks it against the list.
    EXPECT_EQ(manager.getIntOption(5000, "High"), 7);
    EXPECT_STREQ(manager.getChoiceOptionText(5000, "High").cStr(), "");
    EXPECT_STREQ(manager.getChoiceOptionText(5000, "Low").cStr(), "");
    EXPECT_STREQ(manager.getChoiceOptionText(5000, "Good").cStr(), "B");
    EXPECT_STREQ(manager.getChoiceOptionText(5000, "Formats").cStr(), "");
    EXPECT_STREQ(manager.getStringOption(5000, "Text").cStr(), "hello");
    EXPECT_STREQ(manager.getStringOption(5000, "File").cStr(), "/x/y");
    EXPECT_STREQ(manager.getStringOption(5000, "Unbound Text").cStr(), "");
    EXPECT_EQ(manager.getIntOption(5000, "Unbound"), 0);
    *manager.getIntOptionPointer(5000, "Unbound") = 4; // its own cell, not a null variable
    EXPECT_EQ(manager.getIntOption(5000, "Unbound"), 4);
    EXPECT_EQ(manager.getIntOption(5000, std::string(5000, 'n').c_str()), 1);
    // One character short of the stored name gives 0, so names are compared to their end and no
    // prefix is accepted.
    EXPECT_EQ(manager.getIntOption(5000, std::string(4999, 'n').c_str()), 0);

    // Every getter on every item, of whatever kind: the text getters answer "" for an
    // item that holds no text of that kind, and nothing reads outside an item.
    const char* names[] = {"Count", "", "Ratio", "High", "Low", "Good", "Text", "File", "Colour", "Button",
                           "Point", "Formats", "Unbound", "Unbound Text", "Missing"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string n = name;
        // "Unbound Text" counts as holding text although its text is empty, because its kind is a
        // string.
        const bool holdsText = n == "Text" || n == "File" || n == "Unbound Text";
        const bool holdsChoice = n == "Good";
        const GrowString text = manager.getStringOption(5000, name);
        // Items with text of their own had their exact values checked above; here only the others
        // are held to the empty answer.
        if (!holdsText) {
            EXPECT_STREQ(text.cStr(), "");
        }
        const GrowString choice = manager.getChoiceOptionText(5000, name);
        if (!holdsChoice) {
            EXPECT_STREQ(choice.cStr(), "");
        }
        (void)manager.getIntOption(5000, name);
        (void)manager.getBoolOption(5000, name);
        (void)manager.getFloatOption(5000, name);
        // "Missing" is the one name in the list without an item, so it alone must give null
        // pointers.
        const bool present = n != "Missing";
        // A pointer is handed out for any item that exists, whatever its kind. The caller has to
        // know the kind, since a non-null answer does not mean that the item holds an int.
        int* i = manager.getIntOptionPointer(5000, name);
        float* f = manager.getFloatOptionPointer(5000, name);
        bool* b = manager.getBoolOptionPointer(5000, name);
        EXPECT_EQ(i != nullptr, present);
        EXPECT_EQ(f != nullptr, present);
        EXPECT_EQ(b != nullptr, present);
        if (present) {
            // Writing through a pointer of another kind stays inside the item.
            *i = *i;
            *f = *f;
            *b = *b;
        }
    }
    // The y of the point is still 2 after its storage was written through pointers of three other
    // kinds, each putting back what it had read.
    EXPECT_EQ(manager.getOption(5000, "Point")->pointValue().y, 2.0f);
    // 61 built groups and this one. Asking for "Missing" added none, because its group was already
    // there.
    EXPECT_EQ(manager.preferenceGroups.count, 62) << "only the hostile group was added";
}
