// Text the running main window shows whole: every line of every menu and context popup is
// as wide as the style asks for its text (a sub-menu's title too), every text button of the
// tool windows has room for its label, the Mouse Settings cells for their entries, and the
// About box keeps its longest line on the screen.
#include "QtWindows/qtApplicationWindow.h"

#include "QtWindows/MenuTree.h"
#include "QtWindows/qnComIDButton.h"
#include "QtWindows/qnCustomMenu.h"
#include "QtWindows/qnMenuAction.h"
#include "support/FreshHomeWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CutText : public ShownFreshHomeWindowTest {};

} // namespace

// A line shows its whole text when it draws the same as in a much wider menu: a cut text
// ("Orient M...ipulator") draws differently where the cut is. The compared part is the
// line left of the shortcut column and the sub-menu arrow, which move when it widens, and
// inside the menu's frame.
TEST_F(CutText, EveryMenuLineDrawsItsWholeText)
{
    int lines = 0, submenuLines = 0;
    for (int ref = 0; ref < MenuCount; ref++) {
        qnCustomMenu* menu = window->allMenus[ref];
        ASSERT_NE(menu, nullptr);
        menu->popupAt(window->mapToGlobal(QPoint(40, 40)));
        std::vector<QRect> parts;
        std::vector<QImage> drawn;
        std::vector<std::string> texts;
        for (const MenuCell& cell : menu->cells) {
            QString text;
            if (cell.kind == MenuCell::Label && cell.action)
                text = cell.action->text();
            else if (cell.kind == MenuCell::SubmenuLabel && cell.submenu)
                text = cell.submenu->title.toQString();
            else
                continue;
            submenuLines += cell.kind == MenuCell::SubmenuLabel;
            // Inside the menu's one-pixel frame, which runs under the last line.
            const QRect part(1, cell.rect.y() + 1, cell.rect.width() - menu->shortcutWidth - 25, cell.rect.height() - 2);
            parts.push_back(part);
            drawn.push_back(menu->grab(part).toImage());
            texts.push_back(menu->title.cStr() + std::string(" > ") + text.toStdString());
        }
        // Owned by the menu, which keeps every action it was given.
        menu->addAction(new qnMenuAction(150, std::string(300, 'W').c_str(), menu), nullptr);
        ASSERT_GT(menu->width(), 1000);
        for (size_t i = 0; i < parts.size(); i++) {
            lines++;
            EXPECT_EQ(menu->grab(parts[i]).toImage(), drawn[i]) << texts[i];
        }
        menu->removeItemsWithId(150);
        menu->setVisible(false);
    }
    EXPECT_GT(lines, 100);
    EXPECT_GT(submenuLines, 0);
}

TEST_F(CutText, ToolWindowButtonsAndMouseSettingsCellsShowTheirWholeText)
{
    // Brush Editor, Mouse Settings, Material Editor, Button Settings, Keyboard Settings,
    // Scene Editor.
    for (int command : {251, 217, 87, 115, 116, 252})
        choose(command);
    waitUntil([] { return false; }, 200);
    int buttons = 0, cells = 0;
    for (qnComIDButton* button : window->findChildren<qnComIDButton*>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        buttons++;
        SCOPED_TRACE(button->text().toStdString());
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), contents.width());
    }
    for (QComboBox* combo : window->findChildren<QComboBox*>()) {
        if (!combo->isVisible() || combo->count() < 20)
            continue; // the Mouse Settings cells list every command
        cells++;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.frame = combo->hasFrame();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        SCOPED_TRACE(combo->currentText().toStdString());
        EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->currentText()), field.width());
    }
    EXPECT_GT(buttons, 5);
    EXPECT_GT(cells, 0);
}

TEST_F(CutText, TheAboutBoxKeepsEveryLineOnTheScreen)
{
    int boxes = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        boxes++;
        const QRect screen = modal->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(modal->frameGeometry())) << modal->frameGeometry().width();
        for (QLabel* label : modal->findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue;
            // Every word fits the label, and the label is tall enough for all its lines.
            for (const QString& word : label->text().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
                EXPECT_LE(label->fontMetrics().horizontalAdvance(word), label->contentsRect().width())
                    << word.toStdString();
            if (label->wordWrap())
                EXPECT_LE(label->heightForWidth(label->contentsRect().width()), label->contentsRect().height());
            else
                EXPECT_LE(label->fontMetrics().size(0, label->text()).width(), label->contentsRect().width());
            const QRect onScreen(label->mapToGlobal(QPoint(0, 0)), label->size());
            EXPECT_TRUE(screen.contains(onScreen));
        }
        for (qnComIDButton* button : modal->findChildren<qnComIDButton*>())
            button->click();
    });
    poll.start(50);
    trigger(HelpMenu, 100008);
    poll.stop();
    EXPECT_EQ(boxes, 1);
}
