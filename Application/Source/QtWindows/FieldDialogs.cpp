/*
 * Asks through Qt's static dialog functions, unless current() finds an installed object, whose
 * overrides then answer instead.
 */
#include "QtWindows/FieldDialogs.h"

#include <QColorDialog>
#include <QFileDialog>

namespace {
FieldDialogs* installed = nullptr;
}

FieldDialogs::~FieldDialogs() = default;

QString FieldDialogs::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                   const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QColor FieldDialogs::color(const QColor& initial)
{
    return QColorDialog::getColor(initial, nullptr, QString());
}

FieldDialogs& FieldDialogs::current()
{
    static FieldDialogs qtDialogs;
    return installed ? *installed : qtDialogs;
}

void FieldDialogs::install(FieldDialogs* dialogs)
{
    // Only the pointer is kept: install null before the object dies, or current() returns a
    // dangling reference.
    installed = dialogs;
}
