/*
 * Keeps a line edit and an outside string in step, with a button that fills both from a file
 * dialog. The string may hold bytes that do not survive a trip through QString, so boundText
 * records the text last shown for it, and an edit rewrites the string only when the two differ.
 * User input ends in fileFieldEdited, which announces it; setPath and updateFromValue change the
 * text silently.
 */
#include "QtWindows/qnFileField.h"

#include "Base/QtFileNames.h"
#include "QtWindows/FieldDialogs.h"
#include "QtWindows/qnWindow.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

qnFileField::qnFileField(QWidget* parent, GrowString* value, const QString& filter, const QString& folder)
    : QWidget(parent), startFolder(folder), fileFilter(filter), boundValue(value)
{
    QGridLayout* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    pathEdit = new QLineEdit(this);
    pathEdit->setFixedHeight(20);
    pathEdit->setMinimumWidth(22);
    chooseButton = new QPushButton(QStringLiteral("..."), this);
    chooseButton->setFixedSize(18, 20);
    grid->addWidget(pathEdit, 0, 0);
    grid->addWidget(chooseButton, 0, 1);
    setMaximumWidth(90);
    setFixedHeight(20);
    if (boundValue)
        pathEdit->setText(boundText = boundValue->toQString());
    connect(chooseButton, &QPushButton::clicked, this, &qnFileField::buttonPushed);
    connect(pathEdit, &QLineEdit::editingFinished, this, &qnFileField::fileFieldEdited);
}

void qnFileField::buttonPushed()
{
    // The bound path supplies the folder only while none is known; later choices and edits move it
    // along.
    if (startFolder.isEmpty() && boundValue)
        startFolder = boundValue->directoryPart().toQString();
    QString chosen = FieldDialogs::current().openFileName(this, QStringLiteral("Choose file"), startFolder, fileFilter);
    if (!chosen.isEmpty()) {
        pathEdit->setText(chosen);
        // The file's own bytes: its name need not be valid text.
        if (boundValue) {
            *boundValue = pathFromChosenName(chosen);
            // Must equal the text just shown: fileFieldEdited runs below and would otherwise
            // rewrite the value from the text, losing the bytes taken from the chosen name.
            boundText = chosen;
            startFolder = boundValue->directoryPart().toQString();
        }
    }
    // A cancelled dialog is announced too: the owner re-reads the path either way.
    fileFieldEdited();
}

void qnFileField::fileFieldEdited()
{
    // A path left as shown keeps its bytes; only an edited one is read from the text.
    if (boundValue && pathEdit->text() != boundText) {
        *boundValue = growStringFromQString(pathEdit->text());
        boundText = pathEdit->text();
        startFolder = boundValue->directoryPart().toQString();
    }
    emit fileChosen();
}

void qnFileField::updateFromValue()
{
    // setText does not raise editingFinished, so re-reading the value sends no fileChosen.
    if (boundValue)
        pathEdit->setText(boundText = boundValue->toQString());
}

void qnFileField::setPath(const QString& path)
{
    pathEdit->setText(path);
    if (boundValue) {
        *boundValue = growStringFromQString(path);
        boundText = path;
    }
}

QString qnFileField::text() const
{
    return pathEdit->text();
}
