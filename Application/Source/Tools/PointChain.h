#pragma once
// The rules the point-adding tools (and the surface tool, which builds a polygon the same
// way) share for the chain of clicked points: finding a chain point under the cursor,
// where the last point goes as the cursor moves, handing the last point to the
// manipulation frame, and turning the chain into the vertex list a mesh operation takes.
//
// Cursor positions are window pixels with y from the bottom, as the viewport delivers them.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"

class InnerShape;
class SceneToolManager;
class Vertex;
class Viewport;

// A chain point is under the cursor when its projection lies closer than this, in pixels.
// Fixed: not the snapping tolerance.
constexpr float pointNearPixels = 8.0f;

// The first point, in chain order, whose projection lies less than pointNearPixels from
// (x, y); null when none does.
Point3D* findPointNear(const GrowArray<Point3D*>& points, const Viewport& viewport, int x, int y);

// The chain point a click at (x, y) appends again: the point findPointNear finds, when any
// point may be reused, or when it is the first point and the first may be reused; else null
// (the click makes a new point).
Point3D* pointToReuse(const GrowArray<Point3D*>& points, const Viewport& viewport, int x, int y, bool reuseAnyPoint,
                      bool reuseFirstPoint);

// Where the last of the points goes for the cursor at (x, y), by the chain's length n:
//   1      the world point under the cursor at the window depth of frameOrigin;
//   2, 3   the world point under the cursor at the window depth of the point before it;
//   4+     where the cursor ray (window depths 0 and 1) meets the plane through the points
//          n-4, n-3 and n-2; when those three points span no plane (they coincide or lie on
//          a line) the depth of the point before it, as for 2 and 3.
// False, target untouched, for an empty chain and for a ray parallel to the plane: the
// point keeps its position.
bool lastPointTarget(const GrowArray<Point3D*>& points, const Point3D& frameOrigin, const Viewport& viewport, int x,
                     int y, Point3D& target);

// The vertices the manipulation frame acts on: none with clear or an empty chain, else the
// last point alone (each chain point is a vertex). Handed to the tool manager as a vertex
// selection without shapes, repositioning the frame.
void updateFrameSelection(SceneToolManager* tools, const GrowArray<Point3D*>& points, bool clear);

// The points without an entry equal to the one before it, cyclically (the last is left out
// when it is the first again): a polygon's ring from a chain closed on its first point, or
// with a vertex clicked twice in a row.
GrowArray<Point3D*> withoutRepeatsInRow(const GrowArray<Point3D*>& points);

// The chain as the vertex list a mesh operation on mesh takes. A point that is neither one
// of mesh's vertices nor one of the tool's own created points belongs to another mesh: it
// is replaced by a new vertex at its place (each such point copied once however often it
// occurs), so that no vertex ends up in two meshes. With closedPolygon the chain is taken
// withoutRepeatsInRow first.
// The new copies are appended to copies; the mesh adopts them, or the caller recycles them.
GrowArray<Vertex*> chainForMesh(const InnerShape& mesh, const GrowArray<Point3D*>& points,
                                const GrowArray<Vertex*>& createdPoints, bool closedPolygon,
                                GrowArray<Vertex*>& copies);

// Gives back to the pool every vertex of created (which lists each vertex once) that mesh
// does not list (a null mesh lists none), and empties created. After a commit this frees exactly the points no
// mesh adopted: those dropped by a step back, a chain copied into a new object, and points
// a refusing mesh operation left alone.
void recycleUnadopted(const InnerShape* mesh, GrowArray<Vertex*>& created);
