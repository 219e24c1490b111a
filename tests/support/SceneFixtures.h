#pragma once
// Scenes for the manager tests: an object and a selection manager wired through one
// SceneManagers record (the other four managers absent), and pooled shapes to put in it.

#include "Base/Point3D.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"

class Light;
class Shape;
class ShapeInstance;
class TextureProxy;

struct SceneFixture {
    SceneObjectManager objects;
    SceneSelectionManager selection;
    SceneManagers record;

    SceneFixture();
    SceneFixture(const SceneFixture&) = delete;
    SceneFixture& operator=(const SceneFixture&) = delete;
};

// A closed cube (8 vertices, 6 quads) around center, normals current, pivot at center.
Shape* makeCubeShape(const Point3D& center = Point3D(0.0f, 0.0f, 0.0f), float half = 0.5f);
// Two unit quads side by side in z = 0 from the origin; the first, (0,0)-(1,1), has a
// square hole ring (0.25,0.25)-(0.75,0.75). 10 vertices, 2 faces.
Shape* makeHoledGridShape();
// Three triangles on the edge from at to at + (1, 0, 0): an edge with three faces, which
// a Boolean refuses.
Shape* makeFinShape(const Point3D& at = Point3D(0.0f, 0.0f, 0.0f));
// cols x rows unit quads in z = 0, normals current.
Shape* makeGridShape(int cols, int rows);
// A point light at position.
Light* makePointLight(const Point3D& position);
// An instance of master standing at pivot.
ShapeInstance* makeInstance(Shape* master, const Point3D& pivot);
// The UV layout of source projected per face (a face pair for every source face).
TextureProxy* makeProxy(Shape* source);
