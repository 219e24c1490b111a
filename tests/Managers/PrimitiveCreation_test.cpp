// The primitive creation commands 102-109 through the dispatcher, on the preference tree's
// own groups (no preference file): what each builds, its selection and undo step, the
// re-creation after an option change, and refused builds.
#include "Base/OptionsValue.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"

#include "support/DispatchScene.h"
#include "support/MeshAssertions.h"
#include "support/MeshInvariants.h"
#include "support/DispatchTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Sends numeric commands through a dispatcher and checks the scene's object list, selection and
// undo count after each. Tests of an option change write the value into the preference tree first
// and then send 100051, so the value must be in place before the command runs. The tree exists
// only between SetUp and TearDown, and the window callback that leads back into the dispatcher is
// connected for the same span. Tests that build from scratch several times reset the scene per
// case, so counts such as one object or one undo step hold for that case alone.
class Primitives : public ::testing::Test {
protected:
    DispatchScene scene;

    void SetUp() override
    {
        scene.application.buildPreferences();
        // The options window's sends come back into the dispatcher, as in the program.
        scene.window.onSend = [this](int id, const char* text) {
            scene.commands.commandDispatch(id, text, 0, 0, 0);
        };
        // Drops what the setup itself logged, so a status line read later comes from the test's
        // own commands.
        scene.window.log.clear();
    }
    void TearDown() override
    {
        // The callback is removed before the tree is freed, so a send during the teardown cannot
        // reach the dispatcher while options are going away.
        scene.window.onSend = nullptr;
        freePreferenceTree(scene.application);
    }

    void run(int id) { scene.commands.commandDispatch(id, "", 0, 0, 0); }
    int steps() const { return scene.commands.editHistory->undoStack.count; }
    std::string lastStatus() const { return lastStatusLine(scene.window); }
    // A missing item is reported by group and name, but null is still returned, because gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    OptionsValue* option(int group, const char* name)
    {
        OptionsValue* item = scene.application.getOption(group, name);
        EXPECT_NE(item, nullptr) << group << " " << name;
        return item;
    }
    // Indexes the list only when it holds exactly one object. Any other count records a failure
    // and gives null, so callers assert on the result before using it.
    Shape* only()
    {
        EXPECT_EQ(scene.objects.objects.count, 1);
        return scene.objects.objects.count == 1 ? scene.objects.objects[0] : nullptr;
    }
};

struct Box3 {
    float minX, minY, minZ, maxX, maxY, maxZ;
};

Box3 boundsOf(const Shape& shape)
{
    // The box starts inside out, so the first vertex sets both limits. A shape without vertices
    // returns it unchanged, with each minimum above its maximum.
    Box3 b{1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
    for (const Vertex* v : shape.vertices) {
        // fmin and fmax return the other operand when one is NaN, so a NaN coordinate does not
        // move the box.
        b.minX = std::fmin(b.minX, v->x), b.maxX = std::fmax(b.maxX, v->x);
        b.minY = std::fmin(b.minY, v->y), b.maxY = std::fmax(b.maxY, v->y);
        b.minZ = std::fmin(b.minZ, v->z), b.maxZ = std::fmax(b.maxZ, v->z);
    }
    return b;
}

} // namespace

TEST_F(Primitives, EachCommandBuildsItsDefaultPrimitiveSelectedInObjectMode)
{
    struct Case {
        int id;
        const char* name;
        int vertices, edges, faces;
        Box3 box;
    };
    // The counts follow from the sections. The sphere, with 12 around and 6 in height, has 5 rings
    // of 12 plus 2 poles = 62 vertices, 12 * 6 = 72 faces and 60 + 72 = 132 edges. The five-point
    // circle starts at x = 1, so its lowest x is cos 144° = -0.809 and its z limits are ±sin 72° =
    // ±0.951.
    const Case cases[] = {
        {102, "Line Segment", 5, 5, 0, {-0.809017f, 0, -0.951057f, 1, 0, 0.951057f}},
        {103, "Cone", 13, 24, 13, {-1, 0, -1, 1, 2, 1}},
        {104, "Torus", 100, 200, 100, {NAN, 0, 0, 0, 0, 0}}, // ten steps miss the extremes
        {105, "Sphere", 62, 132, 72, {-1, 0, -1, 1, 2, 1}},
        {106, "Line Segment", 21, 20, 0, {-1, 0, -1, 1, 1, 1}},
        {107, "Grid", 4, 4, 1, {-0.5f, 0, -0.5f, 0.5f, 0, 0.5f}},
        {108, "Cube", 8, 12, 6, {-0.5f, 0, -0.5f, 0.5f, 1, 0.5f}},
        {109, "Cylinder", 60, 108, 50, {-1, 0, -1, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + std::to_string(c.id));
        scene.reset();
        // Starting outside object mode makes the later check for mode 4 prove that the creation
        // switched it.
        scene.selection.setSelectionMode(2);
        run(c.id);
        Shape* shape = only();
        ASSERT_NE(shape, nullptr);
        EXPECT_STREQ(shape->name.cStr(), c.name);
        EXPECT_EQ(shape->vertices.count, c.vertices);
        EXPECT_EQ(shape->edges.count, c.edges);
        EXPECT_EQ(shape->faces.count, c.faces);
        EXPECT_MESH_VALID(*shape);
        EXPECT_EQ(scene.selection.selectionMode, 4);
        ASSERT_EQ(scene.selection.selectedObjects.count, 1);
        EXPECT_EQ(scene.selection.selectedObjects[0], shape);
        EXPECT_EQ(steps(), 1);
        Box3 b = boundsOf(*shape);
        const float tol = 1e-3f;
        // A NaN minX marks a case without an expected box. It has to be caught here, since each
        // comparison with NaN fails; the counts and the mesh were already checked.
        if (std::isnan(c.box.minX))
            continue;
        EXPECT_NEAR(b.minX, c.box.minX, tol);
        EXPECT_NEAR(b.minY, c.box.minY, tol);
        EXPECT_NEAR(b.minZ, c.box.minZ, tol);
        EXPECT_NEAR(b.maxX, c.box.maxX, tol);
        EXPECT_NEAR(b.maxY, c.box.maxY, tol);
        EXPECT_NEAR(b.maxZ, c.box.maxZ, tol);
    }
}

TEST_F(Primitives, CubeUndoAndRedoMoveTheSameObject)
{
    run(108);
    Shape* cube = only();
    ASSERT_NE(cube, nullptr);
    run(68);
    EXPECT_EQ(scene.objects.allShapes.count, 0);
    run(69);
    // Compares addresses: Redo must bring back the same object, not an equal new one.
    EXPECT_EQ(only(), cube);
    EXPECT_MESH_VALID(*cube);
}

TEST_F(Primitives, TwoCylindersInARowLeaveTheSecondAloneSelected)
{
    run(109);
    run(109);
    ASSERT_EQ(scene.objects.objects.count, 2);
    ASSERT_EQ(scene.selection.selectedObjects.count, 1);
    EXPECT_EQ(scene.selection.selectedObjects[0], scene.objects.objects[1]);
    // The object's own flag must agree with the selection list checked above.
    EXPECT_FALSE(scene.objects.objects[0]->isSelected());
}

TEST_F(Primitives, AChangedCubeValueReplacesTheCubeEachTime)
{
    run(108);
    // Read after the creation, so the total at the end counts the two replacements alone: 1
    // before, 3 after.
    const int before = steps();
    // The second width shows that a cube which is itself a replacement can be replaced again.
    for (float width : {3.0f, 5.0f}) {
        SCOPED_TRACE(width);
        option(164, "Width")->setFloat(width);
        run(100051);
        Shape* cube = only();
        ASSERT_NE(cube, nullptr);
        Box3 b = boundsOf(*cube);
        EXPECT_FLOAT_EQ(b.maxX - b.minX, width);
        ASSERT_EQ(scene.selection.selectedObjects.count, 1);
        EXPECT_EQ(scene.selection.selectedObjects[0], cube);
        EXPECT_MESH_VALID(*cube);
    }
    EXPECT_EQ(steps(), before + 2);
}

// Opening a primitive's or a tool's options window is not a command to repeat: after Cube
// and "Cube Options" a typed width remakes the cube, and Repeat makes another cube.
TEST_F(Primitives, AnOptionsWindowLeavesTheCreationAsTheCommandToRepeat)
{
    const float width = option(164, "Width")->floatValue();
    for (int optionsId : {164, 218}) {
        SCOPED_TRACE(optionsId);
        scene.reset();
        run(108);
        run(optionsId);
        // The re-creation and the Repeat below both depend on this value still naming the Cube
        // command.
        EXPECT_EQ(scene.commands.lastRepeatableCommand, 108);
        option(164, "Width")->setFloat(4.0f);
        run(100051);
        Shape* cube = only();
        ASSERT_NE(cube, nullptr);
        const Box3 b = boundsOf(*cube);
        EXPECT_FLOAT_EQ(b.maxX - b.minX, 4.0f);
        run(181);
        EXPECT_EQ(scene.objects.objects.count, 2) << "Repeat made a second cube";
        // Puts the default width back, so in the next pass 4.0 is again a real change from the
        // cube first built.
        option(164, "Width")->setFloat(width);
    }
}

TEST_F(Primitives, AChangeAfterAClickOnAnotherObjectReplacesThatObject)
{
    Shape* other = scene.addCube();
    other->name = "Other";
    run(108);
    // Exactly one object may be selected when the change arrives; with two selected nothing is
    // remade.
    scene.selection.deselectAll();
    scene.selectObject(other);
    option(164, "Depth")->setFloat(2.0f);
    run(100051);
    // Still two objects: the first cube stays and the new one takes the place of the selected
    // object, which the command had not made.
    ASSERT_EQ(scene.objects.objects.count, 2);
    EXPECT_FALSE(scene.objects.objects.contains(other));
    // The replaced object comes back with Undo.
    run(68);
    EXPECT_TRUE(scene.objects.objects.contains(other));
}

TEST_F(Primitives, ChangesThatMustNotRemakeAnything)
{
    struct Case {
        const char* label;
        int changeId;
        bool twoSelected;
        bool sphereSince;
    };
    const Case cases[] = {
        {"two selected", 100051, true, false},
        {"Sphere ran since", 100051, false, true},
        {"extrusion options", 100068, false, false},
        {"path extrusion options", 100069, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        scene.reset();
        run(108);
        if (c.sphereSince) {
            // Sphere is now the last creation, so a change to the cube's options no longer
            // concerns it.
            run(105);
        }
        if (c.twoSelected) {
            Shape* cube = only();
            Shape* other = scene.addCube();
            cube->setSelected(true);
            other->setSelected(true);
            // The flags were set directly on the shapes, so the selection manager has to be told
            // before the command looks at the selection.
            scene.selection.notifySelectionChanged(true);
        }
        // Kept to compare by address as well as by count, since a remade cube would leave the
        // count the same.
        GrowArray<Shape*> before(scene.objects.allShapes);
        const int stepsBefore = steps();
        scene.window.log.clear();
        run(c.changeId);
        EXPECT_EQ(scene.objects.allShapes.count, before.count);
        for (Shape* s : before)
            EXPECT_TRUE(scene.objects.allShapes.contains(s));
        EXPECT_EQ(steps(), stepsBefore);
    }
}

TEST_F(Primitives, WithoutAPreferenceFileTheCommandsReadTheirDefaults)
{
    // One double serves both tables; the whole numbers used here convert to int and float exactly.
    struct Case {
        int group;
        const char* item;
        double value;
    };
    const Case floats[] = {{164, "Width", 1.0},        {166, "Radius", 1.0},  {176, "Height", 0.0},
                           {167, "Top Radius", 0.0},   {167, "Height", 2.0},  {169, "Degrees", 1.0},
                           {169, "Merge Tolerance", 1.0}};
    const Case ints[] = {{164, "Depth Sections", 1}, {166, "Sections", 12}, {166, "Height Sections", 6},
                         {176, "Height Sections", 0}, {169, "Sections", 1}, {169, "Axis", 1}};
    for (const Case& c : floats)
        EXPECT_FLOAT_EQ(scene.application.getFloatOption(c.group, c.item), float(c.value)) << c.group << c.item;
    for (const Case& c : ints)
        EXPECT_EQ(scene.application.getIntOption(c.group, c.item), int(c.value)) << c.group << c.item;
}

TEST_F(Primitives, ARefusedBuildAddsNothingAndSaysSo)
{
    struct Case {
        const char* label;
        int id, group;
        const char* item;
        bool isFloat;
        double value;
        const char* message;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 2e9 is below the int limit of 2147483647, so the cast is defined and the build itself has to
    // refuse the size.
    const Case cases[] = {
        {"NaN width", 108, 164, "Width", true, nan, "Cube could not be built from its options"},
        {"huge height sections", 108, 164, "Height Sections", false, 2e9, "Cube could not be built from its options"},
        {"infinite radius", 105, 166, "Radius", true, INFINITY, "Sphere could not be built from its options"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        scene.reset();
        // Gives the refused build an existing object and selection that it could disturb.
        Shape* kept = scene.addCube();
        scene.selectObject(kept);
        const int stepsBefore = steps();
        // A free shape in the pool, so the refused build takes one without a new batch.
        (new Shape)->recycle();
        // Taken after the recycle above; a refused shape that was not given back would leave the
        // count one lower.
        const int freeShapes = Shape::shapePool.freeCount();
        OptionsValue* item = option(c.group, c.item);
        ASSERT_NE(item, nullptr);
        // Restored straight after the command. Otherwise the NaN width of the first case would
        // still be there in the second, which would then be refused for the wrong reason.
        const double saved = c.isFloat ? double(item->floatValue()) : double(item->intValue());
        auto set = [&](double value) {
            if (c.isFloat)
                item->setFloat(float(value));
            else
                item->setInt(int(value));
        };
        set(c.value);
        run(c.id);
        set(saved);

        EXPECT_EQ(lastStatus(), c.message);
        EXPECT_EQ(scene.objects.allShapes.count, 1);
        EXPECT_EQ(steps(), stepsBefore);
        EXPECT_FALSE(scene.commands.isModified());
        ASSERT_EQ(scene.selection.selectedObjects.count, 1);
        EXPECT_EQ(scene.selection.selectedObjects[0], kept);
        EXPECT_EQ(Shape::shapePool.freeCount(), freeShapes) << "the refused shape went back to its pool";
    }
}

TEST_F(Primitives, ARefusedReCreationPutsTheOldObjectBackSelected)
{
    run(108);
    Shape* cube = only();
    ASSERT_NE(cube, nullptr);
    const int stepsBefore = steps();
    option(164, "Width")->setFloat(std::numeric_limits<float>::quiet_NaN());

    run(100051);

    // The same address as before, so the old cube itself is back and not a rebuilt copy.
    EXPECT_EQ(only(), cube);
    ASSERT_EQ(scene.selection.selectedObjects.count, 1);
    EXPECT_EQ(scene.selection.selectedObjects[0], cube);
    EXPECT_EQ(lastStatus(), "Cube could not be built from its options");
    EXPECT_EQ(steps(), stepsBefore);
    // An entry left here would let Redo replay the refused attempt.
    EXPECT_TRUE(scene.commands.editHistory->redoStack.count == 0);
    EXPECT_MESH_VALID(*cube);
    // The history still works on the creation.
    run(68);
    EXPECT_EQ(scene.objects.allShapes.count, 0);
    run(69);
    EXPECT_EQ(only(), cube);
}
