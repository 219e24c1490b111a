// Building and upkeep of the box tree, and the element tests of one node. The ray queries
// are in BoxTreeRays.cpp.

#include "Mesh/BoxTree.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Vertex.h"

#include <cmath>
#include <new>

namespace {

// A node with depth left splits when its eleventh item arrives; one at depth 0 takes any number.
const int leafCapacity = 10;

// Calls visit(point) for every point the element takes part with.
template <class Visit>
void forEachPoint(const Geometry* item, Visit visit)
{
    // An edge may lack an end, and a face gives only its outer corners, not those of its holes.
    // Other kinds visit nothing, so callers have to cope with an element without points.
    switch (item->geometryType()) {
    case GeometryVertex:
        visit(*static_cast<const Vertex*>(item));
        break;
    case GeometryEdge: {
        const Edge* e = static_cast<const Edge*>(item);
        if (e->end1)
            visit(*e->end1);
        if (e->end2)
            visit(*e->end2);
        break;
    }
    case GeometryFace:
        for (const FaceCorner& c : static_cast<const Face*>(item)->corners)
            visit(*c.vertex);
        break;
    default:
        break;
    }
}

// Makes room for n elements in one allocation (appending doubles from 2).
template <class T>
void giveRoom(GrowArray<T>& list, int n)
{
    // Only the room changes: the items are copied over in order, and a list that is already large
    // enough is left alone.
    if (list.room() >= n)
        return;
    GrowArray<T> grown;
    grown.reserveExactly(n);
    for (const T& x : list)
        grown.append(x);
    list = std::move(grown);
}

bool isTreeElement(const Geometry* item)
{
    const int kind = item->geometryType();
    return kind == GeometryVertex || kind == GeometryEdge || kind == GeometryFace;
}

bool pointInBox(const Point3D& p, const Point3D& lo, const Point3D& hi)
{
    // The bounds are inclusive, so a point on the plane between two sibling boxes lies in both.
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

void widen(Point3D& lo, Point3D& hi, const Point3D& a, const Point3D& b)
{
    // Comparisons with NaN are false, so a NaN coordinate in a or b leaves that bound as it was.
    if (a.x < lo.x)
        lo.x = a.x;
    if (a.y < lo.y)
        lo.y = a.y;
    if (a.z < lo.z)
        lo.z = a.z;
    if (b.x > hi.x)
        hi.x = b.x;
    if (b.y > hi.y)
        hi.y = b.y;
    if (b.z > hi.z)
        hi.z = b.z;
}

// Seeds the box with the first point, widens it by the others.
struct BoxGrower {
    Point3D lo, hi;
    bool seeded = false;

    void add(const Point3D& p)
    {
        if (!seeded) {
            lo = p;
            hi = p;
            seeded = true;
        } else {
            widen(lo, hi, p, p);
        }
    }
};

bool isPointBox(const BoxTree* node)
{
    return node->minCorner.x == node->maxCorner.x && node->minCorner.y == node->maxCorner.y &&
           node->minCorner.z == node->maxCorner.z;
}

} // namespace

// The root creates the shared block store; split hands the same one to every child it makes.
BoxTree::BoxTree(int d) : BoxTree(d, std::make_shared<Shared>()) {}

BoxTree::BoxTree(int d, std::shared_ptr<Shared> tree)
    : depth(d), minCorner(0.0f, 0.0f, 0.0f), maxCorner(0.0f, 0.0f, 0.0f), shared(std::move(tree))
{
}

BoxTree::~BoxTree()
{
    for (BoxTree* child : children)
        destroyChild(child);
}

void BoxTree::destroyChild(BoxTree* child)
{
    // A node placed in a block gets only its destructor call, since its memory belongs to the
    // block. The parent still holds the shared store at this point, so the block outlives the
    // child.
    if (child->inBlock)
        child->~BoxTree();
    else
        delete child;
}

// A tree of a million faces makes some 600,000 nodes; taking them from blocks instead of one
// allocation each saves a good part of the build.
void* BoxTree::Shared::take()
{
    // Returns raw memory that the caller must construct a node in. Slots are never handed out
    // twice: the room of a pruned node stays taken until the whole store goes.
    const size_t perBlock = 512;
    if (blocks.empty() || usedInLast == perBlock) {
        blocks.emplace_back(new unsigned char[perBlock * sizeof(BoxTree)]);
        usedInLast = 0;
    }
    return blocks.back().get() + sizeof(BoxTree) * usedInLast++;
}

// ---- Building

void BoxTree::build(const InnerShape& mesh)
{
    GrowArray<InnerShape*> one;
    // The cast only fits the list's element type. The tree stores pointers to the mesh's faces,
    // not copies of them.
    one.append(const_cast<InnerShape*>(&mesh));
    buildFromMeshes(one);
}

void BoxTree::buildFromMeshes(const GrowArray<InnerShape*>& meshes)
{
    BoxGrower box;
    for (const InnerShape* mesh : meshes)
        if (mesh)
            for (const Vertex* v : mesh->vertices)
                box.add(*v);
    // The root box has to stand before the first insertion, because splitting halves it to place
    // the children. Without vertices it stays at the origin with no size.
    if (box.seeded) {
        minCorner = box.lo;
        maxCorner = box.hi;
    }
    insertFaces(&meshes, nullptr);
}

void BoxTree::buildFromFaces(const GrowArray<Face*>& faces)
{
    // Only the corners of the given faces count here, so the box does not take in the rest of
    // their mesh.
    BoxGrower box;
    for (const Face* f : faces)
        for (const FaceCorner& c : f->corners)
            box.add(*c.vertex);
    if (box.seeded) {
        minCorner = box.lo;
        maxCorner = box.hi;
    }
    insertFaces(nullptr, &faces);
}

void BoxTree::insertFaces(const GrowArray<InnerShape*>* meshes, const GrowArray<Face*>* faces)
{
    // One of the two lists is given and the other is null. Each face is cut into a fan of
    // triangles as it is inserted, and its ItemBox records which stretch of the fans is its own.
    noteEdit();
    std::vector<RayHierarchy::Triangle> fans;
    auto add = [&](Face* f) {
        ItemBox box = boxOfItem(f);
        box.firstTriangle = int32_t(fans.size());
        const FaceCorner* c = f->corners.data;
        // A quad gives the triangles 0-1-2 and 0-2-3; with five triangles already in the list its
        // firstTriangle is 5 and its triangleCount 2. A face with fewer than three corners gives
        // none. Each triangle is kept as one corner and the two edge vectors from it.
        for (int i = 1; i + 1 < f->corners.count; i++) {
            const RayMath::Vec3 c0 = RayMath::vec(*c[0].vertex);
            fans.push_back({c0, RayMath::sub(RayMath::vec(*c[i].vertex), c0),
                            RayMath::sub(RayMath::vec(*c[i + 1].vertex), c0)});
        }
        box.triangleCount = int32_t(fans.size()) - box.firstTriangle;
        insertWithBox(f, box);
    };
    if (meshes) {
        // Two triangles per face is room enough for a mesh of quads; larger polygons just make the
        // list grow.
        size_t total = 0;
        for (const InnerShape* mesh : *meshes)
            if (mesh)
                total += size_t(mesh->faces.count);
        fans.reserve(2 * total);
        for (const InnerShape* mesh : *meshes)
            if (mesh)
                for (Face* f : mesh->faces)
                    add(f);
    } else {
        fans.reserve(2 * size_t(faces->count));
        for (Face* f : *faces)
            add(f);
    }
    // Empty children must go before the refit, since they still have the box the split gave them
    // and would widen their parents with it.
    prune();
    refitAll();
    makeRayIndex(&fans);
}

// ---- Insertion and splitting

BoxTree::ItemBox BoxTree::boxOfItem(const Geometry* item)
{
    // The box comes with two flags: hasPoints is false when the zero box stands for nothing, and
    // exact is false when a coordinate is NaN, in which case the users of the box go back to the
    // element itself. The value -1 says that no fan triangles were recorded.
    ItemBox box;
    BoxGrower grow;
    bool finite = true;
    forEachPoint(item, [&](const Point3D& p) {
        grow.add(p);
        finite = finite && !std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z);
    });
    box.hasPoints = grow.seeded;
    box.exact = finite;
    box.firstTriangle = -1;
    box.triangleCount = 0;
    const Point3D lo = grow.seeded ? grow.lo : Point3D(0.0f, 0.0f, 0.0f);
    const Point3D hi = grow.seeded ? grow.hi : Point3D(0.0f, 0.0f, 0.0f);
    box.lo[0] = lo.x;
    box.lo[1] = lo.y;
    box.lo[2] = lo.z;
    box.hi[0] = hi.x;
    box.hi[1] = hi.y;
    box.hi[2] = hi.z;
    return box;
}

bool BoxTree::overlapsBox(const ItemBox& box) const
{
    // Boxes that only touch count as overlapping, in line with the inclusive point test.
    return box.lo[0] <= maxCorner.x && box.hi[0] >= minCorner.x && box.lo[1] <= maxCorner.y &&
           box.hi[1] >= minCorner.y && box.lo[2] <= maxCorner.z && box.hi[2] >= minCorner.z;
}

const BoxTree::ItemBox* BoxTree::cachedBox(int i) const
{
    // Equal counts are the sign that the two lists run in step. Otherwise the caller gets null and
    // has to measure the element itself.
    return itemBoxes.count == items.count ? &itemBoxes.data[i] : nullptr;
}

void BoxTree::insert(Geometry* item)
{
    // Insertion does not widen any node's box, even for an item outside the root, so a refit is
    // needed before the boxes cover what was added.
    noteEdit();
    insertWithBox(item, boxOfItem(item));
}

bool BoxTree::containsBox(const Geometry* item, const ItemBox& box) const
{
    // For an exact box, having the box inside is the same as having every point inside, which
    // saves walking the corners. An element without points passes containsItem, so it goes to the
    // first child.
    if (!box.exact || !box.hasPoints)
        return containsItem(item);
    return box.lo[0] >= minCorner.x && box.hi[0] <= maxCorner.x && box.lo[1] >= minCorner.y &&
           box.hi[1] <= maxCorner.y && box.lo[2] >= minCorner.z && box.hi[2] <= maxCorner.z;
}

// Tries three rules in turn: the first child that contains the whole item, then the smallest child
// with one of its points inside, then the child whose centre is nearest. The node must have
// children, as the last rule starts from child 0.
int BoxTree::chooseChild(const Geometry* item, const ItemBox& box) const
{
    for (int i = 0; i < children.count; i++)
        if (children.data[i]->containsBox(item, box))
            return i;

    int smallest = -1;
    float smallestVolume = 0.0f;
    for (int i = 0; i < children.count; i++) {
        const BoxTree* c = children.data[i];
        // A point in the box puts the item's box across it: check that cheaply first.
        if (box.exact && box.hasPoints && !c->overlapsBox(box))
            continue;
        // A large face can span a child with all its corners outside; it fails here and may be
        // left to the nearest-centre rule.
        if (!c->touchesItem(item))
            continue;
        const double dx = std::fabs(c->maxCorner.x - c->minCorner.x);
        const double dy = std::fabs(c->maxCorner.y - c->minCorner.y);
        const double dz = std::fabs(c->maxCorner.z - c->minCorner.z);
        const float volume = float(dx * dy * dz);
        // The strict comparison keeps the earlier child when volumes are equal.
        if (smallest < 0 || volume < smallestVolume) {
            smallest = i;
            smallestVolume = volume;
        }
    }
    if (smallest >= 0)
        return smallest;

    // No child holds any of the item's points, as happens for items outside the node. Some child
    // must still take it, and if the distances are NaN that is child 0.
    const Point3D itemMid = Point3D(box.lo[0] + box.hi[0], box.lo[1] + box.hi[1], box.lo[2] + box.hi[2]) * 0.5f;
    int nearest = 0;
    float nearestDistance = children.data[0]->center().distanceTo(itemMid);
    for (int i = 1; i < children.count; i++) {
        const float d = children.data[i]->center().distanceTo(itemMid);
        if (d < nearestDistance) {
            nearest = i;
            nearestDistance = d;
        }
    }
    return nearest;
}

void BoxTree::insertWithBox(Geometry* item, const ItemBox& box)
{
    BoxTree* node = this;
    // Down the tree without recursion: a deep tree built by hand cannot exhaust the stack.
    while (node->depth > 0 && node->children.count > 0)
        node = node->children.data[node->chooseChild(item, box)];
    if (node->itemBoxes.count != node->items.count) {
        // Items put in by hand: find their boxes now so the lists run in step again.
        node->itemBoxes.clear();
        for (const Geometry* g : node->items)
            node->itemBoxes.append(boxOfItem(g));
    }
    // The eleventh item is appended before the count is checked, hence one place more than the
    // capacity. Leaves at depth 0 have no upper limit and so get no fixed room.
    if (node->items.count == 0 && node->depth >= 1) {
        // A leaf fills up to the split: room for all of it at once.
        giveRoom(node->items, leafCapacity + 1);
        giveRoom(node->itemBoxes, leafCapacity + 1);
    }
    node->items.append(item);
    node->itemBoxes.append(box);
    // If all eleven items fall into the same child, that child splits in its turn. This ends at
    // depth 0, so items at one and the same place cannot split forever.
    if (node->depth >= 1 && node->items.count > leafCapacity)
        node->split();
}

void BoxTree::split()
{
    // A node that has children already, or no depth left, stays as it is.
    if (children.count > 0 || depth <= 0)
        return;
    noteEdit();
    const Point3D c = (minCorner + maxCorner) * 0.5f;
    for (int i = 0; i < 8; i++) {
        BoxTree* child = new (shared->take()) BoxTree(depth - 1, shared);
        child->inBlock = true;
        // The bits of i choose the octant: 2 for x, 4 for y, 1 for z. Child 3 is therefore upper
        // x, lower y, upper z.
        const bool upperX = i & 2, upperY = i & 4, upperZ = i & 1;
        child->minCorner.set(upperX ? c.x : minCorner.x, upperY ? c.y : minCorner.y, upperZ ? c.z : minCorner.z);
        child->maxCorner.set(upperX ? maxCorner.x : c.x, upperY ? maxCorner.y : c.y, upperZ ? maxCorner.z : c.z);
        children.append(child);
    }
    // Both lists are emptied into locals before anything is inserted again. The boxes are passed
    // on by reference, so they must not sit in a list that insertion changes.
    GrowArray<ItemBox> movingBoxes;
    if (itemBoxes.count == items.count)
        movingBoxes = std::move(itemBoxes);
    // Taking the list over leaves the node's own empty, its buffer gone.
    PointerArray<Geometry> moving(std::move(items));
    itemBoxes.clear();
    // The children are attached by now, so starting from this node sends each item down into one
    // of them and none comes back here.
    for (int i = 0; i < moving.count; i++)
        insertWithBox(moving.data[i], movingBoxes.count == moving.count ? movingBoxes.data[i]
                                                                         : boxOfItem(moving.data[i]));
}

void BoxTree::prune()
{
    noteEdit();
    int i = 0;
    while (i < children.count) {
        BoxTree* child = children.data[i];
        // Children are pruned first, so a branch that holds nothing at any level folds up from the
        // bottom. The node this is called on stays, even if it ends up empty.
        child->prune();
        // A pruned child holds no items exactly when it has neither items nor children left.
        if (child->items.count == 0 && child->children.count == 0) {
            // The index does not advance, because after the removal it refers to a child not yet
            // looked at.
            children.removeAt(i);
            destroyChild(child);
        } else {
            i++;
        }
    }
}

// ---- Refitting

void BoxTree::refit(bool unionWithOld)
{
    noteEdit();
    // An empty node keeps its old box. Otherwise the new box is made from this node's items and
    // its children's boxes as they stand, so the children must be refitted first.
    if (items.count == 0 && children.count == 0)
        return;
    const Point3D oldMin = minCorner, oldMax = maxCorner;
    Point3D lo = minCorner, hi = maxCorner;
    // The box starts from something the node holds, not from its old bounds, so that it can
    // shrink.
    if (items.count > 0) {
        const ItemBox* first = cachedBox(0);
        if (first && first->exact && first->hasPoints) {
            lo.set(first->lo[0], first->lo[1], first->lo[2]);
            hi.set(first->hi[0], first->hi[1], first->hi[2]);
        } else {
            itemBounds(items.data[0], lo, hi);
        }
    } else {
        lo = children.data[0]->minCorner;
        hi = children.data[0]->maxCorner;
    }
    for (const BoxTree* child : children)
        if (!isPointBox(child))
            widen(lo, hi, child->minCorner, child->maxCorner);
    for (int i = 0; i < items.count; i++) {
        const ItemBox* box = cachedBox(i);
        if (box && box->exact) {
            if (box->hasPoints)
                widen(lo, hi, Point3D(box->lo[0], box->lo[1], box->lo[2]),
                      Point3D(box->hi[0], box->hi[1], box->hi[2]));
        } else {
            // These start from the current bounds because itemBounds leaves them alone for an
            // element without points, which then widens nothing.
            Point3D a = lo, b = hi;
            itemBounds(items.data[i], a, b);
            widen(lo, hi, a, b);
        }
    }
    // With this flag the box can only grow, so whatever it covered before stays covered.
    if (unionWithOld)
        widen(lo, hi, oldMin, oldMax);
    minCorner = lo;
    maxCorner = hi;
}

void BoxTree::refitAll()
{
    // Children come before their parent, whose box is built from theirs.
    for (BoxTree* child : children)
        child->refitAll();
    refit(false);
}

// ---- Element tests

bool BoxTree::containsItem(const Geometry* item) const
{
    // Other kinds have no points to test and would otherwise pass as contained.
    if (!isTreeElement(item))
        return false;
    bool all = true;
    forEachPoint(item, [&](const Point3D& p) { all = all && pointInBox(p, minCorner, maxCorner); });
    return all;
}

bool BoxTree::touchesItem(const Geometry* item) const
{
    // Only the element's points are tested, so a face or edge that cuts through the box with all
    // its points outside does not count as touching.
    bool any = false;
    forEachPoint(item, [&](const Point3D& p) { any = any || pointInBox(p, minCorner, maxCorner); });
    return any;
}

int BoxTree::itemCount() const
{
    // Insertion puts an item in a single node, so the sum does not count it twice.
    int n = items.count;
    for (const BoxTree* child : children)
        n += child->itemCount();
    return n;
}

Point3D BoxTree::center() const { return (minCorner + maxCorner) * 0.5f; }

void BoxTree::itemBounds(const Geometry* item, Point3D& min, Point3D& max)
{
    BoxGrower grow;
    forEachPoint(item, [&](const Point3D& p) { grow.add(p); });
    // Without points both outputs keep the caller's values, which refit and itemCenter rely on.
    if (grow.seeded) {
        min = grow.lo;
        max = grow.hi;
    }
}

Point3D BoxTree::itemCenter(const Geometry* item)
{
    // These zeros are the answer for an element without points. For the others it is the middle of
    // the box, not the mean of the corners: x values 0, 0 and 6 give 3, not 2.
    Point3D lo(0.0f, 0.0f, 0.0f), hi(0.0f, 0.0f, 0.0f);
    itemBounds(item, lo, hi);
    return (lo + hi) * 0.5f;
}
