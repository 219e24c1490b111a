#include "QtWindows/qtApplicationWindow.h"

#include "Base/GrowString.h"
#include "Base/Image.h"
#include "Base/QtFileNames.h"
#include "Base/QtImageLoader.h"
#include "Base/StatusReporter.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneManager.h"
#include "Managers/ToolWindowTable.h"
#include "Base/CommandNames.h"
#include "QtWindows/qnHelpWindow.h"
#include "QtWindows/qnBrushWindow.h"
#include "QtWindows/qnMaterialsWindow.h"
#include "QtWindows/qnNumericalWindow.h"
#include "QtWindows/qnObjectPropertiesWindow.h"
#include "QtWindows/qnSceneInfoWindow.h"
#include "QtWindows/qnShortcutWindow.h"
#include "QtWindows/qtMouseWindow.h"
#include "QtWindows/qtButtonEditor.h"
#include "QtWindows/qtObjectWindow.h"
#include "QtWindows/OpenFileEventFilter.h"
#include "QtWindows/StatusLine.h"
#include "QtWindows/qnCustomMenuBar.h"
#include "QtWindows/qnCustomizedDialog.h"
#include "QtWindows/qnNumberField.h"
#include "QtWindows/qtTarnApplicationWindow.h"
#include "QtWindows/qtTarnGLWidget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QLayout>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <cstdio>

qtApplicationWindow* qtApplicationWindow::staticApplicationWindow = nullptr;

namespace {

// The platform window services of this window: the core's request for the context menu
// (the mouse command "Context Menu") pops up this window's popup of the current mode.
class MainWindowServices final : public qtTarnApplicationWindow {
public:
    explicit MainWindowServices(qtApplicationWindow* window) : qtTarnApplicationWindow(window), window(window) {}
    void showContextMenu() override { window->showContextMenu(); }
    void showCommandHelp(int commandId) override
    {
        if (window->contextHelpWindow)
            window->contextHelpWindow->noteCommandUsed(commandId);
    }

private:
    qtApplicationWindow* window;
};

} // namespace

qtApplicationWindow::qtApplicationWindow(int argc, char** argv, const QString& programFolderPath)
    : qtApplicationWindow(argc, argv, QFile::encodeName(programFolderPath))
{
}

qtApplicationWindow::qtApplicationWindow(int argc, char** argv, const QByteArray& programFolderPath)
    : QMainWindow(nullptr), programFolder(programFolderPath)
{
    // Docking and toolbar moves are not animated.
    setAnimated(false);
    // One loader for the program's life: a second window (as in the tests) reuses it
    // instead of leaving the first one behind.
    static qtImageLoader windowImageLoader;
    Image::setImageLoader(&windowImageLoader);
    // Set before the controller and its managers exist: their construction and start may
    // already reach the window.
    staticApplicationWindow = this;

    platformWindow = new MainWindowServices(this);
    StatusReporter::setApplicationWindow(platformWindow);
    statusBar();

    glWidget = new qtTarnGLWidget(this);
    setCentralWidget(glWidget);
    platformWindow->setViewport(glWidget);

    const GrowString startPath((programFolder + "/").constData());
    sceneController = new SceneController(platformWindow, &startPath);
    platformWindow->setSceneController(sceneController);
    glWidget->setSceneController(sceneController);
    SceneApplicationManager* application = sceneController->getManagers()->applicationManager;
    if (QCoreApplication* running = QCoreApplication::instance())
        running->installEventFilter(new OpenFileEventFilter(sceneController->getManagers(), this, sceneController));

    setContentsMargins(1, 0, 1, 3);

    // Every number field shows and reads lengths through the application's one converter.
    qnNumberField::unitConverter = SceneApplicationManager::unitConverter;

    // The tool windows in creation order; the slots of windows whose classes are still to
    // come stay null and the application manager skips them.
    toolWindows = new ToolWindowTable;
    toolWindows->toolProperties = createCustomizedDialog(253, false);
    toolWindows->createProperties = createCustomizedDialog(254, false);
    toolWindows->colorSettings = createCustomizedDialog(114, true);
    toolWindows->displaySettings = createCustomizedDialog(117, false);
    toolWindows->generalSettings = createCustomizedDialog(113, false);
    toolWindows->brushEditor =
        (new qnBrushWindow(this, GrowString(commandName(251)), sceneController->getManagers()))->getTarnWindow();
    toolWindows->materialEditor =
        (new qnMaterialsWindow(this, GrowString(commandName(87)), sceneController->getManagers()))->getTarnWindow();
    toolWindows->numericalEditor =
        (new qnNumericalWindow(this, GrowString(commandName(86)), sceneController->getManagers()))->getTarnWindow();
    toolWindows->objectProperties = (new qnObjectPropertiesWindow(this, GrowString(commandName(193)),
                                                                  sceneController->getManagers()))
                                        ->getTarnWindow();
    toolWindows->sceneInfo =
        (new qnSceneInfoWindow(this, GrowString(commandName(118)), sceneController->getManagers()))->getTarnWindow();
    toolWindows->keyboardSettings =
        (new qnShortcutWindow(this, GrowString(commandName(116)), sceneController->getManagers()))->getTarnWindow();
    toolWindows->mouseSettings =
        (new qtMouseWindow(this, GrowString(commandName(217)), sceneController->getManagers()))->getTarnWindow();
    contextHelpWindow = new qnHelpWindow(this, GrowString(commandName(126)), sceneController->getManagers(), 0, GrowString());
    toolWindows->contextHelp = contextHelpWindow->getTarnWindow();
    toolWindows->tutorials = (new qnHelpWindow(this, GrowString(commandName(129)), sceneController->getManagers(), 1,
                                               application->userFolder + "Help/" + "Internal/index.html"))
                                 ->getTarnWindow();
    toolWindows->sceneEditor =
        (new qtObjectWindow(this, GrowString(commandName(252)), sceneController->getManagers()))->getTarnWindow();
    toolWindows->buttonSettings =
        (new qtButtonEditor(this, GrowString(commandName(115)), sceneController->getManagers()))->getTarnWindow();

    // Before the start, so that a freshly seeded preference file is read by it.
    seedTheUserFolder();

    sceneController->setToolWindows(toolWindows);
    sceneController->start();
    platformWindow->loadCursors(application->userFolder);

    QToolBar* toolBar = new QToolBar(this);
    // The name under which the saved window layout finds the toolbar.
    toolBar->setObjectName("mainToolBar");
    addToolBar(toolBar);
    qnCustomMenuBar* menuBar = new qnCustomMenuBar(this);
    toolBar->addWidget(menuBar);
    toolBar->setWindowFlags(Qt::FramelessWindowHint);
    toolBar->setMovable(false);
    toolBar->layout()->setContentsMargins(0, 0, 0, 0);
    // The 41 menus, wired to the menu slots before they hold entries; the ten top menus on
    // the bar; then their entries.
    buildMenus(menuBar);
    platformWindow->setCustomFilesMenu(customPrimitivesMenu);
    enableMenus();

    showStatusLine(statusBar(), "Welcome to Tarn");
    statusBar()->setSizeGripEnabled(false);
    if (seeding.failed())
        showStatusLine(statusBar(), seeding.failure);

    // Exactly one argument: the scene to open.
    if (argc == 2 && argv && argv[1])
        application->openScene(GrowString(argv[1]), true);
}

qtApplicationWindow::~qtApplicationWindow()
{
    allMenus.clear();
    contextMenus.clear();
    // The services and the managers outlive the window, but its widgets go now: nothing
    // may reach them through the progress reporter or the window pointer afterwards.
    if (StatusReporter::applicationWindow == platformWindow)
        StatusReporter::setApplicationWindow(nullptr);
    if (staticApplicationWindow == this)
        staticApplicationWindow = nullptr;
}

void qtApplicationWindow::seedTheUserFolder()
{
    // The user folder keeps the bytes the system gave (HOME need not be valid text).
    const GrowString& userFolder = sceneController->getManagers()->applicationManager->userFolder;
    seeding = seedUserFolder(nativeSeedFolder(programFolder), QByteArray(userFolder.cStr()));
    if (!seeding.consoleLine.isEmpty()) {
        std::printf("%s\n", seeding.consoleLine.toLocal8Bit().constData());
        std::fflush(stdout);
    }
    if (seeding.failed())
        std::fprintf(stderr, "%s\n", seeding.failure.toLocal8Bit().constData());
}

void qtApplicationWindow::paintEvent(QPaintEvent* event)
{
    // The window draws nothing of its own.
    QWidget::paintEvent(event);
}

// The viewport draws only while both its own window and this one are exposed. When this
// one becomes exposed after the viewport's own exposure (the order is the window
// system's), nothing would draw the scene until the next event; so it is drawn then.
void qtApplicationWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    QWindow* handle = windowHandle();
    if (handle && !watchesExposure) {
        handle->installEventFilter(this);
        watchesExposure = true;
    }
}

bool qtApplicationWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
        // After the exposure has been handled, so the window reports itself exposed.
        QTimer::singleShot(0, this, [this] { glWidget->drawNow(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void qtApplicationWindow::closeEvent(QCloseEvent* event)
{
    if (sceneController->requestClose())
        QWidget::closeEvent(event);
    else
        event->ignore();
}

// The meta-object code goes into this object file rather than the library's shared one, so
// only programs that use the main window need its slots.
#include "moc_qtApplicationWindow.cpp"
