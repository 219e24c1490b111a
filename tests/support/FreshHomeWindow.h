#pragma once
// A real main window under a fresh home and a program folder without data, so it starts on
// its defaults and writes nothing into the user's own folder. The home is given back after.
#include "Managers/SceneController.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "QtWindows/MenuTree.h"
#include "QtWindows/qnMenuAction.h"
#include "QtWindows/qtApplicationWindow.h"
#include "QtWindows/qtTarnGLWidget.h"
#include "Tools/SceneToolManager.h"
#include "support/RecordingTool.h"
#include "support/WaitUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QStringList>
#include <QTimer>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <functional>
#include <memory>

// The colour a freshly drawn frame of the window shows at a GL window pixel (bottom row
// first), read back from the buffer it was drawn into.
inline QRgb freshlyDrawnPixel(qtApplicationWindow& window, const QPoint& at)
{
    window.glWidget->makeCurrent();
    window.sceneController->drawScene();
    glReadBuffer(GL_BACK);
    glFinish();
    unsigned char p[4] = {0, 0, 0, 0};
    glReadPixels(at.x(), at.y(), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return qRgb(p[0], p[1], p[2]);
}

class FreshHomeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(program.isValid());
        savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        window = std::make_unique<qtApplicationWindow>(1, programArgv, programFolder());
        managers = window->sceneController->getManagers();
    }
    void TearDown() override
    {
        window.reset();
        qputenv("HOME", savedHome);
    }

    // The program folder the window starts from: by default one without data, so the
    // user folder gets no seed.
    virtual QString programFolder() { return program.path() + "/bin"; }

    // Shows the window at that size; true once it and its view are exposed.
    bool showExposed(int width, int height)
    {
        window->resize(width, height);
        window->show();
        return waitUntil([&] {
            QWindow* view = window->glWidget->windowHandle();
            return window->windowHandle() && window->windowHandle()->isExposed() && view && view->isExposed();
        });
    }

    // Runs the entry of the command from whichever menu holds it; it must be enabled.
    void choose(int commandId)
    {
        for (int i = 0; i < window->allMenus.count; i++)
            if (qnMenuAction* action = menuActionWithId(window->allMenus[i], commandId)) {
                ASSERT_TRUE(action->isEnabled()) << commandId;
                window->menuTriggered(action);
                return;
            }
        FAIL() << "no entry for " << commandId;
    }

    // Runs the entry of commandId in the menu, as a click on it would; it must be there and
    // enabled.
    void trigger(int menuRef, int commandId)
    {
        qnMenuAction* action = menuActionWithId(window->allMenus[menuRef], commandId);
        ASSERT_NE(action, nullptr) << commandId;
        ASSERT_TRUE(action->isEnabled()) << commandId;
        window->menuTriggered(action);
    }

    // The colour a frame draws at a GL window pixel, read back from the buffer it was drawn
    // into: other windows on the display cannot cover it.
    QRgb drawnPixel(const QPoint& at) { return freshlyDrawnPixel(*window, at); }

    // The colour the view settles on at that pixel, the same twice running (the first
    // frames may come before the view has its size).
    QRgb settledPixel(const QPoint& at)
    {
        QRgb colour = drawnPixel(at);
        waitUntil([&] {
            const QRgb previous = colour;
            colour = drawnPixel(at);
            return colour == previous;
        });
        return colour;
    }

    Viewport* view() { return managers->displayManager->currentLayout->current; }

    // Where a world point lands in GL window pixels (bottom row first), through the
    // current viewport.
    QPoint pixelOf(const Point3D& p)
    {
        Point3D s = view()->worldToScreen(p);
        return QPoint(int(std::lround(s.x)), int(std::lround(s.y)));
    }

    // GL window pixels (bottom row first) to the view widget's positions.
    QPoint widgetPoint(const QPoint& gl) { return QPoint(gl.x(), window->glWidget->height() - 1 - gl.y()); }

    // A mouse event at a GL window pixel, sent to the view as the window system would.
    void send(QEvent::Type type, const QPoint& gl, Qt::MouseButton button, Qt::MouseButtons held)
    {
        qtTarnGLWidget* widget = window->glWidget;
        const QPoint at = widgetPoint(gl);
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // Runs action, pressing the button labelled answer on every question that comes up
    // meanwhile (a notice's "OK" too, so nothing waits for a person); the texts asked.
    static QStringList answering(const QString& answer, const std::function<void()>& action)
    {
        QStringList asked;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            for (QLabel* label : modal->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    asked << label->text();
            for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
                if (button->text() == answer || button->text() == "OK") {
                    button->click();
                    break;
                }
        });
        poll.start(20);
        action();
        poll.stop();
        return asked;
    }

    static inline char programName[] = "tarn";
    static inline char* programArgv[] = {programName, nullptr};

    QTemporaryDir home, program;
    QByteArray savedHome;
    std::unique_ptr<qtApplicationWindow> window;
    SceneManagers* managers = nullptr;
};

// The same window, shown and exposed at 1000 x 800 before each test.
class ShownFreshHomeWindowTest : public FreshHomeWindowTest {
protected:
    void SetUp() override
    {
        FreshHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(showExposed(1000, 800));
    }
};

// The same window, shown and exposed at 900 x 700, with a resting manipulator on the tool
// stack that lets the selection mode change (the tool activation commands put the real one
// there).
class RestingToolWindowTest : public FreshHomeWindowTest {
protected:
    void SetUp() override
    {
        FreshHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(showExposed(900, 700));
        restingTool.persistent = true;
        managers->toolManager->toolStack.append(&restingTool);
    }
    void TearDown() override
    {
        if (managers)
            managers->toolManager->toolStack.clear();
        FreshHomeWindowTest::TearDown();
    }

    RecordingTool restingTool{"resting", nullptr};
};

// The same, started from the built program's folder, so the user folder is seeded from its
// data (preferences, help pages); in a build without the program, as the plain one.
class SeededHomeWindowTest : public FreshHomeWindowTest {
protected:
    static QString builtProgramFolder()
    {
#ifdef TARN_PROGRAM
        return QFileInfo(TARN_PROGRAM).absolutePath();
#else
        return QString();
#endif
    }
    QString programFolder() override
    {
        return builtProgramFolder().isEmpty() ? FreshHomeWindowTest::programFolder() : builtProgramFolder();
    }
};
