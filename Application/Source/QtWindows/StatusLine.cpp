/*
 * Sets message and tooltip together; bar must not be null.
 */
#include "QtWindows/StatusLine.h"

#include <QStatusBar>
#include <QString>

void showStatusLine(QStatusBar* bar, const QString& text)
{
    bar->showMessage(text, 0);
    bar->setToolTip(text);
}
