// Groups: naming by type, member lists, and the selection, visibility and lock tests over
// members and shapes (elements lock through their second flag byte, shapes through the
// mode word).
#include "Base/Group.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"

#include "support/ListHelpers.h"
#include "support/MeshAssertions.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A unit quad's pooled elements and two shapes to group them under.
class GroupTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each TEST_F, so the quad is rebuilt every time and the
    // hidden, locked, selected or seam flags one test sets never reach the next.
    void SetUp() override { buildQuad(mesh); }

    // The pointers belong to mesh and die with the fixture. The index goes straight to the list,
    // so a test must stay within the quad's elements, such as 0 to 3 for vertices.
    Vertex* v(int i) { return mesh.vertices[i]; }
    Edge* e(int i) { return mesh.edges[i]; }
    Face* face() { return mesh.faces[0]; }
    // Naming Geometry as the element type lets one braced list mix vertices, edges, faces and
    // shapes, which the tests of mixed membership rely on.
    GrowArray<Geometry*> geoms(std::initializer_list<Geometry*> items) { return listOf<Geometry>(items); }

    InnerShape mesh;
    // Never filled with elements: it serves as a second shape with its own address and its own
    // flags.
    InnerShape other;
};

// Returns a std::string so that EXPECT_EQ compares the text and not two char pointers.
std::string nameOf(const Group& g) { return g.name.cStr(); }

} // namespace

// With no members the "all" queries answer false too; an empty group does not count as wholly
// selected, hidden or locked.
TEST(Group, DefaultIsAnEmptyPlainGroup)
{
    Group g;
    EXPECT_EQ(nameOf(g), "Group");
    EXPECT_EQ(g.groupType(), GroupPlain);
    EXPECT_EQ(g.members.count, 0);
    EXPECT_EQ(g.shapes.count, 0);
    EXPECT_FALSE(g.hasSelectedMember());
    EXPECT_FALSE(g.allMembersSelected());
    EXPECT_FALSE(g.allMembersHidden());
    EXPECT_FALSE(g.allMembersLocked());
    EXPECT_FALSE(g.anyMemberHidden());
    EXPECT_FALSE(g.anyMemberLocked());
}

TEST_F(GroupTest, ConstructorNamesByTypeAndCopiesListsExactly)
{
    struct Case {
        int type;
        const char* name;
    };
    // Types 0 to 3 have names of their own. Anything outside that range, negative included, is
    // named "Group", yet groupType() still returns the number passed in: 7 stays 7.
    const Case cases[] = {{0, "Vertex Group"}, {1, "Edge Group"}, {2, "Face Group"}, {3, "Object Group"},
                          {4, "Group"},        {7, "Group"},      {-1, "Group"}};
    // The spare slot matters: three entries in a capacity of 4 must arrive as a capacity of 3,
    // which shows that the copy is sized by the count and not by the source's capacity.
    GrowArray<Geometry*> members = geoms({v(0), v(1), v(2)}); // capacity 4
    GrowArray<InnerShape*> shapes = listOf<InnerShape>({&mesh});
    for (const Case& c : cases) {
        Group g(c.type, members, shapes);
        EXPECT_EQ(nameOf(g), c.name) << c.type;
        EXPECT_EQ(g.groupType(), c.type);
        EXPECT_EQ(toVector(g.members), toVector(members));
        EXPECT_EQ(g.members.capacity, 3);
        EXPECT_EQ(toVector(g.shapes), std::vector<InnerShape*>{&mesh});
        EXPECT_EQ(g.shapes.capacity, 1);
    }
}

// Later members have no say in the type: an edge followed by two vertices makes an edge group.
TEST_F(GroupTest, SetMembersTakesTheTypeFromTheFirstMember)
{
    // A Geometry that is neither vertex, edge, face nor shape, to reach the plain type. The cases
    // hold its address, so it is declared before them.
    Point3D point;
    struct Case {
        GrowArray<Geometry*> members;
        int type;
    };
    const Case cases[] = {
        {geoms({v(0), v(1)}), GroupVertices},
        {geoms({e(0), v(0), v(1)}), GroupEdges},
        {geoms({face(), v(0)}), GroupFaces},
        {geoms({&other, &mesh}), GroupObjects},
        {geoms({&point}), GroupPlain},
    };
    for (const Case& c : cases) {
        Group g;
        // A name that no type produces, so a setMembers that renamed the group by its new type
        // would show up below.
        g.name = "Kept";
        g.setMembers(c.members, listOf<InnerShape>({&mesh, &other}));
        EXPECT_EQ(g.groupType(), c.type);
        EXPECT_EQ(nameOf(g), "Kept");
        EXPECT_EQ(toVector(g.members), toVector(c.members));
        EXPECT_EQ(g.members.capacity, c.members.count);
        EXPECT_EQ(toVector(g.shapes), (std::vector<InnerShape*>{&mesh, &other}));
    }

    // Starts as a face group because a default group is already plain, and a type reset to plain
    // would then go unnoticed.
    Group g(GroupFaces, geoms({face()}), {});
    g.setMembers({}, listOf<InnerShape>({&mesh}));
    EXPECT_EQ(g.groupType(), GroupFaces) << "no members: the type stays";
    EXPECT_EQ(g.members.count, 0);
    EXPECT_EQ(g.members.data, nullptr);
    EXPECT_EQ(toVector(g.shapes), std::vector<InnerShape*>{&mesh});

    // The group's own lists as the source.
    Group self(GroupVertices, geoms({v(2), v(3)}), listOf<InnerShape>({&mesh}));
    // Source and destination are the same lists here, so emptying the destination before the
    // source has been read would lose the entries.
    self.setMembers(self.members, self.shapes);
    EXPECT_EQ(toVector(self.members), (std::vector<Geometry*>{v(2), v(3)}));
    EXPECT_EQ(toVector(self.shapes), std::vector<InnerShape*>{&mesh});
}

TEST_F(GroupTest, AddShapeAnswersThePositionAndAddsOnce)
{
    Group g;
    EXPECT_EQ(g.addShape(&mesh), 0);
    EXPECT_EQ(g.addShape(&other), 1);
    // A shape already listed yields its existing position, 0, and not the position of the last
    // entry.
    EXPECT_EQ(g.addShape(&mesh), 0);
    EXPECT_EQ(toVector(g.shapes), (std::vector<InnerShape*>{&mesh, &other}));
}

TEST_F(GroupTest, AddShapesAppendsEachNewShapeOnceInOrder)
{
    Group g;
    g.addShape(&other);
    // 20000 entries naming two shapes: the list grows by the one it lacks.
    GrowArray<InnerShape*> many;
    // Even entries are mesh and odd ones are other. Since other is already in the group, only the
    // first mesh is appended, which puts it second.
    for (int i = 0; i < 20000; i++)
        many.append(i % 2 ? &other : &mesh);
    g.addShapes(many);
    EXPECT_EQ(toVector(g.shapes), (std::vector<InnerShape*>{&other, &mesh}));
    g.addShapes(GrowArray<InnerShape*>());
    EXPECT_EQ(g.shapes.count, 2);
}

TEST_F(GroupTest, MembersAddClearAndAssign)
{
    Group g;
    g.addMember(v(0));
    g.addMember(v(1));
    g.addMember(v(2));
    EXPECT_EQ(toVector(g.members), (std::vector<Geometry*>{v(0), v(1), v(2)}));
    g.addShape(&mesh);
    // Clearing also gives up the buffer, hence the null data pointer checked below and not just a
    // zero count.
    g.clearMembers();
    EXPECT_EQ(g.members.count, 0);
    EXPECT_EQ(g.members.data, nullptr);
    EXPECT_EQ(g.shapes.count, 1) << "clearing members leaves the shapes";

    // Type, name, members and shape list all differ from those of g, so each check after assign
    // tells a copied field from one left alone.
    Group source(GroupEdges, geoms({e(0), e(1)}), listOf<InnerShape>({&other}));
    source.name = "Rim";
    g.assign(source);
    EXPECT_EQ(g.groupType(), GroupEdges);
    EXPECT_EQ(nameOf(g), "Rim");
    EXPECT_EQ(toVector(g.members), (std::vector<Geometry*>{e(0), e(1)}));
    EXPECT_EQ(g.members.capacity, 2);
    EXPECT_EQ(toVector(g.shapes), std::vector<InnerShape*>{&mesh}) << "assign leaves the shape list";
}

TEST_F(GroupTest, RemoveRecycledMembersKeepsPooledMembersInOrder)
{
    // Members made outside the pools carry no pooled bit, as a recycled element no longer does.
    Vertex loose(5, 5, 5);
    Vertex alsoLoose;
    ASSERT_TRUE(v(1)->isPooled());
    ASSERT_FALSE(loose.isPooled());

    // Unpooled members stand both at the front and between pooled ones, so the survivors have to
    // move down without changing order. The list is then refitted: four entries become two with a
    // capacity of 2.
    Group g(GroupVertices, geoms({&loose, v(1), &alsoLoose, v(3)}), {});
    g.removeRecycledMembers();
    EXPECT_EQ(toVector(g.members), (std::vector<Geometry*>{v(1), v(3)}));
    EXPECT_EQ(g.members.capacity, 2);

    // When nothing survives, the list ends as it does after clearMembers, with no buffer.
    Group none(GroupVertices, geoms({&loose, &alsoLoose}), {});
    none.removeRecycledMembers();
    EXPECT_EQ(none.members.count, 0);
    EXPECT_EQ(none.members.data, nullptr);
}

TEST_F(GroupTest, SelectMembersSelectsOnlyFreeMembersAndShapes)
{
    v(1)->setHidden(true);
    v(2)->setFlag2(GeomLocked, true);
    InnerShape hiddenShape, lockedShape;
    hiddenShape.setHidden(true);
    lockedShape.setMode(ModeLocked, true);

    // Vertices 0 and 3 and the shape mesh are free; every other entry is either hidden or locked,
    // one reason at a time, so each reason is tested separately.
    Group g(GroupVertices, geoms({v(0), v(1), v(2), v(3)}),
            listOf<InnerShape>({&mesh, &hiddenShape, &lockedShape}));
    g.selectMembers();
    EXPECT_TRUE(v(0)->isSelected());
    EXPECT_FALSE(v(1)->isSelected()) << "hidden";
    EXPECT_FALSE(v(2)->isSelected()) << "locked";
    EXPECT_TRUE(v(3)->isSelected());
    EXPECT_TRUE(mesh.isSelected());
    EXPECT_FALSE(hiddenShape.isSelected());
    EXPECT_FALSE(lockedShape.isSelected()) << "a shape's lock is its mode word";

    g.deselectMembers();
    for (int i = 0; i < 4; i++)
        EXPECT_FALSE(v(i)->isSelected()) << i;
    EXPECT_TRUE(mesh.isSelected()) << "deselecting members leaves the shapes";
    EXPECT_MESH_VALID(mesh);
}

TEST_F(GroupTest, ObjectGroupLeavesALockedShapeUnselected)
{
    other.setMode(ModeLocked, true);
    // The shapes are members here and the shape list is empty, so selection has to find the lock
    // in the mode word while going through the members.
    Group g(GroupObjects, geoms({&mesh, &other}), {});
    g.selectMembers();
    EXPECT_TRUE(mesh.isSelected());
    EXPECT_FALSE(other.isSelected());
    // A locked member is left out of the question, so other being unselected does not turn the
    // answer to false.
    EXPECT_TRUE(g.allMembersSelected()) << "the locked shape is not free";
}

TEST_F(GroupTest, HideShowLockAndUnlockMembers)
{
    // The seam bit shares the second flag byte with the lock bit, so it reveals a lock or unlock
    // that overwrites the whole byte.
    e(0)->setSeam(true);
    Group edges(GroupEdges, geoms({e(0), e(1)}), {});
    edges.hideMembers();
    EXPECT_TRUE(e(0)->isHidden() && e(1)->isHidden());
    EXPECT_FALSE(e(2)->isHidden());
    EXPECT_TRUE(edges.anyMemberHidden() && edges.allMembersHidden());
    edges.showMembers();
    EXPECT_FALSE(edges.anyMemberHidden());

    edges.lockMembers();
    EXPECT_TRUE(e(0)->flags2 & GeomLocked);
    EXPECT_TRUE(e(0)->isSeam()) << "other bits of the second flag byte stay";
    EXPECT_TRUE(edges.anyMemberLocked() && edges.allMembersLocked());
    edges.unlockMembers();
    EXPECT_FALSE(edges.anyMemberLocked());
    EXPECT_TRUE(e(0)->isSeam());

    Group objects(GroupObjects, geoms({&mesh, &other}), {});
    objects.lockMembers();
    EXPECT_TRUE(mesh.hasMode(ModeLocked) && other.hasMode(ModeLocked));
    EXPECT_EQ(mesh.flags2 & GeomLocked, 0) << "shapes lock in the mode word, not the flag byte";
    EXPECT_TRUE(objects.allMembersLocked());
    // Unlocking one of the two shapes separates the queries: one lock is enough for
    // anyMemberLocked, but allMembersLocked needs both. It also makes unlockMembers below run on a
    // mixed group.
    mesh.setMode(ModeLocked, false);
    EXPECT_TRUE(objects.anyMemberLocked());
    EXPECT_FALSE(objects.allMembersLocked());
    objects.unlockMembers();
    EXPECT_FALSE(other.hasMode(ModeLocked));
    EXPECT_MESH_VALID(mesh);
}

TEST_F(GroupTest, MemberStateQueries)
{
    // Each case sets up the four vertices' flags: selected, hidden, locked.
    struct State {
        // The rows below fill these by position, so reordering them would silently change what
        // each row means.
        bool selected, hidden, locked;
    };
    struct Case {
        const char* what;
        std::vector<State> members;
        bool hasSelected, allSelected, allHidden, allLocked;
    };
    // allMembersSelected looks at free members, meaning neither hidden nor locked, and needs at
    // least one. In the second row the hidden vertex is skipped and the selected free one gives
    // true; in the fourth both are selected but locked, so none is free and the answer is false,
    // though hasSelectedMember is still true.
    const Case cases[] = {
        {"one hidden member", {{false, true, false}}, false, false, true, false},
        {"selected free + hidden unselected", {{true, false, false}, {false, true, false}}, true, true, false, false},
        {"one free member unselected", {{true, false, false}, {false, false, false}}, true, false, false, false},
        {"all locked and selected", {{true, false, true}, {true, false, true}}, true, false, false, true},
        {"hidden selected + free selected", {{true, true, false}, {true, false, false}}, true, true, false, false},
    };
    for (const Case& c : cases) {
        Group g;
        for (size_t i = 0; i < c.members.size(); i++) {
            // Rows reuse the same vertices from index 0, so all three flags are written each time,
            // false included, to overwrite what the previous row left. A row can have at most four
            // members, one per vertex.
            Vertex* x = v(int(i));
            x->setSelected(c.members[i].selected);
            x->setHidden(c.members[i].hidden);
            x->setFlag2(GeomLocked, c.members[i].locked);
            g.addMember(x);
        }
        EXPECT_EQ(g.hasSelectedMember(), c.hasSelected) << c.what;
        EXPECT_EQ(g.allMembersSelected(), c.allSelected) << c.what;
        EXPECT_EQ(g.allMembersHidden(), c.allHidden) << c.what;
        EXPECT_EQ(g.allMembersLocked(), c.allLocked) << c.what;
    }
}
