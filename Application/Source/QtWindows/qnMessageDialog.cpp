/*
 * Builds a fixed-size modal box with wrapped text over a row of buttons, and turns each way of
 * leaving it into a result for exec(). A button's index travels through its clicked signal to
 * buttonClicked and on to done(); Escape and closing the window both end in -1, which no button
 * can have.
 */
#include "QtWindows/qnMessageDialog.h"

#include "QtWindows/qnComIDButton.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>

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
    // A long line (a licence sentence with a folder in it) is wrapped, not run off both
    // sides of the box: the label is as wide as its longest word needs, within a width
    // that reads well, and no wider than the screen.
    label->setWordWrap(true);
    // A wrapped label cannot break inside a word, so the widest word sets the lower bound of its
    // width.
    int longestWord = 0;
    for (const QString& word : label->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, label->fontMetrics().horizontalAdvance(word));
    const int unwrapped = label->fontMetrics().size(0, label->text()).width();
    // Text 900 pixels wide with a longest word of 120 gets 420 and wraps; text 90 pixels wide gets
    // 90, and the dialog's own minimum of 250 then applies.
    int readable = std::max(longestWord, std::min(unwrapped, 420));
    // The screen limit comes last, so it wins even over the longest word. With no screen the width
    // stays uncapped.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        readable = std::min(readable, screen->availableGeometry().width() - 80);
    label->setMinimumWidth(readable);
    mainLayout->addWidget(label, 0, 0, centred);
    mainLayout->setRowStretch(0, 0);

    QWidget* buttonRow = new QWidget(this);
    QGridLayout* buttonLayout = new QGridLayout(buttonRow);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(3);
    for (int i = 0; i < buttonLabels.count; i++) {
        // The loop index is the number the button reports, so the order of buttonLabels fixes what
        // exec() answers.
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
