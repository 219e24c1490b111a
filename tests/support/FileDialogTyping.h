#pragma once
// Types a path into Qt's own file dialog as a user does: into the name field while the
// dialog is the active window and the field holds the keyboard focus, then Return.
//
// Keys sent to the field before it has the focus still reach it, but the dialog's name
// completion then never drops what it selected for an earlier prefix of the text: typing
// "/tmp/a/scene.obj" leaves "/", "/tmp" and "/tmp/a" selected in the file list, and Return
// opens the first of them, "/", instead of taking the name. When the dialog already shows
// "/", nothing changes and the name is never taken.

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

// True when the path was typed and Return pressed; false while the dialog is not ready for
// typing yet (not active, or the name field without the focus): call it again later.
inline bool typeIntoFileDialog(QFileDialog* dialog, const QString& path)
{
    QLineEdit* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    if (!name)
        return false;
    if (!dialog->isActiveWindow()) {
        // With no window manager the X server can refuse the dialog's own request for the
        // focus (asked before the window was mapped) and nothing asks again: ask again, as
        // a user's click on the dialog would, and after a second take the dialog as active.
        static int asked = 0;
        if (++asked % 50 == 0)
            QApplication::setActiveWindow(dialog);
        else
            dialog->activateWindow();
        return false;
    }
    if (!name->hasFocus()) {
        // The field a user clicks into before typing.
        name->setFocus(Qt::MouseFocusReason);
        return false;
    }
    if (name->text() != path) {
        name->selectAll();
        QTest::keyClicks(name, path);
    }
    // The completer's list of matching names would take the Return.
    if (name->completer() && name->completer()->popup())
        name->completer()->popup()->hide();
    QTest::keyClick(name, Qt::Key_Return);
    return true;
}
