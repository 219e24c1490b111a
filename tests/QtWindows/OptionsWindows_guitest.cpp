// The options windows in the running main window: opened from their menu entries, docked
// at the left, and their fields change the settings and the scene as the user types.
#include "Base/InnerShape.h"
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneObjectManager.h"
#include "QtWindows/FieldDialogs.h"
#include "QtWindows/qnColorButton.h"
#include "QtWindows/qnCustomizedDialog.h"
#include "QtWindows/qnNumberField.h"
#include "QtWindows/qnRowsLayout.h"
#include "Shapes/Shape.h"
#include "support/FreshHomeWindow.h"

#include <QDockWidget>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The line width and the selected-face colour are static members of InnerShape, so they outlive
// the window. They are saved before a test changes them and put back afterwards, or later tests in
// the same process would start with changed values.
class OptionsWindows : public FreshHomeWindowTest {
protected:
    void SetUp() override
    {
        FreshHomeWindowTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be checked here before the window is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(showExposed(1000, 800));
        savedWidth = InnerShape::line_width;
        for (int i = 0; i < 3; i++)
            savedSelectedFaces[i] = InnerShape::color_selFace[i];
    }
    void TearDown() override
    {
        InnerShape::line_width = savedWidth;
        for (int i = 0; i < 3; i++)
            InnerShape::color_selFace[i] = savedSelectedFaces[i];
        FreshHomeWindowTest::TearDown();
    }

    qnCustomizedDialog* optionsWindow(const char* name)
    {
        // The lookup is by object name and gives null when there is no such window, so callers
        // assert the result first.
        return window->findChild<qnCustomizedDialog*>(QString::fromUtf8(name));
    }

    // The field in the row of the label.
    template <class Field>
    Field* fieldBeside(qnCustomizedDialog* dialog, const char* label)
    {
        qnRowsLayout* rows = dialog->fieldsLayout();
        for (int r = 0; r < rows->rowCount(); r++) {
            const RowRecord& row = rows->rowAt(r);
            // Only rows of exactly two items are taken as label and field, and the first matching
            // label wins. Null comes back both when no row has the label and when its field is of
            // another type than Field.
            if (row.items.count == 2) {
                QLabel* text = qobject_cast<QLabel*>(row.items[0]->widget());
                if (text && text->text() == QString::fromUtf8(label))
                    return qobject_cast<Field*>(row.items[1]->widget());
            }
        }
        return nullptr;
    }

    void typeInto(qnNumberField* field, const char* text)
    {
        // Selecting the old text first makes the typed text replace it instead of joining it;
        // Return then finishes the edit.
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    float savedWidth = 1.0f;
    float savedSelectedFaces[3] = {0, 0, 0};
};

TEST_F(OptionsWindows, DisplaySettingsDockLeftAndEdgeWidthFollowsTyping)
{
    choose(117);
    qnCustomizedDialog* dialog = optionsWindow("Display Settings");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isOpen());
    QDockWidget* dock = dialog->dockWidget();
    ASSERT_NE(dock, nullptr);
    EXPECT_FALSE(dock->isFloating());
    EXPECT_EQ(window->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    EXPECT_EQ(dock->objectName(), QString("Display Settings"));

    qnNumberField* edgeWidth = fieldBeside<qnNumberField>(dialog, "Edge Width");
    ASSERT_NE(edgeWidth, nullptr);
    // The stored option is looked up beside the field, so the test can see that typing reaches
    // both the option and the static width used by the shapes.
    OptionsValue* item = managers->applicationManager->getOption(117, "Edge Width");
    ASSERT_NE(item, nullptr);
    typeInto(edgeWidth, "3");
    EXPECT_FLOAT_EQ(InnerShape::line_width, 3.0f);
    EXPECT_FLOAT_EQ(item->floatValue(), 3.0f);
    // 50 is above the field's limit and is stored as 10.
    typeInto(edgeWidth, "50");
    EXPECT_FLOAT_EQ(InnerShape::line_width, 10.0f);
    EXPECT_EQ(edgeWidth->text(), QString("10")); // shown again when the edit finished
    // Text that is not a number leaves the last good value, 10, in place.
    typeInto(edgeWidth, "abc");
    EXPECT_FLOAT_EQ(InnerShape::line_width, 10.0f);

    // Closing and reopening keeps the window's own name for the saved layout.
    qnCustomizedDialogTarnWindow* adapter =
        static_cast<qnCustomizedDialogTarnWindow*>(managers->applicationManager->displaySettingsWindow());
    // Closing goes through the adapter, and the dialog must report closed as well. The title
    // checked next is the adapter's, which is separate from the dialog's.
    adapter->close();
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(adapter->title(), GrowString("Display Settings"));
}

TEST_F(OptionsWindows, CubeOptionsShowInCreatePropertiesAndTypedWidthRemakesTheCube)
{
    // The options first: choosing them after the cube would make them the command the
    // remake compares with, and the cube would stay as it is.
    choose(164);
    qnCustomizedDialog* dialog = optionsWindow("Create Properties");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isOpen());
    // The dialog takes its title from the option group of command 164, while the adapter's title,
    // checked at the end, stays "Create Properties".
    EXPECT_EQ(dialog->title(), managers->applicationManager->getPrefGroup(164)->name);
    choose(108);
    qnNumberField* width = fieldBeside<qnNumberField>(dialog, "Width");
    ASSERT_NE(width, nullptr);
    typeInto(width, "3");
    SceneObjectManager* objects = managers->objectManager;
    // Still one object after the edit: the typed width replaces the cube and does not add a second
    // one.
    ASSERT_EQ(objects->objects.count, 1);
    // The limits start reversed, so the first vertex replaces both. Only their difference is
    // compared, so it does not matter where the cube stands.
    float minX = 1e9f, maxX = -1e9f;
    for (Vertex* v : objects->objects[0]->vertices) {
        minX = std::fmin(minX, v->x);
        maxX = std::fmax(maxX, v->x);
    }
    EXPECT_FLOAT_EQ(maxX - minX, 3.0f);
    // The adapter still answers the window's own name.
    EXPECT_EQ(managers->applicationManager->createPropertiesWindow()->title(), GrowString("Create Properties"));
}

// Answers every colour question with red, whatever colour it is given. It installs itself when
// made and uninstalls itself when destroyed, so it must live until the click that asks has
// returned.
class RedAnswer : public FieldDialogs {
public:
    RedAnswer() { FieldDialogs::install(this); }
    ~RedAnswer() override { FieldDialogs::install(nullptr); }
    QColor color(const QColor&) override { return QColor(255, 0, 0); }
};

TEST_F(OptionsWindows, AnsweringRedForSelectedFacesSetsTheColourAndTheSwatch)
{
    RedAnswer dialogs;
    choose(114);
    qnCustomizedDialog* dialog = optionsWindow("Color Settings");
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->presetsCombo(), nullptr);
    qnColorButton* swatch = fieldBeside<qnColorButton>(dialog, "Selected Faces");
    ASSERT_NE(swatch, nullptr);
    swatch->click();
    EXPECT_FLOAT_EQ(InnerShape::color_selFace[0], 1.0f);
    EXPECT_FLOAT_EQ(InnerShape::color_selFace[1], 0.0f);
    EXPECT_FLOAT_EQ(InnerShape::color_selFace[2], 0.0f);
    // The swatch is grabbed only once it is visible, so that the picture shows it as laid out.
    ASSERT_TRUE(waitUntil([&] { return swatch->isVisible(); }));
    QImage picture = swatch->grab().toImage();
    QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    // The style shades the swatch: red, lighter toward the middle.
    EXPECT_GT(middle.red(), 200);
    EXPECT_EQ(middle.green(), middle.blue());
    // Shading makes the exact middle colour depend on the style, so only the balance of the
    // channels is checked there; the corner pixel must be pure red.
    EXPECT_GT(middle.red() - middle.green(), 100);
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(255, 0, 0));
}

} // namespace
