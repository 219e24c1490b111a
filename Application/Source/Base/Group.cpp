/*
 * Applies selection, visibility and lock changes to a stored list of element pointers, and keeps
 * beside it the list of shapes involved. Bulk operations walk the member list and write state
 * straight into the elements, so the group caches none of it and queries read it afresh. Lock
 * reads and writes go through one pair of static helpers, because shapes and other elements keep
 * that bit in different places. Constructing or replacing the lists goes through exact-size
 * copies, so the caller's lists stay independent of the group's.
 */
#include "Base/Group.h"

#include "Base/Geometry.h"
#include "Base/InnerShape.h"

#include <unordered_set>

namespace {

// Indexed by group type 0 to 3. GroupPlain (4) lies past the end and so gets the fallback name.
const char* const typeNames[] = {"Vertex Group", "Edge Group", "Face Group", "Object Group"};

// Group type by geometry kind (GeometryKind order): vertex, point, edge, face, mesh.
const int kindTypes[] = {GroupVertices, GroupPlain, GroupEdges, GroupFaces, GroupObjects};

// An exact-size copy: a list with no elements holds no storage.
template <class T>
GrowArray<T*> exactCopy(const GrowArray<T*>& list)
{
    GrowArray<T*> copy;
    copy.assign(list);
    return copy;
}

} // namespace

Group::Group() : name("Group") {}

Group::Group(int kind, const GrowArray<Geometry*>& memberList, const GrowArray<InnerShape*>& shapeList)
    : name(nameForType(kind)), members(exactCopy(memberList)), shapes(exactCopy(shapeList)), type(kind)
{
}

const char* Group::nameForType(int kind)
{
    if (kind >= 0 && kind < int(sizeof typeNames / sizeof typeNames[0]))
        return typeNames[kind];
    return "Group";
}

int Group::typeForKind(int geometryKind)
{
    // The bound comes from the table, so a geometry kind added later reads as plain until it has
    // an entry here.
    if (geometryKind >= 0 && geometryKind < int(sizeof kindTypes / sizeof kindTypes[0]))
        return kindTypes[geometryKind];
    return GroupPlain;
}

bool Group::isLocked(const Geometry* g)
{
    // The kind check must come before the cast, since only an InnerShape has a mode word.
    if (g->geometryType() == GeometryInnerShape)
        return static_cast<const InnerShape*>(g)->hasMode(ModeLocked);
    return (g->flags2 & GeomLocked) != 0;
}

void Group::setLocked(Geometry* g, bool on)
{
    // Must split the kinds exactly as isLocked does, or a lock set here would not be read back.
    if (g->geometryType() == GeometryInnerShape)
        static_cast<InnerShape*>(g)->setMode(ModeLocked, on);
    else
        g->setFlag2(GeomLocked, on);
}

bool Group::isFree(const Geometry* g)
{
    return !g->isHidden() && !isLocked(g);
}

void Group::addMember(Geometry* member)
{
    members.append(member);
}

int Group::addShape(InnerShape* shape)
{
    int at = shapes.indexOf(shape);
    if (at >= 0)
        return at;
    // append returns the new count, so the position is one less: the third shape gives 3 and sits
    // at index 2.
    return shapes.append(shape) - 1;
}

void Group::addShapes(const GrowArray<InnerShape*>& list)
{
    // The set also takes in each shape as it is appended, so repeats within the list are dropped
    // too: {A} plus B, A, B gives {A, B}.
    std::unordered_set<const InnerShape*> held;
    held.reserve(size_t(shapes.count + list.count));
    for (const InnerShape* shape : shapes)
        held.insert(shape);
    for (InnerShape* shape : list)
        if (held.insert(shape).second)
            shapes.append(shape);
}

void Group::clearMembers()
{
    members.clear();
}

void Group::setMembers(const GrowArray<Geometry*>& memberList, const GrowArray<InnerShape*>& shapeList)
{
    // Copies first: either list may be this group's own.
    GrowArray<Geometry*> newMembers = exactCopy(memberList);
    GrowArray<InnerShape*> newShapes = exactCopy(shapeList);
    members = std::move(newMembers);
    shapes = std::move(newShapes);
    // In a mixed list the first member decides: a vertex followed by faces makes a vertex group.
    if (members.count > 0)
        type = typeForKind(members[0]->geometryType());
}

void Group::assign(const Group& other)
{
    if (this == &other)
        return;
    type = other.type;
    members = exactCopy(other.members);
    name = other.name;
}

void Group::removeRecycledMembers()
{
    members.compact([](Geometry* g) { return g->isPooled(); });
    // Copying trims the capacity to what is left, and the move assignment frees the larger buffer.
    members = exactCopy(members);
}

void Group::selectMembers()
{
    for (Geometry* g : members)
        if (isFree(g))
            g->setSelected(true);
    for (InnerShape* s : shapes)
        if (isFree(s))
            s->setSelected(true);
}

void Group::deselectMembers()
{
    for (Geometry* g : members)
        g->setSelected(false);
}

void Group::hideMembers()
{
    for (Geometry* g : members)
        g->setHidden(true);
}

void Group::showMembers()
{
    for (Geometry* g : members)
        g->setHidden(false);
}

void Group::lockMembers()
{
    for (Geometry* g : members)
        setLocked(g, true);
}

void Group::unlockMembers()
{
    for (Geometry* g : members)
        setLocked(g, false);
}

bool Group::hasSelectedMember() const
{
    for (const Geometry* g : members)
        if (g->isSelected())
            return true;
    return false;
}

bool Group::anyMemberHidden() const
{
    for (const Geometry* g : members)
        if (g->isHidden())
            return true;
    return false;
}

bool Group::anyMemberLocked() const
{
    for (const Geometry* g : members)
        if (isLocked(g))
            return true;
    return false;
}

bool Group::allMembersSelected() const
{
    // Hidden and locked members are skipped rather than counted against the answer: two selected
    // and one hidden give true, three hidden give false.
    bool sawFree = false;
    for (const Geometry* g : members) {
        if (!isFree(g))
            continue;
        if (!g->isSelected())
            return false;
        sawFree = true;
    }
    return sawFree;
}

bool Group::allMembersHidden() const
{
    // Without this test the loop would find no counterexample and report an empty group as hidden.
    if (members.count == 0)
        return false;
    for (const Geometry* g : members)
        if (!g->isHidden())
            return false;
    return true;
}

bool Group::allMembersLocked() const
{
    if (members.count == 0)
        return false;
    for (const Geometry* g : members)
        if (!isLocked(g))
            return false;
    return true;
}
