// The primitive creation commands 102-109: each reads its option group once, builds its
// primitive from the values in the constructor's order, adds it and selects it. The
// dispatcher's add-shapes record makes it one undo step.
#include "Managers/SceneObjectManager.h"

#include "Base/GrowString.h"
#include "Managers/SceneApplicationManager.h"
#include "Shapes/BoxGrid.h"
#include "Shapes/SweptPrimitives.h"
#include "Shapes/TorusCircleArc.h"

namespace {

// The group's values, read by item name; a missing item reads 0 or false.
struct GroupValues {
    SceneApplicationManager& app;
    int group;
    float f(const char* item) const { return app.getFloatOption(group, item); }
    int i(const char* item) const { return app.getIntOption(group, item); }
    bool b(const char* item) const { return app.getBoolOption(group, item); }
};

// Each row ties a command id to the option group it reads and to a build function. The lambdas
// below capture nothing, which is what lets them convert to this plain function pointer, so a
// build can use only the GroupValues it is handed.
struct PrimitiveRow {
    int commandId;
    const char* commandName;
    int groupId;
    // Builds from the shape pool (the primitives' new takes a pooled shape).
    Shape* (*build)(const GroupValues& v);
};

// Rows are found by commandId, so their order is free but each id must stay unique: the first
// match wins. Group ids do not run parallel to command ids (102 reads group 174, 105 reads group
// 166), so a new row needs its own group looked up.
const PrimitiveRow primitiveRows[] = {
    {102, "Circle", 174,
     [](const GroupValues& v) -> Shape* {
         int sections = v.i("Sections");
         bool fill = v.b("Fill"), spokes = v.b("Spokes");
         float radius = v.f("Radius");
         return new Circle(sections, fill, spokes, radius);
     }},
    {103, "Cone", 167,
     [](const GroupValues& v) -> Shape* {
         int sections = v.i("Sections"), heightSections = v.i("Height Sections");
         bool spokes = v.b("Spokes");
         float top = v.f("Top Radius"), bottom = v.f("Bottom Radius"), height = v.f("Height");
         // Three floats in a row: the compiler accepts top and bottom swapped, and the cone would
         // simply come out upside down.
         return new Cone(sections, heightSections, spokes, top, bottom, height);
     }},
    {104, "Torus", 168,
     [](const GroupValues& v) -> Shape* {
         int radial = v.i("Radial Sections"), circumference = v.i("Circumference Sections");
         float inner = v.f("Inner Radius"), outer = v.f("Outer Radius");
         return new Torus(radial, circumference, inner, outer);
     }},
    {105, "Sphere", 166,
     [](const GroupValues& v) -> Shape* {
         int sections = v.i("Sections"), heightSections = v.i("Height Sections");
         float radius = v.f("Radius");
         return new Sphere(sections, heightSections, radius);
     }},
    {106, "Arc", 175,
     [](const GroupValues& v) -> Shape* {
         int sections = v.i("Sections");
         // The item names are matched as text at run time, so a misspelt one still compiles and
         // quietly gives 0.
         float radius = v.f("Radius"), inner = v.f("Inner Radius"), height = v.f("Height"), degrees = v.f("Degrees");
         return new ArcSpiral(sections, radius, inner, height, degrees);
     }},
    {107, "Grid", 176,
     [](const GroupValues& v) -> Shape* {
         int nW = v.i("Width Sections"), nD = v.i("Depth Sections"), nH = v.i("Height Sections");
         float width = v.f("Width"), depth = v.f("Depth"), height = v.f("Height");
         // Grid takes width, depth, height, while Box below takes width, height, depth. Copying
         // one argument list to the other would swap two dimensions without a compile error.
         return new Grid(nW, nD, nH, width, depth, height);
     }},
    {108, "Cube", 164,
     [](const GroupValues& v) -> Shape* {
         int nW = v.i("Width Sections"), nH = v.i("Height Sections"), nD = v.i("Depth Sections");
         float width = v.f("Width"), height = v.f("Height"), depth = v.f("Depth");
         return new Box(nW, nH, nD, width, height, depth);
     }},
    {109, "Cylinder", 165,
     [](const GroupValues& v) -> Shape* {
         int sections = v.i("Sections"), heightSections = v.i("Height Sections");
         bool spokes = v.b("Spokes");
         float radius = v.f("Radius"), height = v.f("Height");
         return new Cylinder(sections, heightSections, spokes, radius, height);
     }},
};

// The result points into the static table, so it stays valid for the whole run; an unknown id
// gives null.
const PrimitiveRow* primitiveRow(int commandId)
{
    for (const PrimitiveRow& row : primitiveRows)
        if (row.commandId == commandId)
            return &row;
    return nullptr;
}

} // namespace

void SceneObjectManager::createPrimitive(int commandId)
{
    const PrimitiveRow* row = primitiveRow(commandId);
    SceneApplicationManager* app = managers ? managers->applicationManager : nullptr;
    // An unknown id or a missing application manager ends the command silently, before anything is
    // built.
    if (!row || !app)
        return;
    // For 108 this reads group 164 and returns a Box. The shape is not part of the scene until
    // addShape below.
    Shape* shape = row->build(GroupValues{*app, row->groupId});
    // The constructors refuse non-finite values and meshes over the face budget with an
    // empty shape; it must not enter the scene.
    if (!keepBuilt(shape, GrowString(row->commandName) + " could not be built from its options"))
        return;
    // The order matters: the shape joins the scene, then becomes the selection, and only then is
    // the selection announced, so the announcement already covers the new shape.
    addShape(shape);
    selectNew(shape);
    announceSelection();
}

// These ids must match the table's rows; one without a row would make its command do nothing.
void SceneObjectManager::createCircle() { createPrimitive(102); }
void SceneObjectManager::createCone() { createPrimitive(103); }
void SceneObjectManager::createTorus() { createPrimitive(104); }
void SceneObjectManager::createSphere() { createPrimitive(105); }
void SceneObjectManager::createArc() { createPrimitive(106); }
void SceneObjectManager::createGrid() { createPrimitive(107); }
void SceneObjectManager::createCube() { createPrimitive(108); }
void SceneObjectManager::createCylinder() { createPrimitive(109); }
