#include "QtWindows/OpenFileEventFilter.h"

#include "Base/QtFileNames.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"

#include <QFileOpenEvent>

OpenFileEventFilter::OpenFileEventFilter(SceneManagers* managers, QObject* parent)
    : QObject(parent), managers(managers)
{
}

bool OpenFileEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FileOpen)
        return QObject::eventFilter(watched, event);
    // A file that cannot be opened is told by the open itself; the request is used up.
    if (managers && managers->applicationManager)
        managers->applicationManager->openScene(pathFromQString(static_cast<QFileOpenEvent*>(event)->file()), true);
    return true;
}
