#include "QtWindows/qnMessageDialog.h"

#include "QtWindows/qnComIDButton.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>

qnMessageDialog::qnMessageDialog(QWidget* parent, const GrowString& title, const GrowString& text,
                                 const GrowArray<GrowString>& buttonLabels)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QString::fromUtf8(title.cStr()));

    QGridLayout* mainLayout = new QGridLayout(this);
    mainLayout->setContentsMargins(20, 20, 20, 20);
    mainLayout->setSpacing(10);
    setMinimumWidth(250);

    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;
    QLabel* label = new QLabel(QString::fromUtf8(text.cStr()), this);
    label->setAlignment(centred);
    mainLayout->addWidget(label, 0, 0, centred);
    mainLayout->setRowStretch(0, 0);

    QWidget* buttonRow = new QWidget(this);
    QGridLayout* buttonLayout = new QGridLayout(buttonRow);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(3);
    for (int i = 0; i < buttonLabels.count; i++) {
        qnComIDButton* button = new qnComIDButton(buttonLabels[i].cStr(), buttonRow, i);
        buttonLayout->addWidget(button, 0, i);
        connect(button, &qnComIDButton::clicked, this, &qnMessageDialog::buttonClicked);
    }

    mainLayout->setRowMinimumHeight(1, 7);
    mainLayout->setRowStretch(1, 0);
    mainLayout->addWidget(buttonRow, 2, 0, centred);
    mainLayout->setRowStretch(2, 0);

    setModal(true);
}

qnMessageDialog::~qnMessageDialog() = default;

void qnMessageDialog::buttonClicked(int which)
{
    done(which);
}

void qnMessageDialog::reject()
{
    done(-1);
}

void qnMessageDialog::closeEvent(QCloseEvent* event)
{
    done(-1);
    event->accept();
}
