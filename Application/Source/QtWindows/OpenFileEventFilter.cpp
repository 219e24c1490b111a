#include "QtWindows/OpenFileEventFilter.h"

#include "Base/QtFileNames.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneManager.h"

#include <QApplication>
#include <QFileOpenEvent>
#include <QTimer>

OpenFileEventFilter::OpenFileEventFilter(SceneManagers* managers, QObject* parent, const SceneController* controller)
    : QObject(parent), managers(managers), controller(controller), retry(new QTimer(this))
{
    retry->setSingleShot(true);
    retry->setInterval(0);
    connect(retry, &QTimer::timeout, this, &OpenFileEventFilter::openWaiting);
}

bool OpenFileEventFilter::busy() const
{
    return QApplication::activeModalWidget() != nullptr || (controller && controller->runningCommands > 0);
}

bool OpenFileEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FileOpen) {
        // Any other event may be the first after the dialog or command ended; the retry's
        // own timer event is not, or a busy wait would turn into a busy loop.
        if (!waiting.isEmpty() && watched != retry && !retry->isActive())
            retry->start();
        return QObject::eventFilter(watched, event);
    }
    const QString file = static_cast<QFileOpenEvent*>(event)->file();
    // Requests keep their order: one that arrives while others wait queues behind them.
    if (busy() || !waiting.isEmpty()) {
        waiting.append(file);
        retry->start();
    } else {
        open(file);
    }
    // A file that cannot be opened is told by the open itself; the request is used up.
    return true;
}

void OpenFileEventFilter::openWaiting()
{
    while (!waiting.isEmpty() && !busy())
        open(waiting.takeFirst());
}

void OpenFileEventFilter::open(const QString& file)
{
    if (managers && managers->applicationManager)
        managers->applicationManager->openScene(pathFromQString(file), true);
}
