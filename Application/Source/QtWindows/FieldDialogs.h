#pragma once
// The one place where the widget kit's fields ask the user for a file or a colour. By
// default Qt's own dialogs ask; tests install answers of their own instead.

#include <QColor>
#include <QString>

class QWidget;

class FieldDialogs {
public:
    virtual ~FieldDialogs();

    // The chosen file; empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter);
    // The chosen colour; invalid when cancelled.
    virtual QColor color(const QColor& initial);

    // The dialogs in use: the installed ones, else Qt's.
    static FieldDialogs& current();
    // Null gives Qt's dialogs back. Not owned.
    static void install(FieldDialogs* dialogs);
};
