#include "QtWindows/qtTarnGLWidget.h"

#include "Managers/SceneController.h"
#include "Managers/SceneManager.h"
#include "QtWindows/ViewportInputCodes.h"
#include "Tools/SceneToolManager.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QWheelEvent>
#include <QWindow>

namespace {
// Chords are presses: command type 1, no text.
const int pressCommandType = 1;
} // namespace

qtTarnGLWidget::qtTarnGLWidget(QWidget* parent, SceneController* sceneController)
    : QGLWidget(parent, nullptr, Qt::WindowFlags()), controller(sceneController)
{
    // drawNow swaps at the end of its own frame; picking reads the back buffer before that.
    setAutoBufferSwap(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

qtTarnGLWidget::~qtTarnGLWidget() = default;

void qtTarnGLWidget::setSceneController(SceneController* sceneController)
{
    controller = sceneController;
}

QSize qtTarnGLWidget::sizeHint() const
{
    return QSize(600, 350);
}

QSize qtTarnGLWidget::minimumSizeHint() const
{
    return QSize(50, 50);
}

void qtTarnGLWidget::drawNow()
{
    // A hidden or minimised window has no surface to draw on. The widget's own native
    // window stays "exposed" when only the main window is unmapped, so ask both.
    const QWindow* handle = windowHandle();
    const QWindow* topHandle = window()->windowHandle();
    if (!controller || !handle || !handle->isExposed() || !topHandle || !topHandle->isExposed() || !isValid())
        return;
    makeCurrent();
    controller->drawScene();
    swapBuffers();
    controller->afterSwap();
}

bool qtTarnGLWidget::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QGLWidget::event(event);
}

void qtTarnGLWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!controller)
        return;
    const QPoint at = viewportPosition(event->localPos(), height());
    const int modifier = pressModifierCode(event->modifiers(), tabHeld);
    if (const int chord = chordCommand(event->buttons(), modifier))
        controller->doCommand(chord, "", pressCommandType, at.x(), at.y());
    else
        controller->mousePress(at.x(), at.y(), pressButtonCode(event->buttons()), modifier);
}

void qtTarnGLWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (!controller)
        return;
    const QPoint at = viewportPosition(event->localPos(), height());
    controller->mousePress(at.x(), at.y(), doubleClickButtonCode(event->buttons()), 0);
}

void qtTarnGLWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint at = viewportPosition(event->localPos(), height());
    // Hovering the viewport gives it the keyboard, so shortcuts work without a click.
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    if (!controller)
        return;
    switch (viewportMove(event->buttons())) {
    case ViewportMove::drag:
        controller->mouseDrag(at.x(), at.y());
        break;
    case ViewportMove::hover:
        controller->mouseMove(at.x(), at.y());
        break;
    case ViewportMove::nothing:
        break;
    }
}

void qtTarnGLWidget::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (controller) {
        const QPoint at = viewportPosition(event->localPos(), height());
        controller->mouseRelease(at.x(), at.y());
    }
    // Any button release ends the Tab state, even while Tab is still down.
    tabHeld = false;
    emit signalMouseRelease();
}

void qtTarnGLWidget::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (!controller)
        return;
    const QPoint at = wheelPosition(event->position(), height());
    controller->mouseWheel(at.x(), at.y(), wheelButtonCode(event->angleDelta().y()),
                           wheelModifierCode(event->modifiers(), tabHeld));
}

void qtTarnGLWidget::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    const int key = event->key();
    const ViewportKey kind = viewportKey(key);
    if (kind == ViewportKey::tab) {
        tabHeld = true;
        return;
    }
    if (!controller)
        return;
    const int modifier = pressModifierCode(event->modifiers(), tabHeld);
    switch (kind) {
    case ViewportKey::enterKey:
    case ViewportKey::keypadEnter:
        controller->enterPressed();
        break;
    case ViewportKey::deleteKey:
        controller->deletePressed();
        break;
    case ViewportKey::escapeKey:
        controller->escapePressed();
        break;
    case ViewportKey::ordinary:
        if (!event->isAutoRepeat()) {
            autoRepeatActive = false;
            repeatedKey = 0;
            controller->keyPress(key, modifier);
        } else if (!autoRepeatActive) {
            // Only the first repeat is sent; the key's release then ends the repeat.
            autoRepeatActive = true;
            repeatedKey = key;
            controller->keyRepeat(key, modifier);
        }
        break;
    case ViewportKey::tab:
    case ViewportKey::modifierKey:
        break;
    }
}

void qtTarnGLWidget::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    // The window system reports each repeat as a release and a press; only the real
    // release counts.
    if (event->isAutoRepeat())
        return;
    const int key = event->key();
    const ViewportKey kind = viewportKey(key);
    if (kind == ViewportKey::modifierKey || kind == ViewportKey::keypadEnter)
        return;
    if (kind == ViewportKey::tab) {
        tabHeld = false;
        return;
    }
    if (!controller)
        return;
    // Only the key that repeated ends the repeat: a later Escape or Return released as
    // "after repeat" would send the repeated command once more.
    if (autoRepeatActive && key == repeatedKey) {
        autoRepeatActive = false;
        repeatedKey = 0;
        controller->keyReleaseAfterRepeat(key);
    } else {
        controller->keyRelease(key);
    }
}

void qtTarnGLWidget::focusOutEvent(QFocusEvent* event)
{
    // Tab released over another widget never reaches keyReleaseEvent.
    tabHeld = false;
    QGLWidget::focusOutEvent(event);
}

void qtTarnGLWidget::leaveEvent(QEvent* event)
{
    // A drag goes on outside the view (the view keeps the mouse); a pointer that merely
    // moved out leaves nothing under it.
    if (controller && QApplication::mouseButtons() == Qt::NoButton)
        controller->pointerLeft();
    QGLWidget::leaveEvent(event);
}

void qtTarnGLWidget::tabletEvent(QTabletEvent* event)
{
    if (controller) {
        SceneManagers* managers = controller->getManagers();
        if (managers && managers->toolManager)
            managers->toolManager->penPressure = float(event->pressure());
    }
    event->ignore();
}

void qtTarnGLWidget::initializeGL()
{
}

void qtTarnGLWidget::resizeGL(int width, int height)
{
    if (controller)
        controller->resize(width, height);
    drawNow();
}

void qtTarnGLWidget::paintGL()
{
    drawNow();
}
