#include "QtWindows/qnWindow.h"

#include "QtWindows/qnRowsLayout.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QGridLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>

// ---------------------------------------------------------------- qnWindow

qnWindow::qnWindow(QWidget* parent, GrowString title)
    : QWidget(parent), mainParent(parent), windowTitleText(title)
{
    // The name the window keeps, whatever it shows later: its dock and the saved layout
    // find it by this name.
    setObjectName(title.toQString());
    setVisible(false);
}

qnWindow::~qnWindow()
{
    if (dock)
        dock->forgetWindow();
}

void qnWindow::setTarnWindow(qnWindowTarnWindow* tarnWindow)
{
    adapter = tarnWindow;
}

void qnWindow::showWindow()
{
    setVisible(true);
    openFlag = true;
}

void qnWindow::windowHidden()
{
    openFlag = false;
}

void qnWindow::refresh()
{
    if (dock)
        dock->setWindowTitle(windowTitleText.toQString());
}

void qnWindow::storeWindowState(GrowArray<unsigned char>&) {}

void qnWindow::restoreWindowState(const GrowArray<unsigned char>&) {}

qnWindowTarnWindow* qnWindow::getTarnWindow()
{
    if (!adapter)
        adapter = new qnWindowTarnWindow(this);
    return adapter;
}

QPoint qnWindow::floatingPosition(int position, const QRect& main, const QSize& dock)
{
    int x = main.x(), y = main.y(), W = main.width(), H = main.height();
    int w = dock.width(), h = dock.height();
    if (position == 2)
        return QPoint(x + 20, y + 60);
    if (position == 3)
        return QPoint(x + W - w - 20, y + 60);
    return QPoint((2 * x + W - w) / 2, (2 * y + H - h) / 2);
}

QRect qnWindow::onScreen(const QRect& wanted, const QRect& available)
{
    if (available.isEmpty())
        return wanted;
    QRect r(wanted.topLeft(), wanted.size().boundedTo(available.size()));
    if (r.right() > available.right())
        r.moveRight(available.right());
    if (r.bottom() > available.bottom())
        r.moveBottom(available.bottom());
    if (r.left() < available.left())
        r.moveLeft(available.left());
    if (r.top() < available.top())
        r.moveTop(available.top());
    return r;
}

void qnWindow::rememberPlace(bool floating, Qt::DockWidgetArea area, const QRect& geometry)
{
    placeKnown = true;
    placePreference = TarnWindow::open_position_preference;
    placeFloating = floating;
    if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea || area == Qt::BottomDockWidgetArea)
        placeArea = area;
    placeGeometry = geometry;
}

namespace {

// The available area of the screen the widget is on (the primary one before it is shown).
QRect availableArea(const QWidget* widget)
{
    QScreen* screen = nullptr;
    if (widget)
        screen = QGuiApplication::screenAt(widget->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Step between cascaded floating windows.
const QPoint cascadeStep(28, 28);

} // namespace

void qnWindow::placeFloatingDock(int position)
{
    const QRect available = availableArea(mainParent);
    if (placeKnown && placeFloating && placeGeometry.isValid()) {
        dock->setGeometry(onScreen(placeGeometry, available));
        return;
    }
    // At least the window's own size hint with the dock's title bar: adjustSize alone keeps
    // the dock at its minimum when the window's layout has not run yet.
    dock->adjustSize();
    QSize size = dock->sizeHint().expandedTo(dock->size());
    const QRect mainRect = mainParent ? QRect(mainParent->pos(), mainParent->size()) : QRect();
    QPoint at = floatingPosition(position, mainRect, size);
    // Past every floating dock that already opened at that spot.
    const QList<qnDockWidget*> others =
        mainParent ? mainParent->findChildren<qnDockWidget*>(QString(), Qt::FindDirectChildrenOnly)
                   : QList<qnDockWidget*>();
    for (int tries = 0; tries < others.size(); tries++) {
        bool taken = false;
        for (const qnDockWidget* other : others)
            if (other != dock && other->isVisible() && other->isFloating() &&
                (other->pos() - at).manhattanLength() < cascadeStep.x() / 2)
                taken = true;
        if (!taken)
            break;
        at += cascadeStep;
    }
    dock->setGeometry(onScreen(QRect(at, size), available));
}

bool qnWindow::squeezesDockedWindows(QMainWindow* main, Qt::DockWidgetArea area)
{
    // The dock area gives out its height when the main window's layout runs.
    main->layout()->activate();
    for (const qnDockWidget* other : main->findChildren<qnDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!other->isVisible() || other->isFloating() || main->dockWidgetArea(const_cast<qnDockWidget*>(other)) != area)
            continue;
        // The measure a window opens at: its dock, title bar included, at least as high as
        // the window's size hint.
        const QWidget* content = other->widget();
        if (content && other->height() < content->sizeHint().height())
            return true;
    }
    return false;
}

void qnWindow::open()
{
    showWindow();
    if (!dock)
        dock = new qnDockWidget(mainParent, windowTitleText, this);
    int oldMinimumWidth = dock->minimumWidth();
    int oldMinimumHeight = dock->minimumHeight();
    int position = TarnWindow::open_position_preference;
    QSize preferred = sizeHint();
    // Open at least at the window's preferred size.
    dock->setMinimumHeight(preferred.height());
    dock->setMinimumWidth(preferred.width());

    QMainWindow* main = qobject_cast<QMainWindow*>(mainParent);
    int mainMinimumHeight = mainParent ? mainParent->minimumHeight() : 0;
    int mainHeight = mainParent ? mainParent->height() : 0;
    // Where the window was last: docked on its side or floating at its place.
    if (placeKnown && placePreference != position)
        placeKnown = false;
    if (placeKnown) {
        if (!placeFloating)
            position = placeArea == Qt::RightDockWidgetArea ? 1 : 0;
        else if (position == 0 || position == 1)
            position += 2;
    }
    // A docked window that would not fit opens floating on the same side.
    if (mainMinimumHeight + preferred.height() > mainHeight) {
        if (position == 0)
            position = 2;
        else if (position == 1)
            position = 3;
    }
    // The layout restored from the last run knows the place of a window that was open then.
    const bool restored = !placeKnown && main && main->restoreDockWidget(dock);
    if (restored) {
        openFlag = true;
        if (dock->isFloating())
            dock->setGeometry(onScreen(dock->geometry(), availableArea(mainParent)));
    } else if ((position == 0 || position == 1) && main) {
        main->addDockWidget(position == 0 ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea, dock);
        openFlag = true;
        dock->adjustSize();
    } else {
        if (position == 0 || position == 1)
            position = position + 2;
        if (main)
            main->addDockWidget(Qt::LeftDockWidgetArea, dock);
        dock->setFloating(true);
        openFlag = true;
        placeFloatingDock(position);
    }
    dock->setVisible(true);
    setVisible(true);
    // Docked beside others on its side, it must leave each of them (and itself) the height
    // it needs; otherwise it would squeeze them, and it opens floating on that side instead.
    if (!restored && main && !dock->isFloating() && (position == 0 || position == 1)) {
        const Qt::DockWidgetArea area = main->dockWidgetArea(dock);
        if (squeezesDockedWindows(main, area)) {
            dock->setFloating(true);
            placeFloatingDock(position + 2);
            main->layout()->activate();
        }
    }
    dock->setMinimumWidth(oldMinimumWidth);
    dock->setMinimumHeight(oldMinimumHeight);
}

void qnWindow::close()
{
    if (dock)
        dock->close(); // its closeEvent lets go of this window and runs dockClosed
    else
        windowHidden();
    openFlag = false;
    dock = nullptr;
    setVisible(false);
}

void qnWindow::dockClosed()
{
    windowHidden();
    openFlag = false;
    dock = nullptr;
    setVisible(false);
}

bool qnWindow::isDocked() const
{
    return dock && !dock->isWindow();
}

void qnWindow::setDocked(bool docked)
{
    if (dock)
        dock->setFloating(!docked);
}

qnRowsLayout* qnWindow::createRowsLayout(bool scrollable)
{
    delete layout();
    if (!scrollable)
        return new qnRowsLayout(this, qnRowsLayout::FormMode);
    qnRowsLayout* outer = new qnRowsLayout(this, qnRowsLayout::GridMode);
    QScrollArea* scroll = new QScrollArea(this);
    QWidget* content = new QWidget();
    content->setBackgroundRole(QPalette::Window);
    qnRowsLayout* inner = new qnRowsLayout(content, qnRowsLayout::FormMode);
    scroll->setWidget(content);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    scroll->setWidgetResizable(true);
    outer->addRow(scroll);
    return inner;
}

QGridLayout* qnWindow::createGridLayout(bool scrollable)
{
    delete layout();
    if (!scrollable) {
        QGridLayout* grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        return grid;
    }
    qnRowsLayout* outer = new qnRowsLayout(this, qnRowsLayout::GridMode);
    QScrollArea* scroll = new QScrollArea(this);
    QWidget* content = new QWidget();
    content->setBackgroundRole(QPalette::Window);
    QGridLayout* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(content);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    scroll->setWidgetResizable(true);
    outer->addRow(scroll);
    return grid;
}

// ---------------------------------------------------------------- qnDockWidget

qnDockWidget::qnDockWidget(QWidget* parent, GrowString title, qnWindow* window)
    : QDockWidget(title.toQString(), parent), window(window)
{
    setObjectName(window && !window->objectName().isEmpty() ? window->objectName() : title.toQString());
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(window);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

qnDockWidget::~qnDockWidget()
{
    // Deleted without closing (with the main window): the window still outlives it.
    releaseWindow();
}

void qnDockWidget::forgetWindow()
{
    if (window && widget() == window)
        setWidget(nullptr);
    window = nullptr;
}

void qnDockWidget::releaseWindow()
{
    if (!window)
        return;
    qnWindow* held = window;
    window = nullptr;
    if (widget() == held)
        setWidget(nullptr);
    held->setParent(nullptr);
    if (held->dockWidget() == this)
        held->dockClosed();
}

void qnDockWidget::closeEvent(QCloseEvent* event)
{
    if (window) {
        const QMainWindow* main = qobject_cast<const QMainWindow*>(parentWidget());
        window->rememberPlace(isFloating(), main ? main->dockWidgetArea(this) : Qt::NoDockWidgetArea, geometry());
    }
    setWidget(nullptr);
    releaseWindow();
    event->accept();
}

// ---------------------------------------------------------------- qnWindowTarnWindow

qnWindowTarnWindow::qnWindowTarnWindow(qnWindow* window)
    : window(window)
{
}

qnWindowTarnWindow::~qnWindowTarnWindow() = default;

void qnWindowTarnWindow::open()
{
    if (window)
        window->open();
}

void qnWindowTarnWindow::close()
{
    if (window)
        window->close();
}

void qnWindowTarnWindow::refresh()
{
    if (window)
        window->refresh();
}

bool qnWindowTarnWindow::isOpen() const
{
    return window && window->isOpen();
}

bool qnWindowTarnWindow::isDocked() const
{
    return window && window->isDocked();
}

void qnWindowTarnWindow::setDocked(bool docked)
{
    if (window)
        window->setDocked(docked);
}

GrowString qnWindowTarnWindow::title() const
{
    if (!window)
        return GrowString();
    return window->title();
}

void qnWindowTarnWindow::storeState(GrowArray<unsigned char>& bytes)
{
    if (window)
        window->storeWindowState(bytes);
}

void qnWindowTarnWindow::restoreState(const GrowArray<unsigned char>& bytes)
{
    if (window)
        window->restoreWindowState(bytes);
}

// ---------------------------------------------------------------- text

GrowString growStringFromQString(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    return GrowString(bytes.constData());
}
