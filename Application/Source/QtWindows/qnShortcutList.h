#pragma once
// The rows of the keyboard settings window: one item per command, showing its name and,
// when it has one, its key in angle brackets. The list hands every key pressed in it to
// the window instead of moving between rows, so a key over a row always means "bind it".

#include <QListWidget>
#include <QListWidgetItem>
#include <QString>

class QKeyEvent;

class qnShortcutList : public QListWidget {
    Q_OBJECT
public:
    explicit qnShortcutList(QWidget* parent);

signals:
    void keyPressed(QKeyEvent* event);

protected:
    // Arrows, Home, End and type-ahead do nothing here: the current row changes only with
    // the mouse.
    void keyPressEvent(QKeyEvent* event) override;
};

class qnShortcutItem : public QListWidgetItem {
public:
    // Shows the bare name; no key.
    qnShortcutItem(const QString& name, int commandId, QListWidget* list, int type);
    ~qnShortcutItem() override;

    int commandId() const { return command; }
    // The setters leave the shown text alone until updateText.
    void setKey(int newKey) { keyCode = newKey; }
    int key() const { return keyCode; }
    void setModifierCode(int code) { modifiers = code; }
    int modifierCode() const { return modifiers; }
    // No key, modifier code 0, the bare name shown.
    void clearKey();
    // The name, and with a key "    <" key text ">".
    void updateText();
    // By the name given at construction, in QString's order (capitals first).
    bool operator<(const QListWidgetItem& other) const override;

private:
    int command;
    QString sortKey;
    int modifiers = 0;
    int keyCode = -1;
    QString name;
};
