/*
 * Shows every mouse binding as a combo box of command names and writes each pick straight into the
 * application's binding table. Cells are numbered in the order they are created, and slotOfCell
 * turns that number into a table slot, so creation order, page layout and slot arithmetic must
 * agree. The names in commandList and the ids in entryCommands likewise run in step. The first
 * showing builds the contents; every showing, load or preset choice then refills the cells from
 * the table. Without bindings the cells stay unfilled and picks are ignored.
 */
#include "QtWindows/qtMouseWindow.h"

#include "Base/CommandNames.h"
#include "Managers/InputBindings.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "QtWindows/PresetRow.h"
#include "QtWindows/qnComIDButton.h"
#include "QtWindows/qnComboBox.h"

#include <QComboBox>
#include <QLayout>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTabWidget>

#include <algorithm>

namespace {

// Grid rows 1-8 of a button page: the slot offset inside the button's block.
const int rowOffsets[8] = {0, 1, 3, 2, 6, 4, 5, 7};
// Indexed by grid row minus one. There is no eighth label, since that row is the double click on
// button pages and does not exist for the wheel.
const char* const modifierLabels[7] = {"", "Alt", "Ctrl", "Shift", "Ctrl Shift", "Alt Shift", "Ctrl Alt"};

// One block of eight consecutive slots in the binding table: the tab's title, the button name used
// in row labels, and the slot where the block starts.
struct ButtonPage {
    const char* title;
    const char* button;
    int firstSlot;
};
// The three shown pages, then the two pages of the extra buttons.
const ButtonPage buttonPages[5] = {
    {"Left", "LMB", 0}, {"Middle", "MMB", 8}, {"Right", "RMB", 16}, {"X1", "X1", 42}, {"X2", "X2", 50},
};
// Each wheel direction has seven slots, 28-34 and 35-41, which fill the gap between the Right
// block and X1 at 42. They can share rowOffsets because its first seven values are exactly 0 to 6.
constexpr int wheelUpSlot = 28;
constexpr int wheelDownSlot = 35;

// Row 7 must be caught before modifierLabels is read, as that array ends at 6. Row 0 gives "LMB",
// row 2 "Ctrl LMB".
QString rowLabel(const char* button, int row)
{
    if (row == 7)
        return QStringLiteral("Double Click");
    if (row == 0)
        return QString::fromUtf8(button);
    return QString::fromUtf8(modifierLabels[row]) + ' ' + QString::fromUtf8(button);
}

SceneApplicationManager* applicationOf(SceneManagers* managers)
{
    return managers ? managers->applicationManager : nullptr;
}

} // namespace

// Translates a cell number into an index of mouseBindings, or -1 outside the cells. Callers index
// with the result directly, so there must never be more than cellCount combos.
int qtMouseWindow::slotOfCell(int cell)
{
    if (cell < 0 || cell >= cellCount)
        return -1;
    // Cell 10, for example, is row 2 of the Middle page: 8 + rowOffsets[2] = 8 + 3 = slot 11.
    if (cell < 24)
        return buttonPages[cell / 8].firstSlot + rowOffsets[cell % 8];
    // Cell 28 is the fifth wheel-up row: 28 + rowOffsets[4] = 34, the last slot of that block.
    if (cell < 31)
        return wheelUpSlot + rowOffsets[cell - 24];
    if (cell < 38)
        return wheelDownSlot + rowOffsets[cell - 31];
    // The extra buttons start at cell 38, after 24 button cells and 14 wheel cells. Cell 47 gives
    // page 3 + 1 and row 1, so 50 + 1 = slot 51.
    return buttonPages[3 + (cell - 38) / 8].firstSlot + rowOffsets[(cell - 38) % 8];
}

qtMouseWindow::qtMouseWindow(QWidget* parent, const GrowString& title, SceneManagers* sceneManagers)
    : qnWindow(parent, title), managers(sceneManagers)
{
}

qtMouseWindow::~qtMouseWindow() = default;

// Before the contents exist there is no layout and the default QSize is negative, so the result is
// 270 by 240.
QSize qtMouseWindow::sizeHint() const
{
    // At least what the pages need now that the cells fit their longest entry.
    const QSize least = layout() ? layout()->sizeHint() : QSize();
    return QSize(std::max(270, least.width()), std::max(240, least.height()));
}

// Building waits for the first showing. The refill is done every time, because the bindings may
// have changed while the window was hidden.
void qtMouseWindow::showWindow()
{
    if (!contentsBuilt)
        buildContents();
    fillFromBindings();
}

void qtMouseWindow::windowHidden() {}

// Every line added to commandList needs its partner in entryCommands, since a combo's index is
// used directly to look up the id. Blank lines and headings carry -1, so picking one of them
// stores -1 in the binding.
void qtMouseWindow::buildCommandList()
{
    commandList.clear();
    entryCommands.clear();
    // The general commands by character code, with the mouse-only ones above them, highest
    // id first: the same order as the names, with each name's command beside it.
    const GrowArray<int> general = sortedCommandIds(false);
    commandList << QString() << QStringLiteral("   - mouse-only functions - ");
    entryCommands.append(-1);
    entryCommands.append(-1);
    // Ids in this range whose name is empty are left out of the list.
    for (int id = 9016; id >= 9000; id--)
        if (commandName(id)[0]) {
            commandList << QString::fromUtf8(commandName(id));
            entryCommands.append(id);
        }
    commandList << QString() << QStringLiteral("   - general functions - ");
    entryCommands.append(-1);
    entryCommands.append(-1);
    for (int id : general) {
        commandList << QString::fromUtf8(commandName(id));
        entryCommands.append(id);
    }
}

// The grid is appended to pageLayouts, so pages must be added in the order of their index in the
// pages array. A page that is not shown gets no tab and is a hidden child of the window, yet its
// cells are filled like the others. tabs must exist beforehand.
QWidget* qtMouseWindow::addPage(const char* title, bool shown)
{
    QWidget* page = new QWidget(shown ? static_cast<QWidget*>(tabs) : this);
    QGridLayout* grid = new QGridLayout(page);
    pageLayouts.append(grid);
    if (shown)
        tabs->addTab(page, QString::fromUtf8(title));
    else
        page->hide();
    return page;
}

// Runs once, and its order counts: command list, pages, all cells, first fill, then layout and
// signals.
void qtMouseWindow::buildContents()
{
    buildCommandList();
    QGridLayout* windowGrid = new QGridLayout(this);
    windowGrid->setContentsMargins(0, 0, 0, 0);
    tabs = new QTabWidget(this);
    SceneApplicationManager* application = applicationOf(managers);
    bindings = application ? application->inputBindings() : nullptr;

    QWidget* pages[6];
    for (int p = 0; p < 3; p++)
        pages[p] = addPage(buttonPages[p].title, true);
    pages[3] = addPage("Scroll", true);
    pages[4] = addPage(buttonPages[3].title, false);
    pages[5] = addPage(buttonPages[4].title, false);

    // Cells in slot order of the list: pages 0-2 rows 1-8, wheel up 1-7, wheel down 1-7,
    // then the hidden pages.
    entryModel = new QStringListModel(commandList, this);
    // Every cell is wide enough for the longest entry, so none is shown cut ("Zoom Viev");
    // the entries are measured once here, not for every cell's size hint.
    int widestEntry = 0;
    for (const QString& entry : commandList)
        widestEntry = std::max(widestEntry, fontMetrics().horizontalAdvance(entry));
    // Raised by the first cell and then reused for all of them, through the lambda's capture by
    // reference.
    int cellWidth = 40;
    // Appending to cellCombos gives the cell its number, so the loops below must create cells in
    // the order slotOfCell expects. All combos share one model, so the entries are stored once.
    auto makeCell = [&](QWidget* page) {
        QComboBox* combo = new QComboBox(page);
        combo->setModel(entryModel);
        // The cells take the column's width (they have a minimum width of their own):
        // measuring every entry for each cell's size hint was most of the window's first
        // opening.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setFrame(true);
        combo->setFixedHeight(18);
        // The style is asked only for the first cell how wide a combo must be for the widest text
        // plus its frame and arrow.
        if (cellCombos.count == 0) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.frame = true;
            cellWidth = std::max(cellWidth, combo->style()
                                                ->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                                   QSize(widestEntry, combo->fontMetrics().height()),
                                                                   combo)
                                                .width());
        }
        combo->setMinimumWidth(cellWidth);
        cellCombos.append(combo);
        return combo;
    };
    for (int p = 0; p < 3; p++)
        for (int r = 0; r < 8; r++)
            makeCell(pages[p]);
    for (int r = 0; r < 14; r++)
        makeCell(pages[3]);
    for (int p = 4; p < 6; p++)
        for (int r = 0; r < 8; r++)
            makeCell(pages[p]);
    fillFromBindings();

    // Places eight existing cells beside their labels, starting at grid row 1. firstCell must be
    // the page's first number in cellCombos: 0, 8 and 16 for the shown pages, 38 and 46 for the
    // hidden ones.
    auto buttonRows = [&](int page, int firstCell, const char* button) {
        for (int r = 0; r < 8; r++) {
            pageLayouts[page]->addWidget(new QLabel(rowLabel(button, r), pages[page]), r + 1, 0, Qt::AlignRight);
            pageLayouts[page]->addWidget(cellCombos[firstCell + r], r + 1, 1);
        }
    };
    for (int p = 0; p < 3; p++)
        buttonRows(p, p * 8, buttonPages[p].button);
    QGridLayout* scroll = pageLayouts[3];
    scroll->addWidget(new QLabel(QString(), pages[3]), 0, 0);
    scroll->addWidget(new QLabel(QStringLiteral("  Wheel Up"), pages[3]), 0, 1);
    scroll->addWidget(new QLabel(QStringLiteral("  Wheel Down"), pages[3]), 0, 2);
    // Both wheel directions share a row label: row r shows cell 24 + r for up and 31 + r for down.
    for (int r = 0; r < 7; r++) {
        const QString label = r == 0 ? QStringLiteral("  -  ") : QString::fromUtf8(modifierLabels[r]);
        scroll->addWidget(new QLabel(label, pages[3]), r + 1, 0, Qt::AlignRight);
        scroll->addWidget(cellCombos[24 + r], r + 1, 1);
        scroll->addWidget(cellCombos[31 + r], r + 1, 2);
    }
    buttonRows(4, 38, buttonPages[3].button);
    buttonRows(5, 46, buttonPages[4].button);

    presets = new PresetRow(this, &presetListIndex);
    presetList = presets->presetList;
    auto plainClick = static_cast<void (QAbstractButton::*)(bool)>(&QAbstractButton::clicked);
    connect(presets->loadButton, plainClick, this, &qtMouseWindow::onLoadButton);
    connect(presets->saveButton, plainClick, this, &qtMouseWindow::onSaveButton);
    // activated is emitted for a user's choice only, so refilling the list from code does not load
    // a preset.
    connect(presetList, static_cast<void (QComboBox::*)(int)>(&QComboBox::activated), this,
            &qtMouseWindow::onPresetChoice);
    windowGrid->addWidget(tabs, 1, 0);
    windowGrid->addWidget(presets, 2, 0);

    // The rows keep their height and stand at the top.
    for (QGridLayout* grid : pageLayouts) {
        grid->setColumnStretch(1, 100);
        // Rows 1-8 hold cells at most; the empty row 9 takes all spare height.
        grid->setRowStretch(9, 100);
        grid->setRowMinimumHeight(9, 0);
    }
    scroll->setColumnStretch(2, 100);
    scroll->setRowMinimumHeight(0, 16);

    fillPresetList();
    for (QComboBox* combo : cellCombos)
        connect(combo, static_cast<void (QComboBox::*)(int)>(&QComboBox::activated), this,
                &qtMouseWindow::onValueChanged);
    contentsBuilt = true;
}

// Selects in each cell the entry whose text is the name of the bound command. When the list has no
// such name, findText gives -1 and the cell shows nothing, but the binding itself keeps its id.
void qtMouseWindow::fillFromBindings()
{
    if (!bindings)
        return;
    for (int cell = 0; cell < cellCombos.count; cell++) {
        QComboBox* combo = cellCombos[cell];
        const QString name = QString::fromUtf8(commandName(bindings->mouseBindings[slotOfCell(cell)]));
        QSignalBlocker quiet(combo);
        combo->setCurrentIndex(combo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
}

void qtMouseWindow::onAction(QAction*) {}

void qtMouseWindow::onValueChanged()
{
    // Only the picked cell is written: the others of its page may hold ids the list does
    // not offer (306-308, ids from a file), which a rewrite of the page would lose.
    QComboBox* changed = qobject_cast<QComboBox*>(sender());
    if (!bindings || !changed)
        return;
    for (int cell = 0; cell < cellCombos.count; cell++) {
        if (cellCombos[cell] != changed)
            continue;
        // An index of -1 means no entry is selected, and nothing is written then.
        const int entry = changed->currentIndex();
        if (entry >= 0 && entry < entryCommands.count)
            bindings->mouseBindings[slotOfCell(cell)] = entryCommands[entry];
        return;
    }
}

GrowString qtMouseWindow::presetFolder() const
{
    return PresetRow::presetFolder(applicationOf(managers), title());
}

// Does nothing until buildContents has created the preset row.
void qtMouseWindow::fillPresetList()
{
    if (presets)
        presets->fill(presetFolder());
}

// Choice 0 is ignored. An empty path from askForPreset means there is nothing to load; the cells
// and the preset list are refreshed in either case.
void qtMouseWindow::onPresetChoice(int choice)
{
    if (!presets || choice == 0)
        return;
    SceneApplicationManager* application = applicationOf(managers);
    const GrowString path = presets->askForPreset(choice, presetFolder(), application);
    if (!path.isEmpty())
        application->loadMouseSettingsFile(path);
    fillFromBindings();
    fillPresetList();
}

// Loading changes the table behind the cells, so they have to be filled again to show it.
void qtMouseWindow::onLoadButton()
{
    if (SceneApplicationManager* application = applicationOf(managers))
        application->loadMouseSettings();
    fillFromBindings();
}

// The preset list is read anew afterwards, so that it matches the folder after saving.
void qtMouseWindow::onSaveButton()
{
    if (SceneApplicationManager* application = applicationOf(managers))
        application->saveMouseSettings();
    fillPresetList();
}
