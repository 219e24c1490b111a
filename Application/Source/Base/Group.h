#pragma once
// A named set of scene elements: vertices, edges or faces of meshes, or whole objects.
// The group neither owns nor follows its members: they are plain pointers, and dropping
// deleted ones is the scene's job. The scene's group list creates and deletes groups.
//
// "Free" below means neither hidden nor locked. An element is locked by GeomLocked in its
// second flag byte; a mesh or shape by ModeLocked in its mode word.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"

class Geometry;
class InnerShape;

enum GroupType {
    GroupVertices = 0,
    GroupEdges = 1,
    GroupFaces = 2,
    GroupObjects = 3,
    GroupPlain = 4,
};

class Group {
public:
    GrowString name;
    GrowArray<Geometry*> members;
    // The shapes that the members belong to (for a group made from a selection, the shapes
    // that held it).
    GrowArray<InnerShape*> shapes;
    int type = GroupPlain;

    // Named "Group", no members, plain type.
    Group();
    // Exact-size copies of both lists, named after the type ("Group" for a type outside 0-3).
    Group(int kind, const GrowArray<Geometry*>& memberList, const GrowArray<InnerShape*>& shapeList);

    // The name for a type: "Vertex Group", "Edge Group", "Face Group", "Object Group", else "Group".
    static const char* nameForType(int kind);
    // The group type that a member of this geometry kind gives: vertices 0, edges 1, faces 2,
    // meshes and shapes 3, anything else 4.
    static int typeForKind(int geometryKind);

    int groupType() const { return type; }
    void setGroupType(int kind) { type = kind; }

    void addMember(Geometry* member);
    // The shape's position in the shape list, appended first when absent.
    int addShape(InnerShape* shape);
    // Appends, in order, each shape of the list the shape list does not hold yet: one pass,
    // however long either list (addShape in a loop would search the list each time).
    void addShapes(const GrowArray<InnerShape*>& list);
    void clearMembers();
    // Exact-size copies of both lists; the type follows the first member (kept when there is
    // none); the name stays.
    void setMembers(const GrowArray<Geometry*>& memberList, const GrowArray<InnerShape*>& shapeList);
    // Type, members (exact size) and name of the other; the shape list stays.
    void assign(const Group& other);
    // Keeps, in order, the members that still carry their pool's bit; a recycled element has
    // lost it. The list ends exactly as long as what remains.
    void removeRecycledMembers();

    // Selects every free member and every free shape; hidden or locked ones stay as they are.
    void selectMembers();
    // Clears the selection of every member; the shapes are left alone.
    void deselectMembers();
    void hideMembers();
    void showMembers();
    void lockMembers();
    void unlockMembers();

    bool hasSelectedMember() const;
    bool anyMemberHidden() const;
    bool anyMemberLocked() const;
    // False without members; otherwise whether every free member is selected, where at least
    // one member must be free.
    bool allMembersSelected() const;
    // False without members.
    bool allMembersHidden() const;
    bool allMembersLocked() const;

    // The lock as groups read and write it: ModeLocked for a mesh or shape, GeomLocked of the
    // second flag byte for any other element.
    static bool isLocked(const Geometry* g);
    static void setLocked(Geometry* g, bool on);
    static bool isFree(const Geometry* g);
};
