#pragma once
// The core's handle on a tool window. The core never calls the widget toolkit: it opens,
// closes, refreshes and queries its windows only through this interface, which the
// interface layer implements for each tool window. The default bodies do nothing and
// answer false or an empty title, so the core runs against a user interface that shows
// nothing.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"

class TarnWindow {
public:
    TarnWindow() = default;
    TarnWindow(const TarnWindow&) = delete;
    TarnWindow& operator=(const TarnWindow&) = delete;
    // Windows are deleted through a base pointer.
    virtual ~TarnWindow();

    // Shows the window (a window never shown before is created now).
    virtual void open();
    // Hides the window; on the main window it closes the application.
    virtual void close();
    // Re-reads what the window shows from the scene.
    virtual void refresh();
    virtual bool isOpen() const;
    virtual bool isDocked() const;
    // True docks the window in the main window, false makes it float.
    virtual void setDocked(bool docked);
    // The stored layout names open windows by their title.
    virtual GrowString title() const;
    // Appends the window's own layout state: a byte per collapsible section.
    virtual void storeState(GrowArray<unsigned char>& bytes);
    // Applies bytes in the order storeState appended them.
    virtual void restoreState(const GrowArray<unsigned char>& bytes);

    // Where a tool window opens: 0 docked left, 1 docked right, 2 floating left,
    // 3 floating right, any other value floating centre.
    static int open_position_preference;
};
