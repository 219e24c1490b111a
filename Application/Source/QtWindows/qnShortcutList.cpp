/*
 * Keeps each command's key beside its name and composes the row text from both, while the list
 * passes its key presses on as a signal.
 */
#include "QtWindows/qnShortcutList.h"

#include "QtWindows/ShortcutKeys.h"

#include <QKeyEvent>

qnShortcutList::qnShortcutList(QWidget* parent) : QListWidget(parent) {}

void qnShortcutList::keyPressEvent(QKeyEvent* event)
{
    // Qt owns the event, so a receiver must use it during the call and not keep the pointer.
    emit keyPressed(event);
}

qnShortcutItem::qnShortcutItem(const QString& itemName, int commandId, QListWidget* list, int type)
    : QListWidgetItem(QString(), list, type), command(commandId), sortKey(itemName), name(itemName)
{
    setText(name);
}

qnShortcutItem::~qnShortcutItem() = default;

void qnShortcutItem::clearKey()
{
    // -1 is the mark for "no key" that updateText tests.
    keyCode = -1;
    modifiers = 0;
    setText(name);
}

void qnShortcutItem::updateText()
{
    if (keyCode == -1)
        setText(name);
    else
        setText(name + QStringLiteral("    <") + shortcutKeyText(keyCode, modifiers) + QStringLiteral(">"));
}

// Compares the names, not the shown text, so assigning a key does not move a row.
bool qnShortcutItem::operator<(const QListWidgetItem& other) const
{
    // Every item of the list is a row of this kind; anything else falls back to the text.
    if (const qnShortcutItem* row = dynamic_cast<const qnShortcutItem*>(&other))
        return sortKey < row->sortKey;
    return QListWidgetItem::operator<(other);
}
