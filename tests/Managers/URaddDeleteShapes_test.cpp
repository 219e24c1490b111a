// The object undo records: which shapes a commit finds, the moves of undo and redo, and
// what a discarded record recycles.
#include "Managers/URaddShapes.h"
#include "Managers/URdeleteShapes.h"

#include "Base/Face.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"

#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

namespace {

// The list keeps the order and the repeats of the braces, so a test can hand removeShapes its
// shapes out of scene order.
GrowArray<Shape*> listOf(std::initializer_list<Shape*> shapes)
{
    GrowArray<Shape*> list;
    for (Shape* s : shapes)
        list.append(s);
    return list;
}

} // namespace

TEST(URaddShapes, UndoAndRedoOfAnAddedCubeMoveTheSamePointer)
{
    SceneFixture scene;
    Shape* before = makeCubeShape(Point3D(-3, 0, 0));
    scene.objects.addShape(before);
    UndoManager history;

    // The record goes in before the cube does, so its picture of the scene holds only the first
    // shape. The commit, run by history.add, then finds one shape that was not there: the cube.
    URaddShapes* record = new URaddShapes(&scene.objects, true);
    Shape* cube = makeCubeShape();
    scene.objects.addShape(cube);
    history.add(record);
    ASSERT_EQ(record->sceneShapes.count, 1);
    EXPECT_EQ(record->sceneShapes[0], cube);

    // Mode 2 is set here so that the switch to mode 4, which redo makes when it puts the cube
    // back, can be seen below.
    scene.selection.setSelectionMode(2);
    history.undo();
    EXPECT_FALSE(scene.objects.allShapes.contains(cube));
    EXPECT_FALSE(scene.objects.objects.contains(cube));
    EXPECT_TRUE(scene.objects.objects.contains(before));
    // Out of the scene, the cube is kept by the record with its mesh whole. Redo can therefore put
    // back the same pointer, and other records that name the cube or its elements still find them.
    EXPECT_FALSE(elementIsRecycled(cube));
    EXPECT_EQ(checkMeshInvariants(*cube), "");

    history.redo();
    EXPECT_EQ(scene.objects.allShapes.count, 2);
    EXPECT_EQ(scene.objects.objects[1], cube);
    EXPECT_EQ(scene.selection.selectionMode, 4);
    EXPECT_EQ(record->heldShapes.count, 0);
    EXPECT_EQ(record->sceneShapes[0], cube);
    // The record is dropped here with its addition in force. Its cube stands in sceneShapes, not
    // heldShapes, so dropping the record must leave it alone.
    history.clear();
    EXPECT_FALSE(elementIsRecycled(cube)) << "a shape in the scene is the scene's";
    scene.objects.clearScene();
}

TEST(URaddShapes, NothingAddedUndoesAndRedoesToNothing)
{
    SceneFixture scene;
    scene.objects.addShape(makeCubeShape());
    URaddShapes record(&scene.objects, true);
    // The commit answers true even though it found nothing, unlike the material record, which
    // answers false when no face changed. Undo and redo then run over empty lists and leave the
    // one shape in place.
    EXPECT_TRUE(record.commit());
    EXPECT_EQ(record.sceneShapes.count, 0);
    EXPECT_TRUE(record.undo());
    EXPECT_TRUE(record.redo());
    EXPECT_EQ(scene.objects.allShapes.count, 1);
    scene.objects.clearScene();
}

TEST(URaddShapes, DiscardedWhileUndoneWithoutElementOwnershipRecyclesTheShapeOnly)
{
    SceneFixture scene;
    // Passing false says the record does not own the elements of its shapes. It may recycle the
    // shape itself, but not its faces, edges and vertices.
    URaddShapes* record = new URaddShapes(&scene.objects, false);
    Shape* piece = makeCubeShape();
    scene.objects.addShape(piece);
    ASSERT_TRUE(record->commit());
    // The undo moves the piece from the scene to the record. Without it the piece would still be
    // the scene's when the record is deleted, and would not be recycled.
    ASSERT_TRUE(record->undo());
    // The elements stand for faces another shape keeps (breaking faces off a shape).
    GrowArray<Face*> faces(piece->faces);
    // The pointer lists are copied while the piece can still be read. After the delete its own
    // lists are gone with it, and the elements could not be reached for the checks or for
    // recycling.
    GrowArray<Vertex*> vertices(piece->vertices);
    GrowArray<Edge*> edges(piece->edges);

    delete record;

    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(piece));
        for (Face* f : faces)
            EXPECT_FALSE(elementIsRecycled(f));
        for (Vertex* v : vertices)
            EXPECT_FALSE(elementIsRecycled(v));
        for (Edge* e : edges)
            EXPECT_FALSE(elementIsRecycled(e));
    }
    // The elements outlive their shape and nothing else holds them, so the test recycles them
    // itself. Faces go first, then edges, then vertices, so that whatever points to an element
    // goes before that element.
    for (Face* f : faces)
        f->recycle();
    for (Edge* e : edges)
        e->recycle();
    for (Vertex* v : vertices)
        v->recycle();
}

TEST(URaddShapes, ABooleanRecordsTheResultAsAddedAndTheOperandAsDeleted)
{
    SceneFixture scene;
    Shape* operand = makeCubeShape();
    scene.objects.addShape(operand);
    // Both records take their picture while the operand is still in the scene, before anything
    // changes. Against it the result is new and the operand is missing, so each record finds its
    // own half of the same step. Declared after the scene, they are also destroyed before it.
    URaddShapes added(&scene.objects, true);
    URdeleteShapes deleted(&scene.objects, true);
    // Removed with false, the operand stays alive outside the scene. The deletion record picks it
    // up at its commit and can give it back on undo.
    scene.objects.removeShapes(listOf({operand}), false);
    Shape* result = makeCubeShape();
    scene.objects.addShape(result);
    ASSERT_TRUE(added.commit());
    ASSERT_TRUE(deleted.commit());
    ASSERT_EQ(added.sceneShapes.count, 1);
    EXPECT_EQ(added.sceneShapes[0], result);
    ASSERT_EQ(deleted.heldShapes.count, 1);
    EXPECT_EQ(deleted.heldShapes[0], operand);

    // The halves are undone in the reverse of their commits: the operand comes back first, then
    // the result goes out. One shape is left, and it must be the operand itself, not a copy.
    EXPECT_TRUE(deleted.undo());
    EXPECT_TRUE(added.undo());
    ASSERT_EQ(scene.objects.allShapes.count, 1);
    EXPECT_EQ(scene.objects.allShapes[0], operand);
    scene.objects.clearScene();
}

TEST(URdeleteShapes, UndoPutsTheRemovedShapesBackAndRedoTakesThemOut)
{
    SceneFixture scene;
    Shape* a = makeCubeShape();
    Shape* b = makeCubeShape(Point3D(2, 0, 0));
    Shape* c = makeCubeShape(Point3D(4, 0, 0));
    for (Shape* s : {a, b, c})
        scene.objects.addShape(s);
    UndoManager history;
    URdeleteShapes* record = new URdeleteShapes(&scene.objects, true);
    // The shapes are removed as c, a, but the commit walks its snapshot of the scene, which was a,
    // b, c. It therefore holds a first and c second, whatever order the removal used.
    scene.objects.removeShapes(listOf({c, a}), false);
    history.add(record);
    ASSERT_EQ(record->heldShapes.count, 2);
    EXPECT_EQ(record->heldShapes[0], a) << "snapshot order";
    EXPECT_EQ(record->heldShapes[1], c);

    // Undo hands both shapes over from heldShapes to sceneShapes, and redo takes them out again,
    // leaving b alone at place 0.
    history.undo();
    EXPECT_EQ(scene.objects.objects.count, 3);
    EXPECT_TRUE(scene.objects.objects.contains(a));
    EXPECT_EQ(record->sceneShapes.count, 2);
    history.redo();
    EXPECT_EQ(scene.objects.objects.count, 1);
    EXPECT_EQ(scene.objects.objects[0], b);

    // The removal is in force when the record is dropped, so a and c belong to the record and are
    // recycled with it. b was never taken out and must survive.
    history.clear();
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(a));
        EXPECT_TRUE(elementIsRecycled(c));
        EXPECT_FALSE(elementIsRecycled(b));
    }
    scene.objects.clearScene();
}

TEST(URdeleteShapes, DiscardedInForceRecyclesAShapeListedTwiceOnce)
{
    SceneFixture scene;
    Shape* a = makeCubeShape();
    scene.objects.addShape(a);
    URdeleteShapes* record = new URdeleteShapes(&scene.objects, true);
    scene.objects.removeShapes(listOf({a}), false);
    ASSERT_TRUE(record->commit());
    // Listing a again makes heldShapes a, a, so the destructor meets one pointer twice. It must
    // recycle it once: a second recycle would act on an element already back in its pool.
    record->heldShapes.append(a);
    ASSERT_EQ(record->heldShapes.count, 2);
    // The face is fetched now because the shape's list cannot be read once the record has recycled
    // the shape.
    Face* face = a->faces[0];

    delete record;

    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(a));
        EXPECT_TRUE(elementIsRecycled(face)) << "owning its elements, the record recycles them with the shape";
    }
}

TEST(URdeleteShapes, AShapeRemovedAndAddedBackIsNotRecorded)
{
    SceneFixture scene;
    Shape* a = makeCubeShape();
    Shape* b = makeCubeShape();
    scene.objects.addShape(a);
    scene.objects.addShape(b);
    URdeleteShapes record(&scene.objects, true);
    scene.objects.removeShapes(listOf({a, b}), false);
    // b is back before the commit, which compares the snapshot with the scene as it then stands
    // and does not log each removal. Only a is missing at that point, so only a is held.
    scene.objects.addShape(b);
    ASSERT_TRUE(record.commit());
    ASSERT_EQ(record.heldShapes.count, 1);
    EXPECT_EQ(record.heldShapes[0], a);
    scene.objects.clearScene();
}

// An undone creation is discarded when the next step is added, and its object's layout,
// left in the scene while the object was out, goes with it. The next step's record must
// not take that layout for a shape its own change removed: undoing it would put a
// recycled layout back.
TEST(URdeleteShapes, DiscardingAnUndoneCreationIsNoPartOfTheNextStep)
{
    SceneFixture scene;
    Shape* kept = makeCubeShape();
    scene.objects.addShape(kept);
    UndoManager history;
    URaddShapes* creation = new URaddShapes(&scene.objects, true);
    Shape* made = makeCubeShape(Point3D(3, 0, 0));
    scene.objects.addShape(made);
    history.add(creation);
    // The layout is added after the creation was committed, so that record does not list it. Undo
    // takes out the made object and leaves its layout in the scene.
    TextureProxy* layout = makeProxy(made);
    scene.objects.addShapes(listOf({layout}));
    history.undo();
    ASSERT_TRUE(scene.objects.allShapes.contains(layout));

    // The new record's snapshot still contains the layout, since the undone creation has not been
    // dropped yet.
    URdeleteShapes* removal = new URdeleteShapes(&scene.objects, true);
    scene.objects.removeShapes(listOf({kept}), false);
    // Adding the step first drops the undone creation, and the layout goes with it. The layout is
    // then in the removal's snapshot but not in the scene, just like a removed shape, yet only
    // kept may be held: one shape, not two.
    history.add(removal);
    ASSERT_EQ(removal->heldShapes.count, 1);
    EXPECT_EQ(removal->heldShapes[0], kept);
    if (recycledElementsDetectable()) {
        EXPECT_TRUE(elementIsRecycled(layout));
    }

    history.undo();
    EXPECT_EQ(scene.objects.allShapes.count, 1);
    EXPECT_TRUE(scene.objects.objects.contains(kept));
    EXPECT_EQ(checkMeshInvariants(*kept), "");
    history.clear();
    scene.objects.clearScene();
}

// A layout listed before an object and deleted (by the layout upkeep, outside any record)
// while a removal of that object is undone leaves the object list and the list of every
// shape in different orders. Two objects taken out together must still come back each
// where it stood in the object list.
TEST(URdeleteShapes, ObjectsComeBackInTheirOrderWhenTheLayoutsMovedTheShapeList)
{
    // Shapes are added so that the list of every shape reads a, layout, b, c, d while the object
    // list reads a, b, c, d. b then stands at place 2 in one list and place 1 in the other.
    SceneFixture scene;
    Shape* a = makeCubeShape();
    scene.objects.addShape(a);
    TextureProxy* layout = makeProxy(a);
    scene.objects.addShapes(listOf({layout}));
    Shape* b = makeCubeShape(Point3D(2, 0, 0));
    Shape* c = makeCubeShape(Point3D(4, 0, 0));
    Shape* d = makeCubeShape(Point3D(6, 0, 0));
    for (Shape* s : {b, c, d})
        scene.objects.addShape(s);
    UndoManager history;

    URdeleteShapes* first = new URdeleteShapes(&scene.objects, true);
    scene.objects.removeShapes(listOf({b}), false);
    history.add(first);
    // Deleting the layout between the commit and the undo shifts the later shapes down by one in
    // the list of every shape only. The place b had there no longer fits, while its place in the
    // object list still does.
    scene.objects.deleteTextureProxies(listOf({layout}));
    history.undo();
    ASSERT_EQ(scene.objects.objects.count, 4);
    EXPECT_EQ(scene.objects.objects[1], b);

    // A copy of the order as it stands after the first undo. The second undo has to restore
    // exactly this order, even though it differs from that of the object list.
    const GrowArray<Shape*> shapeListBefore(scene.objects.allShapes);
    URdeleteShapes* both = new URdeleteShapes(&scene.objects, true);
    scene.objects.removeShapes(listOf({b, c}), false);
    history.add(both);
    history.undo();
    const Shape* expected[] = {a, b, c, d};
    ASSERT_EQ(scene.objects.objects.count, 4);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(scene.objects.objects[i], expected[i]) << "object list place " << i;
    ASSERT_EQ(scene.objects.allShapes.count, shapeListBefore.count);
    for (int i = 0; i < shapeListBefore.count; i++)
        EXPECT_EQ(scene.objects.allShapes[i], shapeListBefore[i]) << "shape list place " << i;
    for (Shape* s : {a, b, c, d})
        EXPECT_EQ(checkMeshInvariants(*s), "");
    // Redo takes b and c out together again, so d moves up from place 3 to place 1.
    history.redo();
    ASSERT_EQ(scene.objects.objects.count, 2);
    EXPECT_EQ(scene.objects.objects[1], d);
    history.clear();
    scene.objects.clearScene();
}
