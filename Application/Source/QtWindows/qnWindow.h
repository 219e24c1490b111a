#pragma once
// The tool-window base. Every tool window is a plain widget that the main window creates
// hidden at start-up and keeps for the whole run. Opening puts it into a dock widget of
// the main window, docked or floating as the "Open Windows" preference says; closing
// deletes only the dock widget, so the window keeps its contents for the next opening.
// The core reaches a window only through its TarnWindow adapter.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"
#include "Base/TarnWindow.h"

#include <QDockWidget>
#include <QWidget>

class QGridLayout;
class qnRowsLayout;
class qnDockWidget;
class qnWindowTarnWindow;

class qnWindow : public QWidget {
    Q_OBJECT
public:
    qnWindow(QWidget* parent, GrowString title);
    ~qnWindow() override;

    // Stores the adapter; getTarnWindow does this itself, nothing else calls it.
    virtual void setTarnWindow(qnWindowTarnWindow* tarnWindow);
    // Builds the contents on the first opening and loads the values.
    virtual void showWindow();
    // Runs whenever the window closes.
    virtual void windowHidden();
    // Reloads the values; the base keeps the dock title in step with the window title.
    virtual void refresh();
    // Appends state worth keeping across runs (a byte per collapsible section).
    virtual void storeWindowState(GrowArray<unsigned char>& bytes);
    virtual void restoreWindowState(const GrowArray<unsigned char>& bytes);

    qnWindowTarnWindow* getTarnWindow();
    void open();
    void close();
    // The dock widget has closed and let go of this window.
    void dockClosed();
    bool isOpen() const { return openFlag; }
    bool isDocked() const;
    void setDocked(bool docked);
    GrowString title() const { return windowTitleText; }
    void setTitle(GrowString newTitle) { windowTitleText = newTitle; }
    qnDockWidget* dockWidget() const { return dock; }

    // Start the window's contents: rows (form mode) or a grid, optionally inside a scroll
    // area. Any layout the window had is deleted first.
    qnRowsLayout* createRowsLayout(bool scrollable);
    QGridLayout* createGridLayout(bool scrollable);

    // Where a floating dock of size `dock` goes over the main window `main` (position as
    // the "Open Windows" preference, 2 to 4).
    static QPoint floatingPosition(int position, const QRect& main, const QSize& dock);
    // The rectangle moved (and, when larger, shrunk) into the screen's available area.
    static QRect onScreen(const QRect& wanted, const QRect& available);
    // Where the dock was when it closed, for the next opening in this run.
    void rememberPlace(bool floating, Qt::DockWidgetArea area, const QRect& geometry);

private:
    QWidget* mainParent;
    qnWindowTarnWindow* adapter = nullptr; // never freed
    qnDockWidget* dock = nullptr;
    GrowString windowTitleText;
    bool openFlag = false;
    // The place of the last closed dock; unknown until one closed, and forgotten when the
    // "Open Windows" preference has changed since.
    bool placeKnown = false;
    int placePreference = 0;
    bool placeFloating = false;
    Qt::DockWidgetArea placeArea = Qt::LeftDockWidgetArea;
    QRect placeGeometry;

    // A floating dock at its stored place, or at its size hint where the preference puts
    // it, stepped down and right past the floating docks already there.
    void placeFloatingDock(int position);
    // Whether a dock in the area (this one included) is lower than its window's size hint.
    static bool squeezesDockedWindows(QMainWindow* main, Qt::DockWidgetArea area);
};

class qnDockWidget : public QDockWidget {
    Q_OBJECT
public:
    qnDockWidget(QWidget* parent, GrowString title, qnWindow* window);
    ~qnDockWidget() override;

    qnWindow* heldWindow() const { return window; }
    // The window is being deleted: hold it no more.
    void forgetWindow();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Lets the window go before this dock goes, so the window outlives it.
    void releaseWindow();

    qnWindow* window;
};

class qnWindowTarnWindow : public TarnWindow {
public:
    explicit qnWindowTarnWindow(qnWindow* window);
    ~qnWindowTarnWindow() override;

    void open() override;
    void close() override;
    void refresh() override;
    bool isOpen() const override;
    bool isDocked() const override;
    void setDocked(bool docked) override;
    GrowString title() const override;
    void storeState(GrowArray<unsigned char>& bytes) override;
    void restoreState(const GrowArray<unsigned char>& bytes) override;

private:
    qnWindow* window;
};

// The text's UTF-8 bytes up to the first NUL.
GrowString growStringFromQString(const QString& text);
