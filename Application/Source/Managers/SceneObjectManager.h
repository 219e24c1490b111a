#pragma once
// The scene's contents: every shape, the model-space objects among them, the lights, the
// texture proxies (the UV-space shapes), the materials and the groups; the editing space
// the viewports work in; and one bounding box per space from which the display manager
// fits the cameras' depth ranges. Shapes enter and leave the scene lists only here.
//
// The manager owns the shapes it lists (clearing the scene recycles them), its groups and
// its materials. A shape taken out with removeShapes and recycle false belongs to whoever
// took it out (the object undo records).

#include "Base/GrowArray.h"
#include "Base/Point3D.h"
#include "Managers/SceneManager.h"

class Group;
class GrowString;
class Material;
class Shape;
class TextureProxy;

class SceneObjectManager : public SceneManager {
public:
    // 0 model space, 1 UV space.
    int editingSpace = 0;
    // Every shape of the scene in the order added, each once.
    GrowArray<Shape*> allShapes;
    // The model-space objects (every kind but texture proxies): shapes, instances, lights.
    GrowArray<Shape*> objects;
    // The lights; each is in objects as well.
    GrowArray<Shape*> lights;
    // The texture proxies; never in objects.
    GrowArray<Shape*> textureProxies;
    // The scene's materials, Face::defaultMaterial excepted.
    GrowArray<Material*> materials;
    // Materials taken out with deleteMaterial: undo records may still name them, so they
    // stay allocated until clearScene has cleared the history.
    GrowArray<Material*> deletedMaterials;
    GrowArray<Group*> groups;
    Point3D uvBoundsMin, uvBoundsMax;
    Point3D modelBoundsMin, modelBoundsMax;

    // Empty lists, model space, both boxes (-10, -10, -10) to (10, 10, 10).
    SceneObjectManager();
    // Frees the list buffers only: the manager lives for the whole run.
    ~SceneObjectManager() override;

    // ---- The editing space ----

    // Plain setter: the display manager sets the space per viewport while drawing.
    void setSpace(int space) { editingSpace = space; }
    int space() const { return editingSpace; }
    // The user-visible change of editing space: the selection is saved under the old
    // space and the new space's saved selection (if any) comes back.
    void switchSpace(int newSpace);

    // ---- Adding, removing, clearing ----

    // Lists the shape by its kind (each list once), switches to object mode with nothing
    // selected (a shape whose selected bit is set and that is not listed yet stays
    // selected), then updates the bounds.
    void addShape(Shape* shape);
    // Where a shape stands in the lists (-1 where it is not listed).
    struct ListPlaces {
        int all = -1;
        int own = -1; // in objects, or in textureProxies for a layout
        int light = -1;
    };
    ListPlaces placesOf(const Shape* shape) const;
    // addShape, listing the shape at the places given instead of at the ends (a place past
    // an end appends): undoing a removal gives back the order files and windows show.
    void addShapeAt(Shape* shape, const ListPlaces& places);
    // addShapeAt for several shapes, places[i] for list[i] (missing ones unknown), all
    // taken from one state of the lists: each shape goes back where it stood in every list.
    void addShapesAt(const GrowArray<Shape*>& list, const GrowArray<ListPlaces>& places);
    // The readers' and the proxy update's form: lists each shape, no change of selection.
    void addShapes(const GrowArray<Shape*>& list);
    // Takes each shape out of every list; with recycle, the shape goes back to its pool.
    // Then announces the selection change and updates the bounds.
    void removeShapes(const GrowArray<Shape*>& list, bool recycle);
    // New Scene and Open: recycles every shape, deletes the groups and frees the materials.
    void clearScene();
    // Destroys every group and empties the list.
    void clearGroups();

    // ---- Materials (SceneMaterials.cpp) ----

    // Appends the material; with nameIt, it takes the first free name "Material1" ...
    // "Material999", its own current name counting as taken ("Material999" when none is free).
    void addMaterial(Material* material, bool nameIt);
    // The readers' form: appends every material in order, no duplicate check, no renaming.
    void addMaterials(const GrowArray<Material*>& list);
    // Makes the material Face::defaultMaterial; the old default is listed (once) instead.
    void setDefaultMaterial(Material* material);
    // Takes the material out of the scene: its faces draw with the default material, its
    // texture goes. It moves to deletedMaterials. The default material is left alone.
    void deleteMaterial(Material* material);

    // ---- Groups (SceneGroups.cpp) ----

    // Appends the group, no duplicate check, no window update (readers, Group Selection).
    void addGroup(Group* group);
    // Drops its first occurrence from groups, the order of the rest kept; the group itself
    // belongs to the caller from then on.
    void removeGroup(Group* group);
    // Refills the group from the selection of the current mode; multi mode, any other mode
    // or an empty selection leaves it as it was.
    void setGroupMembers(Group* group);

    // ---- Object commands ----
    // Each reads the selection as it was when the command started, selects what it makes
    // (unless hidden or locked) and announces the selection once. A refusal shows its
    // message and changes nothing.

    // Array (2): an instance of the first selected object at every base vertex of the second.
    void createArray();
    // Instance (3): an instance of every selected object, in object mode only.
    void createInstances();
    // De-Instantiate Instance (85): every selected instance is replaced by a plain copy of
    // what it shows. The instances leave without being recycled (an undo record holds them).
    void deInstance();
    // Lathe Object (110), Extrusion Object (111), Path Extrusion Object (112): new shapes
    // built from the selected objects' display meshes and the options of groups 169-171.
    void createLathe();
    void createExtrusion();
    void createPathExtrusion();
    // Add Light (192): a light of the default type at the origin; light gizmos shown.
    void addLight();
    // 248, 276-279: new texture coordinates for the selected objects or faces, one undo
    // step of texture snapshots.
    void recreateUVs(int commandId);

    // ---- Primitive creation (PrimitiveCreation.cpp) ----
    // 102-109: a primitive from its option group's current values, added and selected.

    void createCircle();
    void createCone();
    void createTorus();
    void createSphere();
    void createArc();
    void createGrid();
    void createCube();
    void createCylinder();

    // ---- Texture proxies ----

    // Takes each listed proxy out of textureProxies and allShapes and recycles it.
    void deleteTextureProxies(const GrowArray<Shape*>& list);
    // Before a shape is recycled: its proxies still in the scene leave every list and are
    // recycled, so that nothing later writes into the recycled source through them.
    void deleteProxiesOfSource(Shape* source);
    // Links the proxy to the first object owning one of its source faces; false, and
    // nothing linked, when no object of the scene does.
    bool findProxySource(TextureProxy* proxy);
    // Every listed proxy of source takes the materials of its source faces.
    void syncProxyMaterials(Shape* source);

    // ---- Bounds ----

    // Both boxes from the objects and the texture proxies; an empty list keeps its box.
    void updateBounds();
    // The eight corners of the UV box (space 1) or the model box (any other value).
    void appendBoundsCorners(int space, GrowArray<Point3D>& points) const;

    // ---- Queries: new lists owned by the caller, in list order ----

    // Shapes of one kind (1 shape, 2 instance, 3 light, 4 texture proxy) from allShapes.
    GrowArray<Shape*> collectShapesOfKind(int kind, bool includeHidden, bool includeLocked) const;
    GrowArray<Shape*> collectAllShapes(bool includeHidden, bool includeLocked) const;
    // The objects of the current space: texture proxies in UV space, objects otherwise.
    GrowArray<Shape*> collectObjects(bool includeHidden, bool includeLocked) const;
    // The listed shapes still in allShapes, each once, in the list's order. Matched by
    // address alone: one that has left the scene may have been given back, so is not read.
    GrowArray<Shape*> stillInScene(const GrowArray<Shape*>& listed) const;

private:
    // ---- Tool windows: the scene editor and material windows follow the scene's contents.
    void requestObjectWindowsUpdate();

    // ---- Shared by the creating commands (ObjectCreation.cpp) ----

    // A status-line message (kind 0); nothing without an application manager.
    void showStatus(const GrowString& text);
    // The selected objects as the command found them.
    GrowArray<Shape*> selectedObjectsAtStart() const;
    // Sets the selected bit of a new object unless it is hidden or locked.
    static void selectNew(Shape* shape);
    // The selection manager rebuilds its lists from the bits (new objects become the
    // selection in object mode).
    void announceSelection();
    // A build that gave an empty shape is refused: the shape goes back to its pool and the
    // message is shown; false. True, nothing done, for a shape with vertices.
    bool keepBuilt(Shape* shape, const GrowString& refusal);
    // New shapes, not listed yet, enter the scene in one pass with the result addShape
    // gives one by one: object mode, nothing selected, each listed by kind, bounds refit.
    void addCreatedShapes(const GrowArray<Shape*>& created);
    // addCreatedShapes, each new shape selected, then the announcement (made also when
    // the list is empty: the selection stays as it was).
    void addAndSelect(const GrowArray<Shape*>& created);
    // The id's primitive from its group, added and selected; the refusal report for an
    // empty build.
    void createPrimitive(int commandId);
};
