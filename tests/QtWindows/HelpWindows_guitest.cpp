// The context help and tutorials windows on the running main window: help follows the
// pointer through the menus while the window is open, and the tutorials browse the local
// help pages of the user folder and nothing else.
#include "Base/CommandNames.h"
#include "Base/TarnColors.h"
#include "Managers/SceneApplicationManager.h"
#include "QtWindows/qnComIDButton.h"
#include "QtWindows/qnHelpWindow.h"
#include "QtWindows/qtTarnApplicationWindow.h"
#include "support/FreshHomeWindow.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// The seed's help pages come with the seed.
class HelpWindows : public SeededHomeWindowTest {
protected:
    void SetUp() override
    {
        SeededHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(showExposed(1000, 800));
        std::memcpy(savedText, TarnColors::baseTextUI, sizeof savedText);
    }
    void TearDown() override
    {
        std::memcpy(TarnColors::baseTextUI, savedText, sizeof savedText);
        SeededHomeWindowTest::TearDown();
    }

    qnHelpWindow* help(const char* name) { return window->findChild<qnHelpWindow*>(QString::fromUtf8(name)); }

    // Moves the pointer onto the menu's line of the command, as a user would. A move sent
    // before the new popup is on screen is dropped by the window system, so the popup is
    // waited for; with a help window that follows, the move is made again (a pixel apart)
    // until the help shows the command, as a user's pointer keeps moving (up to 20 s: on a
    // loaded machine the window system has taken over 5 s to deliver the moves).
    void hover(int menuRef, int commandId, qnHelpWindow* follows = nullptr)
    {
        qnCustomMenu* menu = window->allMenus[menuRef];
        if (!menu->isVisible())
            menu->popupAt(window->mapToGlobal(QPoint(40, 40)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        for (const MenuCell& cell : menu->cells) {
            qnMenuAction* action = qobject_cast<qnMenuAction*>(cell.action);
            if (action && action->commandId == commandId && cell.kind == MenuCell::Label) {
                const QPoint at = cell.rect.center();
                QTest::mouseMove(menu, at);
                for (int tries = 0; follows && follows->shownCommand() != commandId && tries < 400; tries++) {
                    QTest::qWait(50);
                    QTest::mouseMove(menu, at + QPoint(tries % 2 ? 0 : 1, 0));
                }
                return;
            }
        }
        FAIL() << "no line for " << commandId;
    }
    QString shownText(qnHelpWindow* w) { return w->textBrowser()->toPlainText(); }
    QString title(qnHelpWindow* w) { return w->textBrowser()->documentTitle(); }
    // Clicks the page's link whose text begins so, where it is drawn.
    void clickLink(qnHelpWindow* w, const QString& linkText)
    {
        QTextBrowser* browser = w->textBrowser();
        QTextCursor found = browser->document()->find(linkText);
        ASSERT_FALSE(found.isNull()) << linkText.toStdString();
        QTextCursor inside(browser->document());
        inside.setPosition(found.selectionStart() + 1);
        browser->ensureCursorVisible();
        browser->setTextCursor(inside);
        browser->ensureCursorVisible();
        const QPoint at = browser->cursorRect(inside).center();
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    unsigned char savedText[4];
};

TEST_F(HelpWindows, ContextHelpFollowsTheMenusOnlyWhileOpen)
{
    choose(126);
    qnHelpWindow* context = help("Context Help");
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->isOpen());
    EXPECT_TRUE(context->isDocked());
    EXPECT_TRUE(context->isBuilt());
    EXPECT_EQ(context->sizeHint(), QSize(188, 180));
    // Nothing used yet: it opens on its own help, which says what it shows.
    EXPECT_EQ(shownText(context), QString("Context Help\n") + commandDescription(126));

    hover(EditMenu, 10, context);
    EXPECT_EQ(context->shownCommand(), 10);
    EXPECT_EQ(shownText(context), QString("Delete\n") + commandDescription(10));
    const QTextBlock first = context->textBrowser()->document()->firstBlock();
    ASSERT_FALSE(first.begin().atEnd());
    EXPECT_EQ(first.begin().fragment().text(), QStringLiteral("Delete"));
    EXPECT_GE(first.begin().fragment().charFormat().fontWeight(), QFont::Bold);

    // Ids beyond the commands leave the help; the core's command help reaches the window.
    context->showCommandHelp(100124);
    EXPECT_EQ(context->shownCommand(), 10);
    window->platformWindow->showCommandHelp(14);
    EXPECT_EQ(shownText(context), QString("Select All\n") + commandDescription(14));

    window->allMenus[EditMenu]->closeChain(true);
    context->close();
    ASSERT_FALSE(context->isOpen());
    hover(EditMenu, 10);
    EXPECT_EQ(context->shownCommand(), 14);
    EXPECT_TRUE(shownText(context).startsWith("Select All"));
    window->allMenus[EditMenu]->closeChain(true);

    // Reopened, it still shows the last help; the next hover of another command shows it.
    choose(126);
    EXPECT_TRUE(shownText(context).startsWith("Select All"));
    hover(EditMenu, 68, context);
    EXPECT_EQ(shownText(context), QString("Undo\n") + commandDescription(68));
    window->allMenus[EditMenu]->closeChain(true);
}

TEST_F(HelpWindows, TutorialsBrowseTheLocalPagesOnly)
{
    if (builtProgramFolder().isEmpty())
        GTEST_SKIP() << "the program's data are not part of this build";
    choose(129);
    qnHelpWindow* tutorials = help("Tutorials");
    ASSERT_NE(tutorials, nullptr);
    ASSERT_TRUE(tutorials->isOpen());
    EXPECT_EQ(tutorials->currentFileName(), GrowString("index.html"));
    EXPECT_EQ(title(tutorials), QStringLiteral("Tarn Help"));
    QList<qnComIDButton*> buttons = tutorials->findChildren<qnComIDButton*>();
    ASSERT_EQ(buttons.size(), 3);

    clickLink(tutorials, "Working with shapes");
    EXPECT_EQ(title(tutorials), QStringLiteral("Working with shapes"));
    qnComIDButton* back = nullptr;
    qnComIDButton* home = nullptr;
    for (qnComIDButton* b : buttons) {
        if (b->text() == "<")
            back = b;
        if (b->text() == "Home")
            home = b;
    }
    ASSERT_NE(back, nullptr);
    ASSERT_NE(home, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(title(tutorials), QStringLiteral("Tarn Help"));

    // A web address, a path out of the help folder, a folder and a page too large for the
    // window each leave the shown page.
    const QString folder = QDir::cleanPath(managers->applicationManager->userFolder.toQString() + "Help/Internal");
    QFile big(folder + "/big.html");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(20 * 1024 * 1024));
    big.close();
    clickLink(tutorials, "www.example.org");
    for (const char* link : {"https://www.example.org/tarn/", "www.example.org", "mailto:someone@example.org",
                             "ftp://example.org/a.html", "../../../etc/passwd", "../Internal", "big.html",
                             "missing.html"})
        tutorials->anchorClickedSlot(QUrl(QString::fromUtf8(link)));
    EXPECT_EQ(title(tutorials), QStringLiteral("Tarn Help"));

    tutorials->anchorClickedSlot(QUrl("basics.html"));
    EXPECT_EQ(title(tutorials), QStringLiteral("Working with shapes"));
    QTest::mouseClick(home, Qt::LeftButton);
    EXPECT_EQ(title(tutorials), QStringLiteral("Tarn Help"));

    // A web address as the start page is not loaded.
    tutorials->openPage(GrowString("http://www.example.org/index.html"));
    EXPECT_EQ(title(tutorials), QStringLiteral("Tarn Help"));
    tutorials->openPage(GrowString("www.example.org/index.html"));
    EXPECT_EQ(title(tutorials), QStringLiteral("Tarn Help"));
}

TEST_F(HelpWindows, LinksTakeTheBaseTextColourAtTheNextRefresh)
{
    if (builtProgramFolder().isEmpty())
        GTEST_SKIP() << "the program's data are not part of this build";
    choose(129);
    qnHelpWindow* tutorials = help("Tutorials");
    ASSERT_NE(tutorials, nullptr);
    auto linkColour = [&] {
        QTextDocument* doc = tutorials->textBrowser()->document();
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor())
                    return it.fragment().charFormat().foreground().color().name();
        return QString();
    };
    const unsigned char red[4] = {255, 0, 0, 255};
    std::memcpy(TarnColors::baseTextUI, red, sizeof red);
    tutorials->refresh();
    EXPECT_EQ(linkColour(), QStringLiteral("#ff0000"));
    const unsigned char green[4] = {0, 200, 0, 255};
    std::memcpy(TarnColors::baseTextUI, green, sizeof green);
    tutorials->refresh();
    EXPECT_EQ(linkColour(), QStringLiteral("#00c800"));
}

} // namespace

// Every menu path the seeded help pages name in bold ("Editors/Options > Scene Info") is a
// top menu of the window holding an entry of that name, and every bold single name that
// looks like a menu ("the Modify menu") is a top menu: a new user follows them as written.
TEST_F(HelpWindows, EveryMenuTheSeededHelpNamesIsInTheWindow)
{
    if (builtProgramFolder().isEmpty())
        GTEST_SKIP() << "the program's data are not part of this build";
    const QString folder = QDir::cleanPath(managers->applicationManager->userFolder.toQString() + "Help/Internal");
    const QStringList pages = QDir(folder).entryList({"*.html"}, QDir::Files);
    ASSERT_FALSE(pages.isEmpty());
    // The top menus' titles and, for each, the texts of its entries.
    QMap<QString, QStringList> entries;
    for (int ref = FileMenu; ref <= HelpMenu; ref++) {
        qnCustomMenu* menu = window->allMenus[ref];
        ASSERT_NE(menu, nullptr);
        QStringList texts;
        for (QAction* action : menu->actionList()) {
            QString text = action->text();
            if (text.endsWith("..."))
                text.chop(3);
            texts << text;
        }
        entries[menu->title.toQString()] = texts;
    }
    ASSERT_TRUE(entries.contains("Editors/Options")) << entries.keys().join(", ").toStdString();
    const QRegularExpression bold("<b>([^<]+)</b>\\s*(menu)?");
    int paths = 0;
    for (const QString& page : pages) {
        QFile file(folder + "/" + page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        for (auto it = bold.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QStringList parts = m.captured(1).replace("&gt;", ">").split(" > ");
            SCOPED_TRACE((page + ": " + m.captured(0)).toStdString());
            if (parts.size() == 2) {
                paths++;
                ASSERT_TRUE(entries.contains(parts[0]));
                EXPECT_TRUE(entries[parts[0]].contains(parts[1]));
            } else if (!m.captured(2).isEmpty()) {
                EXPECT_TRUE(entries.contains(parts[0]));
            }
        }
    }
    EXPECT_GT(paths, 0);
}
