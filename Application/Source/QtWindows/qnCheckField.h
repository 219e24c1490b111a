#pragma once
// Fields bound to an outside bool (a check box) or int (a radio button that writes its
// value when chosen; several on one int act as one choice).

#include <QCheckBox>
#include <QRadioButton>

class qnCheckField : public QCheckBox {
    Q_OBJECT
public:
    qnCheckField(const QString& label, bool* value, QWidget* parent);

    // Writes the bool and shows it; no signal.
    void setValue(bool value);
    void updateFromValue();

signals:
    void boolStateChanged();

public slots:
    void onStateChanged(int state);

private:
    bool* boundValue;
};

class qnRadioField : public QRadioButton {
    Q_OBJECT
public:
    qnRadioField(const QString& label, int value, int* bound, QWidget* parent);

signals:
    void selected(int value);

public slots:
    void onStateChanged();

private:
    int* boundValue;
    int radioValue;
};
