#pragma once
// A file-name field: the path as editable text and a "..." button that asks for a file.
// Bound to an outside GrowString, or unbound (it then only announces the choice).

#include "Base/GrowString.h"

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

class qnFileField : public QWidget {
    Q_OBJECT
public:
    qnFileField(QWidget* parent, GrowString* value, const QString& filter, const QString& folder);

    void updateFromValue();
    // Shows and writes the path without announcing it.
    void setPath(const QString& path);
    QString text() const;

    QPushButton* chooseButton;
    QLineEdit* pathEdit;
    // Where the next dialog opens; follows the folder of each new path.
    QString startFolder;
    QString fileFilter;

signals:
    void fileChosen();

public slots:
    void buttonPushed();
    void fileFieldEdited();

private:
    GrowString* boundValue;
    // The text shown for the bound value when it was last set: while the edit still shows
    // it, the value keeps its own bytes (a chosen name need not be valid text).
    QString boundText;
};
