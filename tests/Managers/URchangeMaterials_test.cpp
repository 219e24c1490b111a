// Material assignment of the materials window on faces and on whole objects, with the
// record that undoes and redoes it.
#include "Managers/URchangeMaterials.h"

#include "Base/Face.h"
#include "Base/Material.h"
#include "Managers/SceneDisplayManager.h"
#include "Shapes/Shape.h"
#include "support/MeshFixtures.h"
#include "support/MeshAssertions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A grid one row high, so it has cols faces, numbered from 0 along the row. The shape returns to
// its pool when the scope ends.
struct PooledShape {
    Shape* shape = new Shape;
    PooledShape(int cols) { buildGrid(*shape, cols, 1); }
    ~PooledShape() { shape->recycle(); }
};

// One manager serves all the tests here. It is made on the first call and never deleted, so no
// destructor runs for it at program exit.
SceneDisplayManager& manager()
{
    static SceneDisplayManager* m = new SceneDisplayManager;
    return *m;
}

} // namespace

TEST(ApplyMaterial, SelectedFacesOnlyThenUndoAndRedo)
{
    PooledShape a(3), b(2);
    Material old(0.2f, 0.2f, 0.2f, 1), red(1, 0, 0, 1);
    // Each face of a starts with a material other than the default, so undo has to bring back what
    // the face had and cannot pass by resetting it.
    for (int i = 0; i < a.shape->faces.count; i++)
        a.shape->faces[i]->material = &old;
    GrowArray<Face*> faces;
    faces.append(a.shape->faces[1]);
    GrowArray<Shape*> editable, objects;
    editable.append(a.shape);
    objects.append(b.shape);
    // The caller owns the returned record and has to commit it. With a face in the list only that
    // face is painted: b, passed among the objects, keeps its default material.
    std::unique_ptr<URchangeMaterials> record(manager().applyMaterial(&red, faces, editable, objects));
    ASSERT_TRUE(record);
    ASSERT_TRUE(record->commit());
    EXPECT_EQ(a.shape->faces[0]->material, &old);
    EXPECT_EQ(a.shape->faces[1]->material, &red);
    EXPECT_EQ(a.shape->faces[2]->material, &old);
    EXPECT_EQ(b.shape->faces[0]->material, Face::defaultMaterial);
    EXPECT_TRUE(record->undo());
    EXPECT_EQ(a.shape->faces[1]->material, &old);
    EXPECT_TRUE(record->redo());
    EXPECT_EQ(a.shape->faces[1]->material, &red);
    EXPECT_MESH_VALID(*a.shape);
}

TEST(ApplyMaterial, NoFacesTakesEveryFaceOfTheSelectedObjects)
{
    PooledShape a(3), b(2), c(1);
    Material red(1, 0, 0, 1);
    GrowArray<Face*> none;
    GrowArray<Shape*> editable, objects;
    objects.append(a.shape);
    objects.append(b.shape);
    // An empty face list makes the call fall back on the objects and take all their faces. c is in
    // no list and shows that other shapes are left alone.
    std::unique_ptr<URchangeMaterials> record(manager().applyMaterial(&red, none, editable, objects));
    ASSERT_TRUE(record);
    ASSERT_TRUE(record->commit());
    for (Shape* s : {a.shape, b.shape})
        for (int i = 0; i < s->faces.count; i++)
            EXPECT_EQ(s->faces[i]->material, &red);
    EXPECT_EQ(c.shape->faces[0]->material, Face::defaultMaterial);
    record->undo();
    for (Shape* s : {a.shape, b.shape})
        for (int i = 0; i < s->faces.count; i++)
            EXPECT_EQ(s->faces[i]->material, Face::defaultMaterial);
    record->redo();
    EXPECT_EQ(b.shape->faces[1]->material, &red);
}

TEST(ApplyMaterial, NothingToChange)
{
    PooledShape a(2);
    Material red(1, 0, 0, 1);
    GrowArray<Face*> none, faces;
    GrowArray<Shape*> empty;
    // With neither faces nor objects there is nothing to record, and the result is null.
    EXPECT_EQ(manager().applyMaterial(&red, none, empty, empty), nullptr);
    // The faces had the material already: the history keeps no record.
    a.shape->faces[0]->material = &red;
    faces.append(a.shape->faces[0]);
    faces.append(a.shape->faces[0]);
    std::unique_ptr<URchangeMaterials> record(manager().applyMaterial(&red, faces, empty, empty));
    ASSERT_TRUE(record);
    // Here a record exists, but the face was red before and after, so commit finds no change and
    // answers false, even with the face listed twice.
    EXPECT_FALSE(record->commit());
}

TEST(URchangeMaterials, AFaceListedTwiceUndoesOnce)
{
    PooledShape a(1);
    Material old(0, 0, 0, 1), red(1, 0, 0, 1);
    Face* f = a.shape->faces[0];
    f->material = &old;
    URchangeMaterials record;
    record.add(f);
    // The face is added twice while it still has the old material. If both entries were swapped on
    // undo, the first would bring back old and the second would put red back again, leaving the
    // face unchanged.
    record.add(f);
    f->material = &red;
    ASSERT_TRUE(record.commit());
    record.undo();
    EXPECT_EQ(f->material, &old);
    record.redo();
    EXPECT_EQ(f->material, &red);
}
