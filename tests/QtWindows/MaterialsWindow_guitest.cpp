// The materials window over a small scene: the tile grid follows the scene's materials and
// reuses hidden tiles, the rows write only the value that changed, a texture that does not
// load is named on the status line, Set As Default swaps the first tile. Then the window in
// the running program: a new blue material applied to a cube, drawn, and undone.
#include "Base/Face.h"
#include "Base/Material.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/UndoManager.h"
#include "QtWindows/FieldDialogs.h"
#include "QtWindows/qnColorButton.h"
#include "QtWindows/qnFileField.h"
#include "QtWindows/qnHideButton.h"
#include "QtWindows/qnImageToolButton.h"
#include "QtWindows/qnMaterialsWindow.h"
#include "QtWindows/qnMenuAction.h"
#include "QtWindows/qnNumberField.h"
#include "QtWindows/qnTextFields.h"
#include "QtWindows/qnToolButton.h"
#include "Shapes/Shape.h"
#include "support/DispatchScene.h"
#include "support/FreshHomeWindow.h"

#include "WindowTestHelpers.h"
#include "support/TextSceneFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <string>

namespace {

// The fixture runs a materials window against a DispatchScene without the main program, calling
// the window's slots directly or sending it keys and clicks. Tests then compare three things that
// have to agree: the tiles, the scene's material list and the current material. The default
// material sits on tile 0 and is not in the list, so tile k belongs to list entry k - 1.
// Face::defaultMaterial is shared by all tests and has to be put back when one changes it. A
// second fixture further down repeats the main paths in the running program, where drawing and
// texture loading take part.
class MaterialsWindowTest : public ::testing::Test {
protected:
    void SetUp() override { window = new qnMaterialsWindow(&owner, GrowString("Material Editor"), &scene.record); }
    void TearDown() override
    {
        // The context menu may not exist yet if a test ended before the window was built, hence
        // the null check.
        if (QMenu* menu = window->contextMenu())
            menu->hide();
    }

    SceneObjectManager& objects() { return scene.objects; }
    void menuAction(int id)
    {
        // Calls the slot with the matching action instead of opening the menu, which would wait
        // for input. Every action in the menu has to be a qnMenuAction, as the cast is used
        // unchecked. An id that matches nothing has no effect.
        for (QAction* a : window->contextMenu()->actions())
            if (qobject_cast<qnMenuAction*>(a)->commandId == id)
                window->onMaterialMenuAction(a);
    }
    int framedTiles()
    {
        // A hidden tile stays in the array, so being selected is not enough: the tile must also
        // hold a material. Entries are used without a null check, which suits small scenes where
        // each place has its tile made.
        int n = 0;
        for (qnImageToolButton* t : window->tiles())
            n += t->isSelected() && t->material();
        return n;
    }
    template <class Field>
    Field* field(int i)
    {
        // Picks the i-th child of that type in the order findChildren gives. The tests rely on the
        // first number field being the shininess, the first string field the name and the first
        // colour button the diffuse colour. A new row placed before one of these shifts the index.
        return window->findChildren<Field*>()[i];
    }

    // Declared before owner, so the scene outlives the widgets that refer to its record.
    DispatchScene scene;
    QWidget owner;
    qnMaterialsWindow* window = nullptr;
};

} // namespace

TEST_F(MaterialsWindowTest, GridCases)
{
    window->showWindow();
    ASSERT_TRUE(window->isBuilt());
    EXPECT_EQ(window->sizeHint(), QSize(188, 360));
    EXPECT_EQ(window->contextMenu()->actions().count(), 5);

    struct Step {
        const char* what;
        int action;       // menu action, or 0 for a left click on tile `tile`
        int tile;
        int visibleAfter; // tiles showing a material
        int tilesAfter;   // tiles made
        int currentTile;  // index of the framed tile
    };
    // Visible tiles and made tiles differ once something is removed. Remove on tile 1 leaves 2
    // visible of 3 made, and the next New brings 3 visible with still 3 made. Duplicate finds no
    // hidden tile and makes the fourth. The last two rows belong together: the click makes the
    // default material current, and the Remove after it has to leave all 4.
    const Step steps[] = {
        {"an empty scene: the default material alone", -1, 0, 1, 1, 0},
        {"New: a second tile, framed", 100103, 0, 2, 2, 1},
        {"New again", 100103, 0, 3, 3, 2},
        {"click on tile 1", 0, 1, 3, 3, 1},
        {"Remove: the tile hides, the default is current", 100104, 0, 2, 3, 0},
        {"New reuses the hidden tile", 100103, 0, 3, 3, 2},
        {"Duplicate", 100105, 0, 4, 4, 3},
        {"Remove on the default material changes nothing", 0, 0, 4, 4, 0},
        {"... then Remove", 100104, 0, 4, 4, 0},
    };
    // The first row has action -1, which takes neither branch, so it checks the window just as it
    // opened.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.action > 0)
            menuAction(s.action);
        else if (s.action == 0)
            window->materialButtonPressed(window->tiles()[s.tile]);
        EXPECT_EQ(window->visibleTiles(), s.visibleAfter);
        EXPECT_EQ(window->tiles().count, s.tilesAfter);
        // Exactly one frame at each step: a click or a removal has to clear the old frame as well
        // as set the new one.
        EXPECT_EQ(framedTiles(), 1);
        ASSERT_NE(window->currentTile(), nullptr);
        EXPECT_EQ(window->currentTile(), window->tiles()[s.currentTile]);
        EXPECT_EQ(window->currentTile()->material(), window->currentMaterial());
        EXPECT_EQ(window->tiles()[0]->material(), Face::defaultMaterial);
        // The default material has a tile but no list entry, so the list is one shorter than the
        // visible tiles.
        EXPECT_EQ(objects().materials.count, s.visibleAfter - 1);
    }
    // Delete removes the current material; other keys do nothing.
    menuAction(100103);
    const int shown = window->visibleTiles();
    QTest::keyClick(window, Qt::Key_A);
    EXPECT_EQ(window->visibleTiles(), shown);
    QTest::keyClick(window, Qt::Key_Delete);
    EXPECT_EQ(window->visibleTiles(), shown - 1);
    // After a removal the current material falls back to the default, the same as with the menu's
    // Remove.
    EXPECT_EQ(window->currentMaterial(), Face::defaultMaterial);

    // New and Duplicate name their material with the first free number.
    for (Material* m : objects().materials)
        EXPECT_EQ(std::string(m->name.cStr()).rfind("Material", 0), 0u) << m->name.cStr();
}

TEST_F(MaterialsWindowTest, WithAThousandMaterialsTilesAreMadeForTheFirstPlacesAndThoseInView)
{
    for (int i = 0; i < 1000; i++)
        objects().addMaterial(new Material(float(i % 10) / 10.0f, 0.5f, 0.2f, 1.0f), true);
    // A separate window that is really shown, because which tiles count as in view depends on a
    // laid-out scroll area. It is built after the materials were added, so all 1000 are there when
    // it opens.
    qnMaterialsWindow shown(nullptr, GrowString("Material Editor"), &scene.record);
    shown.resize(shown.sizeHint());
    shown.show();
    shown.showWindow();
    QApplication::processEvents();
    ASSERT_EQ(shown.visibleTiles(), 1001);
    // The array has an entry for every place from the start, 1000 materials plus the default, but
    // entries whose tile is not made yet are null.
    ASSERT_EQ(shown.tiles().count, 1001);
    // Kept as the base for the later bound, so that scrolling is measured against what opening
    // alone had made.
    const int madeAtOpening = shown.madeTiles();
    EXPECT_LT(madeAtOpening, 120);
    // Every place shows its own material once its tile is made.
    for (int k : {0, 1, 59, 60, 61, 500, 1000}) {
        // Fewer than 120 tiles exist at this point, yet place 500 has to answer, so tileAt makes a
        // missing tile on request. Place 60 shows list entry 59, and place 0 the default.
        qnImageToolButton* tile = shown.tileAt(k);
        ASSERT_NE(tile, nullptr) << k;
        EXPECT_EQ(tile->material(), k == 0 ? Face::defaultMaterial : objects().materials[k - 1]) << k;
        EXPECT_EQ(shown.tiles()[k], tile) << k;
    }
    // Places run from 0 to 1000, so 1001 is the first one past the end and gives null.
    EXPECT_EQ(shown.tileAt(1001), nullptr);

    // Scrolled to the end, the last places get their tiles, drawn where their places were.
    QScrollArea* scroll = shown.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QApplication::processEvents();
    // Read from tiles(), not tileAt(), which would make the tile itself: a non-null entry shows
    // that scrolling made it.
    qnImageToolButton* before = shown.tiles()[999];
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(before->isVisible());
    EXPECT_GT(before->y(), shown.tiles()[0]->y());
    // The allowance covers the few tiles asked for by number above and those that came into view
    // at the end. Making all the places on the way down would go far past it.
    EXPECT_LT(shown.madeTiles(), madeAtOpening + 150);

    // A click on a tile made late, then Remove: the place after it moves up, and New takes
    // the freed place at the end.
    shown.materialButtonPressed(before);
    Material* removed = shown.currentMaterial();
    // Place 999 maps to list entry 998 because of the default in front.
    ASSERT_EQ(removed, objects().materials[998]);
    shown.removeMaterial();
    EXPECT_EQ(shown.visibleTiles(), 1000);
    // What was entry 999 has moved to 998, and place 999 must now show it: the tile follows the
    // list and does not keep the removed material.
    EXPECT_EQ(shown.tileAt(999)->material(), objects().materials[998]);
    EXPECT_EQ(shown.currentTile(), shown.tiles()[0]);
    shown.newMaterial();
    EXPECT_EQ(shown.visibleTiles(), 1001);
    // The list is back to 1000 entries, the new one at index 999, so its tile is at place 1000.
    EXPECT_EQ(shown.currentTile(), shown.tiles()[1000]);
    EXPECT_EQ(shown.currentTile()->material(), shown.currentMaterial());
    int framed = 0;
    // Unlike framedTiles(), this loop checks for null, since most places here never had a tile
    // made.
    for (qnImageToolButton* t : shown.tiles())
        framed += t && t->isSelected() && t->material();
    EXPECT_EQ(framed, 1);
    shown.hide();
}

TEST_F(MaterialsWindowTest, SetAsDefaultMovesTheMaterialToTheFirstTile)
{
    window->showWindow();
    // Remembered because the default is a static of Face and would carry over into the tests that
    // follow.
    Material* formerDefault = Face::defaultMaterial;
    window->newMaterial();
    Material* created = window->currentMaterial();
    menuAction(100112);
    EXPECT_EQ(Face::defaultMaterial, created);
    EXPECT_EQ(window->tiles()[0]->material(), created);
    EXPECT_TRUE(window->tiles()[0]->isSelected());
    // The two materials change places: the list keeps its length, and the former default takes the
    // entry of the new one.
    ASSERT_EQ(objects().materials.count, 1);
    EXPECT_EQ(objects().materials[0], formerDefault);
    // Back as it was, for the other tests.
    objects().setDefaultMaterial(formerDefault);
}

TEST_F(MaterialsWindowTest, AnEditWritesOnlyTheValueThatChanged)
{
    window->showWindow();
    window->newMaterial();
    Material* m = window->currentMaterial();
    // Both values are set behind the window's back and chosen so that its rows cannot hold them.
    // The shininess row shows whole numbers and the colour dialog's answer has no alpha of 0.5, so
    // a row that wrote back more than its own change would be noticed.
    m->shininess = 127.9f;
    m->diffuse[3] = 0.5f;
    window->fillFromMaterial();
    qnNumberField* shininess = field<qnNumberField>(0);
    // The row cuts the fraction off and does not round: 127.9 shows as 127.
    EXPECT_EQ(shininess->text(), QStringLiteral("127"));

    // A rename keeps shininess 127.9.
    qnStringField* name = field<qnStringField>(0);
    name->setText(QString::fromUtf8("Würfel ✓"));
    // setText alone does not count as a finished edit, so the signal is sent by hand as the field
    // would after typing. If the rename wrote every row, shininess would drop to 127 here.
    emit name->editingFinished();
    EXPECT_EQ(m->name, GrowString("Würfel ✓"));
    EXPECT_FLOAT_EQ(m->shininess, 127.9f);

    // A colour keeps alpha 0.5.
    QueuedColours dialogs;
    // The answer has to be queued before the click, which takes it as the chosen colour. Its
    // opaque alpha would turn 0.5 into 1.0 if it were written too.
    dialogs.answers.push_back(QColor(0, 0, 255));
    qnColorButton* diffuse = field<qnColorButton>(0);
    diffuse->click();
    EXPECT_FLOAT_EQ(m->diffuse[0], 0.0f);
    EXPECT_FLOAT_EQ(m->diffuse[2], 1.0f);
    EXPECT_FLOAT_EQ(m->diffuse[3], 0.5f);
    EXPECT_FLOAT_EQ(m->shininess, 127.9f);

    // Writing the shininess stores the integer.
    shininess->setValue(100.0);
    EXPECT_FLOAT_EQ(m->shininess, 100.0f);
    EXPECT_FLOAT_EQ(m->diffuse[3], 0.5f);
}

TEST_F(MaterialsWindowTest, EveryChangeOfTheListIsOneUndoStepAndMarksTheTitle)
{
    Shape* cube = scene.addCube();
    window->showWindow();
    UndoManager* history = scene.commands.editHistory;
    // Counts afresh on each call, so the checks always see the present stack.
    auto steps = [&] { return history->undoStack.count; };
    Material* formerDefault = Face::defaultMaterial;

    window->newMaterial();
    Material* made = window->currentMaterial();
    EXPECT_EQ(steps(), 1);
    EXPECT_NE(scene.window.lastTitle.find('*'), std::string::npos) << scene.window.lastTitle;
    // Assigned directly, so this adds no undo step. It gives the removal something to take away
    // from the faces.
    for (Face* f : cube->faces)
        f->material = made;

    // Remove takes the faces' material too; undo gives it back, redo takes it again.
    window->materialButtonPressed(window->tiles()[1]);
    window->removeMaterial();
    // The list entry and the materials of the cube's faces go together in a single step, so one
    // undo restores both.
    EXPECT_EQ(steps(), 2);
    EXPECT_EQ(objects().materials.count, 0);
    EXPECT_EQ(cube->faces[0]->material, Face::defaultMaterial);
    scene.commands.undo();
    ASSERT_EQ(objects().materials.count, 1);
    // The same object returns, not a copy. Pointers to a removed material stay usable while its
    // step is in the history.
    EXPECT_EQ(objects().materials[0], made);
    for (Face* f : cube->faces)
        EXPECT_EQ(f->material, made);
    scene.commands.redo();
    EXPECT_EQ(objects().materials.count, 0);
    EXPECT_EQ(cube->faces[0]->material, Face::defaultMaterial);
    // Leaves the material in the list for the Set As Default part.
    scene.commands.undo();

    // Set As Default, undone.
    window->refresh();
    window->materialButtonPressed(window->tiles()[1]);
    window->setDefaultMaterial();
    EXPECT_EQ(Face::defaultMaterial, made);
    scene.commands.undo();
    EXPECT_EQ(Face::defaultMaterial, formerDefault);
    // Undo has to reverse both halves of the swap: the static default and the list entry.
    ASSERT_EQ(objects().materials.count, 1);
    EXPECT_EQ(objects().materials[0], made);

    // New, undone: the list is as before; redone: the material is back.
    const int before = steps();
    window->newMaterial();
    Material* second = window->currentMaterial();
    scene.commands.undo();
    EXPECT_EQ(objects().materials.count, 1);
    window->refresh();
    EXPECT_EQ(window->visibleTiles(), 2);
    scene.commands.redo();
    ASSERT_EQ(objects().materials.count, 2);
    // The redo brings the same object back at its old index, so the order of the list, and with it
    // the tiles, is kept.
    EXPECT_EQ(objects().materials[1], second);
    // Redo returns the step to the stack and records no further one.
    EXPECT_EQ(steps(), before + 1);
}

TEST_F(MaterialsWindowTest, AColourARenameAndAShininessSpanAreOneUndoStepEach)
{
    window->showWindow();
    window->newMaterial();
    Material* m = window->currentMaterial();
    // Written straight into the material, so no step is recorded, and the rows are then filled
    // from it. The fraction shows later whether undo restores the material's own value or the 127
    // in the field.
    m->shininess = 127.9f;
    window->fillFromMaterial();
    UndoManager* history = scene.commands.editHistory;
    // Taken after New, whose own step is therefore left out of the counts below.
    const int start = history->undoStack.count;

    QueuedColours dialogs;
    dialogs.answers.push_back(QColor(0, 0, 255));
    field<qnColorButton>(0)->click();
    EXPECT_EQ(history->undoStack.count, start + 1);

    qnStringField* name = field<qnStringField>(0);
    name->setText(QStringLiteral("Blue"));
    emit name->editingFinished();
    EXPECT_EQ(history->undoStack.count, start + 2);

    qnNumberField* shininess = field<qnNumberField>(0);
    // Two values in a row change the material but leave the history alone. The span ends when the
    // field loses focus, and only then is one step recorded for the whole change from 127.9 to 20.
    shininess->setValue(10.0);
    shininess->setValue(20.0);
    EXPECT_EQ(history->undoStack.count, start + 2);
    emit shininess->focusLeft();
    EXPECT_EQ(history->undoStack.count, start + 3);
    EXPECT_FLOAT_EQ(m->shininess, 20.0f);

    // The steps come off in reverse order: shininess, name, colour. Shininess returns to the value
    // before the first of the two changes, not to the 10 in between.
    scene.commands.undo();
    EXPECT_FLOAT_EQ(m->shininess, 127.9f);
    scene.commands.undo();
    EXPECT_EQ(std::string(m->name.cStr()).rfind("Material", 0), 0u);
    scene.commands.undo();
    // 0.8 is the blue the new material had before the colour was picked.
    EXPECT_FLOAT_EQ(m->diffuse[2], 0.8f);
    scene.commands.redo();
    EXPECT_FLOAT_EQ(m->diffuse[2], 1.0f);
    EXPECT_FLOAT_EQ(m->diffuse[0], 0.0f);
}

TEST_F(MaterialsWindowTest, ATextureThatDoesNotLoadIsNamedAndTheMaterialKeepsItsOwn)
{
    TemporaryFolder folder;
    const std::string renamed = folder.path + "/notapicture.png";
    std::ofstream(renamed) << "this is text, not a picture";
    const std::string empty = folder.path + "/empty.png";
    // The temporary creates an empty file and closes it at once. The braces matter: with
    // parentheses the statement would declare a stream named empty.
    std::ofstream{empty};
    const std::string subfolder = folder.path + "/sub.png";
    // A folder whose name ends like a picture: the path exists, but there is no file to read.
    QDir().mkpath(QString::fromStdString(subfolder));

    window->showWindow();
    window->newMaterial();
    Material* m = window->currentMaterial();
    for (const std::string& path : {renamed, empty, subfolder}) {
        SCOPED_TRACE(path);
        // Cleared for each path, so a message from an earlier round cannot pass for this one.
        scene.window.log.clear();
        window->findChild<qnFileField*>()->setPath(QString::fromStdString(path));
        // The slot is called directly after the path is set, standing for the end of an edit in
        // the field.
        window->textureFileChanged();
        EXPECT_FALSE(m->hasTexture());
        EXPECT_TRUE(m->textureFileName.isEmpty());
        // A line counts only if it begins with "status:" and holds the full path, so a general
        // failure message without the file is not enough.
        bool named = false;
        for (const std::string& line : scene.window.log)
            named |= line.rfind("status:", 0) == 0 && line.find(path) != std::string::npos;
        EXPECT_TRUE(named);
    }
}

// ---- In the running program

namespace {

// The same window reached through the main window's own menu, with real frames drawn. This covers
// what the small scene cannot: the colour on screen, texture loading, and the refresh that follows
// an undo.
class MaterialsWindowInProgram : public ShownFreshHomeWindowTest {
protected:
    // The window opened from its menu entry, with a new material made current.
    qnMaterialsWindow* openWithANewMaterial()
    {
        // The window is found by its object name after the menu entry has opened it. If it is not
        // there the result is null, so callers assert on it before they go on.
        choose(87);
        qnMaterialsWindow* materials = window->findChild<qnMaterialsWindow*>(QStringLiteral("Material Editor"));
        if (materials)
            materials->newMaterial();
        return materials;
    }
    // The window's push button with that text.
    QPushButton* button(QWidget* in, const char* text)
    {
        // The text has to match exactly and the first match wins. Null means that no such button
        // exists.
        for (QPushButton* b : in->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(text))
                return b;
        return nullptr;
    }
};

} // namespace

TEST_F(MaterialsWindowInProgram, ANewBlueMaterialAppliedToACubeIsDrawnAndUndone)
{
    choose(108);
    SceneObjectManager* objects = managers->objectManager;
    ASSERT_EQ(objects->objects.count, 1);
    Shape* cube = objects->objects[0];

    choose(87);
    qnMaterialsWindow* materials = window->findChild<qnMaterialsWindow*>(QStringLiteral("Material Editor"));
    ASSERT_NE(materials, nullptr);
    EXPECT_TRUE(materials->isOpen());
    ASSERT_EQ(materials->visibleTiles(), 1);

    QPushButton* newButton = button(materials, "New");
    ASSERT_NE(newButton, nullptr);
    // A real click on the button, so its connection to the window is tested along with the slot.
    QTest::mouseClick(newButton, Qt::LeftButton);
    ASSERT_EQ(materials->visibleTiles(), 2);
    EXPECT_EQ(materials->currentTile(), materials->tiles()[1]);
    EXPECT_TRUE(materials->tiles()[1]->isSelected());
    Material* created = materials->currentMaterial();
    ASSERT_NE(created, Face::defaultMaterial);

    QueuedColours dialogs;
    dialogs.answers.push_back(QColor(0, 0, 255));
    QTest::mouseClick(materials->findChildren<qnColorButton*>()[0], Qt::LeftButton);
    EXPECT_FLOAT_EQ(created->diffuse[2], 1.0f);
    EXPECT_FLOAT_EQ(created->diffuse[0], 0.0f);

    // The docked window narrowed the view: the frames settle before the cube's centre is
    // looked up.
    QRgb before = 0;
    ASSERT_TRUE(waitUntil([&] {
        const QRgb previous = before;
        before = drawnPixel(pixelOf(Point3D(0.0f, 0.5f, 0.0f)));
        return before == previous && (before & 0xffffff) != 0;
    }));
    // Looked up again after the wait, because the point's pixel moves as the docked window changes
    // the size of the view.
    const QPoint centre = pixelOf(Point3D(0.0f, 0.5f, 0.0f));
    ASSERT_TRUE(QRect(0, 0, window->glWidget->width(), window->glWidget->height()).contains(centre));
    // Counted just before Apply, since making the cube, the material and the colour may have added
    // steps already.
    const int steps = managers->commandManager->editHistory->undoStack.count;
    QTest::mouseClick(button(materials, "Apply"), Qt::LeftButton);
    // All faces of the cube change in one step, so a single undo takes the material off the whole
    // cube.
    EXPECT_EQ(managers->commandManager->editHistory->undoStack.count, steps + 1);
    for (Face* face : cube->faces)
        EXPECT_EQ(face->material, created);
    EXPECT_TRUE(window->windowTitle().contains('*'));
    // A selected object is drawn in the selection colour: the material shows once it is not.
    managers->selectionManager->deselectAll();
    managers->selectionManager->notifySelectionChanged(false);
    const QRgb drawn = drawnPixel(centre);
    // Lighting changes the exact values, so only a clear lead of blue over the other two channels
    // is asked for.
    EXPECT_GT(qBlue(drawn), qRed(drawn) + 20);
    EXPECT_GT(qBlue(drawn), qGreen(drawn) + 20);

    // Undo through the menu entry, as a user would do it, not through the command manager.
    choose(68);
    // A face may have no material of its own or point at the default one, and both count as
    // undone.
    for (Face* face : cube->faces)
        EXPECT_TRUE(face->material == nullptr || face->material == Face::defaultMaterial);
    const QRgb undone = drawnPixel(centre);
    EXPECT_LE(qBlue(undone), qRed(undone) + 20);
}

TEST_F(MaterialsWindowInProgram, ATextureLoadsInTheViewsContextAndAFileThatDoesNotLoadKeepsIt)
{
    qnMaterialsWindow* materials = openWithANewMaterial();
    ASSERT_NE(materials, nullptr);
    Material* m = materials->currentMaterial();
    qnFileField* texture = materials->findChild<qnFileField*>();
    ASSERT_NE(texture, nullptr);

    const QString picture = home.path() + "/checker.png";
    QImage checker(8, 8, QImage::Format_RGB32);
    checker.fill(Qt::red);
    ASSERT_TRUE(checker.save(picture));
    texture->setPath(picture);
    materials->textureFileChanged();
    ASSERT_TRUE(m->hasTexture());
    // A copy of the text, so the later comparisons do not depend on the material's own string
    // staying put.
    const std::string loaded = m->textureFileName.cStr();

    // A text file named as a picture, an empty file and a folder: named, texture kept.
    const QString renamed = home.path() + "/text.png";
    QFile text(renamed);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture here");
    // Closed here so that the text is on disk before the window tries to read the file.
    text.close();
    const QString empty = home.path() + "/empty.png";
    // The temporary QFile creates the file by opening it and closes it on destruction, which
    // leaves it empty.
    QFile(empty).open(QIODevice::WriteOnly);
    const QString folder = home.path() + "/folder.png";
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& bad : {renamed, empty, folder}) {
        SCOPED_TRACE(bad.toStdString());
        texture->setPath(bad);
        materials->textureFileChanged();
        // Here a texture is already loaded, unlike in the small-scene test: a failed load must
        // keep both the old texture and its file name.
        EXPECT_TRUE(m->hasTexture());
        EXPECT_EQ(std::string(m->textureFileName.cStr()), loaded);
        EXPECT_TRUE(window->statusBar()->currentMessage().contains(bad)) << window->statusBar()->currentMessage().toStdString();
        // The field shows the material's texture again.
        EXPECT_EQ(texture->text(), QString::fromStdString(loaded));
    }
    // An empty path takes the texture off.
    texture->setPath(QString());
    materials->textureFileChanged();
    EXPECT_FALSE(m->hasTexture());
}

TEST_F(MaterialsWindowInProgram, UndoRefreshesTheWindowAndBringsARemovedMaterialBackWithItsTexture)
{
    qnMaterialsWindow* materials = openWithANewMaterial();
    ASSERT_NE(materials, nullptr);
    Material* m = materials->currentMaterial();
    // Copied before the rename, since the material's own string is about to change.
    const std::string firstName = m->name.cStr();

    // A rename, undone by Edit > Undo: the name field shows the old name by the next frame.
    qnStringField* name = materials->findChild<qnStringField*>();
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("Bricks"));
    emit name->editingFinished();
    ASSERT_STREQ(m->name.cStr(), "Bricks");
    choose(68);
    EXPECT_EQ(std::string(m->name.cStr()), firstName);
    // The pixel itself is not used. Reading it draws a frame, and the window catches up with the
    // undo by then, so the name field and the tile's label are checked only after this.
    drawnPixel(QPoint(1, 1));
    EXPECT_EQ(name->text(), QString::fromStdString(firstName));
    EXPECT_EQ(materials->currentTile()->nameLabel->text(), QString::fromStdString(firstName));

    // A textured material removed and brought back by Edit > Undo has its texture again.
    const QString picture = home.path() + "/checker.png";
    QImage checker(8, 8, QImage::Format_RGB32);
    checker.fill(Qt::red);
    ASSERT_TRUE(checker.save(picture));
    qnFileField* texture = materials->findChild<qnFileField*>();
    ASSERT_NE(texture, nullptr);
    texture->setPath(picture);
    materials->textureFileChanged();
    ASSERT_TRUE(m->hasTexture());
    const std::string loaded = m->textureFileName.cStr();
    materials->removeMaterial();
    // Out of the list but still alive: the undo step needs the object, so m can be read here and
    // after the redo below.
    ASSERT_FALSE(managers->objectManager->materials.contains(m));
    // Removal lets go of the texture as well, so the undo has to bring it back along with the list
    // entry.
    EXPECT_FALSE(m->hasTexture());
    choose(68);
    ASSERT_TRUE(managers->objectManager->materials.contains(m));
    EXPECT_TRUE(m->hasTexture());
    // The file name survives the removal unchanged, so the material returns with the same texture
    // file as before.
    EXPECT_EQ(std::string(m->textureFileName.cStr()), loaded);
    // Redo removes it again, texture and all; a second undo brings both back.
    managers->commandManager->redo();
    EXPECT_FALSE(managers->objectManager->materials.contains(m));
    EXPECT_FALSE(m->hasTexture());
    choose(68);
    EXPECT_TRUE(m->hasTexture());
}
