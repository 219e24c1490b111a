#pragma once
// A tool window for tests of the window frame: it builds its contents on its first
// showing (counted), counts its closings, prefers a size given at construction, and keeps
// two state bytes.
#include "QtWindows/qnWindow.h"

#include <QLabel>
#include <QSize>

class TestToolWindow : public qnWindow {
public:
    TestToolWindow(QWidget* parent, const char* title, QSize preferred)
        : qnWindow(parent, title), preferred(preferred)
    {
    }

    QSize sizeHint() const override { return preferred; }

    void showWindow() override
    {
        if (!contents) {
            contents = new QLabel(QStringLiteral("Contents"), this);
            builds++;
        }
    }
    void windowHidden() override
    {
        hiddenCalls++;
        qnWindow::windowHidden();
    }
    void storeWindowState(GrowArray<unsigned char>& bytes) override
    {
        bytes.append(7);
        bytes.append(9);
    }
    void restoreWindowState(const GrowArray<unsigned char>& bytes) override { restored = bytes; }

    QSize preferred;
    QLabel* contents = nullptr;
    int builds = 0;
    int hiddenCalls = 0;
    GrowArray<unsigned char> restored;
};
