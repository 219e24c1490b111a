/*
 * Builds small scenes by hand for tests. The constructor ties two managers to one record, and the
 * factory functions return newly allocated objects that they add to no scene themselves. The mesh
 * factories share one path: an empty Shape is filled with vertices and faces, then goes through
 * finished, which refreshes it before it is handed out. Where faces or a hole ring are added by
 * hand, finishTopology runs before that refresh.
 */
#include "support/SceneFixtures.h"

#include "Base/Face.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"
#include "Shapes/TextureProxy.h"
#include "support/MeshFixtures.h"

SceneFixture::SceneFixture()
{
    // The record is filled in before setManagers hands it out, so neither manager is given a
    // half-set record.
    record.objectManager = &objects;
    record.selectionManager = &selection;
    // Manager-list order: application, command, display, object, selection, tool.
    record.inListOrder[3] = &objects;
    record.inListOrder[4] = &selection;
    objects.setManagers(&record);
    selection.setManagers(&record);
}

namespace {
Shape* finished(Shape* shape)
{
    shape->refresh(true, true, -1);
    return shape;
}
} // namespace

Shape* makeCubeShape(const Point3D& center, float half)
{
    Shape* shape = new Shape;
    buildCube(*shape, center, half);
    shape->setPivotPosition(center);
    return finished(shape);
}

Shape* makeHoledGridShape()
{
    Shape* shape = new Shape;
    buildGrid(*shape, 2, 1, false);
    Vertex* a = addVertex(*shape, 0.25f, 0.25f, 0.0f);
    Vertex* b = addVertex(*shape, 0.75f, 0.25f, 0.0f);
    Vertex* c = addVertex(*shape, 0.75f, 0.75f, 0.0f);
    Vertex* d = addVertex(*shape, 0.25f, 0.75f, 0.0f);
    // The order a, d, c, b makes the ring clockwise seen from +z: up from (0.25, 0.25) to (0.25,
    // 0.75), then right, then down.
    addHoleRing(shape->faces[0], {a, d, c, b});
    shape->finishTopology();
    return finished(shape);
}

Shape* makeFinShape(const Point3D& at)
{
    Shape* shape = new Shape;
    Vertex* a = addVertex(*shape, at.x, at.y, at.z);
    Vertex* b = addVertex(*shape, at.x + 1, at.y, at.z);
    Vertex* c = addVertex(*shape, at.x, at.y + 1, at.z);
    Vertex* d = addVertex(*shape, at.x, at.y - 1, at.z);
    Vertex* e = addVertex(*shape, at.x, at.y, at.z + 1);
    // All three faces use a and b: the first and third run from a to b, the second from b to a.
    addFace(*shape, {a, b, c});
    addFace(*shape, {b, a, d});
    addFace(*shape, {a, b, e});
    shape->finishTopology();
    return finished(shape);
}

Shape* makeGridShape(int cols, int rows)
{
    Shape* shape = new Shape;
    buildGrid(*shape, cols, rows);
    return finished(shape);
}

Light* makePointLight(const Point3D& position)
{
    return new Light(LightPoint, position, nullptr);
}

ShapeInstance* makeInstance(Shape* master, const Point3D& pivot)
{
    ShapeInstance* instance = new ShapeInstance(master, false);
    instance->setPivotPosition(pivot);
    return instance;
}

TextureProxy* makeProxy(Shape* source)
{
    return new TextureProxy(source, ProxyProjectPerFace, nullptr);
}
