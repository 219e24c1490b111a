#pragma once
// A real main window under a fresh home and a program folder without data, so it starts on
// its defaults and writes nothing into the user's own folder. The home is given back after.
#include "Managers/SceneController.h"
#include "QtWindows/qtApplicationWindow.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

    static inline char programName[] = "tarn";
    static inline char* programArgv[] = {programName, nullptr};

    QTemporaryDir home, program;
    QByteArray savedHome;
    std::unique_ptr<qtApplicationWindow> window;
    SceneManagers* managers = nullptr;
};
