#pragma once
// Turns the desktop's request to open a file (a file-open event sent to the application)
// into Open Scene on that file: a modified scene is asked about first, and the file joins
// the recent files when it opens. It watches the whole application.
//
// A request can arrive while a dialog asks something (a nested event loop delivers it) or
// while a command runs; opening then would replace the scene under that dialog or command.
// Such a request waits and is carried out once neither is the case any more.
#include <QObject>
#include <QStringList>

class QTimer;
class SceneController;
struct SceneManagers;

class OpenFileEventFilter : public QObject {
public:
    // parent: the main window, so the filter goes with it and never reaches managers that
    // are gone. controller (may be null): tells whether a command is running.
    OpenFileEventFilter(SceneManagers* managers, QObject* parent, const SceneController* controller = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The requests still waiting, oldest first.
    const QStringList& waitingFiles() const { return waiting; }

private:
    // A modal dialog is up or a command is running.
    bool busy() const;
    // Opens the waiting files, oldest first, as long as nothing is busy.
    void openWaiting();
    void open(const QString& file);

    SceneManagers* managers;
    const SceneController* controller;
    QStringList waiting;
    // Fires once from the event loop after some event has arrived while files wait: the
    // check for rest costs nothing while no event comes.
    QTimer* retry;
};
