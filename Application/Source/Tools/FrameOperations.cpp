// The manipulation frame as the rest of the program sees it: copies of its origin and axes,
// its orientation (the auto-orient mode and the orient commands), the commands that align
// the selection or the objects' own axes with the frame or the world, and the measures and
// setters of the numerical window. Most forward to the frame and ask for a redraw.
#include "Tools/SceneToolManager.h"

#include "Base/CommandNames.h"
#include "Base/GrowString.h"
#include "Base/Matrix4D.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/UndoManager.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"
#include "Tools/DisplacementTool.h"
#include "Tools/ShapeAdjuster.h"

#include <cmath>
#include <utility>

namespace {

constexpr double degreesPerRadian = 57.29577951308232;

bool finite(float v) { return std::isfinite(v); }
bool finite(const Point3D& p) { return finite(p.x) && finite(p.y) && finite(p.z); }

// acos in degrees; an undefined one (outside -1 to 1, or of an axis without length) is 0.
float degreesOfAcos(float c)
{
    const double a = std::acos(double(c)) * degreesPerRadian;
    return std::isnan(a) ? 0.0f : float(a);
}

// v at unit length; defined is false (and the answer zero) for a vector without a length
// or with a coordinate that is not a number.
Point3D unitOf(const Point3D& v, bool* defined)
{
    const float length = v.length();
    *defined = length > 0.0f && std::isfinite(length);
    return *defined ? v * (1.0f / length) : Point3D(0.0f, 0.0f, 0.0f);
}

// Turns the three vectors about the axis (the sense of Matrix4D::setRotation); a zero
// angle leaves them exactly as they are.
void turnAll(Point3D* v, int count, const Point3D& axis, float degrees)
{
    if (degrees == 0.0f)
        return;
    Matrix4D m;
    m.setRotation(axis, degrees);
    for (int i = 0; i < count; i++)
        v[i] = m.transformPoint(v[i]);
}

} // namespace

// ---- Copies of the frame

Point3D SceneToolManager::frameOrigin() const { return shapeAdjuster->origin(); }
Point3D SceneToolManager::frameXAxis() const { return shapeAdjuster->xAxis(); }
Point3D SceneToolManager::frameYAxis() const { return shapeAdjuster->yAxis(); }
Point3D SceneToolManager::frameZAxis() const { return shapeAdjuster->zAxis(); }

// The sculpting tool's brush takes the frame's place while that tool is on the stack; it
// joins with the tool's class.
Point3D SceneToolManager::navigationCenter() const
{
    // While sculpting the view turns about the brush.
    if (slotOnStack(displacementTool))
        return displacementTool->brushPosition();
    return frameOrigin();
}

// ---- Orientation

int SceneToolManager::autoOrientMode() const { return shapeAdjuster->autoOrientMode; }

void SceneToolManager::setAutoOrientMode(int mode) { shapeAdjuster->autoOrientMode = mode; }

void SceneToolManager::orientManipulator(int kind)
{
    using Orient = void (*)(ShapeAdjuster&);
    static const Orient byKind[] = {
        [](ShapeAdjuster& a) { a.orientStandard(); }, [](ShapeAdjuster& a) { a.orientToWorld(); },
        [](ShapeAdjuster& a) { a.orientToObject(); }, [](ShapeAdjuster& a) { a.orientToNormal(); }};
    if (kind >= 0 && kind < int(sizeof(byKind) / sizeof(byKind[0])))
        byKind[kind](*shapeAdjuster);
    redrawRequested = true;
    if (managers && managers->applicationManager)
        managers->applicationManager->requestNumericalWindowUpdate();
}

void SceneToolManager::frameAnglesToWorld(const Point3D& xAxis, const Point3D& yAxis, const Point3D& zAxis,
                                          float* a1, float* a2, float* a3)
{
    const Point3D ex(1.0f, 0.0f, 0.0f), ez(0.0f, 0.0f, 1.0f);
    // X, Y, Z in this order; an axis without a direction defines no angle.
    bool defined[3];
    Point3D axes[3] = {unitOf(xAxis, &defined[0]), unitOf(yAxis, &defined[1]), unitOf(zAxis, &defined[2])};
    const Point3D* const x = &axes[0];
    const Point3D* const y = &axes[1];
    const Point3D* const z = &axes[2];

    // About Z: the line where the frame's XY plane meets the world's YZ plane onto Y.
    bool tDefined = false;
    Point3D t = unitOf(Point3D::cross(ex, *z), &tDefined);
    tDefined = tDefined && defined[2];
    if (t.y < 0.0f)
        t = Point3D(-t.x, -t.y, -t.z);
    *a1 = tDefined && defined[1] ? degreesOfAcos(Point3D::dot(t, *y)) : 0.0f;
    if (tDefined && defined[0] && Point3D::dot(*x, t) > 0.0f)
        *a1 = 360.0f - *a1;
    if (defined[2])
        turnAll(axes, 3, *z, -*a1);

    // About Y: X onto the world's X.
    *a2 = defined[0] ? degreesOfAcos(Point3D::dot(*x, ex)) : 0.0f;
    if (defined[0] && defined[2] && Point3D::dot(*z, ex) > 0.0f)
        *a2 = 360.0f - *a2;
    if (defined[1])
        turnAll(axes, 3, *y, -*a2);

    // About X: Z onto the world's Z.
    *a3 = defined[2] ? degreesOfAcos(Point3D::dot(*z, ez)) : 0.0f;
    if (defined[1] && defined[2] && Point3D::dot(*y, ez) > 0.0f)
        *a3 = 360.0f - *a3;
}

void SceneToolManager::orientSelectionToWorld()
{
    // The turns go through the symmetry pass like a drag's: the mirror images they move
    // are recorded with the points, as a drag records them.
    pushMovePointsUndo(true, true);
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    frameAnglesToWorld(frameXAxis(), frameYAxis(), frameZAxis(), &a1, &a2, &a3);
    // Each turn reads the frame as the one before left it.
    shapeAdjuster->rotate(frameOrigin(), frameZAxis(), true, -a1);
    shapeAdjuster->rotate(frameOrigin(), frameYAxis(), true, -a2);
    shapeAdjuster->rotate(frameOrigin(), frameXAxis(), true, -a3);
    redrawRequested = true;
}

// ---- The objects' own axes

namespace {

// The editable shapes, else the selected objects.
const GrowArray<Shape*>* axisShapes(const SceneManagers* managers)
{
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    if (!selection)
        return nullptr;
    if (selection->editableShapes.count > 0)
        return &selection->editableShapes;
    if (selection->selectedObjects.count > 0)
        return &selection->selectedObjects;
    return nullptr;
}

void refuse(const SceneManagers* managers, const char* message)
{
    if (managers && managers->applicationManager)
        managers->applicationManager->showMessage(GrowString(message), 0);
}

} // namespace

void SceneToolManager::setObjectAxis()
{
    const GrowArray<Shape*>* shapes = axisShapes(managers);
    if (!shapes) {
        refuse(managers, "You must select at least one shape to set axis");
        return;
    }
    // Y along the frame's Y, X = Y x Z, Z = X x Y.
    const Point3D p = frameOrigin(), y = frameYAxis(), z = frameZAxis();
    for (Shape* shape : *shapes)
        shape->setAxes(p, y, z);
    redrawRequested = true;
    if (managers->applicationManager)
        managers->applicationManager->requestNumericalWindowUpdate();
}

void SceneToolManager::recenterObjectAxis()
{
    const GrowArray<Shape*>* shapes = axisShapes(managers);
    if (!shapes) {
        refuse(managers, "You must select at least one shape to reset axis");
        return;
    }
    for (Shape* shape : *shapes) {
        shape->resetAxes();
        shape->setAxes(shape->pivot(), Point3D(0.0f, 1.0f, 0.0f), Point3D(0.0f, 0.0f, 1.0f));
    }
    // The frame follows the new pivots.
    shapeAdjuster->repositionOrigin();
    shapeAdjuster->orientByMode();
    redrawRequested = true;
    if (managers->applicationManager)
        managers->applicationManager->requestNumericalWindowUpdate();
}

// ---- The numerical window

namespace {

// The command a tool on the stack was started by, for naming the step a drag of it makes
// outside any command; 0 when the tool has none.
int startingCommandOf(const SceneToolManager& tools, const Tool* tool)
{
    const std::pair<const void*, int> table[] = {
        {tools.translateManipulator, 53},   {tools.scaleManipulator, 55},       {tools.rotateManipulator, 54},
        {tools.universalManipulator, 52},   {tools.snappingManipulator, 304},   {tools.noManipulator, 265},
        {tools.bevelManipulator, 39},       {tools.slideManipulator, 242},      {tools.insetManipulator, 215},
        {tools.normalScaleManipulator, 216}, {tools.normalMoveManipulator, 205}, {tools.shellManipulator, 66},
        {tools.localRotateManipulator, 100118}, {tools.orientManipulatorTool, 130},
    };
    for (const auto& row : table)
        if (tool && row.first == tool)
            return row.second;
    return 0;
}

} // namespace

void SceneToolManager::pushMovePointsUndo(bool recordLinked, bool keepDisplacement)
{
    // A displacement snapshot is costly: only objects that have displacement need one.
    bool keep = false;
    if (keepDisplacement)
        for (Shape* object : shapeAdjuster->selectedObjects)
            if (object->hasDisplacement()) {
                keep = true;
                break;
            }
    SceneCommandManager* commands = managers ? managers->commandManager : nullptr;
    if (commands && commands->editHistory) {
        UndoManager* history = commands->editHistory;
        // A drag is no command: its step is named after the tool dragged.
        const bool unnamed = history->stepName.isEmpty();
        const int starter = unnamed && toolStack.count ? startingCommandOf(*this, toolStack.last()) : 0;
        if (starter)
            history->stepName = GrowString(commandName(starter));
        const GrowArray<Shape*> shapes = shapeAdjuster->editedObjects();
        // The records name the points the step will move: a command may have made the
        // levels of a selected object again since the hand-over.
        shapeAdjuster->regatherIfLevelsReplaced();
        history->beginGroup();
        commands->addMovePointsUndo(shapeAdjuster->directionVertices, shapes, false, false);
        commands->addMovePointsUndo(shapeAdjuster->pointsToRecord(), shapes, recordLinked, keep);
        history->endGroup();
        if (starter)
            history->stepName = GrowString();
    }
    // Later transforms start from here.
    shapeAdjuster->captureStart();
}

// Typed numbers reach these as they stand: a size, factor, angle, distance or position
// that is not a number changes nothing (the frame would write it into every point).

float SceneToolManager::selectionSize(const Point3D& axis) { return shapeAdjuster->selectionSize(axis); }

float SceneToolManager::setSelectionSize(const Point3D& centre, const Point3D& axis, float size)
{
    if (finite(centre) && finite(axis) && finite(size)) {
        shapeAdjuster->setSelectionSize(centre, axis, size);
        redrawRequested = true;
    }
    return selectionSize(axis);
}

void SceneToolManager::scaleSelection(const Point3D& centre, const Point3D& axis, float factor)
{
    if (!finite(centre) || !finite(axis) || !finite(factor))
        return;
    shapeAdjuster->scale(centre, axis, false, factor);
    redrawRequested = true;
}

void SceneToolManager::rotateSelection(const Point3D& axis, float degrees)
{
    if (!finite(axis) || !finite(degrees))
        return;
    shapeAdjuster->rotateAboutOrigin(axis, degrees);
    redrawRequested = true;
}

void SceneToolManager::moveSelectionTo(const Point3D& position, bool local)
{
    if (!finite(position))
        return;
    if (local)
        shapeAdjuster->moveOriginToLocal(position);
    else
        shapeAdjuster->moveOriginTo(position);
    redrawRequested = true;
}

float SceneToolManager::selectionAngle() { return shapeAdjuster->selectionAngle(); }

void SceneToolManager::setSelectionAngle(float degrees)
{
    if (finite(degrees))
        shapeAdjuster->setSelectionAngle(degrees);
}

float SceneToolManager::selectionDistance() { return shapeAdjuster->selectionDistance(); }

void SceneToolManager::setSelectionDistance(float distance)
{
    if (finite(distance))
        shapeAdjuster->setSelectionDistance(distance);
}
