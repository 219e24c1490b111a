#pragma once
// Undo record of every change that moves vertices without changing topology: manipulator
// drags, value operations, the move, smooth, flatten and UV commands, and sculpting
// strokes. It saves, for each moved vertex, the value the move overwrote (the position, or
// for a displaced subdivision-level vertex its displacement vector); undo and redo swap the
// saved values with the current ones and refresh the shapes.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"
#include "Managers/UndoCommand.h"
#include "Shapes/LevelVertexPlaces.h"

#include <memory>
#include <vector>

class DisplacementSnapshot;
class Face;
class SceneObjectManager;
class Shape;
class TextureProxy;
class Vertex;

// One saved value.
struct SavedPoint {
    // The listed shape whose vertex list held the vertex (the later one when two did), or
    // null when none did; for a point of a UV layout, the layout's source shape.
    Shape* shape = nullptr;
    Vertex* vertex = nullptr;
    // The vertex's position in shape's vertex list at construction; unread without a shape.
    int index = 0;
    // A subdivision-level vertex of a listed shape (sculpting records only): the position
    // of its place in the record's levelPlaces, by which undo finds it after the levels
    // were rebuilt; a point of a UV layout (level layoutCornerLevel): the first of its
    // source corners in the record's layoutCorners (none when member is 0: a point no
    // face of its layout held, which stands for no coordinates); -1 otherwise. Kept
    // apart, so that a move's entries stay small.
    int place = -1;
    // A point a subdivision level mesh of shape holds in itself (its pivot, axis ends or
    // mirror plane, which an object move carries along): its level and which point (see
    // URmovePoints.cpp), or level -1. The level's mesh is replaced whenever the levels are
    // rebuilt or refined away, so undo looks the point up again and skips it when the
    // level is gone. Two shorts keep the entry at 40 bytes.
    // A layout point's entry has level layoutCornerLevel and its corner count in member.
    short level = -1;
    short member = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// One corner of a source face that a UV layout point stands for (ring -1: the outer ring).
struct LayoutCorner {
    Face* sourceFace = nullptr;
    int ring = -1;
    int corner = 0;
};

class URmovePoints : public UndoCommand {
public:
    // The level of a SavedPoint that names a layout point by its source corners.
    static constexpr short layoutCornerLevel = -2;
    // The level of a SavedPoint that names a point a UV layout holds in itself (its pivot,
    // axis ends or mirror plane, which a move of the layout object carries along), by its
    // source and the point's number (member).
    static constexpr short layoutHeldLevel = -3;

    // The caller's points, as given (not read after construction), and the listed shapes
    // but the UV layouts; not owned.
    GrowArray<Vertex*> points;
    GrowArray<Shape*> shapes;
    // The source shapes of the listed UV layouts. A layout is deleted when its source
    // leaves the scene, and another is made when it comes back, so the record keeps no
    // layout: undo finds the source's current layout in the scene.
    GrowArray<Shape*> layoutSources;
    // Not owned; the scene whose layouts are looked up at undo and redo. Without one, only
    // the sources' coordinates are put back.
    SceneObjectManager* objects = nullptr;
    // With withDisplacement: one per shape, in the order of shapes, holding the displacement
    // of every level in the state not showing. Owned.
    GrowArray<DisplacementSnapshot*> displacementSnapshots;
    // Owned: each entry lives in one of savedBlocks.
    GrowArray<SavedPoint*> savedPoints;
    // The level places of a sculpting record's entries (empty for other records).
    GrowArray<LevelVertexPlace> levelPlaces;
    // The source corners of the layout points saved (empty without layouts). A layout is
    // rebuilt from its source whenever the source changes (and by Undo of UV commands), with
    // new points in another order, while the source's faces stay: the points' values are
    // saved and put back as the coordinates of these corners.
    GrowArray<LayoutCorner> layoutCorners;

    // Before the move, for tools and commands: saves the current positions of the points
    // (control-mesh or layout vertices), then, with withPartners, of the symmetry partners
    // that are not points themselves. withDisplacement also keeps the displacement of every
    // level of each shape. scene: where the layouts are found at undo.
    URmovePoints(const GrowArray<Vertex*>& movedPoints, const GrowArray<Shape*>& editedShapes, bool withPartners,
                 bool withDisplacement, SceneObjectManager* scene = nullptr);
    // After a sculpting stroke, with the values the stroke overwrote, one per point in
    // point order. Counts that differ leave the record empty. Level vertices are named by
    // their place (the level's vertex-face lists must be current), so a rebuild of the
    // levels between the stroke and its undo does not make the record write into recycled
    // vertices; one whose place is gone is skipped.
    URmovePoints(const GrowArray<Vertex*>& movedPoints, const GrowArray<Point3D>& overwritten,
                 const GrowArray<Shape*>& editedShapes);
    ~URmovePoints() override;

    bool commit() override { return true; }
    // Swaps every saved value with the current one, then refreshes the shapes.
    bool undo() override;
    bool redo() override { return undo(); }

private:
    // Appends one saved entry per vertex, each with the shape and index the matching found
    // (values[i] as the saved value, or the vertex's position when values is null).
    void saveVertices(const GrowArray<Vertex*>& list, const GrowArray<Point3D>* values);
    // Appends one entry per point, then one per partner that is no point, each vertex once,
    // with the shape and index found as saveVertices finds them.
    void savePointsAndPartners();
    // Exchanges each stored snapshot with the shape's current displacement.
    void swapDisplacement();
    // Names every saved point of a listed layout by the source corners it stands for.
    void nameLayoutPointsByCorners();
    // Replaces every listed layout by its source, in the entries and in the shape list.
    void letGoOfLayouts();
    // The scene's layout of source (with current, one built from the source as it is), or
    // null.
    TextureProxy* layoutOf(const Shape* source, bool current) const;
    // Swaps the saved values of the layout points with their source corners' coordinates,
    // and a layout built from the source as it is takes them too.
    void swapLayoutCorners();

    // The saved entries, one block per saveVertices call: a large move saves its points
    // without an allocation each.
    std::vector<std::unique_ptr<SavedPoint[]>> savedBlocks;
};
