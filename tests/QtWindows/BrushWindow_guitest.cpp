// The brush window over a scene of test brushes: the tile grid follows the sculpting tool's
// list, the rows edit the current brush, the context menu adds, copies and removes brushes
// without leaving pointers to deleted ones, typed letters become shortcut keys, and Load
// replaces the list only from a file that was read. Then the window in the running program.
#include "Base/FalloffCurve.h"
#include "Base/Image.h"
#include "Base/PathHelpers.h"
#include "Managers/SceneApplicationManager.h"
#include "QtWindows/ImagePicture.h"
#include "QtWindows/qnBrushWindow.h"
#include "QtWindows/qnCheckField.h"
#include "QtWindows/qnComboBox.h"
#include "QtWindows/qnCurveEditor.h"
#include "QtWindows/qnHideButton.h"
#include "QtWindows/qnImageToolButton.h"
#include "QtWindows/qnMenuAction.h"
#include "QtWindows/qnToolButton.h"
#include "Tools/DisplacementBrush.h"
#include "Tools/DisplacementTool.h"
#include "Tools/SceneToolManager.h"
#include "support/DispatchScene.h"
#include "support/FreshHomeWindow.h"
#include "support/TextSceneFixture.h"

#include "WindowTestHelpers.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Sends the press and release straight to the widget, so both handlers have run by the time this
// returns and no real pointer is needed. The release carries NoButton as its held buttons because
// Qt reports the state after the event.
void click(QWidget* w, Qt::MouseButton button)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Renders at 44 by 44, the size the program test scales its expected curve to, and returns a
// QImage because QImage compares by pixel content. A frame or key text drawn into the icon
// therefore counts as a difference.
QImage tileIcon(qnImageToolButton* tile) { return tile->toolButton->icon().pixmap(44, 44).toImage(); }

// Drives the window against a test scene, without the main program. Tests add their brushes first
// and then call showWindow, which brings the tiles in line with the tool's list. Members are
// destroyed in reverse order, so the owner widget goes while the scene still exists.
class BrushWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from an empty list, so the brush counts in the tests include only what the test
        // or the window added.
        sculpt()->deleteAllBrushes();
        window = new qnBrushWindow(&owner, GrowString("Brush Editor"), &scene.record);
    }
    void TearDown() override
    {
        // The menu is null if the test ended before the window had one. One still showing is
        // closed here so that it does not reach into the next test.
        if (QMenu* menu = window->contextMenu())
            menu->hide();
    }

    DisplacementTool* sculpt() { return scene.tools.displacementTool; }
    // Brushes named "A", "B", ... in the tool, the first active.
    void addBrushes(std::initializer_list<const char*> names)
    {
        for (const char* n : names) {
            // The tool takes the raw pointer; the fixture keeps no copy and never deletes it.
            auto* b = new DisplacementBrush;
            b->name = GrowString(n);
            sculpt()->addBrush(b);
        }
    }
    // Calls the handler directly with the entry that has this id, so no mouse work on the popup is
    // needed. An id that matches nothing does nothing, and only the expectations that follow would
    // show it. The cast relies on the menu holding qnMenuAction entries only.
    void menuAction(int id)
    {
        for (QAction* a : window->contextMenu()->actions())
            if (qobject_cast<qnMenuAction*>(a)->commandId == id)
                window->onBrushMenuAction(a);
    }
    // Each tile adds 0 or 1, so a result of 1 means exactly one tile is framed.
    int framedTiles()
    {
        int n = 0;
        for (qnImageToolButton* t : window->tiles())
            n += t->isSelected();
        return n;
    }
    // The index follows the order in which Qt finds the child widgets: 0 is the operation and 1
    // the radius type. A combo box inserted before them shifts these numbers.
    qnComboBox* box(int i) { return window->findChildren<qnComboBox*>()[i]; }
    // Counted the same way: 0 is the radius pressure check and 1 the strength pressure check.
    qnCheckField* check(int i) { return window->findChildren<qnCheckField*>()[i]; }

    DispatchScene scene;
    QWidget owner;
    qnBrushWindow* window = nullptr;
};

} // namespace

TEST_F(BrushWindowTest, AnEmptyToolShowsItsDefaultBrushFramedAndTheBoxRestoresOpen)
{
    window->showWindow();
    ASSERT_TRUE(window->isBuilt());
    EXPECT_EQ(window->sizeHint(), QSize(188, 360));
    // SetUp emptied the list, so this one brush was made while the window was being shown.
    ASSERT_EQ(sculpt()->brushList().count, 1);
    ASSERT_EQ(window->tiles().count, 1);
    EXPECT_EQ(window->currentBrush(), sculpt()->brushList()[0]);
    EXPECT_EQ(window->currentTile(), window->tiles()[0]);
    EXPECT_TRUE(window->tiles()[0]->isSelected());
    // Compares pointers: the view edits the brush's own curve, not a copy of it.
    EXPECT_EQ(window->falloffView()->editedCurve(), window->currentBrush()->falloffCurve);
    // New, Duplicate and Remove, with the ids 100113, 100102 and 100101 used in the tests below.
    EXPECT_EQ(window->contextMenu()->actions().count(), 3);

    // The collapse box: closed and stored as 0, restored open from no bytes.
    window->collapseBox()->setOpen(false);
    GrowArray<unsigned char> state;
    window->storeWindowState(state);
    ASSERT_EQ(state.count, 1);
    EXPECT_EQ(state[0], 0);
    window->restoreWindowState(GrowArray<unsigned char>());
    EXPECT_TRUE(window->collapseBox()->isOpen());
}

// One window serves all rounds while the brushes under it are deleted and replaced, so a pointer
// kept from an earlier round would show up in the comparisons. Example: Remove on tile 1 of A, B,
// C leaves two tiles, one of them framed, and a menu tile still set.
TEST_F(BrushWindowTest, ContextMenuCases)
{
    struct Case {
        const char* what;
        bool pressFirst;  // left click on tile 1 (of three) first
        int action;
        int tilesAfter;
        bool menuTileAfter;
    };
    const Case cases[] = {
        {"background menu, New", false, 100113, 4, false},
        {"background menu, Duplicate does nothing", false, 100102, 3, false},
        {"background menu, Remove does nothing", false, 100101, 3, false},
        {"tile 1, Duplicate", true, 100102, 4, true},
        {"tile 1, Remove", true, 100101, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sculpt()->deleteAllBrushes();
        addBrushes({"A", "B", "C"});
        window->showWindow();
        // A left click also makes the tile the menu's target. Passing null stands for a click on
        // the background and clears the target left by the round before.
        if (c.pressFirst)
            click(window->tiles()[1]->toolButton, Qt::LeftButton);
        else
            window->onButtonRightClicked(nullptr);
        menuAction(c.action);
        window->contextMenu()->hide();
        EXPECT_EQ(window->tiles().count, c.tilesAfter);
        EXPECT_EQ(sculpt()->brushList().count, c.tilesAfter);
        EXPECT_EQ(framedTiles(), 1);
        EXPECT_EQ(window->currentBrush(), sculpt()->activeBrush());
        EXPECT_EQ(window->currentTile()->brush(), sculpt()->activeBrush());
        // Tile i has to show brush i, so a change to the list must reach the tiles after it as
        // well.
        for (int i = 0; i < window->tiles().count; i++)
            EXPECT_EQ(window->tiles()[i]->brush(), sculpt()->brushList()[i]);
        EXPECT_EQ(window->menuTile() != nullptr, c.menuTileAfter);
        EXPECT_EQ(window->falloffView()->editedCurve(), window->currentBrush()->falloffCurve);
    }
}

TEST_F(BrushWindowTest, RemovingTheLastTileThenDuplicatingFromTheBackgroundTouchesNoDeletedBrush)
{
    addBrushes({"A", "B"});
    window->showWindow();
    // A right click selects too: B becomes current before the menu acts on it.
    window->onButtonRightClicked(window->tiles()[1]);
    EXPECT_EQ(window->currentBrush()->name, GrowString("B"));
    menuAction(100101);
    ASSERT_EQ(window->tiles().count, 1);
    // The removed tile was deleted and the menu tile with it; the frame went to "A".
    EXPECT_EQ(window->menuTile(), nullptr);
    EXPECT_EQ(window->currentBrush()->name, GrowString("A"));
    EXPECT_TRUE(window->tiles()[0]->isSelected());
    // With no menu tile, Duplicate has nothing to copy, so the count stays at 1.
    window->onButtonRightClicked(nullptr);
    menuAction(100102);
    EXPECT_EQ(sculpt()->brushList().count, 1);
    // Switching back to the previous brush must not reach the deleted one.
    sculpt()->restorePreviousBrush();
    EXPECT_EQ(sculpt()->activeBrush()->name, GrowString("A"));
}

TEST_F(BrushWindowTest, ShortcutKeys)
{
    addBrushes({"A", "B"});
    window->showWindow();
    DisplacementBrush* a = sculpt()->brushList()[0];
    DisplacementBrush* b = sculpt()->brushList()[1];
    const QImage plainA = tileIcon(window->tiles()[0]);
    QTest::keyClick(window, Qt::Key_B, Qt::NoModifier);
    EXPECT_EQ(a->shortcutKey, int(Qt::Key_B));
    EXPECT_NE(tileIcon(window->tiles()[0]), plainA);
    // "B" on the other brush takes the key from the first.
    click(window->tiles()[1]->toolButton, Qt::LeftButton);
    // Built by hand to carry a capital letter without Shift, as Caps Lock gives. It must store the
    // same Key_B as the plain key press above.
    QKeyEvent upper(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("B"));
    QApplication::sendEvent(window, &upper);
    // 0 means no shortcut. A key belongs to one brush at a time, so giving it to b clears it on a.
    EXPECT_EQ(a->shortcutKey, 0);
    EXPECT_EQ(b->shortcutKey, int(Qt::Key_B));
    // The first tile lost its key text: it draws as a tile of an unkeyed brush.
    qnImageToolButton unkeyed(a, &owner);
    // The picture in plainA cannot serve here, because it was taken while this tile was current
    // and so framed. The frame is now on tile 1, and the new tile is unframed as well.
    EXPECT_EQ(tileIcon(window->tiles()[0]), tileIcon(&unkeyed));

    struct Refused {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    // Key, modifiers and text each have to fit. "2" is a good text but Shift rules it out, and the
    // last row has the good text "a" but comes from the Delete key.
    const Refused refused[] = {
        {"Shift and a digit", Qt::Key_2, Qt::ShiftModifier, QStringLiteral("@")},
        {"Shift and a digit's text", Qt::Key_2, Qt::ShiftModifier, QStringLiteral("2")},
        {"Ctrl and a letter", Qt::Key_C, Qt::ControlModifier, QStringLiteral("c")},
        {"punctuation", Qt::Key_Comma, Qt::NoModifier, QStringLiteral(",")},
        {"a letter beyond Latin-1", Qt::Key_A, Qt::NoModifier, QString(QChar(0x0416))},
        {"two characters", Qt::Key_A, Qt::NoModifier, QStringLiteral("ab")},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, QStringLiteral("a")},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        QKeyEvent key(QEvent::KeyPress, r.key, r.modifiers, r.text);
        QApplication::sendEvent(window, &key);
        // A refused key leaves the old shortcut in place; it does not clear it.
        EXPECT_EQ(b->shortcutKey, int(Qt::Key_B));
        EXPECT_EQ(a->shortcutKey, 0);
    }
    // A plain digit is accepted and replaces the letter, which also shows that the window still
    // takes keys after the refusals.
    QTest::keyClick(window, Qt::Key_7, Qt::NoModifier);
    EXPECT_EQ(b->shortcutKey, int(Qt::Key_7));
}

TEST_F(BrushWindowTest, TheRowsWriteTheCurrentBrush)
{
    addBrushes({"A"});
    window->showWindow();
    DisplacementBrush* a = sculpt()->brushList()[0];
    // The operation box also writes the three pressure checks.
    check(0)->click();
    EXPECT_TRUE(a->radiusPressure);
    // In Qt, setting the index from code does not send activated, which a combo box sends only for
    // a user's choice, so the test emits it itself.
    box(0)->setCurrentIndex(4);
    emit box(0)->activated(box(0)->currentIndex());
    EXPECT_EQ(a->operation(), 4);
    // The check was ticked first, so writing the checks again along with the operation must keep
    // it true.
    EXPECT_TRUE(a->radiusPressure);

    // Screen to world: the number stays; the next radius edit is a world radius.
    a->setScreenRadius(40.0f);
    // Puts the 40 into the radius row before the type changes; the edit further down then reads
    // that number back.
    window->fillFromBrush();
    box(1)->setCurrentIndex(0);
    emit box(1)->activated(box(1)->currentIndex());
    EXPECT_EQ(a->radiusType(), 0);
    window->onRadiusChanged();
    EXPECT_FLOAT_EQ(a->worldRadius(nullptr, nullptr), 40.0f);
    // The edit wrote only the world radius, so the screen radius keeps its earlier 40.
    EXPECT_FLOAT_EQ(a->screenRadius(nullptr, nullptr), 40.0f);
}

TEST_F(BrushWindowTest, ADragOnTheCurveViewChangesTheBrushCurveAndItsTile)
{
    // Curve pictures draw in the interface colours: ink on a lighter ground.
    CurveInkColours colours;
    addBrushes({"A"});
    window->showWindow();
    // A fixed size makes the mouse positions meaningful: x = 45 is half of 90, which is why the
    // curve is compared at 0.5.
    window->falloffView()->resize(90, 90);
    DisplacementBrush* a = sculpt()->brushList()[0];
    const float before = a->falloffCurve->value(0.5f);
    const QImage tileBefore = tileIcon(window->tiles()[0]);
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(45, 20), QPoint(45, 20), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(window->falloffView(), &press);
    // A move names no button of its own; the left button being held appears only in the second
    // argument, and that makes it a drag.
    QMouseEvent move(QEvent::MouseMove, QPoint(45, 10), QPoint(45, 10), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window->falloffView(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(45, 10), QPoint(45, 10), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(window->falloffView(), &release);
    EXPECT_NE(a->falloffCurve->value(0.5f), before);
    EXPECT_NE(tileIcon(window->tiles()[0]), tileBefore);
}

TEST_F(BrushWindowTest, LoadReplacesOnlyFromAFileThatWasReadAndNeverKeepsADeletedCurve)
{
    TemporaryFolder folder;
    addBrushes({"Saved1", "Saved2"});
    window->showWindow();
    const std::string preset = folder.path + "/two.tnp";
    // Each entry answers one file question. With none queued the question counts as cancelled,
    // which the first Load below relies on.
    scene.window.fileAnswers.push_back(preset);
    window->onSaveButton();
    ASSERT_TRUE(fileExists(GrowString(preset.c_str())));

    // Now a brush with a stamp is current; the list differs from the file.
    window->newBrush();
    DisplacementBrush* stamped = window->currentBrush();
    Image stamp(16, 16, 0);
    stamped->setStampImage(stamp);
    // The stamp was set on the brush directly, behind the window's back, so the view has to be
    // told. A stamped brush has no curve to edit, hence the null.
    window->updateFalloffView();
    EXPECT_EQ(window->falloffView()->editedCurve(), nullptr);

    // Cancelled: the list stays.
    window->onLoadButton();
    ASSERT_EQ(sculpt()->brushList().count, 3);
    // The stamped pointer may be used only up to here, since the successful load below replaces
    // the brushes.
    EXPECT_EQ(window->currentBrush(), stamped);

    // Read: the list is the file's, the view has the new current brush's curve.
    scene.window.fileAnswers.push_back(preset);
    window->onLoadButton();
    ASSERT_EQ(sculpt()->brushList().count, 2);
    EXPECT_EQ(sculpt()->brushList()[0]->name, GrowString("Saved1"));
    EXPECT_EQ(window->tiles().count, 2);
    EXPECT_EQ(window->currentBrush(), sculpt()->activeBrush());
    // The view held null before the load, so it must have picked up the loaded brush's curve.
    EXPECT_EQ(window->falloffView()->editedCurve(), window->currentBrush()->falloffCurve);
    // A later check change writes the brush now current.
    check(1)->click();
    EXPECT_TRUE(window->currentBrush()->strengthPressure);

    // Import appends.
    scene.window.fileAnswers.push_back(preset);
    window->onImportButton();
    // Two loaded plus two imported: brushes from the same file are added again, not merged.
    EXPECT_EQ(sculpt()->brushList().count, 4);
    EXPECT_EQ(window->tiles().count, 4);
}

// ---- In the running program

namespace {

class BrushWindowInProgram : public ShownFreshHomeWindowTest {
protected:
    void TearDown() override
    {
        // Empties the tool stack while the managers still exist, before the base class takes the
        // program down. They can be null if the set-up did not finish.
        if (managers)
            managers->toolManager->toolStack.clear();
        FreshHomeWindowTest::TearDown();
    }
};

} // namespace

TEST_F(BrushWindowInProgram, OpensFromItsEntryWithATileOfTheCurveAndDrawsATypedKey)
{
    choose(251);
    qnBrushWindow* brushes = window->findChild<qnBrushWindow*>(QStringLiteral("Brush Editor"));
    ASSERT_NE(brushes, nullptr);
    EXPECT_TRUE(brushes->isOpen());
    DisplacementTool* sculpt = managers->toolManager->displacementTool;
    ASSERT_EQ(brushes->tiles().count, sculpt->brushList().count);
    ASSERT_GE(brushes->tiles().count, 1);
    qnImageToolButton* tile = brushes->currentTile();
    ASSERT_NE(tile, nullptr);
    DisplacementBrush* brush = tile->brush();
    ASSERT_FALSE(brush->hasStamp);
    // Without a key there is no text on the picture. The field is written directly, so the tile
    // has to be redrawn by hand.
    brush->shortcutKey = 0;
    tile->updateImage();
    // The tile's picture is the brush's curve, framed.
    const QImage curve = curvePicture(*brush->falloffCurve)
                             .scaled(44, 44, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    // RGB32 has no transparency, so the two pictures are compared by colour alone.
    const QImage icon = tileIcon(tile).convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    // Leaves out the outermost pixel on each side, where the frame is drawn. The 42 by 42 pixels
    // inside must match exactly, and the pixel at (0, 20) on the left edge must differ.
    for (int y = 1; y < 43; y++)
        for (int x = 1; x < 43; x++)
            differing += icon.pixel(x, y) != curve.pixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_NE(icon.pixel(0, 20), curve.pixel(0, 20));

    const QImage before = tileIcon(tile);
    brushes->setFocus();
    QTest::keyClick(brushes, Qt::Key_B, Qt::NoModifier);
    EXPECT_EQ(brush->shortcutKey, int(Qt::Key_B));
    const QImage after = tileIcon(tile);
    int cornerChanged = 0;
    // Looks only at the lower right corner, 11 by 14 pixels, where the key is drawn. At least four
    // changed pixels are enough, as the exact shape of the letter depends on the font.
    for (int y = 30; y < 44; y++)
        for (int x = 33; x < 44; x++)
            cornerChanged += after.pixel(x, y) != before.pixel(x, y);
    EXPECT_GT(cornerChanged, 3);
}
