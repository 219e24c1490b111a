// Feeds arbitrary bytes to the main window's layout restore, as they would come from a
// damaged or hostile "windowdata.dat": it must never crash, hang or allocate without
// bound, and bytes it refuses must leave the layout exactly as it was. The window has the
// toolbar and two dock windows that the seeds (saveState output) name.
#include "QtWindows/LayoutStateCheck.h"
#include "QtWindows/qtTarnApplicationWindow.h"

#include <QApplication>
#include <QByteArray>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct LayoutWindow {
    LayoutWindow() : services(&window)
    {
        QToolBar* toolBar = new QToolBar(&window);
        toolBar->setObjectName("mainToolBar");
        toolBar->addWidget(new QLabel("File"));
        window.addToolBar(toolBar);
        window.setCentralWidget(new QLabel("viewport"));
        const char* names[] = {"Tool Properties", "Scene Info"};
        const Qt::DockWidgetArea areas[] = {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea};
        for (int i = 0; i < 2; i++) {
            QDockWidget* dock = new QDockWidget(names[i], &window);
            dock->setObjectName(names[i]);
            dock->setWidget(new QLabel(names[i]));
            window.addDockWidget(areas[i], dock);
        }
        window.resize(800, 600);
        window.show();
        original = window.saveState(0);
    }

    QMainWindow window;
    qtTarnApplicationWindow services;
    QByteArray original;
};

LayoutWindow& layoutWindow()
{
    static int argc = 1;
    static char name[] = "layoutstate_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    static LayoutWindow* window = new LayoutWindow;
    (void)application;
    return *window;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(2 * qtTarnApplicationWindow::maxLayoutStateBytes))
        return 0;
    LayoutWindow& w = layoutWindow();
    const char* bytes = reinterpret_cast<const char*>(data);
    const int length = int(size);
    const QByteArray before = w.window.saveState(0);
    w.services.restoreLayoutState(bytes, length);
    const bool refused = length == 0 || length > qtTarnApplicationWindow::maxLayoutStateBytes ||
                         !isReadableLayoutState(QByteArray::fromRawData(bytes, length), 0);
    if (refused && w.window.saveState(0) != before)
        std::abort();
    // Every input starts from the same layout.
    w.window.restoreState(w.original, 0);
    QCoreApplication::processEvents();
    return 0;
}
