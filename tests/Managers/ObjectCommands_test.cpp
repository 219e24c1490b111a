// The object commands through the dispatcher: Array, Instance, De-Instantiate, Add Light,
// Lathe, Extrusion, Path Extrusion and Recreate UVs, their refusals and their undo steps.
#include "Base/Face.h"
#include "Base/OptionsValue.h"
#include "Managers/UndoManager.h"
#include "Shapes/BoxGrid.h"
#include "Shapes/DrawnPrimitives.h"
#include "Shapes/Light.h"
#include "Shapes/PrimitiveConstruction.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"
#include "Shapes/TextureProxy.h"

#include "support/DispatchScene.h"
#include "support/MeshAssertions.h"
#include "support/MeshInvariants.h"
#include "support/DispatchTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each test dispatches a command by number and then reads the results from the scene lists, the
// selection, the undo stack and the status line. GoogleTest builds a new fixture object for each
// test, so scenes are not shared between tests. Inside one test the scene carries over from
// command to command unless the test resets it.
class ObjectCommands : public ::testing::Test {
public:
    // Public: the refusal table's set-up functions take the fixture as an argument.
    DispatchScene scene;

    void SetUp() override
    {
        // The lathe tests look up options by name, so the preference tree has to exist before a
        // test body starts. The log is emptied afterwards so that set-up output cannot be taken
        // for a command's message.
        scene.application.buildPreferences();
        scene.window.log.clear();
    }
    // The tree built in SetUp is freed here, which keeps build and free paired for each test.
    void TearDown() override { freePreferenceTree(scene.application); }

    void run(int id) { scene.commands.commandDispatch(id, "", 0, 0, 0); }
    // Counts the recorded undo steps. Zero after a command means it left nothing to undo, and one
    // means all its changes were grouped together.
    int steps() const { return scene.commands.editHistory->undoStack.count; }
    std::string lastStatus() const { return lastStatusLine(scene.window); }
    // Replaces the whole selection in mode 4 and sends the notification once, after the last
    // object is marked. An empty list is valid and leaves nothing selected, which several refusal
    // cases rely on.
    void select(std::initializer_list<Shape*> list)
    {
        scene.selection.setSelectionMode(4);
        scene.selection.deselectAll();
        for (Shape* s : list)
            s->setSelected(true);
        scene.selection.notifySelectionChanged(true);
    }
    // Refreshes the shape before the scene receives it, and returns the same pointer so that a
    // test can build and add in one expression.
    Shape* addShape(Shape* shape)
    {
        shape->refresh(true, true, -1);
        scene.objects.addShape(shape);
        return shape;
    }
    // A polyline through the points, as an object of the scene.
    Shape* addPolyline(std::vector<Point3D> points)
    {
        // The list holds addresses into the by-value vector, so these pointers are good only until
        // this function returns. The Lineseg is therefore constructed here, while the points still
        // exist.
        GrowArray<Point3D*> list;
        for (Point3D& p : points)
            list.append(&p);
        return addShape(new Lineseg(list, 1));
    }
    Shape* addOneVertexObject()
    {
        // A shape with one vertex and no faces gives the lathe nothing to turn into a surface. The
        // name matters, because the refusal message quotes it.
        Shape* dot = new Shape;
        PrimitiveBuild::addVertex(*dot, 2.0f, 0.0f, 0.0f);
        dot->name = "Dot";
        scene.objects.addShape(dot);
        return dot;
    }
    bool allSelected(std::initializer_list<Shape*> list) const
    {
        // Copies the braced list into a GrowArray so that both overloads share one comparison.
        GrowArray<Shape*> l;
        for (Shape* s : list)
            l.append(s);
        return allSelected(l);
    }
    bool allSelected(const GrowArray<Shape*>& list) const
    {
        // Equal counts plus membership of each listed shape make the two sets equal, as long as
        // the list has no duplicates. The order of selection plays no part.
        if (scene.selection.selectedObjects.count != list.count)
            return false;
        for (Shape* s : list)
            if (!scene.selection.selectedObjects.contains(s))
                return false;
        return true;
    }
    GrowArray<Shape*> newSince(const GrowArray<Shape*>& before) const
    {
        // Shapes are compared by address, so an object that was removed and put back is not
        // counted as new. The result keeps the order of allShapes, which lets the array test match
        // entry i with vertex i.
        GrowArray<Shape*> out;
        for (Shape* s : scene.objects.allShapes)
            if (!before.contains(s))
                out.append(s);
        return out;
    }
};

// Every face of a closed convex mesh faces away from its centre.
bool facesOut(const Shape& shape)
{
    // The average of the vertices serves as the centre. For a closed convex mesh it lies inside,
    // which is what gives the sign test below its meaning.
    Point3D c(0, 0, 0);
    for (const Vertex* v : shape.vertices)
        c.set(c.x + v->x, c.y + v->y, c.z + v->z);
    const float n = float(shape.vertices.count);
    c.set(c.x / n, c.y / n, c.z / n);
    // The first three corners give the face normal by cross product. With the centre at the
    // origin, corners (1,-1,-1), (1,1,-1), (1,1,1) give edges (0,2,0) and (0,2,2) and the normal
    // (4,0,0). Its dot product with the first corner is 4, so the face looks outwards; the reverse
    // winding gives -4.
    for (const Face* f : shape.faces) {
        const Vertex* a = f->corners[0].vertex;
        const Vertex* b = f->corners[1].vertex;
        const Vertex* d = f->corners[2].vertex;
        const float ux = b->x - a->x, uy = b->y - a->y, uz = b->z - a->z;
        const float vx = d->x - a->x, vy = d->y - a->y, vz = d->z - a->z;
        const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        // Zero fails as well, so a face whose first three corners lie on one line is reported
        // instead of being passed over.
        if (nx * (a->x - c.x) + ny * (a->y - c.y) + nz * (a->z - c.z) <= 0)
            return false;
    }
    return true;
}

} // namespace

// Runs each refused command on a newly reset scene and compares the state before and after. A
// refusal has to produce its exact message and leave the shapes, undo stack, change flags,
// selection count and the cube's texture coordinates as they were.
TEST_F(ObjectCommands, RefusalsChangeNothingAndSayWhy)
{
    // One row of the table: arrange prepares the selection, id is the command to dispatch, and
    // message is the full status text expected. The label appears in the failure trace.
    struct Case {
        const char* label;
        int id;
        // Sets up the selection on a scene holding a cube and an instance of it.
        std::function<void(ObjectCommands&, Shape* cube, Shape* instance)> arrange;
        const char* message;
    };
    const Case cases[] = {
        {"Array of one object", 2, [](ObjectCommands& t, Shape* cube, Shape*) { t.select({cube}); },
         "You must select exactly two objects to create an array"},
        {"Instance outside object mode", 3,
         [](ObjectCommands& t, Shape* cube, Shape*) {
             // The select helper would switch to mode 4, so this case sets mode 2 itself and marks
             // a face instead of an object.
             t.scene.selection.setSelectionMode(2);
             cube->faces[0]->setSelected(true);
             t.scene.selection.notifySelectionChanged(true);
         },
         "You must select at least one object in object selection mode to create an instance"},
        {"De-Instantiate of nothing", 85, [](ObjectCommands& t, Shape*, Shape*) { t.select({}); },
         "You must select at least one instance object to de-instantiate"},
        {"De-Instantiate of plain shapes", 85, [](ObjectCommands& t, Shape* cube, Shape*) { t.select({cube}); },
         "You must select at least one instance object to de-instantiate"},
        {"Lathe of nothing", 110, [](ObjectCommands& t, Shape*, Shape*) { t.select({}); },
         "You must select at least one object to lathe"},
        {"Extrusion of nothing", 111, [](ObjectCommands& t, Shape*, Shape*) { t.select({}); },
         "You must select at least one object to extrude"},
        {"Path Extrusion of one", 112, [](ObjectCommands& t, Shape* cube, Shape*) { t.select({cube}); },
         "You must select exactly two objects to create a path extrusion"},
        {"Path Extrusion of a closed profile", 112,
         [](ObjectCommands& t, Shape* cube, Shape* instance) { t.select({cube, instance}); },
         "Invalid geometry for path extrusion. Make sure the source object is not a closed surface and that the "
         "path object contains no faces."},
        {"Lathe of one vertex", 110,
         [](ObjectCommands& t, Shape*, Shape*) { t.select({t.addOneVertexObject()}); },
         "Lathe Object could not be built from \"Dot\""},
        {"Recreate UVs of nothing", 248, [](ObjectCommands& t, Shape*, Shape*) { t.select({}); },
         "You must select at least one object or face to recreate UVs"},
        {"LSCM of a closed mesh without seams", 278, [](ObjectCommands& t, Shape* cube, Shape*) { t.select({cube}); },
         "You cannot create UVs using LSCM unwrapping unless some edges have only one face attached or are "
         "marked as texture seams"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Resetting for each row keeps one case's selection and added objects, such as the
        // one-vertex shape, out of the next.
        scene.reset();
        Shape* cube = scene.addCube();
        Shape* instance = new ShapeInstance(cube, false);
        instance->pivot().set(3, 0, 0);
        scene.objects.addShape(instance);
        c.arrange(*this, cube, instance);
        // The snapshots are taken after arrange because a case may add an object of its own. Taken
        // earlier, they would blame the command for the shape called Dot.
        GrowArray<Shape*> before(scene.objects.allShapes);
        GrowArray<Shape*> selected(scene.selection.selectedObjects);
        std::vector<float> uvs;
        for (Face* f : cube->faces)
            for (const FaceCorner& k : f->corners)
                uvs.push_back(k.u), uvs.push_back(k.v);
        // Clearing the log after the arrangement means the status read below has to come from the
        // command itself.
        scene.window.log.clear();

        run(c.id);

        EXPECT_EQ(lastStatus(), c.message);
        // The count alone would miss one shape being swapped for another, so the next check also
        // asks that no unknown address has appeared.
        EXPECT_EQ(scene.objects.allShapes.count, before.count);
        EXPECT_TRUE(newSince(before).count == 0);
        EXPECT_EQ(steps(), 0);
        EXPECT_FALSE(scene.commands.isModified());
        EXPECT_FALSE(scene.objects.sceneChanged());
        EXPECT_EQ(scene.selection.selectedObjects.count, selected.count);
        std::vector<float> after;
        for (Face* f : cube->faces)
            for (const FaceCorner& k : f->corners)
                after.push_back(k.u), after.push_back(k.v);
        // The coordinates are compared exactly, without a tolerance, since a refused command
        // should not have written to them at all.
        EXPECT_EQ(after, uvs);
        EXPECT_MESH_VALID(*cube);
    }
}

TEST_F(ObjectCommands, ArrayPutsOneSelectedInstanceOnEachBaseVertexOfThePattern)
{
    Shape* cube = scene.addCube();
    Shape* pattern = addShape(new Grid(2, 1, 0, 4.0f, 2.0f, 0.0f));
    // Subdividing gives the displayed mesh more vertices than the base mesh. The assertion below
    // proves that the two counts differ; otherwise the test could not tell which of them the
    // command used.
    pattern->subdivide();
    ASSERT_GT(pattern->displayLevelMesh()->vertices.count, pattern->vertices.count);
    select({cube, pattern});
    GrowArray<Shape*> before(scene.objects.allShapes);

    run(2);

    GrowArray<Shape*> made = newSince(before);
    // Asserted before the loop because the loop indexes made and the pattern's vertices together.
    // Instance i is expected on base vertex i, so creation order has to follow vertex order.
    ASSERT_EQ(made.count, pattern->vertices.count);
    for (int i = 0; i < made.count; i++) {
        ASSERT_EQ(made[i]->shapeKind(), 2);
        EXPECT_EQ(static_cast<ShapeInstance*>(made[i])->master, cube);
        EXPECT_FLOAT_EQ(made[i]->pivot().x, pattern->vertices[i]->x);
        EXPECT_FLOAT_EQ(made[i]->pivot().z, pattern->vertices[i]->z);
    }
    EXPECT_TRUE(allSelected(made));
    EXPECT_EQ(steps(), 1);
    // The bounds are refitted to what the scene now holds.
    const Point3D min = scene.objects.modelBoundsMin, max = scene.objects.modelBoundsMax;
    // The bounds left by the command were copied above. Recomputing them here and finding the same
    // values shows that the command had already brought them up to date.
    scene.objects.updateBounds();
    EXPECT_FLOAT_EQ(min.x, scene.objects.modelBoundsMin.x);
    EXPECT_FLOAT_EQ(max.x, scene.objects.modelBoundsMax.x);
    EXPECT_FLOAT_EQ(max.y, scene.objects.modelBoundsMax.y);

    // Command 68 undoes and 69 redoes. After the undo just the cube and the pattern remain, and
    // the redo brings back as many instances as were made the first time.
    run(68);
    EXPECT_EQ(scene.objects.allShapes.count, 2);
    run(69);
    EXPECT_EQ(newSince(before).count, made.count);
}

TEST_F(ObjectCommands, ArrayOverAPatternWithoutVerticesMakesNothingButAnnouncesTheSelection)
{
    Shape* cube = scene.addCube();
    ShapeInstance* instance = new ShapeInstance(cube, false);
    scene.objects.addShape(instance);
    // Two objects are selected, so the refusal for a wrong count does not apply. The instance
    // takes the second place, where the previous test had its grid. The command then ends with no
    // new shape, no undo step and both objects still selected.
    select({cube, instance});
    run(2);
    EXPECT_EQ(scene.objects.allShapes.count, 2);
    EXPECT_EQ(scene.selection.selectedObjects.count, 2);
    EXPECT_EQ(steps(), 0);
}

TEST_F(ObjectCommands, InstanceOfAnInstanceRefersToTheRealMasterAndMakesNoStep)
{
    Shape* cube = scene.addCube();
    ShapeInstance* first = new ShapeInstance(cube, false);
    scene.objects.addShape(first);
    // Selecting a plain shape together with an instance of it covers both sources in one run. The
    // new instances follow the two existing objects in the list, at indices 2 and 3.
    select({cube, first});
    run(3);
    ASSERT_EQ(scene.objects.objects.count, 4);
    Shape* a = scene.objects.objects[2];
    Shape* b = scene.objects.objects[3];
    ASSERT_EQ(a->shapeKind(), 2);
    ASSERT_EQ(b->shapeKind(), 2);
    EXPECT_EQ(static_cast<ShapeInstance*>(a)->master, cube);
    // The source of this one was itself an instance. Pointing to the cube and not to that instance
    // keeps references one level deep, so no chain of instances builds up.
    EXPECT_EQ(static_cast<ShapeInstance*>(b)->master, cube);
    EXPECT_TRUE(allSelected({a, b}));
    EXPECT_EQ(steps(), 0);
}

TEST_F(ObjectCommands, AddLightTwiceMakesTwoLightsAtTheOriginEachSelectedInTurn)
{
    // The flag is static and so outlives the fixture. Starting from false means the later check
    // for true can pass only if the command switched it on.
    Light::globalVisibility = false;
    run(192);
    ASSERT_EQ(scene.objects.lights.count, 1);
    Shape* first = scene.objects.lights[0];
    EXPECT_TRUE(first->isSelected());
    run(192);
    ASSERT_EQ(scene.objects.lights.count, 2);
    Shape* second = scene.objects.lights[1];
    // Adding the second light has to drop the first from the selection, not extend it. Both the
    // light's own flag and the selection list are checked.
    EXPECT_FALSE(first->isSelected());
    ASSERT_EQ(scene.selection.selectedObjects.count, 1);
    EXPECT_EQ(scene.selection.selectedObjects[0], second);
    for (Shape* light : scene.objects.lights) {
        EXPECT_FLOAT_EQ(light->vertices[0]->x, 0.0f);
        EXPECT_FLOAT_EQ(light->vertices[0]->y, 0.0f);
        EXPECT_FLOAT_EQ(light->vertices[0]->z, 0.0f);
    }
    EXPECT_TRUE(Light::globalVisibility);
    EXPECT_EQ(steps(), 0);
}

TEST_F(ObjectCommands, DeInstantiateReplacesOnlyTheInstanceAndUndoBringsTheSameOneBack)
{
    Shape* cube = scene.addCube();
    ShapeInstance* instance = new ShapeInstance(cube, false);
    instance->pivot().set(4, 1, 0);
    scene.objects.addShape(instance);
    // The master is selected along with its instance, to show that a plain shape in the selection
    // is left alone while the instance is replaced.
    select({cube, instance});
    GrowArray<Shape*> before(scene.objects.allShapes);

    run(85);

    GrowArray<Shape*> made = newSince(before);
    ASSERT_EQ(made.count, 1);
    Shape* copy = made[0];
    // Kind 1 is the plain copy, where instances report kind 2.
    EXPECT_EQ(copy->shapeKind(), 1);
    EXPECT_TRUE(scene.objects.objects.contains(cube));
    EXPECT_FALSE(scene.objects.objects.contains(instance));
    EXPECT_EQ(scene.objects.objects.count, 2);
    EXPECT_TRUE(allSelected({copy}));
    EXPECT_EQ(copy->vertices.count, cube->vertices.count);
    for (int i = 0; i < copy->vertices.count; i++) {
        // The instance has left the scene but is still read here, which works because the undo
        // history has to keep it alive. Its worldPoint maps each master vertex to where the
        // instance showed it, and the copy must hold those positions as its own.
        Point3D want = instance->worldPoint(*cube->vertices[i]);
        EXPECT_NEAR(copy->vertices[i]->x, want.x, 1e-5f);
        EXPECT_NEAR(copy->vertices[i]->y, want.y, 1e-5f);
        EXPECT_NEAR(copy->vertices[i]->z, want.z, 1e-5f);
    }
    EXPECT_FLOAT_EQ(copy->pivot().x, 4.0f);
    EXPECT_MESH_VALID(*copy);
    ASSERT_EQ(steps(), 1);

    // Two rounds of undo and redo exercise the handover in both directions more than once. The
    // same two addresses must return each time, so neither object may be freed while it is out of
    // the scene.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        run(68);
        EXPECT_TRUE(scene.objects.objects.contains(instance));
        EXPECT_FALSE(scene.objects.objects.contains(copy));
        // The recycling check runs only where the helper reports that recycled elements can be
        // detected.
        if (recycledElementsDetectable()) {
            EXPECT_FALSE(elementIsRecycled(instance));
            EXPECT_FALSE(elementIsRecycled(copy));
        }
        EXPECT_EQ(instance->master, cube);
        run(69);
        EXPECT_TRUE(scene.objects.objects.contains(copy));
        EXPECT_FALSE(scene.objects.objects.contains(instance));
        EXPECT_MESH_VALID(*copy);
    }
}

TEST_F(ObjectCommands, ACopyOfAMirroredInstanceFacesOut)
{
    Shape* cube = scene.addCube();
    ShapeInstance* instance = new ShapeInstance(cube, false);
    // The first diagonal entry turns x into -x, so the matrix has determinant -1 and reverses the
    // winding of each face. A copy that moved the vertices but kept the corner order would end up
    // with its faces looking inwards.
    const float mirrorX[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    instance->setScaleMatrix(mirrorX);
    instance->pivot().set(3, 0.5f, 0);
    instance->refreshTransform(true);
    scene.objects.addShape(instance);
    // Confirms that the master faces outwards to begin with, so a failure further down belongs to
    // the copy.
    ASSERT_TRUE(facesOut(*cube));
    select({instance});
    GrowArray<Shape*> before(scene.objects.allShapes);
    run(85);
    GrowArray<Shape*> made = newSince(before);
    ASSERT_EQ(made.count, 1);
    EXPECT_TRUE(facesOut(*made[0]));
    EXPECT_MESH_VALID(*made[0]);
}

TEST_F(ObjectCommands, ACopyOfASubdividedMasterShowsItsLevelsWhereTheInstanceStands)
{
    Shape* cube = scene.addCube();
    cube->subdivide();
    cube->subdivide();
    ShapeInstance* instance = new ShapeInstance(cube, false);
    // The pivot at x = 10 separates the copy from its master. The limit of 8 used below leaves two
    // units for the half of the shape that lies on the lower side of the pivot.
    instance->pivot().set(10, 0.5f, 0);
    instance->refreshTransform(true);
    scene.objects.addShape(instance);
    select({instance});
    GrowArray<Shape*> before(scene.objects.allShapes);
    run(85);
    GrowArray<Shape*> made = newSince(before);
    ASSERT_EQ(made.count, 1);
    InnerShape* shown = made[0]->displayLevelMesh();
    // Without this check an empty display mesh would pass, because the loop over its vertices
    // would never run.
    ASSERT_GT(shown->vertices.count, 0);
    for (const Vertex* v : shown->vertices)
        EXPECT_GT(v->x, 8.0f) << "a level vertex left on the master";
}

TEST_F(ObjectCommands, ExtrusionAndLatheOfThreeObjectsMakeThreeSelectedShapes)
{
    // Commands 110 and 111 go through the same checks: one new shape for each source, the new
    // shapes selected instead of the sources, and a single undo step for all three.
    for (int id : {110, 111}) {
        SCOPED_TRACE(id);
        scene.reset();
        // The options are set again in each round, after the scene reset, so that both commands
        // start from the same values.
        scene.application.getOption(169, "Merge Tolerance")->setFloat(0.01f);
        scene.application.getOption(169, "Degrees")->setFloat(360.0f);
        scene.application.getOption(169, "Sections")->setInt(4);
        Shape* a = addPolyline({Point3D(1, 0, 0), Point3D(1, 0, 1)});
        Shape* b = addPolyline({Point3D(2, 0, 0), Point3D(2, 0, 1)});
        Shape* c = addPolyline({Point3D(3, 0, 0), Point3D(3, 0, 1), Point3D(4, 0, 2)});
        select({a, b, c});
        GrowArray<Shape*> before(scene.objects.allShapes);
        run(id);
        GrowArray<Shape*> made = newSince(before);
        ASSERT_EQ(made.count, 3);
        EXPECT_TRUE(allSelected(made));
        for (Shape* s : made) {
            EXPECT_GT(s->faces.count, 0);
            EXPECT_MESH_VALID(*s);
        }
        EXPECT_EQ(steps(), 1);
    }
}

TEST_F(ObjectCommands, LatheEndpointsTurnAboutTheObjectsOwnEnds)
{
    // With this axis choice the shape turns about the line through its own end points. A full turn
    // in four sections moves each vertex by 90 degrees at a time.
    scene.application.getOption(169, "Axis")->setChoiceIndex(6);
    scene.application.getOption(169, "Degrees")->setFloat(360.0f);
    scene.application.getOption(169, "Sections")->setInt(4);
    scene.application.getOption(169, "Merge Tolerance")->setFloat(0.01f);
    // Ends on the line x = 5, z = 0; the middle vertex one unit off it.
    Shape* bow = addPolyline({Point3D(5, 0, 0), Point3D(6, 1, 0), Point3D(5, 2, 0)});
    // The one-vertex object is selected as well, to show that its failure is reported without
    // stopping the lathe of the other object.
    Shape* dot = addOneVertexObject();
    select({bow, dot});
    GrowArray<Shape*> before(scene.objects.allShapes);
    run(110);
    GrowArray<Shape*> made = newSince(before);
    ASSERT_EQ(made.count, 1) << "the one-vertex object is refused";
    EXPECT_EQ(lastStatus(), "Lathe Object could not be built from \"Dot\"");
    for (const Vertex* v : made[0]->vertices) {
        // Distance from the line x = 5, z = 0. The ends give 0 and the middle vertex (6,1,0) gives
        // 1, which a quarter turn to z = 1 or z = -1 keeps. Turning about the world's y axis would
        // instead carry (5,0,0) to (0,0,5) or its opposite, at a distance of about 7.07.
        const float r = std::hypot(v->x - 5.0f, v->z);
        EXPECT_TRUE(std::fabs(r) < 1e-4f || std::fabs(r - 1.0f) < 1e-4f) << v->x << " " << v->z;
    }
    EXPECT_TRUE(allSelected(made));
}

TEST_F(ObjectCommands, RecreateUVsInUVSpaceActsOnTheSourcesAndUndoesAsOneStep)
{
    Shape* cube = scene.addCube();
    Shape* other = addShape(new Box(1, 1, 1, 2.0f, 2.0f, 2.0f));
    // Only the cube has a layout in the scene, so selecting that layout must lead the command to
    // the cube and leave the other box untouched.
    TextureProxy* layout = new TextureProxy(cube, 2, nullptr);
    scene.objects.addShape(layout);
    scene.objects.setSpace(1);
    scene.selection.setSelectionMode(4);
    layout->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    // Each corner of both objects gets the same marker value, so that a write by the command shows
    // up as a difference from 7.
    for (Face* f : cube->faces)
        for (FaceCorner& k : f->corners)
            k.u = k.v = 7.0f;
    for (Face* f : other->faces)
        for (FaceCorner& k : f->corners)
            k.u = k.v = 7.0f;
    scene.window.log.clear();

    run(248);

    // Counts the corners that no longer hold the marker. One changed corner is enough, because the
    // test is about which object is written and not about the exact layout.
    int changed = 0;
    for (Face* f : cube->faces)
        for (const FaceCorner& k : f->corners)
            changed += k.u != 7.0f || k.v != 7.0f;
    EXPECT_GT(changed, 0);
    for (Face* f : other->faces)
        for (const FaceCorner& k : f->corners)
            EXPECT_EQ(k.u, 7.0f);
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(scene.objects.textureProxies.count, 1) << "the temporary layout does not stay";
    scene.objects.setSpace(0);
    run(68);
    for (Face* f : cube->faces)
        for (const FaceCorner& k : f->corners)
            EXPECT_EQ(k.u, 7.0f);
}

// Faces of two objects selected: each object's new layout takes its own faces only, so
// each object's undo record sees its coordinates before anything was written, and undo
// gives every corner back.
TEST_F(ObjectCommands, RecreateUVsOnFacesOfTwoObjectsUndoesBoth)
{
    // Flattens the coordinates into u, v pairs in face and corner order, so that two states can be
    // compared exactly as vectors.
    auto uvs = [](const Shape* s) {
        std::vector<float> out;
        for (const Face* f : s->faces)
            for (const FaceCorner& k : f->corners)
                out.insert(out.end(), {k.u, k.v});
        return out;
    };
    // These five commands must all satisfy the same undo rule, so they share one body and start
    // from a cleared scene each time.
    for (int id : {248, 276, 277, 278, 279}) {
        SCOPED_TRACE(id);
        scene.objects.clearScene();
        Shape* cube = scene.addCube();
        Shape* other = addShape(new Box(1, 1, 1, 2.0f, 2.0f, 2.0f));
        // Coordinates no method gives: every corner its own.
        int n = 0;
        for (Shape* s : {cube, other})
            for (Face* f : s->faces)
                for (FaceCorner& k : f->corners) {
                    // The counter runs on across both objects, so no two corners share a pair. It
                    // is raised between the two lines: the first corner gets u = 3.00 and v =
                    // -2.02, the second u = 3.01 and v = -2.04.
                    k.u = 3.0f + 0.01f * float(n++);
                    k.v = -2.0f - 0.02f * float(n);
                }
        const std::vector<float> before[2] = {uvs(cube), uvs(other)};
        scene.selection.setSelectionMode(2);
        for (Shape* s : {cube, other}) {
            // The object is marked as well as two of its faces, and this is done for both objects
            // before the single notification.
            s->setSelected(true);
            s->faces[0]->setSelected(true);
            s->faces[1]->setSelected(true);
        }
        scene.selection.notifySelectionChanged(true);
        run(id);
        EXPECT_MESH_VALID(*cube);
        EXPECT_MESH_VALID(*other);
        // Both objects must really have changed, otherwise the comparison after the undo would
        // prove nothing.
        EXPECT_NE(uvs(cube), before[0]);
        EXPECT_NE(uvs(other), before[1]);
        // A single undo has to restore both objects, so their records must belong to the same
        // step.
        run(68);
        EXPECT_EQ(uvs(cube), before[0]);
        EXPECT_EQ(uvs(other), before[1]);
    }
}

TEST_F(ObjectCommands, LSCMOnAClosedMeshRunsWhenFacesAreSelected)
{
    Shape* cube = scene.addCube();
    scene.selection.setSelectionMode(2);
    // The refusal table shows command 278 turning down a closed cube selected as an object. With
    // two of its faces selected the same command goes ahead and records a step.
    cube->faces[0]->setSelected(true);
    cube->faces[1]->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    scene.window.log.clear();
    run(278);
    EXPECT_EQ(steps(), 1);
    EXPECT_TRUE(scene.commands.isModified());
    EXPECT_MESH_VALID(*cube);
}
