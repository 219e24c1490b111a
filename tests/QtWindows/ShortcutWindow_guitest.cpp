// The keyboard settings window on the running main window: its rows, what a key over a
// row does, the presets row, and the way a new key reaches the menus and the viewport.
#include "Base/CommandNames.h"
#include "Managers/InputBindings.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "QtWindows/PresetRow.h"
#include "QtWindows/qnCheckField.h"
#include "QtWindows/qnComboBox.h"
#include "QtWindows/qnShortcutList.h"
#include "QtWindows/qnShortcutWindow.h"
#include "QtWindows/qtTarnApplicationWindow.h"
#include "Shapes/Shape.h"
#include "support/FreshHomeWindow.h"

#include <QDir>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ShortcutItem, TextFollowsTheKeyOnlyThroughUpdateText)
{
    QListWidget list;
    // The list given to the constructor takes the row and deletes it with itself.
    qnShortcutItem* row = new qnShortcutItem("Select All", 14, &list, QListWidgetItem::Type);
    EXPECT_EQ(row->text(), QStringLiteral("Select All"));
    EXPECT_EQ(row->commandId(), 14);
    EXPECT_EQ(row->key(), -1);
    // A modifier code alone shows nothing: key -1 means no key, and the text stays the plain name
    // even after updateText.
    row->setModifierCode(5);
    row->updateText();
    EXPECT_EQ(row->text(), QStringLiteral("Select All"));
    // setKey only stores the key. The text picks it up at the next updateText, together with code
    // 5 set earlier, which reads Ctrl+Shift.
    row->setKey(Qt::Key_D);
    EXPECT_EQ(row->text(), QStringLiteral("Select All"));
    row->updateText();
    EXPECT_EQ(row->text(), QStringLiteral("Select All    <Ctrl+Shift+D>"));
    // clearKey resets key and code and refreshes the text by itself, with no updateText after it.
    row->clearKey();
    EXPECT_EQ(row->key(), -1);
    EXPECT_EQ(row->modifierCode(), 0);
    EXPECT_EQ(row->text(), QStringLiteral("Select All"));
}

TEST(ShortcutItem, CapitalsSortFirstAndKeysDoNotMoveTheRow)
{
    qnShortcutList list(nullptr);
    new qnShortcutItem("apple", 1, &list, QListWidgetItem::Type);
    new qnShortcutItem("Zebra", 2, &list, QListWidgetItem::Type);
    new qnShortcutItem("Mango", 3, &list, QListWidgetItem::Type);
    // The order follows character codes and not the alphabet: M is 77, Z is 90 and a is 97, so
    // "apple" comes last.
    list.sortItems(Qt::AscendingOrder);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("Mango"));
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("Zebra"));
    EXPECT_EQ(list.item(2)->text(), QStringLiteral("apple"));
    list.setCurrentRow(0);
    int keys = 0;
    QObject::connect(&list, &qnShortcutList::keyPressed, [&](QKeyEvent*) { keys++; });
    // Down, End and a letter would normally move a QListWidget's current row. Here each is handed
    // on through keyPressed and the row stays, so a key pressed for a command can't land on
    // another one.
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_End);
    QTest::keyClick(&list, Qt::Key_Z);
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_EQ(keys, 3);
}

// The seed's preferences, so the first start has the seed's shortcuts.
class ShortcutWindow : public SeededHomeWindowTest {
protected:
    // A failed ASSERT in the base SetUp only leaves that function, so it has to be asked for
    // before the window is used. The keyboard window is then opened by its menu command and found
    // by object name among the main window's children.
    void SetUp() override
    {
        SeededHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(showExposed(1000, 800));
        application = managers->applicationManager;
        choose(116);
        keys = window->findChild<qnShortcutWindow*>(QStringLiteral("Keyboard Settings"));
        ASSERT_NE(keys, nullptr);
        ASSERT_TRUE(keys->isOpen());
        list = keys->commandList();
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override
    {
        // The tests' answers may hold references to their locals, so the static is emptied before
        // the window is taken down.
        qtTarnApplicationWindow::fileDialogAnswer = nullptr;
        SeededHomeWindowTest::TearDown();
    }

    // Only the rows now in the list are searched, so null means that the command has no row at
    // present. The cast relies on the list holding nothing but qnShortcutItem rows.
    qnShortcutItem* rowOf(int commandId)
    {
        for (int i = 0; i < list->count(); i++) {
            qnShortcutItem* row = static_cast<qnShortcutItem*>(list->item(i));
            if (row->commandId() == commandId)
                return row;
        }
        return nullptr;
    }
    // Makes the command's row current with a click, as a user would.
    void clickRow(int commandId)
    {
        qnShortcutItem* row = rowOf(commandId);
        ASSERT_NE(row, nullptr) << commandId;
        // The click needs the row in sight, since its rectangle is measured in the viewport and a
        // row scrolled away lies outside it. The event goes to the viewport for the same reason.
        list->scrollToItem(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(row).center());
        ASSERT_EQ(list->currentItem(), row);
    }
    // The table as text, "key/code/command" newest first.
    QString table()
    {
        QStringList parts;
        // Ctrl+F9 on command 10 reads "16777272/1/10", and an empty table gives an empty string.
        for (const KeyShortcut& s : application->inputBindings()->shortcuts)
            parts << QString("%1/%2/%3").arg(s.key).arg(s.modifierCode).arg(s.commandId);
        return parts.join(' ');
    }
    void press(int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        // The handler is called directly, without passing through the list; the test that uses
        // keyClick on the list covers the whole way.
        keys->onKeyPress(&event);
    }

    // These are borrowed from the main window and found again in each SetUp, so nothing here frees
    // them.
    SceneApplicationManager* application = nullptr;
    qnShortcutWindow* keys = nullptr;
    qnShortcutList* list = nullptr;
};

TEST_F(ShortcutWindow, ListsEveryNamedCommandSortedAndOnlyAssignedNarrowsIt)
{
    EXPECT_TRUE(keys->isBuilt());
    EXPECT_EQ(keys->sizeHint(), QSize(230, 360));
    EXPECT_TRUE(list->alternatingRowColors());
    const GrowArray<int> named = sortedCommandIds(false);
    ASSERT_EQ(list->count(), named.count);
    // Row i must carry the i-th id, which checks the order as well as the presence of each
    // command.
    for (int i = 0; i < named.count; i++)
        ASSERT_EQ(static_cast<qnShortcutItem*>(list->item(i))->commandId(), named[i]) << i;
    EXPECT_EQ(rowOf(306), nullptr);
    EXPECT_EQ(rowOf(9001), nullptr);
    EXPECT_EQ(keys->presetCombo()->itemText(0), QStringLiteral("Presets"));

    // The rows show the table's first entry of each command.
    application->inputBindings()->shortcuts.clear();
    application->assignShortcut(14, Qt::Key_A, 1);
    // The table was changed behind the window's back, so it is closed and opened again to fill the
    // rows from it.
    keys->close();
    choose(116);
    EXPECT_EQ(rowOf(14)->text(), QStringLiteral("Select All    <Ctrl+A>"));
    EXPECT_EQ(rowOf(10)->text(), QStringLiteral("Delete"));

    keys->onlyAssignedCheck()->click();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(static_cast<qnShortcutItem*>(list->item(0))->commandId(), 14);
    application->inputBindings()->shortcuts.clear();
    // Clearing the table doesn't go through the window. The first click shows all rows again, and
    // the second filters anew against the empty table.
    keys->onlyAssignedCheck()->click();
    keys->onlyAssignedCheck()->click();
    EXPECT_EQ(list->count(), 0);
}

TEST_F(ShortcutWindow, WhatEachKeyOverARowDoes)
{
    application->inputBindings()->shortcuts.clear();
    keys->showWindow();
    clickRow(14);
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* table;
    };
    // The cases build on each other because the table is not emptied between them. The refused
    // keys leave it empty, then each accepted key replaces the one before, so command 14 has one
    // entry at a time. Ctrl, Alt and Shift make 1 + 2 + 4 = 7, while Meta has no code and F5 is
    // stored with 0.
    const Case cases[] = {
        {Qt::Key_Shift, Qt::ShiftModifier, ""},
        {Qt::Key_Control, Qt::ControlModifier, ""},
        {Qt::Key_Alt, Qt::AltModifier, ""},
        {Qt::Key_Meta, Qt::MetaModifier, ""},
        {Qt::Key_Escape, Qt::NoModifier, ""},
        {Qt::Key_Tab, Qt::NoModifier, ""},
        {Qt::Key_Enter, Qt::KeypadModifier, ""},
        {Qt::Key_Return, Qt::NoModifier, "16777220/0/14"},
        {Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, "16777272/7/14"},
        {Qt::Key_F5, Qt::MetaModifier, "16777268/0/14"},
    };
    for (const Case& c : cases) {
        press(c.key, c.modifiers);
        EXPECT_EQ(table(), QString::fromUtf8(c.table)) << c.key;
    }
    EXPECT_EQ(rowOf(14)->text(), QStringLiteral("Select All    <F5>"));
}

TEST_F(ShortcutWindow, ATakenKeyLeavesTheOtherRowAndDeleteAsksFirst)
{
    application->inputBindings()->shortcuts.clear();
    keys->showWindow();
    clickRow(14);
    press(Qt::Key_F9, Qt::ControlModifier);
    clickRow(10);
    // answering replies to the boxes that come up and returns their texts. On Yes the key moves
    // over: row 14 loses it in the same step as row 10 gains it.
    const QStringList asked = answering("Yes", [&] { press(Qt::Key_F9, Qt::ControlModifier); });
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("already assigned to Select All")) << asked[0].toStdString();
    EXPECT_EQ(rowOf(14)->text(), QStringLiteral("Select All"));
    EXPECT_EQ(rowOf(10)->text(), QStringLiteral("Delete    <Ctrl+F9>"));

    // Delete over a row without a key still asks; No keeps the table.
    clickRow(15);
    // Delete can't be assigned, so over a row it is taken as a request to remove the shortcut.
    const QStringList removal = answering("No", [&] { press(Qt::Key_Delete, Qt::NoModifier); });
    ASSERT_EQ(removal.size(), 1);
    EXPECT_TRUE(removal[0].startsWith("Remove keyboard shortcut")) << removal[0].toStdString();
    EXPECT_EQ(table(), QString("%1/1/10").arg(int(Qt::Key_F9)));
}

TEST_F(ShortcutWindow, ANewKeyShowsInTheMenuRunsOnTheViewportAndDeleteRemovesIt)
{
    trigger(CreateMenu, 108);
    ASSERT_EQ(managers->objectManager->objects.count, 1);
    window->sceneController->doCommand(34, "", 0, 0, 0);
    ASSERT_EQ(managers->selectionManager->selectionMode, 2);
    // Command 34 leads to selection mode 2. The selected faces are emptied so that the six counted
    // below can come only from the key.
    managers->selectionManager->selectedFaces.clear();

    keys->showWindow();
    clickRow(14);
    const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    // This press goes to the list, whose signal brings it to the window, as it does for a user.
    QTest::keyClick(list, Qt::Key_F9, all);
    EXPECT_EQ(rowOf(14)->text(), QStringLiteral("Select All    <Ctrl+Alt+Shift+F9>"));

    qnCustomMenu* selectionMenu = window->allMenus[SelectionMenu];
    // The menu isn't opened here, so the step that refreshes its entries before showing is called
    // by hand.
    window->menuAboutToShow(selectionMenu);
    qnMenuAction* selectAll = menuActionWithId(selectionMenu, 14);
    ASSERT_NE(selectAll, nullptr);
    EXPECT_STREQ(selectAll->shortcutText.cStr(), "[ Ctrl+Alt+Shift+F9 ]");

    // The press goes to the viewport widget, away from the keyboard window, and has to find
    // command 14 through the shortcut table.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_F9, all);
    QApplication::sendEvent(window->glWidget, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_F9, all);
    QApplication::sendEvent(window->glWidget, &up);
    EXPECT_EQ(managers->selectionManager->selectedFaces.count, 6);

    const QStringList asked = answering("Yes", [&] { QTest::keyClick(list, Qt::Key_Delete); });
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(rowOf(14)->text(), QStringLiteral("Select All"));
    int key = 0, code = 0;
    EXPECT_FALSE(application->shortcutOfCommand(14, &key, &code));
}

TEST_F(ShortcutWindow, PresetsAreListedAndReadByTheirRealFileName)
{
    // A preset written by the window's own Save, then renamed with a capital extension.
    application->inputBindings()->shortcuts.clear();
    application->assignShortcut(14, Qt::Key_F8, 2);
    // The folder need not exist in a fresh home, so it is made before the save. Its name ends with
    // a separator, as file names are simply appended to it.
    QDir().mkpath(keys->presetFolder().toQString());
    const QString saved = keys->presetFolder().toQString() + "Mine.tnp";
    qtTarnApplicationWindow::fileDialogAnswer = [&](const QString&, const QString&) { return saved; };
    keys->onSaveButton();
    ASSERT_TRUE(QFileInfo(saved).isFile());
    ASSERT_TRUE(QFile::rename(saved, keys->presetFolder().toQString() + "Mine.TNP"));
    // An empty file is enough to be listed. The temporary QFile closes it at the end of the
    // statement.
    QFile(keys->presetFolder().toQString() + "Gone.tnp").open(QIODevice::WriteOnly);
    keys->onSaveButton();
    // With this copy gone, "Mine.TNP" is the one file behind the "Mine" entry. A name rebuilt from
    // the entry with a small extension would find nothing.
    QFile::remove(saved);
    // An empty answer is a cancelled dialog, so no file is read here.
    qtTarnApplicationWindow::fileDialogAnswer = [](const QString&, const QString&) { return QString(); };
    keys->onLoadButton();
    qnComboBox* presets = keys->presetCombo();
    // The heading and two presets make 3. The extension is matched whatever its case and dropped
    // from the text.
    ASSERT_EQ(presets->count(), 3);
    EXPECT_EQ(presets->itemText(1), QStringLiteral("Gone"));
    EXPECT_EQ(presets->itemText(2), QStringLiteral("Mine"));

    application->inputBindings()->shortcuts.clear();
    // "Presets" itself, and No, load nothing.
    EXPECT_TRUE(answering("Yes", [&] { keys->onPresetChoice(0); }).isEmpty());
    // Entry 2 asks once, and after No the table is still empty and the box is back on its heading.
    EXPECT_EQ(answering("No", [&] { keys->onPresetChoice(2); }).size(), 1);
    EXPECT_EQ(table(), QString());
    EXPECT_EQ(presets->currentIndex(), 0);

    EXPECT_EQ(answering("Yes", [&] { keys->onPresetChoice(2); }).size(), 1);
    EXPECT_EQ(table(), QString("%1/2/14").arg(int(Qt::Key_F8)));
    EXPECT_EQ(rowOf(14)->text(), QStringLiteral("Select All    <Alt+F8>"));

    // A file gone since it was listed is named, and nothing changes.
    QFile::remove(keys->presetFolder().toQString() + "Gone.tnp");
    // Two boxes come up: the question whether to load, then the message that names the file. The
    // dead entry has left the list afterwards.
    const QStringList asked = answering("Yes", [&] { keys->onPresetChoice(1); });
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1].contains("Gone.tnp")) << asked[1].toStdString();
    EXPECT_EQ(table(), QString("%1/2/14").arg(int(Qt::Key_F8)));
    EXPECT_EQ(presets->count(), 2);
}

} // namespace
