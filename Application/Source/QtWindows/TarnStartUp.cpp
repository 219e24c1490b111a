#include "QtWindows/TarnStartUp.h"

#include "Base/TarnColors.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneManager.h"
#include "QtWindows/InterfacePalette.h"
#include "QtWindows/ProgramFolders.h"
#include "QtWindows/qnTarnStyle.h"
#include "QtWindows/qtApplicationWindow.h"

#include <QApplication>
#include <QFile>
#include <QPalette>

#include <cstdlib>
#include <ctime>

#if defined(__SANITIZE_ADDRESS__)
#define TARN_CHECKS_LEAKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARN_CHECKS_LEAKS 1
#endif
#endif
#ifdef TARN_CHECKS_LEAKS
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The interface colours Tarn starts with, until the colour settings change them.
void setStartPalette()
{
    const unsigned char window[3] = {180, 180, 180};
    const unsigned char dark[3] = {160, 160, 160};
    const unsigned char light[3] = {200, 200, 200};
    const unsigned char text[3] = {0, 0, 0};
    const unsigned char highlight[3] = {200, 120, 40};
    const unsigned char titleBar[3] = {20, 20, 20};
    const unsigned char titleText[3] = {200, 200, 200};
    QPalette palette = QApplication::palette();
    TarnColors::deriveFromBaseColors(window, dark, light, text, highlight, titleBar, titleText);
    setInterfacePaletteBrushes(palette);
    QApplication::setPalette(palette);
}

} // namespace

std::unique_ptr<qtApplicationWindow> startMainWindow(int argc, char** argv, const QByteArray& programFolder)
{
    setStartPalette();
    // The application takes the style over.
    QApplication::setStyle(new qnTarnStyle);
    std::unique_ptr<qtApplicationWindow> window(new qtApplicationWindow(argc, argv, programFolder));
    QApplication::setEffectEnabled(Qt::UI_General, false);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
    window->show();
    // The scene is drawn once and the window painted before the first event arrives.
    window->sceneController->getManagers()->applicationManager->refreshScene();
    window->repaint();
    return window;
}

int runTarn(int& argc, char** argv, const QByteArray& programFolder)
{
    // Random choices such as temporary names differ from run to run.
    std::srand(unsigned(std::time(nullptr)));
    // Before the application object, which loads the platform plug-in.
    // Qt takes its library paths only as text.
    if (!programFolder.isEmpty())
        putPluginFolderFirst(QFile::decodeName(programFolder));

    QApplication application(argc, argv);
    const QByteArray folder =
        programFolder.isEmpty() ? QFile::encodeName(QCoreApplication::applicationDirPath()) : programFolder;

    int result;
    {
        std::unique_ptr<qtApplicationWindow> window = startMainWindow(argc, argv, folder);
        result = application.exec();
    }
#ifdef TARN_CHECKS_LEAKS
    // A sanitized build looks for leaks here, once the window is gone but before the
    // application object closes the display. Closing it unloads Mesa's GL driver, and the
    // blocks the driver still holds from its own globals would then look leaked at exit.
    __lsan_do_leak_check();
#endif
    return result;
}
