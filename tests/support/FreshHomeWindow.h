#pragma once
// A real main window under a fresh home and a program folder without data, so it starts on
// its defaults and writes nothing into the user's own folder. The home is given back after.
#include "Managers/SceneController.h"
#include "QtWindows/qtApplicationWindow.h"
#include "QtWindows/qtTarnGLWidget.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

class FreshHomeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(program.isValid());
        savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        window = std::make_unique<qtApplicationWindow>(1, programArgv, program.path() + "/bin");
        managers = window->sceneController->getManagers();
    }
    void TearDown() override
    {
        window.reset();
        qputenv("HOME", savedHome);
    }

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

    static inline char programName[] = "tarn";
    static inline char* programArgv[] = {programName, nullptr};

    QTemporaryDir home, program;
    QByteArray savedHome;
    std::unique_ptr<qtApplicationWindow> window;
    SceneManagers* managers = nullptr;
};
