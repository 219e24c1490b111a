#pragma once
// A combo box bound to an outside int: the index of the current item is written into it
// whenever the current item changes. Owners react through the combo box's own signals.

#include "Base/GrowString.h"

#include <QComboBox>

class qnComboBox : public QComboBox {
    Q_OBJECT
public:
    qnComboBox(QWidget* parent, int* value);

    QSize sizeHint() const override;
    // Makes the item at the bound index current.
    void updateFromValue();
    // Binds another int; the current item stays.
    void setBinding(int* value) { boundValue = value; }
    int* binding() const { return boundValue; }

public slots:
    void valueChanged(int newVal);

private:
    int* boundValue;
};

// Makes the first item whose text equals the text (case counts) current; nothing when none.
void selectComboItemByText(QComboBox* combo, const GrowString& text);
