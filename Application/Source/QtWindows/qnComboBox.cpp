#include "QtWindows/qnComboBox.h"

#include <algorithm>

qnComboBox::qnComboBox(QWidget* parent, int* value) : QComboBox(parent), boundValue(value)
{
    setFixedHeight(20);
    setMinimumSize(40, 20);
    connect(this, static_cast<void (QComboBox::*)(int)>(&QComboBox::currentIndexChanged), this,
            &qnComboBox::valueChanged);
}

void qnComboBox::valueChanged(int newVal)
{
    // -1 is no item at all (the list emptied or an index outside it): the setting keeps its
    // value rather than taking one it never had.
    if (boundValue && newVal >= 0)
        *boundValue = newVal;
}

QSize qnComboBox::sizeHint() const
{
    QSize hint = QComboBox::sizeHint();
    return QSize(std::max(hint.width(), 90), 20);
}

void qnComboBox::updateFromValue()
{
    if (boundValue)
        setCurrentIndex(*boundValue);
}

void selectComboItemByText(QComboBox* combo, const GrowString& text)
{
    if (!combo)
        return;
    const QString wanted = text.toQString();
    for (int i = 0; i < combo->count(); i++)
        if (combo->itemText(i) == wanted) {
            combo->setCurrentIndex(i);
            return;
        }
}
