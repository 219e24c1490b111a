// Copy, Paste and Duplicate. Copy takes the components of the current mode by value into a
// shape that stays outside the scene, so that whatever is edited or deleted afterwards
// (and whatever the history lets go of), Paste builds from what was copied. Copied
// objects are kept by pointer; an object leaving the scene leaves the clipboard.
#include "Managers/EditCommandSupport.h"

#include "Base/BulkElements.h"
#include "Base/DistinctEdgePairs.h"
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/ProxySelectionShadow.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/TextureProxyUpkeep.h"
#include "Managers/URaddShapes.h"
#include "Shapes/Light.h"
#include "Shapes/ShapeInstance.h"
#include "Shapes/TextureProxy.h"
#include "Shapes/TextureProxyCopy.h"

#include <unordered_map>

namespace {

constexpr int ObjectMode = 4;

// A fresh shape that will hold copies; nothing of the scene's is shared.
Shape* emptyCopyShape() { return new Shape(); }

// Copies of the vertices, in order, appended to the shape; each source vertex's mark
// becomes the position of its copy.
void copyVerticesInto(Shape* shape, const GrowArray<Vertex*>& list)
{
    shape->vertices.reserveExactly(list.count);
    PoolBatch<Vertex> batch(Vertex::vertexPool, list.count);
    for (int i = 0; i < list.count; i++) {
        list[i]->mark = i;
        appendInRoom(shape->vertices, batch.make(*list[i]));
    }
}

// The distinct vertices of the faces' outer rings, in ring order (hole rings are not
// copied). Marks find repeats, so the walk is linear.
GrowArray<Vertex*> faceRingVertices(const GrowArray<Face*>& faces)
{
    int corners = 0;
    for (Face* face : faces) {
        for (const FaceCorner& corner : face->corners)
            corner.vertex->mark = -1;
        corners += face->corners.count;
    }
    // Room for them all at once: grown by doubling, the list of a dense copy would be
    // cleared and copied at every size on the way.
    GrowArray<Vertex*> out;
    out.reserveExactly(corners);
    for (Face* face : faces)
        for (const FaceCorner& corner : face->corners)
            if (corner.vertex->mark == -1) {
                corner.vertex->mark = out.count;
                appendInRoom(out, corner.vertex);
            }
    return out;
}

GrowArray<Vertex*> edgeEndVertices(const GrowArray<Edge*>& edges)
{
    for (Edge* edge : edges) {
        edge->end1->mark = -1;
        edge->end2->mark = -1;
    }
    GrowArray<Vertex*> out;
    for (Edge* edge : edges)
        for (Vertex* end : {edge->end1, edge->end2})
            if (end->mark == -1) {
                end->mark = out.count;
                out.append(end);
            }
    return out;
}

// The object of each face among the shapes (null for none), by face marks.
GrowArray<Shape*> ownersOfFaces(const GrowArray<Face*>& faces, const GrowArray<Shape*>& shapes)
{
    for (Face* face : faces)
        face->mark = -1;
    for (int i = 0; i < shapes.count; i++)
        for (Face* face : shapes[i]->faces)
            face->mark = i;
    GrowArray<Shape*> owners;
    owners.reserve(faces.count);
    for (Face* face : faces)
        owners.append(face->mark >= 0 && face->mark < shapes.count ? shapes[face->mark] : nullptr);
    return owners;
}

// The copied faces' corner edges as finishTopology makes them, taken from the source
// faces' own edges: one edge per source edge the copied rings run along, made where a corner
// first runs along it (from that corner's vertex to the next), listing the faces in order.
// Exact when every copied corner's edge joins its vertex to the next and no two of those
// edges join one pair, as in any sound mesh; otherwise false with the copy left without
// edges, for finishTopology. The source edges' marks are overwritten.
bool takeEdgesOfCopiedFaces(Shape* shape, const GrowArray<Face*>& faces)
{
    if (faces.count == 0 || shape->faces.count != faces.count || shape->edges.count > 0)
        return false;
    int corners = 0;
    for (Face* face : faces) {
        const GrowArray<FaceCorner>& ring = face->corners;
        for (int k = 0; k < ring.count; k++) {
            Edge* e = ring.data[k].edge;
            if (!e || !e->joins(ring.data[k].vertex, ring.data[k + 1 < ring.count ? k + 1 : 0].vertex))
                return false;
            e->mark = -1;
        }
        corners += ring.count;
    }
    PointerArray<Edge>& edges = shape->edges;
    edges.reserveExactly(corners / 2 + corners / 16 + 8);
    {
        PoolBatch<Edge> batch(Edge::edgePool, corners);
        for (int i = 0; i < faces.count; i++) {
            const GrowArray<FaceCorner>& ring = faces.data[i]->corners;
            Face* copy = shape->faces.data[i];
            for (int k = 0; k < ring.count; k++) {
                Edge* from = ring.data[k].edge;
                if (from->mark < 0) {
                    Vertex* a = copy->corners.data[k].vertex;
                    Vertex* b = copy->corners.data[k + 1 < ring.count ? k + 1 : 0].vertex;
                    Edge* made = batch.make(a, b);
                    lendExactly(made->faces, 2);
                    from->mark = edges.count;
                    appendInRoom(edges, made);
                }
                Edge* e = edges.data[from->mark];
                appendInRoom(e->faces, copy);
                copy->corners.data[k].edge = e;
            }
        }
    }
    if (!edgesJoinDistinctPairs(shape->vertices, edges)) {
        for (Face* copy : shape->faces)
            for (FaceCorner& c : copy->corners)
                c.edge = nullptr;
        for (Edge* e : edges)
            e->recycle();
        edges.clear();
        return false;
    }
    // The rest as finishTopology leaves it: edge marks 0, borders, the numbering.
    shape->bumpChangeCount();
    for (Edge* e : edges) {
        e->mark = 0;
        e->setBoundary(e->faces.count <= 1);
    }
    shape->InnerShape::renumberElements();
    return true;
}

// The copied faces as one polygon shape: copies of their ring vertices, one face per
// copied face with its corners' texture coordinates, edges made afresh. Faces of displaced
// objects take their displacement at every level along.
Shape* copyOfFaces(const GrowArray<Face*>& faces, const GrowArray<Shape*>& candidates)
{
    Shape* shape = emptyCopyShape();
    const GrowArray<Vertex*> points = faceRingVertices(faces);
    copyVerticesInto(shape, points);
    // The copy of a whole dense object is as large as the object: its faces come from the
    // pool a batch at a time and their rings take lent room, not a heap block each.
    shape->faces.reserveExactly(faces.count);
    PoolBatch<Face> batch(Face::facePool, faces.count);
    for (Face* face : faces) {
        Face* copy = batch.make(Face::WithoutRoom{});
        lendExactly(copy->corners, face->corners.count);
        for (const FaceCorner& corner : face->corners)
            appendInRoom(copy->corners,
                         FaceCorner{shape->vertices.data[corner.vertex->mark], nullptr, corner.u, corner.v, corner.w});
        appendInRoom(shape->faces, copy);
    }
    if (!takeEdgesOfCopiedFaces(shape, faces))
        shape->finishTopology();
    GrowArray<Shape*> displaced;
    for (Shape* candidate : candidates)
        if (candidate->shapeKind() == 1 && candidate->hasDisplacement())
            displaced.append(candidate);
    if (displaced.count > 0) {
        const GrowArray<Shape*> owners = ownersOfFaces(faces, displaced);
        GrowArray<Face*> ownFaces;
        ownFaces.assign(shape->faces);
        shape->copyDisplacementFrom(faces, owners, ownFaces);
    }
    return shape;
}

Shape* copyOfEdges(const GrowArray<Edge*>& edges)
{
    Shape* shape = emptyCopyShape();
    copyVerticesInto(shape, edgeEndVertices(edges));
    shape->edges.reserve(edges.count);
    for (Edge* edge : edges)
        shape->edges.append(new Edge(shape->vertices[edge->end1->mark], shape->vertices[edge->end2->mark]));
    return shape;
}

Shape* copyOfVertices(const GrowArray<Vertex*>& list)
{
    Shape* shape = emptyCopyShape();
    copyVerticesInto(shape, list);
    return shape;
}

// A new shape like the held copy. Its levels are built like the held copy's from the same
// cage, so every level vertex takes its counterpart's displacement and position as they
// are: carrying the displacement down again would redistribute it over the open patch.
Shape* pastedCopy(Shape* held)
{
    Shape* shape = new Shape(static_cast<const InnerShape&>(*held));
    if (!held->hasDisplacement())
        return shape;
    shape->ensureLevelCount(held->highestLevel());
    for (int level = 1; level <= held->highestLevel() && level <= shape->highestLevel(); level++) {
        InnerShape* from = held->levelMesh(level);
        InnerShape* to = shape->levelMesh(level);
        if (!from || !to || from->vertices.count != to->vertices.count)
            break;
        for (int i = 0; i < from->vertices.count; i++) {
            const Vertex* a = from->vertices[i];
            Vertex* b = to->vertices[i];
            if (a->displacement)
                b->ensureDisplacement().set(a->displacement->x, a->displacement->y, a->displacement->z);
            b->set(a->x, a->y, a->z);
        }
    }
    return shape;
}

// A new object of the scene made like the object (plain shapes with every level's
// displacement); null for kinds that are not copied.
Shape* copyOfObject(Shape* object)
{
    switch (object->shapeKind()) {
    case 1:
        object->propagateDisplacementToBase();
        return new Shape(*object);
    case 2:
        return new ShapeInstance(*static_cast<ShapeInstance*>(object));
    case 3:
        return new Light(*static_cast<Light*>(object));
    default:
        return nullptr;
    }
}

// Layouts for the pasted copies of plain objects whose own layout is up to date with them:
// copied from that layout, which the upkeep would rebuild the same from the copy's equal
// coordinates and seams. A copy whose object has none (or a stale one) is left to the
// upkeep. An object's first layout in the list is the one taken, found in one pass however
// many objects are pasted.
GrowArray<Shape*> copiedLayouts(const GrowArray<Shape*>& proxies, const GrowArray<Shape*>& objects,
                                const GrowArray<Shape*>& copies)
{
    std::unordered_map<const Shape*, TextureProxy*> layoutOf;
    layoutOf.reserve(size_t(proxies.count));
    for (Shape* shape : proxies) {
        TextureProxy* layout = static_cast<TextureProxy*>(shape);
        if (layout->source)
            layoutOf.emplace(layout->source, layout);
    }
    GrowArray<Shape*> made;
    for (int i = 0; i < objects.count; i++) {
        if (objects[i]->shapeKind() != 1)
            continue;
        const auto found = layoutOf.find(objects[i]);
        if (found == layoutOf.end() || layoutMayBeStale(*found->second))
            continue;
        if (TextureProxy* copy = copyLayoutForCopy(*found->second, copies[i]))
            made.append(copy);
    }
    return made;
}

// Whether adding a shape to the scene drops the selection as deselectAll does in object
// mode (addShapesAt, through the same selection).
bool addingDropsTheSelection(const EditContext& c)
{
    return c.selection->selectionMode == ObjectMode && c.objects->managers &&
           c.objects->managers->selectionManager == c.selection;
}

// What deselectAll leaves right after an addShape dropped every element's bit in object
// mode, less its walk over every element of the scene and its announcement (the caller
// announces the selection it makes): the listed objects lose their bit and every list is
// emptied.
void dropSelectionAfterAdding(const EditContext& c)
{
    SceneSelectionManager& s = *c.selection;
    dropListedObjects(s, c.objects);
    s.selectedVertices.clear();
    s.softSelectedVertices.clear();
    s.selectedEdges.clear();
    s.selectedFaces.clear();
    s.redrawRequested = true;
}

} // namespace

void SceneCommandManager::clearClipboard()
{
    if (clipboardElements)
        clipboardElements->recycle();
    clipboardElements = nullptr;
    clipboardElementKind = 0;
    clipboardObjects.clear();
    clipboardObjectsLost = 0;
}

void SceneCommandManager::forgetClipboardObject(Shape* object)
{
    const int before = clipboardObjects.count;
    clipboardObjects.compact([object](Shape* s) { return s != object; });
    if (clipboardObjects.count < before)
        clipboardObjectsLost++;
}

void SceneCommandManager::copySelection()
{
    EditContext c(*this);
    clearClipboard();
    if (!c.ready())
        return;
    SceneSelectionManager& s = *c.selection;
    switch (s.selectionMode) {
    case 0:
        if (s.selectedVertices.count > 0) {
            clipboardElements = copyOfVertices(s.selectedVertices);
            clipboardElementKind = 3;
        }
        break;
    case 1:
        if (s.selectedEdges.count > 0) {
            clipboardElements = copyOfEdges(s.selectedEdges);
            clipboardElementKind = 2;
        }
        break;
    case 2:
        if (s.selectedFaces.count > 0) {
            clipboardElements = copyOfFaces(s.selectedFaces, s.editableShapes);
            clipboardElementKind = 1;
        }
        break;
    case 4:
        clipboardObjects.assign(s.selectedObjects);
        break;
    default:
        break;
    }
}

void SceneCommandManager::paste()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    if (!clipboardElements && clipboardObjects.count == 0) {
        c.say(clipboardObjectsLost > 0 ? "The copied objects are no longer in the scene"
                                       : "There is nothing copied to the clipboard to paste");
        return;
    }
    // Copies of objects are made first: making them reads no selection, and each starts
    // with no bit set.
    GrowArray<Shape*> copiedFrom, copies, made;
    if (!clipboardElements)
        for (Shape* object : clipboardObjects)
            if (Shape* copy = copyOfObject(object)) {
                made.append(copy);
                copiedFrom.append(object);
            }
    // Adding the first copy drops the selection in object mode, as the deselectAll here
    // would, before anything reads it: a dense scene is walked once for it, not twice.
    const bool addingDrops = made.count > 0 && addingDropsTheSelection(c);
    if (!addingDrops) {
        c.selection->setSelectionMode(4);
        c.selection->deselectAll();
    }
    URaddShapes* record = new URaddShapes(c.objects, true);
    if (clipboardElements) {
        Shape* shape = pastedCopy(clipboardElements);
        shape->resetAxes();
        shape->refresh(true, false, -1);
        // Selected once in the scene: adding it deselects all, and a new object selected
        // beforehand would be listed, every vertex of it, by that announcement too.
        c.objects->addShape(shape);
        SceneSelectionManager::selectIfFree(shape);
    } else {
        for (Shape* copy : made)
            c.objects->addShape(copy);
        for (Shape* object : clipboardObjects)
            object->setSelected(false);
        if (addingDrops)
            dropSelectionAfterAdding(c);
        else
            c.selection->deselectAll();
        for (Shape* copy : made)
            SceneSelectionManager::selectIfFree(copy);
        copies.assign(made);
    }
    addUndo(record);
    // The pasted shapes get their layouts at once, UV view or not; those copied are taken as
    // built by the upkeep, which then makes the others (a copy from its object's layout when
    // it makes that one too).
    const GrowArray<Shape*> layouts = copiedLayouts(c.objects->textureProxies, copiedFrom, copies);
    if (layouts.count > 0) {
        c.objects->addShapes(layouts);
        adoptTextureProxies(layouts);
    }
    bool announced = upkeepTextureProxies(managers, true, true, &copiedFrom, &copies);
    if (layouts.count > 0) {
        // What the upkeep does for the layouts it makes.
        c.selection->copySelectionToProxies();
        if (managers->displayManager)
            managers->displayManager->syncSceneTextureProxies();
        announced = announced || (c.selection->managers && c.selection->managers->objectManager);
    }
    // One announcement of the pasted selection, made by the layouts' upkeep when it makes,
    // copies or drops any (a new shape always gets one): in object mode it lists every
    // vertex of the selected objects, a pass worth not making twice on a dense copy.
    if (!announced)
        c.announce();
    if (clipboardObjectsLost > 0)
        c.say("Copied objects that are no longer in the scene were skipped");
    redrawRequested = true;
    sceneWasChanged = true;
}

void SceneCommandManager::duplicate()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    if (c.selection->editableShapes.count == 0) {
        c.say("You must select vertices, edges, faces, or objects to duplicate");
        return;
    }
    copySelection();
    paste();
}
