#pragma once
// Tarn's own modal message box: a text over a row of numbered buttons. exec() answers
// the number of the button pressed, or -1 when the dialog was closed or escaped.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"

#include <QDialog>

class qnMessageDialog : public QDialog {
    Q_OBJECT
public:
    // Title, text and labels are UTF-8; button i answers i.
    qnMessageDialog(QWidget* parent, const GrowString& title, const GrowString& text,
                    const GrowArray<GrowString>& buttonLabels);
    ~qnMessageDialog() override;

public slots:
    void buttonClicked(int which);

    // QDialog's reject (Escape) would answer 0, which is the first button's number.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
};
