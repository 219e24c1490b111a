// The small value fields: string, file, check, radio and combo fields and the read-only
// text field.
#include "Base/GrowString.h"
#include "QtWindows/FieldDialogs.h"
#include "QtWindows/qnCheckField.h"
#include "QtWindows/qnComboBox.h"
#include "QtWindows/qnFileField.h"
#include "QtWindows/qnTextFields.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <unistd.h>

namespace {

// Answers the fields' dialogs from a queue and records where the file dialog opened.
class QueuedDialogs : public FieldDialogs {
public:
    // Installs itself for the length of the test, and the destructor puts null back rather than
    // whatever was installed earlier. So one instance lives at a time, declared before the fields
    // whose dialogs it answers.
    QueuedDialogs() { FieldDialogs::install(this); }
    ~QueuedDialogs() override { FieldDialogs::install(nullptr); }
    // Records the request before answering, so a cancelled dialog is logged too. Answers leave the
    // queue in the order they were pushed; an empty queue yields a null string, which the file
    // field takes as a cancel.
    QString openFileName(QWidget*, const QString& caption, const QString& folder, const QString&) override
    {
        captions.push_back(caption);
        folders.push_back(folder);
        QString answer = files.empty() ? QString() : files.front();
        if (!files.empty())
            files.pop_front();
        return answer;
    }
    // A default-constructed QColor is invalid, the same answer QColorDialog gives when cancelled.
    QColor color(const QColor&) override { return QColor(); }
    std::deque<QString> files;
    // One entry per dialog opened, so back() is the latest request. It needs at least one dialog
    // to have opened, as back() on an empty vector is undefined.
    std::vector<QString> captions, folders;
};

TEST(StringField, WritesUtf8OnEveryFinishAndRebinds)
{
    QWidget parent;
    // Five bytes but four characters: the last two bytes are one UTF-8 letter.
    GrowString name("Cub\xc3\xa9");
    qnStringField field(&name, &parent);
    EXPECT_EQ(field.text(), QString::fromUtf8("Cub\xc3\xa9"));
    EXPECT_EQ(field.height(), 20);
    QSignalSpy edited(&field, &qnStringField::tarnStringEdited);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // Sent straight to the field, because the parent is never shown and so no real focus change
    // would occur.
    QApplication::sendEvent(&field, &out);
    EXPECT_EQ(edited.count(), 1); // left without editing: written back all the same
    EXPECT_STREQ(name.cStr(), "Cub\xc3\xa9");
    field.setText(QString::fromUtf8("\xce\xb1\xce\xb2"));
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_STREQ(name.cStr(), "\xce\xb1\xce\xb2");
    // Return adds exactly one announcement to the one from the focus loss.
    EXPECT_EQ(edited.count(), 2);
    GrowString other("Other");
    field.setBinding(&other);
    // Binding alone reloads the text; no updateFromValue() is needed.
    EXPECT_EQ(field.text(), QString("Other"));
}

TEST(TextField, IsReadOnly)
{
    QWidget parent;
    qnTextField field(&parent);
    EXPECT_TRUE(field.isReadOnly());
    EXPECT_EQ(field.maximumWidth(), 90);
}

TEST(FileField, ChoiceWritesAnnouncesAndMovesTheNextDialogsFolder)
{
    QueuedDialogs dialogs;
    QWidget parent;
    GrowString path("/start/here/old.png");
    qnFileField field(&parent, &path, "Images (*.png)", QString());
    EXPECT_EQ(field.text(), QString("/start/here/old.png"));
    QSignalSpy chosen(&field, &qnFileField::fileChosen);
    dialogs.files.push_back("/pictures/new.png");
    field.chooseButton->click();
    EXPECT_STREQ(path.cStr(), "/pictures/new.png");
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(dialogs.captions.back(), QString("Choose file"));
    // The folder comes from the path held before the choice, cut after its last slash:
    // "/start/here/old.png" gives "/start/here/".
    EXPECT_EQ(dialogs.folders.back(), QString("/start/here/"));
    // Cancelled: nothing changes, yet the choice is announced.
    field.chooseButton->click();
    EXPECT_STREQ(path.cStr(), "/pictures/new.png");
    EXPECT_EQ(chosen.count(), 2);
    EXPECT_EQ(dialogs.folders.back(), QString("/pictures/"));
    // Typed and confirmed like a chosen one.
    field.pathEdit->setText("/typed/file.tga");
    QTest::keyClick(field.pathEdit, Qt::Key_Return);
    EXPECT_STREQ(path.cStr(), "/typed/file.tga");
    EXPECT_EQ(chosen.count(), 3);
    field.setPath("/quiet/set.png");
    EXPECT_STREQ(path.cStr(), "/quiet/set.png");
    // setPath() writes the bound string but does not announce, so the count stays at the three
    // user actions.
    EXPECT_EQ(chosen.count(), 3);
}

// A file whose name is not valid text (Latin-1 bytes): the dialog shows and answers it as
// decoded text, and the field keeps the file's own bytes, also once the choice is announced.
TEST(FileField, AChosenNameInAnyBytesKeepsItsBytes)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The byte e9 opens a multi-byte sequence in UTF-8, and the dot after it cannot continue one,
    // so the name does not decode cleanly.
    const QByteArray real = QFile::encodeName(tmp.path()) + "/caf\xe9.png";
    FILE* made = std::fopen(real.constData(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    QueuedDialogs dialogs;
    QWidget parent;
    GrowString path("/start/old.png");
    qnFileField field(&parent, &path, "Images (*.png)", QString());
    QSignalSpy chosen(&field, &qnFileField::fileChosen);
    // With a UTF-8 file name encoding, decoding replaces the bad byte, so encoding this text again
    // would not give the real name back.
    dialogs.files.push_back(QFile::decodeName(real));
    field.chooseButton->click();
    EXPECT_EQ(chosen.count(), 1);
    // Compared as hex so that a failure prints readable bytes.
    EXPECT_EQ(QByteArray(path.cStr()).toHex().toStdString(), real.toHex().toStdString());
    // Left as shown and confirmed again: still the bytes.
    QTest::keyClick(field.pathEdit, Qt::Key_Return);
    EXPECT_EQ(QByteArray(path.cStr()).toHex().toStdString(), real.toHex().toStdString());
    ::unlink(real.constData());
}

TEST(FileField, WorksUnbound)
{
    QueuedDialogs dialogs;
    QWidget parent;
    qnFileField field(&parent, nullptr, QString(), QString());
    QSignalSpy chosen(&field, &qnFileField::fileChosen);
    dialogs.files.push_back("/a/b.png");
    field.chooseButton->click();
    EXPECT_EQ(field.text(), QString("/a/b.png"));
    EXPECT_EQ(chosen.count(), 1);
    // With nothing bound there is no value to reload, and the chosen text must survive the call.
    field.updateFromValue();
    EXPECT_EQ(field.text(), QString("/a/b.png"));
}

TEST(CheckField, AnnouncesOnlyTheUsersToggles)
{
    QWidget parent;
    bool on = true;
    qnCheckField field("Show", &on, &parent);
    QSignalSpy changed(&field, &qnCheckField::boolStateChanged);
    field.updateFromValue();
    EXPECT_TRUE(field.isChecked());
    // Set from code: the bound bool and the box both change, without a signal.
    field.setValue(false);
    EXPECT_FALSE(on);
    EXPECT_FALSE(field.isChecked());
    EXPECT_EQ(changed.count(), 0);
    field.click();
    field.click();
    EXPECT_EQ(changed.count(), 2);
    // Two clicks go false, true, false, so the value ends where it began while both toggles were
    // announced.
    EXPECT_FALSE(on);
    // Calls the handler directly with the in-between state, which is neither written nor
    // announced. Treating any non-zero state as checked would turn the value true here.
    field.onStateChanged(Qt::PartiallyChecked);
    EXPECT_FALSE(on);
    EXPECT_EQ(changed.count(), 2);
}

TEST(RadioField, ChoosingWritesItsValue)
{
    QWidget parent;
    int choice = 0;
    // Both buttons share one int, each writing its own number; the initial 0 matches neither.
    qnRadioField a("A", 1, &choice, &parent), b("B", 2, &choice, &parent);
    QSignalSpy selected(&b, &qnRadioField::selected);
    b.click();
    EXPECT_EQ(choice, 2);
    ASSERT_EQ(selected.count(), 1);
    // The signal carries the button's value as its first argument.
    EXPECT_EQ(selected.at(0).at(0).toInt(), 2);
    a.click();
    EXPECT_EQ(choice, 1);
}

TEST(ComboBox, WritesTheCurrentIndex)
{
    QWidget parent;
    int index = 5;
    qnComboBox combo(&parent, &index);
    // An empty combo box has current index -1, so this insertion moves it to 0 and overwrites the
    // 5.
    combo.addItem("first"); // the first item becomes current
    EXPECT_EQ(index, 0);
    combo.addItem("second");
    index = 1;
    combo.updateFromValue();
    EXPECT_EQ(combo.currentIndex(), 1);
    index = 7;
    // QComboBox signals only a change of index, so the 7 put in behind its back stays.
    combo.setCurrentIndex(1); // the current item again: nothing written
    EXPECT_EQ(index, 7);
    EXPECT_GE(combo.sizeHint().width(), 90);
    EXPECT_EQ(combo.sizeHint().height(), 20);
    int other = 3;
    combo.setBinding(&other);
    // 3 is out of range for two items, so the selection stays at 1 and the bound value is not
    // corrected.
    EXPECT_EQ(combo.currentIndex(), 1);
    // Emptying the list leaves the setting as it was.
    combo.clear();
    EXPECT_EQ(other, 3);
}

TEST(ComboBox, SelectByTextCountsCase)
{
    QWidget parent;
    int index = 0;
    qnComboBox combo(&parent, &index);
    combo.addItem("Cube");
    combo.addItem("Sphere");
    selectComboItemByText(&combo, GrowString("sphere"));
    // The lower-case text matches no item, and a miss leaves the selection alone.
    EXPECT_EQ(combo.currentIndex(), 0);
    selectComboItemByText(&combo, GrowString("Sphere"));
    EXPECT_EQ(combo.currentIndex(), 1);
    // A match found by text writes the bound index just as a direct selection does.
    EXPECT_EQ(index, 1);
}

} // namespace
