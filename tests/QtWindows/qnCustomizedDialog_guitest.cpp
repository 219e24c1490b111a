// The options window built from a preference group: rows, follow-up commands, command
// buttons, the command choice, presets, reopening and size hints.
#include "Base/CommandNames.h"
#include "Base/OptionsValue.h"
#include "Base/Point3D.h"
#include "Base/PrefGroup.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "QtWindows/qnCheckField.h"
#include "QtWindows/qnComIDButton.h"
#include "QtWindows/qnComboBox.h"
#include "QtWindows/qnCustomizedDialog.h"
#include "QtWindows/qnNumberField.h"
#include "QtWindows/qnRowsLayout.h"
#include "support/RecordingApplicationWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Fills the options window from preference groups held by a real scene application manager and
// checks the rows, values and commands that result. A test gets a group by its id, adds values to
// it, fills the dialog, then edits through the real widgets or calls the dialog directly. Edits
// are read back from the OptionsValue objects, and sent commands from the text log of the
// recording window. The fields write straight into the group's values, so the dialog has to be
// gone before the groups are freed.
class OptionsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here skips the test body but TearDown still runs; it copes, since dialog is
        // then null and deleting null does nothing.
        ASSERT_TRUE(home.isValid());
        // The slash at the end matters: the preset folder is expected as this path followed
        // directly by "Preferences/Presets/".
        application.userFolder = GrowString(QFile::encodeName(home.path() + "/").constData());
        managers.applicationManager = &application;
    }
    void TearDown() override
    {
        // The dialog goes first because its fields refer to values that the loop below frees.
        delete dialog;
        // Widgets dropped with deleteLater wait for an event loop, and none runs here. A null
        // receiver delivers the pending deletions of every object, while the values still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (PrefGroup* group : application.preferenceGroups) {
            // The tests allocate the values with new and hand them to the group; this is where
            // they are freed.
            group->deleteItems();
            delete group;
        }
        // Leaves the manager no pointers to the freed groups when it is destroyed itself after
        // TearDown.
        application.preferenceGroups.clear();
    }

    // The pointer is kept for TearDown to delete, so a test calls this once; a second call would
    // lose the first window and let it outlive the groups.
    qnCustomizedDialog* makeDialog(const char* title, bool presets)
    {
        dialog = new qnCustomizedDialog(&main, GrowString(title), &managers, presets);
        return dialog;
    }

    // A group of the manager's tree with the id, its follow-up command set.
    PrefGroup* treeGroup(int id, int followUp)
    {
        PrefGroup* group = application.getPrefGroup(id);
        // Tests pass -1 for a group whose edits send no follow-up.
        group->changeCommandId = followUp;
        return group;
    }

    // Returns the same pointer, so a new value can be made visible inside the addItem call that
    // hands it over.
    static OptionsValue* visible(OptionsValue* value)
    {
        value->setVisible(true);
        return value;
    }

    int sends(int commandId) const
    {
        // The closing colon ends the number: without it, id 12 would also count commands such as
        // 120.
        const std::string prefix = "command:" + std::to_string(commandId) + ":";
        return int(std::count_if(window.log.begin(), window.log.end(),
                                 [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }

    QTemporaryDir home;
    RecordingApplicationWindow window;
    // Declared after window because it takes its address; members are built in this order and
    // destroyed in reverse.
    SceneApplicationManager application{&window, GrowString("")};
    SceneManagers managers;
    QMainWindow main;
    qnCustomizedDialog* dialog = nullptr;
};

// Six values go in and four come out as widgets: two fields and two command buttons.
TEST_F(OptionsWindowTest, RowsStartAtFourAndSevenEmptyRowsComeBeforeTheButtons)
{
    PrefGroup* group = treeGroup(100500, 100501);
    group->addItem(visible(new OptionsValue(5, GrowString("Segments"))));
    OptionsValue* hidden = new OptionsValue(1.5, GrowString("Hidden"));
    hidden->setVisible(false); // no row
    group->addItem(hidden);
    group->addItem(visible(new OptionsValue(true, GrowString("Smooth"))));
    // An int with a second text and false becomes a button, with the int as its command id.
    group->addItem(visible(new OptionsValue(12, GrowString("Apply"), GrowString("Apply"), false)));
    group->addItem(visible(new OptionsValue(13, GrowString("Reset"), GrowString("Reset"), false)));
    group->addItem(visible(new OptionsValue(Point3D(), GrowString("Centre")))); // no field for a point
    makeDialog("Tool Properties", false)->fillFromGroup(group, true);
    qnRowsLayout* rows = dialog->fieldsLayout();
    // Four empty rows, two fields, seven empty rows and two buttons: 4 + 2 + 7 + 2 = 15. The fixed
    // row numbers below depend on this, hence the assertion.
    ASSERT_EQ(rows->rowCount(), 15);
    for (int r = 0; r < 4; r++)
        EXPECT_EQ(rows->rowAt(r).items.count, 0) << r;
    ASSERT_EQ(rows->rowAt(4).items.count, 2);
    // A number takes two cells, with its field in the second, while the check field fills one cell
    // alone.
    EXPECT_TRUE(qobject_cast<qnNumberField*>(rows->rowAt(4).items[1]->widget()));
    ASSERT_EQ(rows->rowAt(5).items.count, 1);
    EXPECT_TRUE(qobject_cast<qnCheckField*>(rows->rowAt(5).items[0]->widget()));
    for (int r = 6; r < 13; r++)
        EXPECT_EQ(rows->rowAt(r).items.count, 0) << r;
    qnComIDButton* apply = qobject_cast<qnComIDButton*>(rows->rowAt(13).items[0]->widget());
    qnComIDButton* reset = qobject_cast<qnComIDButton*>(rows->rowAt(14).items[0]->widget());
    ASSERT_TRUE(apply && reset);
    EXPECT_EQ(apply->commandId, 12);
    EXPECT_EQ(reset->commandId, 13);
    // The title comes from the command name of the group's id and not from the text given to
    // makeDialog.
    EXPECT_EQ(dialog->title(), GrowString(commandName(100500)));
}

// Counts the follow-up command per edit, first with one set and then with -1, while the button's
// own command is sent in both cases.
TEST_F(OptionsWindowTest, EveryChangeAndEveryFocusLossSendsTheFollowUpButtonsAlwaysSend)
{
    PrefGroup* group = treeGroup(100500, 100501);
    OptionsValue* segments = visible(new OptionsValue(5, GrowString("Segments")));
    segments->setMaximum(40);
    group->addItem(segments);
    group->addItem(visible(new OptionsValue(12, GrowString("Apply"), GrowString("Apply"), false)));
    makeDialog("Tool Properties", false)->fillFromGroup(group, true);
    qnNumberField* field = qobject_cast<qnNumberField*>(dialog->fieldsLayout()->rowAt(4).items[1]->widget());
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QString("5"));
    // With "5" selected, the first key replaces it, so the field holds "1" and then "12".
    field->selectAll();
    QTest::keyClicks(field, "12");
    EXPECT_EQ(segments->intValue(), 12);
    EXPECT_EQ(sends(100501), 2); // "1" and "12"
    QTest::keyClicks(field, "0"); // 120, limited to 40
    EXPECT_EQ(segments->intValue(), 40);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
    // Two sends from typing "12", one from the "0" and one from losing focus.
    EXPECT_EQ(sends(100501), 4);
    EXPECT_EQ(field->text(), QString("40")); // refreshed at focus loss
    // One field puts the button in row 12: four empty rows, the field in row 4, then rows 5 to 11
    // empty.
    qobject_cast<qnComIDButton*>(dialog->fieldsLayout()->rowAt(12).items[0]->widget())->click();
    EXPECT_EQ(sends(12), 1);

    group->changeCommandId = -1;
    // The fill builds new widgets, so the field has to be fetched again; the old pointer must not
    // be used.
    dialog->fillFromGroup(group, true);
    field = qobject_cast<qnNumberField*>(dialog->fieldsLayout()->rowAt(4).items[1]->widget());
    // Emptied so that the click below counts as 1 and not as the second send of command 12.
    window.log.clear();
    QTest::keyClicks(field, "3");
    EXPECT_EQ(sends(100501), 0);
    qobject_cast<qnComIDButton*>(dialog->fieldsLayout()->rowAt(12).items[0]->widget())->click();
    EXPECT_EQ(sends(12), 1);
}

// The group is set once; open and close then fill and empty the window from it.
TEST_F(OptionsWindowTest, ClosingEmptiesTheWindowAndReopeningRebuildsWithCurrentValues)
{
    PrefGroup* group = treeGroup(100500, -1);
    OptionsValue* segments = visible(new OptionsValue(5, GrowString("Segments")));
    group->addItem(segments);
    makeDialog("Create Properties", false)->setPrefGroup(group);
    dialog->open();
    EXPECT_TRUE(dialog->isOpen());
    // One number value gives two widgets, its label and its field.
    EXPECT_EQ(dialog->fieldWidgets().count, 2);
    dialog->close();
    EXPECT_EQ(dialog->fieldWidgets().count, 0);
    // An emptied window falls back to this title, whatever name it was constructed with.
    EXPECT_EQ(dialog->title(), GrowString("Tool Properties"));
    // Changed while no field exists, so the 9 can reach the window only if open builds the fields
    // anew.
    segments->setInt(9);
    dialog->open();
    ASSERT_EQ(dialog->fieldWidgets().count, 2);
    EXPECT_EQ(qobject_cast<qnNumberField*>(dialog->fieldWidgets()[1])->text(), QString("9"));
    EXPECT_EQ(dialog->title(), GrowString(commandName(100500)));
    // The adapter answers the name the window was made with, filled or cleared.
    qnCustomizedDialogTarnWindow adapter(dialog);
    EXPECT_EQ(adapter.title(), GrowString("Create Properties"));
    EXPECT_FALSE(adapter.isDocked());
    dialog->close();
}

TEST_F(OptionsWindowTest, ACommandChoiceShowsTheChosenCommandsOptionsAndRebuildsOnAChoice)
{
    // The options of a command are found through the group whose id equals the command's, so ids
    // 10 and 20 are set up in the manager before the fill.
    PrefGroup* ten = treeGroup(10, 1010);
    ten->addItem(visible(new OptionsValue(1, GrowString("Ten"))));
    PrefGroup* twenty = treeGroup(20, 2020);
    twenty->addItem(visible(new OptionsValue(2, GrowString("Twenty"))));
    twenty->addItem(visible(new OptionsValue(3, GrowString("More"))));
    PrefGroup* group = treeGroup(100500, 100501);
    GrowArray<int> ids;
    ids.append(10);
    ids.append(20);
    // The first argument is the chosen index and not a command id: 1 picks the second entry,
    // command 20.
    OptionsValue* choice = visible(new OptionsValue(1, ids, GrowString("Kind")));
    group->addItem(choice);
    makeDialog("Tool Properties", false)->fillFromGroup(group, true);
    qnComboBox* combo = dialog->commandChoiceCombo();
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QString::fromUtf8(commandName(10)));
    EXPECT_EQ(combo->itemText(1), QString::fromUtf8(commandName(20)));
    EXPECT_EQ(combo->currentIndex(), 1);
    qnRowsLayout* rows = dialog->fieldsLayout();
    EXPECT_EQ(rows->rowAt(4).items[0]->widget(), combo);
    for (int r = 5; r < 11; r++)
        EXPECT_EQ(rows->rowAt(r).items.count, 0) << r; // six empty rows after the choice
    // The choice is in row 4 and rows 5 to 10 are empty, so the chosen command's options start at
    // row 11.
    ASSERT_EQ(rows->rowAt(11).items.count, 2);
    EXPECT_EQ(qobject_cast<QLabel*>(rows->rowAt(11).items[0]->widget())->text(), QString("Twenty"));
    // The follow-up is now that of the chosen command, 2020, in place of the outer group's 100501.
    EXPECT_EQ(dialog->changeCommand(), 2020);
    EXPECT_EQ(dialog->title(), group->name);

    combo->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the test
    // emits it to trigger the rebuild.
    emit combo->activated(0);
    EXPECT_EQ(choice->choiceIndex(), 0);
    EXPECT_EQ(qobject_cast<QLabel*>(rows->rowAt(11).items[0]->widget())->text(), QString("Ten"));
    // "Twenty" and "More" filled rows 11 and 12; the single option of command 10 must leave
    // nothing behind in row 12.
    EXPECT_EQ(rows->rowAt(12).items.count, 0);
    EXPECT_EQ(dialog->changeCommand(), 1010);
}

// Filling must only read a choice: resetting the combo for another group may not write an index
// back into either value.
TEST_F(OptionsWindowTest, AnIndexOutsideTheChoiceAddsNoOptionsAndARefillLeavesOtherCellsAlone)
{
    GrowArray<int> ids;
    ids.append(10);
    ids.append(20);
    PrefGroup* first = treeGroup(100500, -1);
    OptionsValue* firstChoice = visible(new OptionsValue(1, ids, GrowString("Kind")));
    first->addItem(firstChoice);
    PrefGroup* second = treeGroup(100502, -1);
    GrowArray<int> three;
    three.append(10);
    three.append(20);
    three.append(30);
    // Three ids allow indexes 0 to 2. The 7 is kept in the value, while the combo shows no
    // selection.
    OptionsValue* secondChoice = visible(new OptionsValue(7, three, GrowString("Kind")));
    second->addItem(secondChoice);
    makeDialog("Tool Properties", false)->fillFromGroup(first, true);
    dialog->fillFromGroup(second, true);
    EXPECT_EQ(firstChoice->choiceIndex(), 1); // the earlier group's cell is untouched
    EXPECT_EQ(secondChoice->choiceIndex(), 7);
    EXPECT_EQ(dialog->commandChoiceCombo()->currentIndex(), -1);
    // The choice combo is not counted among the field widgets, so 0 means that no option was
    // added.
    EXPECT_EQ(dialog->fieldWidgets().count, 0);
    dialog->fillFromGroup(first, true);
    EXPECT_EQ(secondChoice->choiceIndex(), 7);
    EXPECT_EQ(firstChoice->choiceIndex(), 1);
}

// Looks for widgets left behind by refills: one leaked child per fill would add 200 over the loop.
TEST_F(OptionsWindowTest, SwitchingGroupsAHundredTimesKeepsTheChildCount)
{
    PrefGroup* a = treeGroup(100500, -1);
    a->addItem(visible(new OptionsValue(1, GrowString("One"))));
    a->addItem(visible(new OptionsValue(2.0, GrowString("Two"))));
    a->addItem(visible(new OptionsValue(true, GrowString("Three"))));
    PrefGroup* b = treeGroup(100502, -1);
    b->addItem(visible(new OptionsValue(4, GrowString("Four"))));
    makeDialog("Tool Properties", false)->fillFromGroup(a, true);
    // Widgets still waiting for deletion would inflate the starting count, so they are flushed
    // before it is taken and again before the comparison.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int children = dialog->findChildren<QObject*>().size();
    for (int i = 0; i < 100; i++) {
        dialog->fillFromGroup(b, true);
        dialog->fillFromGroup(a, true);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog->findChildren<QObject*>().size(), children);
    // Four empty rows and three values; without command buttons the seven empty rows are not
    // added.
    EXPECT_EQ(dialog->fieldsLayout()->rowCount(), 7);
}

// Writes real preset files with different widths, so the width read back tells which file was
// loaded.
TEST_F(OptionsWindowTest, PresetsAreListedFromTheRealFilesAndLoadedOnlyOnYes)
{
    PrefGroup* group = treeGroup(100503, 100504);
    group->name = GrowString("Colour Options"); // the window takes the group's name
    OptionsValue* width = visible(new OptionsValue(2.0, GrowString("Width")));
    group->addItem(width);
    makeDialog("Colour Options", true);
    dialog->setPrefGroup(group);
    const QString folder = dialog->presetFolder().toQString();
    EXPECT_EQ(folder, home.path() + "/Preferences/Presets/Colour Options/");
    ASSERT_TRUE(QDir().mkpath(folder));
    GrowArray<PrefGroup*> only;
    only.append(group);
    width->setFloat(7.0f);
    ASSERT_TRUE(application.writePreferenceFile(only, GrowString(QFile::encodeName(folder + "B.tnp").constData())));
    width->setFloat(9.0f);
    // The upper-case extension must be recognised and also kept for loading, because a rebuilt
    // "Mine.tnp" would not exist on a case-sensitive file system.
    ASSERT_TRUE(application.writePreferenceFile(only, GrowString(QFile::encodeName(folder + "Mine.TNP").constData())));
    // An empty file is enough to be listed. The name "a" must come before "B", which a plain byte
    // order would reverse.
    QFile(folder + "a.tnp").open(QIODevice::WriteOnly);
    QFile(folder + "notes.txt").open(QIODevice::WriteOnly);
    // Back to a width that neither file holds, so that an unwanted load would show.
    width->setFloat(2.0f);
    dialog->fillFromGroup(group, true);
    qnComboBox* presets = dialog->presetsCombo();
    ASSERT_TRUE(presets);
    ASSERT_EQ(presets->count(), 4);
    EXPECT_EQ(presets->itemText(0), QString("Presets"));
    EXPECT_EQ(presets->itemText(1), QString("a"));
    EXPECT_EQ(presets->itemText(2), QString("B"));
    EXPECT_EQ(presets->itemText(3), QString("Mine"));

    window.answer = 0; // No
    // Entry 0 is the heading, so 2 is "B"; after either answer the combo is meant to be free for
    // another choice.
    dialog->onPresetChoice(2);
    EXPECT_FLOAT_EQ(width->floatValue(), 2.0f);
    EXPECT_EQ(presets->currentIndex(), 0);
    EXPECT_EQ(sends(100504), 0);

    window.answer = 1;
    dialog->onPresetChoice(2);
    EXPECT_FLOAT_EQ(width->floatValue(), 7.0f);
    EXPECT_EQ(sends(100504), 1);
    dialog->onPresetChoice(3); // the file as it is named
    EXPECT_FLOAT_EQ(width->floatValue(), 9.0f);

    // Removed behind the combo's back: entry 2 still reads "B" when it is chosen.
    QFile::remove(folder + "B.tnp");
    window.log.clear();
    dialog->onPresetChoice(2); // listed, gone since
    EXPECT_FLOAT_EQ(width->floatValue(), 9.0f);
    ASSERT_FALSE(window.log.empty());
    EXPECT_NE(window.log.back().find("B.tnp"), std::string::npos);
    EXPECT_NE(window.log.back().find(":ok"), std::string::npos);
    // The heading, "a" and "Mine" remain.
    EXPECT_EQ(presets->count(), 3); // refilled
    dialog->onPresetChoice(0);
    EXPECT_EQ(presets->currentIndex(), 0);
}

TEST_F(OptionsWindowTest, SizeHintsGrowPastTheirFloor)
{
    // The hint is the contents plus 10 by 30, but at least 230 by 240: 160 by 130 is raised to the
    // floor, while 300 by 400 gives 310 by 430.
    EXPECT_EQ(qnCustomizedDialog::sizeFromContents(QSize(150, 100)), QSize(230, 240));
    EXPECT_EQ(qnCustomizedDialog::sizeFromContents(QSize(300, 400)), QSize(310, 430));
}

} // namespace
