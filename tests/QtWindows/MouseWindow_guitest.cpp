// The mouse settings window on the running main window: its list of commands, its tabs of
// cells, a pick writing only its own slot, the presets row, and a pick reaching the
// viewport.
#include "Base/CommandNames.h"
#include "Base/Face.h"
#include "Managers/InputBindings.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "QtWindows/qnComboBox.h"
#include "QtWindows/qtMouseWindow.h"
#include "QtWindows/qtTarnApplicationWindow.h"
#include "Shapes/Shape.h"
#include "support/FreshHomeWindow.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test starts with all mouse slots at -1 and the settings window open, then compares what the
// cells show with the slot array that the application's lookup answers from. Tests can plant ids
// straight into that array or pick them as a user would, and the two ways meet in the same slots.
// The slot list is compared as one string, so a stray write to a neighbouring slot fails a test
// too. A preset goes the whole way round: slots to file, file to list, list back to slots and
// cells.
class MouseWindow : public FreshHomeWindowTest {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp returns only from that function, so the failure is
        // checked before managers and window are used.
        FreshHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(showExposed(1000, 800));
        application = managers->applicationManager;
        // This points into the live array, not at a copy: writes through it change the bindings at
        // once, and picks show up in it.
        bound = application->inputBindings()->mouseBindings;
        // The slots are freed before command 217 opens the window, so its cells start on the top
        // entry whatever bindings the program began with.
        for (int i = 0; i < InputBindings::mouseSlotCount; i++)
            bound[i] = -1;
        choose(217);
        mouse = window->findChild<qtMouseWindow*>(QStringLiteral("Mouse Settings"));
        ASSERT_NE(mouse, nullptr);
        ASSERT_TRUE(mouse->isOpen());
        ASSERT_TRUE(mouse->isBuilt());
    }
    void TearDown() override
    {
        // The answer is static and would outlive the test. The presets test sets one that holds a
        // local string by reference, so it must not stay set, even after an early failure.
        qtTarnApplicationWindow::fileDialogAnswer = nullptr;
        FreshHomeWindowTest::TearDown();
    }

    // The slots as text, "slot=id" for every slot that is not -1.
    QString boundSlots()
    {
        // Slots come out in ascending order: 9001 in slot 9 and 14 in slot 50 give "9=9001 50=14".
        QStringList parts;
        for (int i = 0; i < InputBindings::mouseSlotCount; i++)
            if (bound[i] != -1)
                parts << QString("%1=%2").arg(i).arg(bound[i]);
        return parts.join(' ');
    }
    // The cell beside the row label on the page of the tab, picked by the user: its popup
    // opened and the entry clicked.
    void pick(int tab, const QString& rowLabel, int column, const QString& entry)
    {
        // The tab is brought to the front first, because the popup is opened and clicked like a
        // user's. The assertions here end only this helper, so callers still check the slots
        // afterwards.
        mouse->tabWidget()->setCurrentIndex(tab);
        QWidget* page = mouse->tabWidget()->widget(tab);
        QGridLayout* grid = qobject_cast<QGridLayout*>(page->layout());
        ASSERT_NE(grid, nullptr);
        QComboBox* combo = nullptr;
        // Rows are found by the label text in column 0, and rows without a label there are
        // skipped. The matched row must hold a cell in the wanted column.
        for (int r = 0; r < grid->rowCount(); r++) {
            QLayoutItem* label = grid->itemAtPosition(r, 0);
            QLabel* text = label ? qobject_cast<QLabel*>(label->widget()) : nullptr;
            if (text && text->text() == rowLabel)
                combo = qobject_cast<QComboBox*>(grid->itemAtPosition(r, column)->widget());
        }
        ASSERT_NE(combo, nullptr) << rowLabel.toStdString();
        const int index = combo->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(index, 0) << entry.toStdString();
        combo->showPopup();
        QListView* view = qobject_cast<QListView*>(combo->view());
        ASSERT_NE(view, nullptr);
        const QModelIndex item = view->model()->index(index, 0);
        // An entry scrolled out of sight has its rectangle outside the viewport, where the click
        // would miss it. A real click also makes the combo box emit activated, which setting the
        // index from code does not.
        view->scrollTo(item);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(item).center());
        ASSERT_EQ(combo->currentIndex(), index);
    }

    SceneApplicationManager* application = nullptr;
    int* bound = nullptr;
    qtMouseWindow* mouse = nullptr;
};

TEST_F(MouseWindow, OffersTheMouseOnlyAndThenTheGeneralCommandsInOrder)
{
    // 270 x 240 at least; wider when the cells, each as wide as the longest entry, need it.
    EXPECT_GE(mouse->sizeHint().width(), 270);
    EXPECT_GE(mouse->sizeHint().height(), 240);
    ASSERT_NE(mouse->layout(), nullptr);
    EXPECT_GE(mouse->sizeHint().width(), mouse->layout()->sizeHint().width());
    const QStringList& list = mouse->entries();
    // Two empty entries, two headings, the 14 mouse-only commands and every named command.
    ASSERT_EQ(list.size(), 18 + sortedCommandIds(false).count);
    EXPECT_EQ(list[0], QString());
    EXPECT_EQ(list[1], QStringLiteral("   - mouse-only functions - "));
    const char* mouseOnly[14] = {"Three-Button View Manipulation", "Rotate View", "Zoom View", "Pan View",
                                 "Select Visible New", "Select Visible Add", "Select Visible Subtract",
                                 "Select Visible Complement", "Select Thru New", "Select Thru Add",
                                 "Select Thru Subtract", "Select Thru Complement", "Context Menu", "Tweak"};
    // The 14 names fill entries 2 to 15, which puts the second empty entry at 16, its heading at
    // 17 and the first general command at 18.
    for (int i = 0; i < 14; i++)
        EXPECT_EQ(list[2 + i], QString::fromUtf8(mouseOnly[i])) << i;
    EXPECT_EQ(list[16], QString());
    EXPECT_EQ(list[17], QStringLiteral("   - general functions - "));
    EXPECT_EQ(list[18], QStringLiteral("3 View Layout (Left)"));
    EXPECT_EQ(list[19], QStringLiteral("3 View Layout (Right)"));
    EXPECT_EQ(list[20], QStringLiteral("4 View Layout"));
    EXPECT_EQ(list[21], QStringLiteral("Add Light"));
    // Strictly less also rules out duplicates. The comparison is by UTF-8 bytes, so digits come
    // before letters and capitals before small letters.
    for (int i = 19; i < list.size(); i++)
        ASSERT_LT(strcmp(list[i - 1].toUtf8().constData(), list[i].toUtf8().constData()), 0) << i;

    QTabWidget* tabs = mouse->tabWidget();
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Left"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Middle"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Right"));
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("Scroll"));
    // Every cell shows the top empty entry while every slot is free.
    for (int cell = 0; cell < qtMouseWindow::cellCount; cell++) {
        ASSERT_NE(mouse->cell(cell), nullptr);
        EXPECT_EQ(mouse->cell(cell)->currentIndex(), 0) << cell;
        EXPECT_EQ(mouse->cell(cell)->count(), list.size());
    }
    EXPECT_EQ(mouse->presetCombo()->itemText(0), QStringLiteral("Presets"));
}

// Cell order is not slot order: cell 2, the Ctrl row, is slot 3, while cell 3, the Shift row, is
// slot 2. Slots 24 to 27 have no cell, so the numbers jump from 23 to 28. The runs from 28 and
// from 35 hold seven slots each, without a double-click row.
TEST_F(MouseWindow, AGridOfSlotsAsTheLookupReadsThem)
{
    // Each cell's slot in list order: rows LMB, Alt, Ctrl, Shift, Ctrl Shift, Alt Shift,
    // Ctrl Alt, Double Click.
    const int expected[qtMouseWindow::cellCount] = {
        0,  1,  3,  2,  6,  4,  5,  7,  8,  9,  11, 10, 14, 12, 13, 15, 16, 17, 19, 18, 22, 20, 21, 23, 28, 29, 31,
        30, 34, 32, 33, 35, 36, 38, 37, 41, 39, 40, 42, 43, 45, 44, 48, 46, 47, 49, 50, 51, 53, 52, 56, 54, 55, 57};
    for (int cell = 0; cell < qtMouseWindow::cellCount; cell++)
        EXPECT_EQ(qtMouseWindow::slotOfCell(cell), expected[cell]) << cell;
    EXPECT_EQ(qtMouseWindow::slotOfCell(-1), -1);
    EXPECT_EQ(qtMouseWindow::slotOfCell(qtMouseWindow::cellCount), -1);
}

TEST_F(MouseWindow, APickWritesOnlyItsOwnCell)
{
    // Slot 12 holds an id the list does not offer; a pick beside it keeps it.
    bound[12] = 307;
    bound[28] = 9012;
    // The ids were planted while the window was open, so it is closed and chosen again before its
    // cells are read.
    mouse->close();
    choose(217);
    // Cell 13 stands for slot 12. An id without an entry leaves the combo box at -1, which differs
    // from index 0, the sign of a free slot.
    EXPECT_EQ(mouse->cell(13)->currentIndex(), -1);

    pick(1, "Alt MMB", 1, "Tweak");
    EXPECT_EQ(boundSlots(), QStringLiteral("9=9001 12=307 28=9012"));
    EXPECT_EQ(application->findMouseBinding(1, 2), 9001);

    // Column 2 of this tab starts at slot 35, and its Shift row is slot 37; mixing up Shift and
    // Ctrl would write 38.
    pick(3, "Shift", 2, "Delete");
    EXPECT_EQ(boundSlots(), QStringLiteral("9=9001 12=307 28=9012 37=10"));
    // A heading and an empty entry store -1; the cell shows the top entry at the next
    // showing.
    pick(3, "  -  ", 1, "   - general functions - ");
    EXPECT_EQ(bound[28], -1);
    pick(3, "Shift", 2, QString());
    EXPECT_EQ(bound[37], -1);
    mouse->close();
    choose(217);
    // Cell 24 is slot 28, freed by picking the heading. It comes back on entry 0, not on the
    // heading at 17.
    EXPECT_EQ(mouse->cell(24)->currentIndex(), 0);

    // The double-click row of "Left" is slot 7, which the lookup answers for code 7 under
    // any modifiers.
    pick(0, "Double Click", 1, "Select All");
    EXPECT_EQ(bound[7], 14);
    for (int code : {0, 3, 7, 9})
        EXPECT_EQ(application->findMouseBinding(7, code), 14) << code;
    EXPECT_EQ(boundSlots(), QStringLiteral("7=14 9=9001 12=307"));
}

TEST_F(MouseWindow, AnAltMiddleDragOnTheViewportTweaksOnceTweakIsPicked)
{
    trigger(CreateMenu, 108);
    ASSERT_EQ(managers->objectManager->objects.count, 1);
    Shape* cube = managers->objectManager->objects[0];
    window->sceneController->doCommand(34, "", 0, 0, 0);
    // With the selection emptied, the one face counted after the press can only come from the
    // press itself.
    managers->selectionManager->selectedFaces.clear();
    pick(1, "Alt MMB", 1, "Tweak");
    ASSERT_EQ(bound[9], 9001);

    // The centre of the face nearest the view.
    Face* front = nullptr;
    float nearest = 1e30f;
    for (Face* face : cube->faces) {
        Point3D c(0.0f, 0.0f, 0.0f);
        for (const FaceCorner& corner : face->corners)
            c = c + *corner.vertex;
        // A cube's face has four corners, so a quarter of their sum is its centre. Smaller depth
        // is nearer the eye.
        c = c * 0.25f;
        const float depth = managers->displayManager->currentLayout->current->worldToScreen(c).z;
        if (depth < nearest) {
            nearest = depth;
            front = face;
        }
    }
    ASSERT_NE(front, nullptr);
    Point3D centre(0.0f, 0.0f, 0.0f);
    for (const FaceCorner& corner : front->corners)
        centre = centre + *corner.vertex;
    const QPoint gl = pixelOf(centre * 0.25f);
    // GL counts rows from the bottom and widgets from the top: in a view 600 high, GL row 100 is
    // widget row 499.
    const QPoint at(gl.x(), window->glWidget->height() - 1 - gl.y());
    drawnPixel(gl);
    // sendEvent returns after the event is handled, so the tweaking flag can be checked right
    // after each call. Every event carries Alt, and moves name no button but report the middle one
    // as held.
    auto send = [&](QEvent::Type type, const QPoint& p, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, p, window->glWidget->mapToGlobal(p), button, held, Qt::AltModifier);
        QApplication::sendEvent(window->glWidget, &event);
    };
    send(QEvent::MouseButtonPress, at, Qt::MiddleButton, Qt::MiddleButton);
    EXPECT_TRUE(managers->selectionManager->tweaking);
    EXPECT_EQ(managers->selectionManager->selectedFaces.count, 1);
    send(QEvent::MouseMove, at + QPoint(20, 0), Qt::NoButton, Qt::MiddleButton);
    send(QEvent::MouseMove, at + QPoint(40, 0), Qt::NoButton, Qt::MiddleButton);
    send(QEvent::MouseButtonRelease, at + QPoint(40, 0), Qt::MiddleButton, Qt::NoButton);
    EXPECT_FALSE(managers->selectionManager->tweaking);
}

TEST_F(MouseWindow, PresetsLoadOnlyOnYesByTheirRealFileName)
{
    bound[9] = 9001;
    bound[50] = 14;
    QDir().mkpath(mouse->presetFolder().toQString());
    const QString saved = mouse->presetFolder().toQString() + "Mine.tnp";
    qtTarnApplicationWindow::fileDialogAnswer = [&](const QString&, const QString&) { return saved; };
    mouse->onSaveButton();
    ASSERT_TRUE(QFileInfo(saved).isFile());
    // The file now ends in capitals while the list entry is just "Mine", so loading must find the
    // name as it stands on disk.
    ASSERT_TRUE(QFile::rename(saved, mouse->presetFolder().toQString() + "Mine.TNP"));
    QFile(mouse->presetFolder().toQString() + "Gone.tnp").open(QIODevice::WriteOnly);
    // An empty name is what a cancelled file dialog gives; neither button may then disturb the
    // saved presets.
    qtTarnApplicationWindow::fileDialogAnswer = [](const QString&, const QString&) { return QString(); };
    mouse->onLoadButton();
    mouse->onSaveButton();
    qnComboBox* presets = mouse->presetCombo();
    // Entry 0 is the "Presets" heading, 1 is Gone and 2 is Mine.
    ASSERT_EQ(presets->count(), 3);
    EXPECT_EQ(presets->itemText(2), QStringLiteral("Mine"));

    for (int i = 0; i < InputBindings::mouseSlotCount; i++)
        bound[i] = -1;
    // The heading asks nothing. A real preset asks once, and No leaves the slots free and puts the
    // list back on the heading.
    EXPECT_TRUE(answering("Yes", [&] { mouse->onPresetChoice(0); }).isEmpty());
    EXPECT_EQ(answering("No", [&] { mouse->onPresetChoice(2); }).size(), 1);
    EXPECT_EQ(presets->currentIndex(), 0);
    EXPECT_EQ(boundSlots(), QString());
    EXPECT_EQ(answering("Yes", [&] { mouse->onPresetChoice(2); }).size(), 1);
    EXPECT_EQ(boundSlots(), QStringLiteral("9=9001 50=14"));
    // The hidden extra-button page shows the slot it was read into.
    EXPECT_EQ(mouse->cell(46)->currentText(), QStringLiteral("Select All"));
    // Cell 38 is slot 42, which the preset left free, while cell 46 above is slot 50.
    EXPECT_EQ(mouse->cell(38)->currentIndex(), 0);

    // The file goes while its entry is still listed. Yes then brings a second message naming it,
    // and the bindings loaded before stay.
    QFile::remove(mouse->presetFolder().toQString() + "Gone.tnp");
    const QStringList asked = answering("Yes", [&] { mouse->onPresetChoice(1); });
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1].contains("Gone.tnp"));
    EXPECT_EQ(boundSlots(), QStringLiteral("9=9001 50=14"));
}

} // namespace
