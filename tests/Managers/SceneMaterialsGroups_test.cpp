// The scene's materials and groups: automatic names, the default material, deleting a
// material, and refilling groups from the selection.
#include "Managers/SceneObjectManager.h"

#include "Base/Face.h"
#include "Base/Group.h"
#include "Base/Material.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Shape.h"

#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The material is on the heap because the scene that lists it deletes it in clearScene. A caller
// that does not hand it to a scene has to delete it.
Material* namedMaterial(const char* name)
{
    Material* m = new Material(0.5f, 0.5f, 0.5f, 1.0f);
    m->name = name;
    return m;
}

std::string nameOf(const Material* m) { return m->name.cStr(); }

} // namespace

// The rule under test: automatic naming takes the lowest number from 1 that is neither listed in
// the scene nor already the new material's own name. Numbers are not simply counted up from the
// end of the list.
TEST(SceneMaterials, NewMaterialsTakeTheFirstFreeNumberTheirOwnNameCountingAsTaken)
{
    struct Case {
        const char* label;
        std::vector<const char*> listed; // names already in the scene
        const char* ownName;             // the new material's name before it is added
        const char* want;
    };
    // The strings are all stored before the first c_str is taken. Mixing the two loops would leave
    // dangling pointers, since the vector moves its strings when it grows. This vector must also
    // outlive the cases that point into it.
    std::vector<std::string> all;
    for (int i = 1; i <= 999; i++)
        all.push_back("Material" + std::to_string(i));
    std::vector<const char*> allNames;
    for (const std::string& s : all)
        allNames.push_back(s.c_str());
    // In the third case the scene lists 1 and 2, so 3 would be free, but the added material is
    // itself called Material3 and so gets 4. In the last case 1 to 999 are taken: the search ends
    // at 999 and the name is repeated, with no Material1000.
    const Case cases[] = {
        {"empty scene", {}, "x", "Material1"},
        {"a gap is filled", {"Material1", "Material3"}, "x", "Material2"},
        {"own name taken", {"Material1", "Material2"}, "Material3", "Material4"},
        {"all taken", allNames, "x", "Material999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SceneFixture scene;
        // Passing false keeps the given name. With true the listed materials would be renumbered
        // and the gap in the second case would be lost.
        for (const char* name : c.listed)
            scene.objects.addMaterial(namedMaterial(name), false);
        Material* added = namedMaterial(c.ownName);
        scene.objects.addMaterial(added, true);
        EXPECT_EQ(nameOf(added), c.want);
        ASSERT_EQ(scene.objects.materials.count, int(c.listed.size()) + 1);
        // The new material goes to the end of the list even when its number fills a gap, so list
        // order and name order can differ.
        EXPECT_EQ(scene.objects.materials[scene.objects.materials.count - 1], added);
        scene.objects.clearScene();
    }
}

TEST(SceneMaterials, TwoNewMaterialsInAnEmptySceneAreNumberedOneAndTwo)
{
    SceneFixture scene;
    Material* a = new Material;
    Material* b = new Material;
    // Both materials exist before either is added, so the second number depends on the name the
    // first receives here and not on the order of creation.
    scene.objects.addMaterial(a, true);
    scene.objects.addMaterial(b, true);
    EXPECT_EQ(nameOf(a), "Material1");
    EXPECT_EQ(nameOf(b), "Material2");
    scene.objects.clearScene();
}

TEST(SceneMaterials, ReadersAppendInOrderWithoutRenamingOrDuplicateCheck)
{
    SceneFixture scene;
    Material* a = namedMaterial("Material1");
    Material* b = namedMaterial("Material1");
    GrowArray<Material*> list;
    list.append(a);
    list.append(b);
    // The same pointer again, as opposed to b, which is another material with the same name.
    // Neither repetition is filtered out on the way in.
    list.append(a);
    scene.objects.addMaterials(list);
    ASSERT_EQ(scene.objects.materials.count, 3);
    EXPECT_EQ(scene.objects.materials[0], a);
    EXPECT_EQ(scene.objects.materials[1], b);
    EXPECT_EQ(scene.objects.materials[2], a);
    EXPECT_EQ(nameOf(b), "Material1");
    // a is listed twice and must be freed once.
    scene.objects.clearScene();
}

TEST(SceneMaterials, SettingTheDefaultTwiceListsTheOldDefaultOnceAndNeverTheNewOne)
{
    SceneFixture scene;
    // The default material is a static of Face and outlives this scene, so it is saved here and
    // put back before the test ends. Otherwise later tests would start with a default that
    // clearScene has freed.
    Material* original = Face::defaultMaterial;
    Material* m = new Material(1, 0, 0, 1);
    scene.objects.addMaterial(m, true);
    // A second entry for m. Making it the default has to take out both, since one left behind
    // would let clearScene free the material that faces fall back on.
    scene.objects.addMaterial(m, false);

    scene.objects.setDefaultMaterial(m);
    // On this call the old default and the new one are the same material. Listing the old default
    // without checking for that would put m back into the list.
    scene.objects.setDefaultMaterial(m);

    EXPECT_EQ(Face::defaultMaterial, m);
    EXPECT_FALSE(scene.objects.materials.contains(m));
    ASSERT_EQ(scene.objects.materials.count, 1);
    EXPECT_EQ(scene.objects.materials[0], original);

    // Back to the program's default, which must not be freed with the scene.
    scene.objects.setDefaultMaterial(original);
    EXPECT_EQ(Face::defaultMaterial, original);
    ASSERT_EQ(scene.objects.materials.count, 1);
    EXPECT_EQ(scene.objects.materials[0], m);
    // With the original restored, m is an ordinary listed material again and is freed here.
    scene.objects.clearScene();
}

// Deleting takes the material off the scene list and off the faces but keeps the object in
// deletedMaterials. It is freed later, in clearScene, so pointers to it stay valid until then.
TEST(SceneMaterials, ADeletedMaterialLeavesTheListAndItsFacesAndIsFreedOnceByClearScene)
{
    SceneFixture scene;
    Shape* cube = makeCubeShape();
    scene.objects.addShape(cube);
    Material* red = new Material(1, 0, 0, 1);
    Material* green = new Material(0, 1, 0, 1);
    scene.objects.addMaterial(red, true);
    scene.objects.addMaterial(green, true);
    red->textureFileName = "bricks.png";
    // Two faces use the deleted material and one uses another, so the checks show that every user
    // is reset and that green is left in place.
    cube->faces[0]->material = red;
    cube->faces[1]->material = red;
    cube->faces[2]->material = green;

    scene.objects.deleteMaterial(red);
    // A second delete, and the readers listing it again, must not free it twice.
    scene.objects.deleteMaterial(red);

    EXPECT_FALSE(scene.objects.materials.contains(red));
    EXPECT_EQ(scene.objects.materials.count, 1);
    EXPECT_EQ(cube->faces[0]->material, Face::defaultMaterial);
    EXPECT_EQ(cube->faces[1]->material, Face::defaultMaterial);
    EXPECT_EQ(cube->faces[2]->material, green);
    // Reading red here is valid because the object is still held by deletedMaterials. Its name
    // survives the delete, while its texture file name is emptied.
    EXPECT_EQ(nameOf(red), "Material1");
    EXPECT_STREQ(red->textureFileName.cStr(), "");
    ASSERT_EQ(scene.objects.deletedMaterials.count, 1);
    EXPECT_EQ(scene.objects.deletedMaterials[0], red);
    EXPECT_EQ(checkMeshInvariants(*cube), "");

    // Now red is in materials and in deletedMaterials at once. clearScene has to free it once
    // across both lists, not once for each.
    scene.objects.addMaterial(red, false);
    scene.objects.clearScene();
    EXPECT_EQ(scene.objects.deletedMaterials.count, 0);
    EXPECT_EQ(scene.objects.materials.count, 0);
}

TEST(SceneMaterials, DeletingTheDefaultMaterialChangesNothing)
{
    SceneFixture scene;
    Shape* cube = makeCubeShape();
    scene.objects.addShape(cube);
    Material* listed = new Material;
    scene.objects.addMaterial(listed, true);
    // The default is not in the materials list, yet the cube's faces use it. Deleting it must
    // leave it usable, so it may not reach deletedMaterials either, where clearScene would free
    // it.
    Material* current = Face::defaultMaterial;
    scene.objects.deleteMaterial(current);
    EXPECT_EQ(Face::defaultMaterial, current);
    EXPECT_EQ(scene.objects.deletedMaterials.count, 0);
    EXPECT_EQ(scene.objects.materials.count, 1);
    EXPECT_EQ(cube->faces[0]->material, current);
    scene.objects.clearScene();
}

TEST(SceneGroups, SetMembersTakesTheSelectionOfTheCurrentMode)
{
    SceneFixture scene;
    Shape* cube = makeCubeShape();
    scene.objects.addShape(cube);

    struct Case {
        const char* label;
        int mode;
        bool selectSomething;
        int wantType; // -1: the group is left as it was
    };
    // The mode numbers are 0 for vertices, 1 for edges, 2 for faces, 3 for multi and 4 for
    // objects. Multi mode and an empty selection are the two cases in which the group keeps its
    // old members and type.
    const Case cases[] = {
        {"face mode", 2, true, GroupFaces},
        {"edge mode", 1, true, GroupEdges},
        {"vertex mode", 0, true, GroupVertices},
        {"object mode", 4, true, GroupObjects},
        {"multi mode", 3, true, -1},
        {"empty selection", 2, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Group* group = new Group;
        // An old member and a plain type make the two outcomes distinguishable: a refilled group
        // has lost this vertex as its only member, and an untouched one still has it.
        Geometry* previous = cube->vertices[7];
        group->addMember(previous);
        group->setGroupType(GroupPlain);
        scene.objects.addGroup(group);

        // For the multi case the faces are selected in face mode first, and the switch to 3 comes
        // after the selection has been announced.
        scene.selection.setSelectionMode(c.mode == 3 ? 2 : c.mode);
        scene.selection.deselectAll();
        if (c.selectSomething) {
            if (c.mode == 4) {
                cube->setSelected(true);
            } else if (c.mode == 0) {
                cube->vertices[0]->setSelected(true);
                cube->vertices[1]->setSelected(true);
            } else if (c.mode == 1) {
                cube->edges[0]->setSelected(true);
            } else {
                cube->faces[0]->setSelected(true);
                cube->faces[3]->setSelected(true);
            }
            // Has to follow the marking of the elements and come before setGroupMembers, which
            // works from the selection manager's lists.
            scene.selection.notifySelectionChanged(true);
        }
        if (c.mode == 3)
            scene.selection.setSelectionMode(3);
        SceneSelectionManager& sel = scene.selection;

        scene.objects.setGroupMembers(group);

        if (c.wantType < 0) {
            EXPECT_EQ(group->groupType(), GroupPlain);
            ASSERT_EQ(group->members.count, 1);
            EXPECT_EQ(group->members[0], previous);
        } else {
            // The expected members are rebuilt from the selection lists in a fixed order:
            // vertices, edges, faces, then shapes. A mode takes its own kind and the kinds after
            // it, so edge mode gives edges, faces and shapes, while object mode passes none of the
            // three tests below and gives shapes alone.
            GrowArray<Geometry*> want;
            if (c.mode == 0)
                for (Vertex* v : sel.selectedVertices)
                    want.append(v);
            if (c.mode <= 1)
                for (Edge* e : sel.selectedEdges)
                    want.append(e);
            if (c.mode <= 2)
                for (Face* f : sel.selectedFaces)
                    want.append(f);
            for (Shape* s : sel.editableShapes)
                want.append(s);
            EXPECT_EQ(group->groupType(), c.wantType);
            ASSERT_EQ(group->members.count, want.count);
            for (int i = 0; i < want.count; i++)
                EXPECT_EQ(group->members[i], want[i]) << i;
            // The cube appears once in the group's shapes, however many of its elements are
            // members.
            ASSERT_EQ(group->shapes.count, 1);
            EXPECT_EQ(group->shapes[0], cube);
        }
        // The scene and cube are shared by all cases, so only the groups are cleared between them.
        scene.objects.clearGroups();
    }
    scene.objects.clearScene();
}

TEST(SceneGroups, FaceModeWithTwoFacesGivesAFaceGroupOfTheFacesThenTheShape)
{
    SceneFixture scene;
    Shape* cube = makeCubeShape();
    scene.objects.addShape(cube);
    scene.selection.setSelectionMode(2);
    cube->faces[1]->setSelected(true);
    cube->faces[4]->setSelected(true);
    scene.selection.notifySelectionChanged(true);
    Group* group = new Group;
    scene.objects.addGroup(group);

    scene.objects.setGroupMembers(group);

    EXPECT_EQ(group->groupType(), GroupFaces);
    ASSERT_EQ(group->members.count, 3);
    // The order of the two faces among themselves is left open. Only their place before the shape
    // is fixed.
    EXPECT_TRUE(group->members[0] == cube->faces[1] || group->members[0] == cube->faces[4]);
    EXPECT_TRUE(group->members[1] == cube->faces[1] || group->members[1] == cube->faces[4]);
    EXPECT_NE(group->members[0], group->members[1]);
    EXPECT_EQ(group->members[2], cube);
    scene.objects.clearScene();
}

TEST(SceneGroups, ARemovedGroupStaysAliveAndClearSceneNoLongerDeletesIt)
{
    SceneFixture scene;
    Group* a = new Group;
    Group* b = new Group;
    Group* c = new Group;
    scene.objects.addGroup(a);
    scene.objects.addGroup(b);
    scene.objects.addGroup(c);
    // Adding does not check for duplicates, so the list is now a, b, c, b.
    scene.objects.addGroup(b);

    // One call drops one entry, the first match: a, b, c, b becomes a, c, b. The second call below
    // takes the remaining one.
    scene.objects.removeGroup(b);
    ASSERT_EQ(scene.objects.groups.count, 3);
    EXPECT_EQ(scene.objects.groups[0], a);
    EXPECT_EQ(scene.objects.groups[1], c);
    EXPECT_EQ(scene.objects.groups[2], b);
    scene.objects.removeGroup(b);
    // A group that was not added, on the stack. Removing it must change nothing, so the count
    // stays 2 and the scene does not try to delete it.
    Group stranger;
    scene.objects.removeGroup(&stranger);
    ASSERT_EQ(scene.objects.groups.count, 2);

    // Deletes a and c, which are still listed. Since both entries of b are gone, b belongs to the
    // test again.
    scene.objects.clearScene();
    EXPECT_EQ(scene.objects.groups.count, 0);
    // Still ours to use and delete: ASan reports a use after free here otherwise.
    b->name = "kept";
    EXPECT_STREQ(b->name.cStr(), "kept");
    delete b;
}
