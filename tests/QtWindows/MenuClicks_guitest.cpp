// The menu bar and the viewport's right-click menu of the running main window, driven
// through the window system's input path (the one that closes a popup on an outside
// press and replays that press): every click on a title opens or closes its menu as a
// desktop menu bar does, and Escape closes a menu and the right-click menu.
#include "QtWindows/qtApplicationWindow.h"

#include "QtWindows/MenuTree.h"
#include "QtWindows/qnCustomMenu.h"
#include "QtWindows/qnCustomMenuBar.h"
#include "QtWindows/qtTarnGLWidget.h"
#include "support/FreshHomeWindow.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class MenuClicks : public ShownFreshHomeWindowTest {
protected:
    void TearDown() override
    {
        if (window)
            for (qnCustomMenu* menu : window->allMenus)
                menu->hide();
        ShownFreshHomeWindowTest::TearDown();
    }

    qnCustomMenuBar* bar() const { return window->findChild<qnCustomMenuBar*>(); }

    qnCustomMenuBarItem* title(const QString& text) const
    {
        for (qnCustomMenuBarItem* item : bar()->items)
            if (item->label->text() == text)
                return item;
        return nullptr;
    }

    // A press and release on the title, delivered as the window system delivers them: to
    // the open popup while one is open, else to the main window.
    void clickTitle(qnCustomMenuBarItem* item)
    {
        const QPoint at = item->mapTo(window.get(), item->rect().center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }

    // Escape as the window system delivers it: to the open popup while one is open.
    void escape()
    {
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        QApplication::processEvents();
    }

    static bool anyPopupOpen() { return QApplication::activePopupWidget() != nullptr; }
};

} // namespace

TEST_F(MenuClicks, EachClickOnATitleOpensOrClosesItsMenu)
{
    qnCustomMenuBarItem* file = title("File");
    qnCustomMenuBarItem* edit = title("Edit");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(edit, nullptr);
    // Open, closed by its title, open again and closed, each at one click; then another
    // title, closed the same way.
    const struct {
        qnCustomMenuBarItem* clicked;
        qnCustomMenuBarItem* openAfter;
    } steps[] = {{file, file}, {file, nullptr}, {file, file}, {file, nullptr},
                 {edit, edit}, {edit, nullptr}, {file, file}, {file, nullptr}};
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(step++);
        clickTitle(s.clicked);
        EXPECT_EQ(file->menu->isVisible(), s.openAfter == file);
        EXPECT_EQ(edit->menu->isVisible(), s.openAfter == edit);
        EXPECT_EQ(anyPopupOpen(), s.openAfter != nullptr);
    }
}

TEST_F(MenuClicks, EscapeClosesAMenuOfTheBarAndTheRightClickMenu)
{
    qnCustomMenuBarItem* file = title("File");
    ASSERT_NE(file, nullptr);
    clickTitle(file);
    ASSERT_TRUE(file->menu->isVisible());
    escape();
    EXPECT_FALSE(file->menu->isVisible());
    EXPECT_FALSE(anyPopupOpen());
    // The bar is idle again: the next click opens.
    clickTitle(file);
    EXPECT_TRUE(file->menu->isVisible());
    escape();
    EXPECT_FALSE(file->menu->isVisible());

    window->showContextMenu();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    escape();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(anyPopupOpen());
}
