// The object properties window over a small scene: the seven row sets, the vertex rows
// winning over an edge, the subdivision maximum, edits that reach only the object shown and
// only the field that changed, light limits, and the undo steps of a rename, a light edit
// and the instance mirror. Then a rename in the running program, undone from the menu.
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/UndoManager.h"
#include "QtWindows/FieldDialogs.h"
#include "QtWindows/qnCheckField.h"
#include "QtWindows/qnColorButton.h"
#include "QtWindows/qnComboBox.h"
#include "QtWindows/qnNumberField.h"
#include "QtWindows/qnObjectPropertiesWindow.h"
#include "QtWindows/qnTextFields.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"
#include "support/DispatchScene.h"
#include "support/FreshHomeWindow.h"

#include "WindowTestHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>

namespace {

// Each test starts with one cube in the scene and the window already shown. Members are destroyed
// in reverse order, so owner goes before the scene whose record the window was given.
class ObjectPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cube = scene.addCube();
        window = new qnObjectPropertiesWindow(&owner, GrowString("Object Properties"), &scene.record);
        window->showWindow();
    }

    // The component lists as a selection in that mode would leave them.
    void selectComponents(int mode, Vertex* v, Edge* e, Face* f)
    {
        SceneSelectionManager& s = scene.selection;
        // Modes 0, 1 and 2 are passed with a vertex, an edge and a face. The lists are written
        // directly and no change is announced, so a caller must refresh the window before reading
        // its rows. A null argument leaves that list empty.
        s.setSelectionMode(mode);
        s.editableShapes.clear();
        s.editableShapes.append(cube);
        s.selectedObjects.clear();
        s.selectedVertices.clear();
        s.selectedEdges.clear();
        s.selectedFaces.clear();
        if (v)
            s.selectedVertices.append(v);
        if (e)
            s.selectedEdges.append(e);
        if (f)
            s.selectedFaces.append(f);
    }
    void selectOnly(Shape* object)
    {
        // Mode 4 is the one used here for whole objects. It is set first, and the old selection is
        // dropped before the new object is selected, so the object ends up selected alone.
        scene.selection.setSelectionMode(4);
        scene.selection.deselectAll();
        scene.selectObject(object);
    }
    // The size of the undo stack tells whether an edit was recorded and whether several edits were
    // joined into one step.
    int undoSteps() { return scene.commands.editHistory->undoStack.count; }
    void undo() { scene.commands.undo(); }
    // Fields are numbered in the order findChildren returns them: 1 is Instance Mirror and 2 is
    // Show Wire in these tests. A check field added ahead of them would shift the numbers.
    qnCheckField* check(int i) { return window->findChildren<qnCheckField*>()[i]; }

    DispatchScene scene;
    QWidget owner;
    Shape* cube = nullptr;
    qnObjectPropertiesWindow* window = nullptr;
};

} // namespace

TEST_F(ObjectPropertiesTest, TheSevenRowSets)
{
    ASSERT_TRUE(window->isBuilt());
    // The 44 agrees with 22 different rows of two widgets each: ten for a shape, nine more for a
    // light (Name is shared), and Index, Adjacent Faces and Sides.
    EXPECT_EQ(window->allWidgets().count, 44);
    EXPECT_EQ(window->sizeHint(), QSize(188, 240));
    Light* light = new Light(LightSpot, Point3D(0.0f, 2.0f, 0.0f), nullptr);
    scene.objects.addShape(light);
    ShapeInstance* instance = new ShapeInstance(cube, false);
    scene.objects.addShape(instance);
    // The cases expect vertices[5] to show "5" and faces[3] to show "3", so element numbers must
    // match list positions before the table is built.
    cube->renumberElements();
    Edge* inner = nullptr;
    // The last edge with two faces is kept; any such edge would do, since the case needs only the
    // "2" in Adjacent Faces.
    for (Edge* e : cube->edges)
        if (e->faces.count == 2)
            inner = e;
    ASSERT_NE(inner, nullptr);

    // select runs when the case has its turn, not when the table is built. An empty index is not
    // checked, and other is read only for the edge and face layouts.
    struct Case {
        const char* what;
        std::function<void()> select;
        PropertiesLayout layout;
        QStringList labels;
        QString index;
        QString other; // sides or adjacent faces
    };
    const QStringList shapeRows = {"Name",         "Shading",      "SubD Level",    "Symmetry", "Instance Mirror",
                                   "Show Wire",    "Show Normals", "Show Textures", "Hidden",   "Locked"};
    // The shape rows without SubD Level, Symmetry and Instance Mirror.
    const QStringList instanceRows = {"Name",         "Shading", "Show Wire", "Show Normals",
                                      "Show Textures", "Hidden", "Locked"};
    const QStringList lightRows = {"Name",           "Type",          "Diffuse",           "Ambient",
                                   "Specular",       "Constant Falloff", "Linear Falloff", "Quadratic Falloff",
                                   "Spot Cutoff",    "Spot Exponent"};
    // The cases share one scene and run in order, so each select has to replace what the case
    // before it left. The comma operator chains several calls into one expression.
    const Case cases[] = {
        {"nothing", [&] { selectOnly(cube), scene.selection.deselectAll(), scene.selection.notifySelectionChanged(false); },
         PropertiesNone, {}, "", ""},
        {"a shape", [&] { selectOnly(cube); }, PropertiesShape, shapeRows, "", ""},
        {"an instance", [&] { selectOnly(instance); }, PropertiesInstance, instanceRows, "", ""},
        {"a light", [&] { selectOnly(light); }, PropertiesLight, lightRows, "", ""},
        {"two objects", [&] { selectOnly(cube), instance->setSelected(true), scene.selection.notifySelectionChanged(false); },
         PropertiesNone, {}, "", ""},
        {"a vertex and an edge: the vertex wins", [&] { selectComponents(0, cube->vertices[5], inner, nullptr); },
         PropertiesVertex, {"Index"}, "5", ""},
        {"an edge", [&] { selectComponents(1, nullptr, inner, nullptr); }, PropertiesEdge,
         {"Index", "Adjacent Faces"}, QString::number(inner->index), "2"},
        {"a quad", [&] { selectComponents(2, nullptr, nullptr, cube->faces[3]); }, PropertiesFace, {"Index", "Sides"},
         "3", "4"},
        {"two faces", [&] { selectComponents(2, nullptr, nullptr, cube->faces[3]), scene.selection.selectedFaces.append(cube->faces[4]); },
         PropertiesNone, {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.select();
        window->refresh();
        EXPECT_EQ(window->layoutShown(), c.layout);
        EXPECT_EQ(window->rowLabels(), c.labels);
        if (!c.index.isEmpty()) {
            EXPECT_EQ(window->indexText()->text(), c.index);
        }
        if (c.layout == PropertiesEdge) {
            EXPECT_EQ(window->adjacentFacesText()->text(), c.other);
        }
        if (c.layout == PropertiesFace) {
            EXPECT_EQ(window->sidesText()->text(), c.other);
        }
        if (c.layout == PropertiesLight) {
            // The light was made as LightSpot, which is the second entry of the type choice,
            // counted from 0.
            EXPECT_EQ(window->typeChoice()->currentIndex(), 1);
        }
        // isHidden tells whether the widget itself was hidden, while isVisible would also need its
        // parents on screen, and owner is never shown. The quad has two labels, so four of the 44
        // widgets must be left unhidden.
        int visible = 0;
        for (QWidget* w : window->allWidgets())
            visible += !w->isHidden();
        EXPECT_EQ(visible, 2 * c.labels.size());
    }
    // The component lists were filled by hand, so they are emptied by hand before the scene is
    // torn down.
    scene.selection.editableShapes.clear();
    scene.selection.selectedVertices.clear();
    scene.selection.selectedEdges.clear();
    scene.selection.selectedFaces.clear();
}

TEST_F(ObjectPropertiesTest, TheSubdivisionMaximumIsTheHighestLevelAndEditsReachOnlyTheShownObject)
{
    selectOnly(cube);
    window->refresh();
    qnNumberField* level = window->subdivisionNumber();
    // This cube has no level above 0, so 3 is brought down to 0 both in the shape and in the
    // field.
    level->setValue(3.0);
    EXPECT_EQ(cube->displayLevel(), 0);
    EXPECT_EQ(level->currentValue(), 0.0);

    // Show Wire changes only the wire bit; a shape taken out of the scene is not edited.
    const int shadingBefore = cube->shadingMode();
    qnCheckField* wire = check(2);
    const bool wireBefore = cube->hasMode(ModeShowWire);
    wire->click();
    EXPECT_EQ(cube->hasMode(ModeShowWire), !wireBefore);
    EXPECT_EQ(cube->shadingMode(), shadingBefore);
    // A display flag changes without an undo step, unlike the edits in the next test.
    EXPECT_EQ(undoSteps(), 0);

    GrowArray<Shape*> out;
    out.append(cube);
    // With false the cube stays alive, which the lines below rely on. The window is not refreshed,
    // so it still shows the cube when the second click comes; had that click reached it, the wire
    // bit would be back at wireBefore.
    scene.objects.removeShapes(out, false);
    wire->click();
    EXPECT_EQ(cube->hasMode(ModeShowWire), !wireBefore);
    scene.objects.addShape(cube);
}

// Three steps are built up and then undone newest first: the rename, the span of number edits, and
// the colour.
TEST_F(ObjectPropertiesTest, RenamesLightEditsAndTheMirrorAreUndoSteps)
{
    Light* light = new Light(LightSpot, Point3D(0.0f, 2.0f, 0.0f), nullptr);
    light->name = GrowString("Lamp");
    // An alpha other than 1 makes it visible if picking an opaque colour overwrites it.
    light->diffuse[3] = 0.5f;
    scene.objects.addShape(light);
    selectOnly(light);
    window->refresh();

    // A light rename keeps its type and is one step.
    window->nameText()->setText(QStringLiteral("Spot"));
    // Setting the text from code does not finish an edit, so the signal that commits the name is
    // sent by hand.
    emit window->nameText()->editingFinished();
    EXPECT_EQ(light->name, GrowString("Spot"));
    EXPECT_EQ(light->type, LightSpot);
    EXPECT_EQ(undoSteps(), 1);

    // A cutoff typed as 120 is stored as 90; the span of changes is one step.
    const float cutoffBefore = light->spotCutoff;
    window->spotCutoffNumber()->setValue(120.0);
    window->spotCutoffNumber()->setValue(60.0);
    window->spotCutoffNumber()->setValue(120.0);
    EXPECT_FLOAT_EQ(light->spotCutoff, 90.0f);
    window->spotExponentNumber()->setValue(500.0);
    EXPECT_FLOAT_EQ(light->spotExponent, 128.0f);
    EXPECT_EQ(undoSteps(), 1);
    // Leaving the field closes the span: the cutoff went 90, 60, 90 and the exponent to 128, yet
    // the count goes only from 1 to 2. One undo then returns the cutoff to its value before the
    // first change, not to 60.
    emit window->spotCutoffNumber()->focusLeft();
    EXPECT_EQ(undoSteps(), 2);

    // A colour keeps the light's alpha and is a step of its own.
    const float redBefore = light->diffuse[0];
    // If red were 1 already, the change to pure red could not be seen.
    ASSERT_NE(redBefore, 1.0f);
    // The queued answer stands in for the colour dialog, so it must be in place before the click.
    QueuedColours dialogs;
    dialogs.answers.push_back(QColor(255, 0, 0));
    window->findChildren<qnColorButton*>()[0]->click();
    EXPECT_FLOAT_EQ(light->diffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(light->diffuse[3], 0.5f);
    EXPECT_EQ(undoSteps(), 3);

    undo();
    EXPECT_FLOAT_EQ(light->diffuse[0], redBefore);
    undo();
    EXPECT_FLOAT_EQ(light->spotCutoff, cutoffBefore);
    undo();
    EXPECT_EQ(light->name, GrowString("Lamp"));

    // Instance Mirror on a shape.
    selectOnly(cube);
    window->refresh();
    check(1)->click();
    EXPECT_NE(cube->instanceMirror, nullptr);
    // Only a lower bound is checked for the count; what matters is that a single undo removes the
    // mirror.
    const int steps = undoSteps();
    EXPECT_GE(steps, 1);
    undo();
    EXPECT_EQ(cube->instanceMirror, nullptr);
}

// ---- In the running program

using ObjectPropertiesInProgram = ShownFreshHomeWindowTest;

// Command 108 makes the cube, 193 opens the properties window and 68 undoes.
TEST_F(ObjectPropertiesInProgram, ATypedNameIsKeptAsUtf8AndUndoneFromTheMenu)
{
    choose(108);
    ASSERT_EQ(managers->objectManager->objects.count, 1);
    Shape* cube = managers->objectManager->objects[0];
    choose(193);
    qnObjectPropertiesWindow* properties =
        window->findChild<qnObjectPropertiesWindow*>(QStringLiteral("Object Properties"));
    ASSERT_NE(properties, nullptr);
    EXPECT_TRUE(properties->isOpen());
    EXPECT_EQ(properties->layoutShown(), PropertiesShape);
    qnStringField* name = properties->nameText();
    EXPECT_EQ(name->text(), QStringLiteral("Cube"));
    name->setFocus();
    name->selectAll();
    // Typed a character at a time, as a keyboard with these letters would.
    for (QChar c : QString::fromUtf8("Würfel ✓")) {
        // The key code is 0, so the field can take the letter only from the event's text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(name, &press);
    }
    // Return finishes the edit, so all eight characters become one rename. They are stored as
    // eleven bytes, two for the ü and three for the check mark, and one undo brings back "Cube".
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_STREQ(cube->name.cStr(), "W\xc3\xbc" "rfel \xe2\x9c\x93");
    EXPECT_TRUE(window->windowTitle().contains('*'));
    choose(68);
    EXPECT_STREQ(cube->name.cStr(), "Cube");
}
