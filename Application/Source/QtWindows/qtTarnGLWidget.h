#pragma once
// The one OpenGL widget of the program. It owns the context in which every viewport is
// drawn and is the only door through which Qt's mouse, wheel, key and tablet events enter
// the core: it turns them into viewport input codes and bottom-up pixel positions
// (ViewportInputCodes.h) and hands them to the scene controller, which runs the whole
// core path before the handler returns. Drawing is immediate (drawNow), never queued.

#include <QGLWidget>

class SceneController;

class qtTarnGLWidget : public QGLWidget {
    Q_OBJECT
public:
    // No shared context, buffers swapped by drawNow itself, mouse tracking on (hover moves
    // arrive), strong focus. The main window builds the widget before the controller
    // exists and hands it over with setSceneController; until then input and drawing reach
    // nothing.
    explicit qtTarnGLWidget(QWidget* parent, SceneController* controller = nullptr);
    ~qtTarnGLWidget() override;

    void setSceneController(SceneController* controller);
    SceneController* sceneController() const { return controller; }

    // Draws every viewport, swaps the buffers and runs the after-swap pass, synchronously;
    // does nothing while the widget's window is not exposed (not yet shown, minimised).
    void drawNow();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Emitted at the end of every mouse release.
    void signalMouseRelease();

protected:
    // Key presses go straight to keyPressEvent, so Tab never moves the focus.
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Tab released over another widget must not leave every later press modified.
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Stores the pen pressure for sculpting and ignores the event, so that Qt delivers
    // the matching mouse event.
    void tabletEvent(QTabletEvent* event) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    SceneController* controller = nullptr;
    // The first auto-repeat of repeatedKey has been sent; later repeats send nothing and
    // that key's release ends the repeat.
    bool autoRepeatActive = false;
    int repeatedKey = 0;
    // Tab is down: every modifier code sent is 8.
    bool tabHeld = false;
};
