// The on-screen button editor on the display of a scene of real managers: its tree follows
// the pages, its rows follow the selection, and its slots edit the pages in place. Pages
// rebuilt behind its back (loading all settings) are never reached through its pointers.
#include "Base/CommandNames.h"
#include "Base/Image.h"
#include "Base/QtImageLoader.h"
#include "Managers/OnScreenButtons.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneDisplayManager.h"
#include "QtWindows/qnCheckField.h"
#include "QtWindows/qnComIDButton.h"
#include "QtWindows/qnComboBox.h"
#include "QtWindows/qnFileField.h"
#include "QtWindows/qnNumberField.h"
#include "QtWindows/qtButtonEditor.h"
#include "support/DispatchScene.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a scene with a real display manager in a temporary home folder, opens the button editor
// on it, and calls the editor's slots directly instead of clicking its widgets. Pages usually go
// into the display before open(), because opening is what fills the tree. After that a test
// selects a tree item, calls a slot, and compares the tree, the property rows and the page
// objects. The editor is given the address of the scene's record, so it is declared after the
// scene and destroyed before it. TearDown clears the pages while both still exist.
class ButtonEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Everything below builds paths from this folder, so a failed temporary directory ends the
        // test here.
        ASSERT_TRUE(home.isValid());
        // Button images load through the program's loader.
        static qtImageLoader loader;
        // The loader is static because its plain address is handed over here; a local one would be
        // gone as soon as SetUp returned.
        Image::setImageLoader(&loader);
        // The trailing slash is part of the value: the tests expect files under
        // home/Preferences/..., and the path is passed in the file system's encoding.
        scene.application.userFolder = GrowString((QFile::encodeName(home.path()) + "/").constData());
    }
    // The test's display is no program's: its pages go with the test.
    void TearDown() override { display().clearButtonPages(); }

    SceneDisplayManager& display() { return *scene.display; }
    ButtonPage* page(int i) { return display().buttonPages[i]; }
    // The buttons get the command numbers 0, 1, 2 and so on, so a page of two shows commandName(0)
    // and commandName(1). The returned pointer stays usable only while the display keeps the page.
    ButtonPage* addPage(const char* name, int buttons)
    {
        ButtonPage* p = new ButtonPage(GrowString(name));
        for (int i = 0; i < buttons; i++)
            p->buttons.append(new PageButton(i, GrowString(""), 0, 0, 50, 50));
        display().addButtonPage(p);
        return p;
    }
    void open()
    {
        editor.resize(300, 600);
        editor.show();
        editor.showWindow();
    }
    QTreeWidgetItem* pageItem(int i) { return editor.tree->topLevelItem(i); }
    void select(QTreeWidgetItem* item)
    {
        // The old selection is dropped first, so exactly one item is selected afterwards and the
        // editor has one clear target.
        editor.tree->clearSelection();
        item->setSelected(true);
    }
    void pressDelete()
    {
        // The key goes straight to the tree and is handled before sendEvent returns, so neither
        // keyboard focus nor an event loop is needed. sendEvent does not take ownership, which
        // allows an event on the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(editor.tree, &press);
    }
    // The tree as "page: button, button" lines.
    std::vector<std::string> treeText()
    {
        // A page without buttons gives just "Name:". Button names are joined by single spaces, so
        // a name such as "No Function" cannot be told from two names in the result.
        std::vector<std::string> lines;
        for (int i = 0; i < editor.tree->topLevelItemCount(); i++) {
            std::string line = pageItem(i)->text(0).toStdString() + ":";
            for (int k = 0; k < pageItem(i)->childCount(); k++)
                line += " " + pageItem(i)->child(k)->text(0).toStdString();
            lines.push_back(line);
        }
        return lines;
    }
    // isHidden() tells whether the widget itself was hidden, whatever the state of its parents;
    // isVisible() would also be false under a parent that is not on screen.
    bool shown(QWidget* w) { return !w->isHidden(); }

    QTemporaryDir home;
    DispatchScene scene;
    qtButtonEditor editor{nullptr, GrowString("Button Settings"), &scene.record};
};

TEST_F(ButtonEditor, FirstOpeningShowsThePagesAndTheRowsOfTheSelection)
{
    // No page: "Allow Dragging" is the only property row.
    open();
    EXPECT_EQ(editor.tree->topLevelItemCount(), 0);
    EXPECT_TRUE(shown(editor.allowDraggingCheck));
    // The casts give the braced list one element type; pointers to different widget classes would
    // not deduce.
    for (QWidget* w : {static_cast<QWidget*>(editor.anchorList), static_cast<QWidget*>(editor.persistentCheck),
                       static_cast<QWidget*>(editor.buttonList), static_cast<QWidget*>(editor.positionXField),
                       static_cast<QWidget*>(editor.upFileField)})
        EXPECT_FALSE(shown(w));
    EXPECT_EQ(editor.sizeHint(), QSize(230, 360));
    EXPECT_EQ(editor.presetList->itemText(0), QStringLiteral("Presets"));
    // Sixteen entries match the anchor types 0 to 15 that the anchor test runs through, with 13 as
    // the one that opens the percentage fields.
    EXPECT_EQ(editor.anchorList->count(), 16);
    EXPECT_EQ(editor.anchorList->itemText(13), QStringLiteral("Custom"));
}

TEST_F(ButtonEditor, OnePageIsSelectedAtTheFirstOpening)
{
    ButtonPage* p = addPage("Main", 2);
    // Set before open(), so the rows checked below can show these values only if opening reads
    // them from the page and its buttons.
    p->buttons[0]->setAnchor(6);
    p->persistent = true;
    open();
    EXPECT_EQ(treeText(), (std::vector<std::string>{std::string("Main: ") + commandName(0) + " " + commandName(1)}));
    EXPECT_TRUE(pageItem(0)->isSelected());
    EXPECT_EQ(editor.currentPage, p);
    // The list index is the anchor type itself: type 6 on the button selects entry 6.
    EXPECT_EQ(editor.anchorList->currentIndex(), 6);
    EXPECT_TRUE(shown(editor.persistentCheck));
    EXPECT_TRUE(editor.persistentCheck->isChecked());
    EXPECT_FALSE(shown(editor.buttonList));
    EXPECT_FALSE(shown(editor.positionXField));
}

TEST_F(ButtonEditor, AddButtonAddPageAndTheArrows)
{
    ButtonPage* first = addPage("First", 1);
    open();
    // Add Button with the page selected: "No Function", "Auto Right", at the page's end.
    editor.insertBButtonPressed();
    // An assertion rather than an expectation, because the next lines index the new button.
    ASSERT_EQ(first->buttons.count, 2);
    EXPECT_EQ(first->buttons[1]->commandId, 150);
    EXPECT_EQ(first->buttons[1]->anchorType, 1);
    EXPECT_EQ(pageItem(0)->child(1)->text(0), QStringLiteral("No Function"));
    EXPECT_TRUE(pageItem(0)->isExpanded());
    EXPECT_TRUE(pageItem(0)->isSelected());

    // Add Button with a button selected takes its anchor type and page.
    first->buttons[0]->setAnchor(12);
    select(pageItem(0)->child(0));
    EXPECT_EQ(editor.currentButton, first->buttons[0]);
    editor.insertBButtonPressed();
    ASSERT_EQ(first->buttons.count, 3);
    EXPECT_EQ(first->buttons[2]->anchorType, 12);
    // The new button is appended but not selected, so a second press would copy from the same
    // button again.
    EXPECT_EQ(editor.currentButton, first->buttons[0]);

    // Add Page twice: two pages at the end, the selection stays.
    editor.insertPButtonPressed();
    editor.insertPButtonPressed();
    ASSERT_EQ(display().buttonPages.count, 3);
    EXPECT_EQ(pageItem(1)->text(0), QStringLiteral("New Button Page"));
    EXPECT_EQ(pageItem(2)->text(0), QStringLiteral("New Button Page"));
    EXPECT_TRUE(pageItem(0)->child(0)->isSelected());

    // Arrows at the ends change nothing.
    PageButton* top = first->buttons[0];
    // The button is at index 0 of 3: moving up leaves it there, and moving down takes it to index
    // 1. Comparing pointers shows that the same object moved and no copy was made.
    editor.moveUp();
    EXPECT_EQ(first->buttons[0], top);
    editor.moveDown();
    EXPECT_EQ(first->buttons[1], top);
    // The selection has to travel with the moved button, otherwise a second press of an arrow
    // would move its neighbour. value(0) gives null instead of failing when nothing is selected.
    EXPECT_EQ(qtButtonEditor::buttonOfItem(editor.tree->selectedItems().value(0)), top);
    select(pageItem(0));
    editor.moveUp();
    EXPECT_EQ(page(0), first);
    select(pageItem(2));
    ButtonPage* last = page(2);
    editor.moveDown();
    EXPECT_EQ(page(2), last);
    // The last page goes from index 2 to 1, and its tree item must be the selected one at the new
    // place.
    editor.moveUp();
    EXPECT_EQ(page(1), last);
    EXPECT_EQ(editor.tree->topLevelItem(1)->isSelected(), true);
}

TEST_F(ButtonEditor, DeleteTakesOutPagesAndButtons)
{
    addPage("A", 2);
    ButtonPage* b = addPage("B", 1);
    open();
    select(pageItem(1));
    // Selecting a page in the tree also makes it the display's current page, so deleting it has to
    // choose another one, as checked below.
    EXPECT_EQ(display().currentButtonPage, b);
    pressDelete();
    ASSERT_EQ(display().buttonPages.count, 1);
    EXPECT_EQ(display().currentButtonPage, page(0));
    EXPECT_TRUE(pageItem(0)->isSelected());
    select(pageItem(0)->child(1));
    pressDelete();
    EXPECT_EQ(page(0)->buttons.count, 1);
    // Deleting a button moves the selection to its page. The next Delete therefore aims at the
    // page, which is the case tested after it.
    EXPECT_TRUE(pageItem(0)->isSelected());
    // The only page stays.
    pressDelete();
    EXPECT_EQ(display().buttonPages.count, 1);
    EXPECT_EQ(editor.tree->topLevelItemCount(), 1);
}

TEST_F(ButtonEditor, AnchorRowsAndCustomPercentages)
{
    ButtonPage* p = addPage("P", 1);
    PageButton* button = p->buttons[0];
    button->setAnchor(7);
    open();
    select(pageItem(0)->child(0));
    EXPECT_TRUE(shown(editor.positionXField));
    EXPECT_FALSE(shown(editor.anchorXField));
    editor.anchorListChanged(13);
    EXPECT_TRUE(shown(editor.anchorXField));
    // Coming from type 7, the custom fields start at 100 and 100 instead of at zero.
    EXPECT_EQ(editor.anchorXField->text(), QStringLiteral("100"));
    EXPECT_EQ(editor.anchorYField->text(), QStringLiteral("100"));
    // The fields write to these members, so the test sets the member and then calls the slot, as
    // if a number had been entered.
    editor.anchorPercentX = 30;
    editor.anchorValueChanged();
    EXPECT_EQ(button->anchorXPercent, 30);
    editor.anchorListChanged(12);
    EXPECT_FALSE(shown(editor.anchorXField));
    editor.anchorPercentX = 70;
    editor.anchorValueChanged();
    // Type 12 has its own percentage of 50; the 70 set above must not reach the button while the
    // type is not custom.
    EXPECT_EQ(button->anchorXPercent, 50);
    // Automatic anchors hide the position row; fixed ones take the offset.
    for (int type = 0; type < 16; type++) {
        editor.anchorListChanged(type);
        // Types 0 to 3 and 14 to 15 hide the row, while 4 to 13 show it, custom type 13 included.
        const bool stacked = type <= 3 || type >= 14;
        EXPECT_EQ(shown(editor.positionXField), !stacked) << type;
    }
    // The loop ended on type 15, which hides the position row, so a fixed type is chosen again
    // before offsets are entered.
    editor.anchorListChanged(12);
    editor.positionX = 7;
    editor.positionY = -3;
    editor.positionValueChanged();
    EXPECT_EQ(button->offsetX, 7);
    EXPECT_EQ(button->offsetY, -3);
    // "Auto Left" chosen for a page gives every button of it that anchor.
    select(pageItem(0));
    editor.anchorListChanged(0);
    EXPECT_EQ(button->anchorType, 0);
}

TEST_F(ButtonEditor, CopyWithAndWithoutItsImage)
{
    ButtonPage* p = addPage("P", 2);
    open();
    const QString buttons = home.path() + "/Preferences/Buttons/";
    // QImage::save creates no folders, so the path must exist first.
    ASSERT_TRUE(QDir().mkpath(buttons));
    QImage image(20, 12, QImage::Format_ARGB32);
    image.fill(qRgba(10, 200, 30, 255));
    ASSERT_TRUE(image.save(buttons + "Copy.png"));
    const int copyIndex = editor.buttonList->findText(QStringLiteral("Copy"));
    ASSERT_GE(copyIndex, 0);
    // The pass with the picture comes first because the other one deletes the file. Button 1 takes
    // the picture's width of 20, then button 0 keeps the width it had.
    for (int withImage = 1; withImage >= 0; withImage--) {
        if (!withImage)
            QFile::remove(buttons + "Copy.png");
        PageButton* button = p->buttons[withImage];
        const int widthBefore = button->width;
        select(pageItem(0)->child(withImage));
        editor.buttonList->setCurrentIndex(copyIndex);
        // The slot reads the outcome from its argument or the list, so both are given the same
        // index.
        editor.buttonListChanged(copyIndex);
        EXPECT_EQ(button->commandId, 0);
        EXPECT_EQ(pageItem(0)->child(withImage)->text(0), QStringLiteral("Copy"));
        EXPECT_EQ(button->width, withImage ? 20 : widthBefore);
    }
}

TEST_F(ButtonEditor, RenamingAPageItemRenamesThePage)
{
    ButtonPage* p = addPage("Old", 0);
    open();
    // Changing the item's text is what triggers the rename. The non-ASCII character checks that
    // the name is stored as UTF-8.
    pageItem(0)->setText(0, QString::fromUtf8("Neue Seite \xe2\x9c\x93"));
    EXPECT_STREQ(p->name.cStr(), "Neue Seite \xe2\x9c\x93");
}

TEST_F(ButtonEditor, PagesRebuiltBehindTheEditorAreNeverReached)
{
    addPage("A", 3);
    addPage("B", 2);
    open();
    select(pageItem(0)->child(1));
    // Without a current button the calls below would have no old pointer to go wrong with.
    ASSERT_NE(editor.currentButton, nullptr);
    // As Load All Settings does: every page deleted and rebuilt from the stored group.
    scene.application.storeButtonPages();
    scene.application.readButtonPages(GrowString("/nonexistent/"));
    // Every slot, the refresh, a rename and Delete, with the old pointers still held.
    editor.refresh();
    editor.positionValueChanged();
    editor.anchorValueChanged();
    editor.anchorListChanged(3);
    editor.buttonListChanged(0);
    editor.upFileChosen();
    editor.downFileChosen();
    editor.persistentCheckChanged();
    editor.moveUp();
    editor.moveDown();
    pageItem(0)->setText(0, QStringLiteral("renamed"));
    pressDelete();
    editor.insertBButtonPressed();
    // The tree now stands for the new pages.
    ASSERT_EQ(editor.tree->topLevelItemCount(), display().buttonPages.count);
    for (int i = 0; i < editor.tree->topLevelItemCount(); i++)
        EXPECT_EQ(qtButtonEditor::pageOfItem(pageItem(i)), page(i));
}

TEST_F(ButtonEditor, PresetsAreListedAndLoadedOnlyOnYes)
{
    addPage("Start", 1);
    open();
    const QString folder = home.path() + "/Preferences/Presets/Button Settings/";
    ASSERT_TRUE(QDir().mkpath(folder));
    // A preset holding one page "Saved" of two buttons.
    scene.application.storeButtonPages();
    ButtonPage* extra = addPage("Saved", 2);
    (void)extra;
    // The first page is taken out, so storing again leaves a group with "Saved" alone for the
    // preset file.
    display().removeButtonOrPage(page(0), nullptr);
    scene.application.storeButtonPages();
    // Queued before the save, which takes this path as the answer to its file question.
    scene.window.fileAnswers.push_back((folder + "Mine.tnp").toStdString());
    editor.saveButtonPressed();
    ASSERT_TRUE(QFile::exists(folder + "Mine.tnp"));
    // Saving alone does not refill the list; a choice does.
    EXPECT_EQ(editor.presetList->count(), 1);
    editor.onPresetChoice(0);
    editor.fillPresetList();
    ASSERT_EQ(editor.presetList->count(), 2);
    EXPECT_EQ(editor.presetList->itemText(1), QStringLiteral("Mine"));

    // An extra page makes loading visible: there are two pages before it and one after.
    editor.insertPButtonPressed();
    const int pagesBefore = display().buttonPages.count;
    scene.window.answer = 0;
    editor.onPresetChoice(1);
    EXPECT_EQ(display().buttonPages.count, pagesBefore);
    scene.window.answer = 1;
    editor.onPresetChoice(1);
    ASSERT_EQ(display().buttonPages.count, 1);
    EXPECT_STREQ(page(0)->name.cStr(), "Saved");
    EXPECT_EQ(editor.tree->topLevelItemCount(), 1);
    // The list returns to its "Presets" heading, so the same preset can be chosen again.
    EXPECT_EQ(editor.presetList->currentIndex(), 0);
}

} // namespace
