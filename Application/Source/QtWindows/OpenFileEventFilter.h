#pragma once
// Turns the desktop's request to open a file (a file-open event sent to the application)
// into Open Scene on that file: a modified scene is asked about first, and the file joins
// the recent files when it opens. It watches the whole application.
#include <QObject>

struct SceneManagers;

class OpenFileEventFilter : public QObject {
public:
    // parent: the main window, so the filter goes with it and never reaches managers that
    // are gone.
    OpenFileEventFilter(SceneManagers* managers, QObject* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SceneManagers* managers;
};
