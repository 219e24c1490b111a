// The command-id button and the numbered message box built from it.
#include "QtWindows/qnComIDButton.h"
#include "QtWindows/qnMessageDialog.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A real press and release in the middle of the widget, as the window system delivers them.
void leftClick(QWidget* w)
{
    const QPointF centre(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(centre.toPoint());
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

} // namespace

TEST(qnComIDButton, ReportsItsCommandIdOnClick)
{
    qnComIDButton button("Load", nullptr, 42);
    EXPECT_EQ(button.size(), QSize(60, 20));
    EXPECT_EQ(button.text(), QStringLiteral("Load"));
    std::vector<int> ids;
    QObject::connect(&button, &qnComIDButton::clicked, [&](int id) { ids.push_back(id); });
    button.show();
    leftClick(&button);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], 42);
    button.click();
    EXPECT_EQ(ids.size(), 2u);

    qnComIDButton named("Größe ✓", nullptr, -1);
    EXPECT_EQ(named.text(), QString::fromUtf8("Größe ✓"));
}

TEST(qnComIDButton, ImageLabelsShowThePictureOrAnEmptyIcon)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QString::fromUtf8("swätch.png"));
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path));
    const QByteArray name = QFile::encodeName(path);

    qnComIDButton image(name.constData(), nullptr, 7, true);
    EXPECT_TRUE(image.text().isEmpty());
    EXPECT_EQ(image.size(), QSize(136, 136));
    EXPECT_EQ(image.iconSize(), QSize(128, 128));
    EXPECT_FALSE(image.icon().isNull());

    const QByteArray missing = QFile::encodeName(dir.filePath("missing.png"));
    qnComIDButton broken(missing.constData(), nullptr, 7, true);
    EXPECT_TRUE(broken.text().isEmpty());
    EXPECT_EQ(broken.size(), QSize(136, 136));
    EXPECT_TRUE(broken.icon().isNull());

    qnComIDButton later("Swatch", nullptr, 8);
    later.setImageLabel(name.constData());
    EXPECT_FALSE(later.icon().isNull());
    EXPECT_EQ(later.size(), QSize(136, 136));
}

namespace {

GrowArray<GrowString> labels(std::initializer_list<const char*> texts)
{
    GrowArray<GrowString> list;
    for (const char* t : texts)
        list.append(GrowString(t));
    return list;
}

// Runs the dialog modally while `act` drives it from inside the event loop; a watchdog
// ends a run nobody answered with -99, so a broken dialog fails instead of hanging.
int runDialog(qnMessageDialog& dialog, std::function<void()> act)
{
    dialog.adjustSize();
    // The watchdog starts after the act and only ends a dialog still open: on a loaded
    // machine both timers can fall due in one pass of the loop, and the watchdog must not
    // overwrite the answer the act gave.
    QTimer::singleShot(50, &dialog, [&] {
        act();
        QTimer::singleShot(60000, &dialog, [&] {
            if (dialog.isVisible())
                dialog.done(-99);
        });
    });
    return dialog.exec();
}

} // namespace

TEST(qnMessageDialog, AnswersTheNumberOfThePressedButton)
{
    qnMessageDialog dialog(nullptr, "Question", "Save the changes?", labels({"Yes", "No", "Cancel"}));
    const QList<qnComIDButton*> buttons = dialog.findChildren<qnComIDButton*>();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_TRUE(dialog.isModal());
    EXPECT_GE(dialog.minimumWidth(), 250);
    qnComIDButton* second = nullptr;
    for (qnComIDButton* b : buttons)
        if (b->text() == QStringLiteral("No"))
            second = b;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->commandId, 1);

    EXPECT_EQ(runDialog(dialog, [&] { leftClick(second); }), 1);
}

TEST(qnMessageDialog, ClosingOrEscapingAnswersMinusOne)
{
    struct Case {
        const char* name;
        bool withButtons;
        bool escape;
    };
    const Case cases[] = {
        {"close", true, false},
        {"escape", true, true},
        {"close without buttons", false, false},
        {"escape without buttons", false, true},
    };
    for (const Case& c : cases) {
        qnMessageDialog dialog(nullptr, "Notice", "Nothing to say", c.withButtons ? labels({"Yes", "No"}) : labels({}));
        const int answer = runDialog(dialog, [&] {
            if (c.escape)
            {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&dialog, &escape);
            }
            else
                dialog.close();
        });
        EXPECT_EQ(answer, -1) << c.name;
    }
}

TEST(qnMessageDialog, TitleTextAndLabelsCrossAsUtf8)
{
    qnMessageDialog dialog(nullptr, "Über", "Datei „ä.tnb“ speichern?", labels({"Ja", "Nein"}));
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Über"));
    bool found = false;
    for (QLabel* l : dialog.findChildren<QLabel*>())
        found = found || l->text() == QString::fromUtf8("Datei „ä.tnb“ speichern?");
    EXPECT_TRUE(found);
    EXPECT_EQ(dialog.findChildren<qnComIDButton*>().size(), 2);
}
