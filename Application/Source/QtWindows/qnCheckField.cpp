/*
 * Links Qt buttons to variables held elsewhere. A user's click goes through a slot that writes the
 * bound pointer first and then signals, so listeners read the new value. The pointers are used
 * without a null check and must outlive the widgets.
 */
#include "QtWindows/qnCheckField.h"

qnCheckField::qnCheckField(const QString& label, bool* value, QWidget* parent)
    : QCheckBox(label, parent), boundValue(value)
{
    setFixedHeight(20);
    connect(this, &QCheckBox::stateChanged, this, &qnCheckField::onStateChanged);
}

void qnCheckField::onStateChanged(int state)
{
    // Only a real change is announced, so setting the box from the bool stays silent.
    if (state == Qt::Unchecked && *boundValue) {
        *boundValue = false;
        emit boolStateChanged();
    } else if (state == Qt::Checked && !*boundValue) {
        *boundValue = true;
        emit boolStateChanged();
    }
}

void qnCheckField::setValue(bool value)
{
    *boundValue = value;
    // The bool is already written when this call triggers onStateChanged, which finds both sides
    // equal; the other order would send the signal.
    setCheckState(value ? Qt::Checked : Qt::Unchecked);
}

void qnCheckField::updateFromValue()
{
    setCheckState(*boundValue ? Qt::Checked : Qt::Unchecked);
}

qnRadioField::qnRadioField(const QString& label, int value, int* bound, QWidget* parent)
    : QRadioButton(label, parent), boundValue(bound), radioValue(value)
{
    // Qt does not send clicked for setChecked, so checking the radio button from code leaves the
    // int alone.
    connect(this, &QRadioButton::clicked, this, &qnRadioField::onStateChanged);
}

void qnRadioField::onStateChanged()
{
    *boundValue = radioValue;
    emit selected(radioValue);
}
