// The number field: typing, dragging with each mouse button, the wheel, limits, units and
// the geometric grid, and text that is no number.
#include "Base/UnitConverter.h"
#include "QtWindows/qnNumberField.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

// Sends mouse, wheel, key and focus events to number fields and checks the bound variable, the
// shown text and the signals. A field holds the address of an int or a float: edits write through
// it, and updateFromValue carries an outside change back to the text. Minimum, maximum, units and
// the geometric grid are set per field, while the unit converter and the scale factor are static
// and shared by all fields. The fixture therefore resets these two around every test.
void press(QWidget* w, QPoint at, Qt::MouseButton button)
{
    QMouseEvent event(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// A move carries no button of its own; the held buttons tell the field that a drag is going on.
void move(QWidget* w, QPoint at, Qt::MouseButtons held)
{
    QMouseEvent event(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void release(QWidget* w, QPoint at, Qt::MouseButton button)
{
    QMouseEvent event(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// A delta of 120 is one notch of an ordinary wheel, and its sign gives the direction.
void wheel(QWidget* w, int delta)
{
    QPoint at(10, 10);
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// The fields are locals of the tests with window as parent, so they are destroyed before it.
class NumberFieldTest : public ::testing::Test {
protected:
    // Keeps the step size left by an earlier test from changing this one.
    void SetUp() override { qnNumberField::scaleFactor = 1.0f; }
    // The converters are locals of the tests, so the static pointer would dangle after they
    // return.
    void TearDown() override { qnNumberField::unitConverter = nullptr; }
    QWidget window;
};

struct DragCase {
    const char* name;
    double start;
    Qt::MouseButton button;
    int dx, dy;
    double maximum; // NAN: none
    double expected;
};

// Steps are (distance - 5) / 2 in whole numbers: 6 px gives 0, 7 gives 1, 9 gives 2. The button
// then scales them by 1, 2 or 0.5. From -3 one middle step down gives -3.5, cut to -3; 25 px would
// give 10 + 10 = 20 and stops at 11.
TEST_F(NumberFieldTest, DragsStepTwoPixelsPastTheDeadZoneScaledByTheButton)
{
    const DragCase cases[] = {
        {"6 px is still the dead zone", 10, Qt::LeftButton, 6, 0, NAN, 10},
        {"7 px is one step", 10, Qt::LeftButton, 7, 0, NAN, 11},
        {"9 px is two steps", 10, Qt::LeftButton, 9, 0, NAN, 12},
        {"leftward is negative", 10, Qt::LeftButton, -9, 0, NAN, 8},
        {"upward is positive", 10, Qt::LeftButton, 0, -7, NAN, 11},
        {"downward is negative", 10, Qt::LeftButton, 0, 9, NAN, 8},
        {"right button doubles", 10, Qt::RightButton, 7, 0, NAN, 12},
        {"middle button halves, truncated", 10, Qt::MiddleButton, 7, 0, NAN, 10},
        {"middle button two steps", 10, Qt::MiddleButton, 9, 0, NAN, 11},
        {"middle down from -3 truncates toward zero", -3, Qt::MiddleButton, -7, 0, NAN, -3},
        {"past the maximum", 10, Qt::LeftButton, 25, 0, 11, 11},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        int value = int(c.start);
        qnNumberField field(&value, &window);
        // NAN is unequal even to itself, so the "no maximum" mark needs isnan.
        if (!std::isnan(c.maximum))
            field.setMaximum(c.maximum);
        field.updateFromValue();
        QSignalSpy changed(&field, &qnNumberField::valueWasChanged);
        press(&field, QPoint(40, 10), c.button);
        move(&field, QPoint(40 + c.dx, 10 + c.dy), c.button);
        release(&field, QPoint(40 + c.dx, 10 + c.dy), c.button);
        EXPECT_EQ(value, int(c.expected));
        EXPECT_EQ(field.text(), QString::number(int(c.expected)));
        // One signal comes from the single move, even inside the dead zone; the release adds none.
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(field.selectedText(), field.text());
    }
}

TEST_F(NumberFieldTest, PressAndReleaseWithoutMovingChangeNothing)
{
    int value = 7;
    qnNumberField field(&value, &window);
    field.updateFromValue();
    QSignalSpy changed(&field, &qnNumberField::valueWasChanged);
    press(&field, QPoint(30, 10), Qt::LeftButton);
    release(&field, QPoint(30, 10), Qt::LeftButton);
    EXPECT_EQ(value, 7);
    // Unlike a move in the dead zone, a plain click writes nothing; it only selects the text.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(field.selectedText(), QString("7"));
}

TEST_F(NumberFieldTest, TheAxisFollowsTheLargestExcursion)
{
    int value = 10;
    qnNumberField field(&value, &window);
    press(&field, QPoint(30, 30), Qt::LeftButton);
    move(&field, QPoint(38, 30), Qt::LeftButton);
    EXPECT_EQ(value, 11); // (8 - 5) / 2 rightward
    move(&field, QPoint(38, 18), Qt::LeftButton);
    // Both distances count from the press and the steps are added to the value at the press: 10 +
    // 3 = 13, not 11 + 3.
    EXPECT_EQ(value, 13); // 12 up beats 8 across: (12 - 5) / 2 upward
    release(&field, QPoint(38, 18), Qt::LeftButton);
}

TEST_F(NumberFieldTest, AMoveInsideTheDeadZoneRewritesAndOnAGridZeroesTinyValues)
{
    float value = 0.05f;
    qnNumberField field(&value, &window);
    // The first number sets the grid's base, 1 + 0.1 = 1.1, the second its smallest magnitude. The
    // value 0.05 lies below 0.1 and so becomes 0 when it is rewritten.
    field.setRelativeStep(0.1, 0.1);
    QSignalSpy changed(&field, &qnNumberField::valueWasChanged);
    press(&field, QPoint(30, 10), Qt::LeftButton);
    move(&field, QPoint(33, 10), Qt::LeftButton);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(value, 0.0f);
}

// The text is left alone during typing so that the user can go on editing; only updateFromValue
// brings it in line with the limited value.
TEST_F(NumberFieldTest, TypingPastTheMaximumWritesItAndKeepsTheText)
{
    int value = 1;
    qnNumberField field(&value, &window);
    field.setMaximum(10);
    QTest::keyClicks(&field, "50");
    EXPECT_EQ(value, 10);
    EXPECT_EQ(field.text(), QString("50"));
    field.updateFromValue();
    EXPECT_EQ(field.text(), QString("10"));
}

TEST_F(NumberFieldTest, TinyMagnitudesAreZero)
{
    float value = 1.0f;
    qnNumberField field(&value, &window);
    QTest::keyClicks(&field, "1e-7");
    // Typing passes through "1", which is written as 1; the finished "1e-7" is then small enough
    // to count as 0.
    EXPECT_EQ(value, 0.0f);
    value = 5e-7f;
    field.updateFromValue();
    EXPECT_EQ(field.text(), QString("0"));
}

TEST_F(NumberFieldTest, FocusLeftFollowsReturnEnterAndFocusLossAlsoWithoutTyping)
{
    int value = 4;
    qnNumberField field(&value, &window);
    QSignalSpy left(&field, &qnNumberField::focusLeft);
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(left.count(), 1);
    QTest::keyClick(&field, Qt::Key_Enter);
    EXPECT_EQ(left.count(), 2);
    // Sent by hand because the window is not shown and so never has real focus to lose.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&field, &out);
    EXPECT_EQ(left.count(), 3);
    EXPECT_EQ(value, 4);
}

TEST_F(NumberFieldTest, UnitFieldsWriteOnReadableKeysOnly)
{
    UnitConverter converter;
    converter.setMetric();
    qnNumberField::unitConverter = &converter;
    float value = 1.0f;
    qnNumberField field(&value, &window);
    field.setUsesUnits(true);
    field.updateFromValue();
    EXPECT_EQ(field.text(), converter.format(1.0).toQString());
    // clear is no user edit, so the value keeps its 1.0 until the first key.
    field.clear();
    QSignalSpy changed(&field, &qnNumberField::valueWasChanged);
    QTest::keyClicks(&field, "2.5m");
    EXPECT_FLOAT_EQ(value, 2.5f);
    // "2", "2.", "2.5", "2.5m" read as lengths; nothing else was written.
    EXPECT_EQ(changed.count(), 4);
    QTest::keyClicks(&field, "x"); // "2.5mx": metric text may go on after the unit
    field.selectAll();
    QTest::keyClicks(&field, "abc");
    // "abc" replaces the whole text but reads as no length, so the last good value stays.
    EXPECT_FLOAT_EQ(value, 2.5f);
}

TEST_F(NumberFieldTest, WheelStepsByTheLastPressAndAnIntAlwaysMoves)
{
    int value = 3;
    qnNumberField field(&value, &window);
    int other = 0;
    qnNumberField elsewhere(&other, &window);
    // The last pressed button counts for all fields: a press in one sets the wheel step of
    // another.
    press(&elsewhere, QPoint(5, 5), Qt::MiddleButton);
    release(&elsewhere, QPoint(5, 5), Qt::MiddleButton);
    wheel(&field, 120);
    // Half a step would give 3.5 and be cut back to 3, so an int is moved by at least 1.
    EXPECT_EQ(value, 4);
    wheel(&field, -120);
    EXPECT_EQ(value, 3);
    wheel(&field, -120);
    EXPECT_EQ(value, 2);
    press(&elsewhere, QPoint(5, 5), Qt::RightButton);
    release(&elsewhere, QPoint(5, 5), Qt::RightButton);
    wheel(&field, 120);
    // After a right press a notch is worth 2.
    EXPECT_EQ(value, 4);
    EXPECT_EQ(field.text(), QString("4"));
}

TEST_F(NumberFieldTest, AWheelStepAnnouncesBeforeTheFocusMoves)
{
    window.resize(200, 80);
    window.show();
    // Real focus needs an exposed and active window, and the window system grants both with a
    // delay, hence the waiting.
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }));
    int a = 1, b = 1;
    qnNumberField first(&a, &window), second(&b, &window);
    second.move(0, 30);
    first.show();
    second.show();
    first.setFocus();
    ASSERT_TRUE(first.hasFocus());
    std::vector<std::string> order;
    QObject::connect(&first, &qnNumberField::focusLeft, [&] { order.push_back("first left"); });
    QObject::connect(&second, &qnNumberField::valueWasChanged, [&] { order.push_back("second changed"); });
    wheel(&second, 120);
    EXPECT_EQ(b, 2);
    EXPECT_TRUE(second.hasFocus());
    // The wheel also moves the focus. The new value must be announced before the other field
    // reports its loss, so listeners see the change first.
    EXPECT_EQ(order, (std::vector<std::string>{"second changed", "first left"}));
}

TEST_F(NumberFieldTest, GeometricStepsFollowTheGrid)
{
    float value = 1.0f;
    qnNumberField field(&value, &window);
    field.setRelativeStep(0.1, 0.1);
    wheel(&field, 120);
    // 1.0 lies between grid points 24 (0.985) and 25 (1.0835). One notch goes up from 24 to 25, or
    // down from 24 to 23, which is 0.8954.
    EXPECT_NEAR(value, 0.1 * std::pow(1.1, 25), 1e-5);
    EXPECT_NEAR(value, 1.0835, 1e-4);
    value = 1.0f;
    wheel(&field, -120);
    EXPECT_NEAR(value, 0.8954, 1e-4);
    value = 0.0f;
    wheel(&field, 120);
    // Zero has no place on the grid, so the first step goes to the smallest magnitude times the
    // base, 0.1 * 1.1, with the sign of the wheel.
    EXPECT_NEAR(value, 0.11, 1e-6);
    value = 0.0f;
    wheel(&field, -120);
    EXPECT_NEAR(value, -0.11, 1e-6);
}

TEST_F(NumberFieldTest, AGridWithoutABaseAboveOneStepsLinearly)
{
    float value = 1.0f;
    qnNumberField field(&value, &window);
    field.setRelativeStep(-0.5, 0.1); // base 0.5: no grid
    wheel(&field, 120);
    // Without a grid the base itself is the step: 1 + 0.5 = 1.5, and below 1.5 - 1.1 = 0.4.
    EXPECT_FLOAT_EQ(value, 1.5f);
    field.setRelativeStep(0.1, 0.0); // no smallest magnitude
    wheel(&field, -120);
    EXPECT_FLOAT_EQ(value, 0.4f);
    EXPECT_TRUE(std::isfinite(value));
}

// With changes false the two results are not looked at.
struct TypedCase {
    const char* text;
    bool changes;
    double intResult;
    double floatResult;
};

TEST_F(NumberFieldTest, TextThatIsNoFiniteNumberLeavesTheValueAndSendsNothing)
{
    UnitConverter converter;
    const TypedCase cases[] = {
        {"inf", false, 0, 0},
        {"nan", false, 0, 0},
        {"-inf", false, 0, 0},
        {"1e400", false, 0, 0},
        {"", false, 0, 0},
        {"-", false, 0, 0},
        {".", false, 0, 0},
        {"abc", false, 0, 0},
        {"\xd9\xa1\xd9\xa2", false, 0, 0}, // Arabic-Indic digits
        {"1e20", true, INT_MAX, 1e20},
        {"2147483648", true, INT_MAX, 2147483648.0},
        {"-1e20", true, INT_MIN, -1e20},
        {"12", true, 12, 12},
    };
    // Mode -1 runs without a converter, 0 with generic units, 1 with metric and 2 with English.
    for (int mode = -1; mode <= 2; mode++) {
        if (mode >= 0) {
            converter.setGeneric();
            if (mode == 1)
                converter.setMetric();
            if (mode == 2)
                converter.setEnglish();
        }
        qnNumberField::unitConverter = mode >= 0 ? &converter : nullptr;
        for (const TypedCase& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " in mode " + std::to_string(mode));
            // Starts at 5, which no case produces, so an unwanted write would show.
            int i = 5;
            float f = 5.0f;
            qnNumberField intField(&i, &window), floatField(&f, &window);
            intField.setUsesUnits(mode >= 0);
            floatField.setUsesUnits(mode >= 0);
            QSignalSpy intChanged(&intField, &qnNumberField::valueWasChanged);
            QSignalSpy floatChanged(&floatField, &qnNumberField::valueWasChanged);
            // The handler gets the whole text at once; typed by key, "1e20" would already write at
            // "1".
            intField.onTextEdited(QString::fromUtf8(c.text));
            floatField.onTextEdited(QString::fromUtf8(c.text));
            // Checked in every mode, while exact results are compared only in modes -1 and 0.
            EXPECT_TRUE(std::isfinite(f));
            if (!c.changes) {
                EXPECT_EQ(i, 5);
                EXPECT_EQ(f, 5.0f);
                EXPECT_EQ(intChanged.count(), 0);
                EXPECT_EQ(floatChanged.count(), 0);
            } else if (mode <= 0) {
                // Plain numbers read the same with and without generic units at scale 1.
                EXPECT_EQ(i, int(c.intResult));
                EXPECT_FLOAT_EQ(f, float(c.floatResult));
                EXPECT_EQ(intChanged.count(), 1);
            }
        }
    }
}

TEST_F(NumberFieldTest, ValuesFromFilesAreWrittenAndShownClamped)
{
    float value = NAN;
    qnNumberField field(&value, &window);
    field.setMinimum(1);
    field.setMaximum(10);
    field.updateFromValue();
    // A NaN is shown as 0, even though the minimum is 1, and showing it writes nothing.
    EXPECT_EQ(field.text(), QString("0"));
    wheel(&field, 120); // NaN steps from 0, then the limits
    EXPECT_FLOAT_EQ(value, 1.0f);
    // NaN is ignored and not turned into a limit.
    field.setValue(NAN);
    EXPECT_FLOAT_EQ(value, 1.0f);
    float huge = 0;
    qnNumberField unlimited(&huge, &window);
    // 1e300 is far beyond the range of float, where a plain conversion could end in infinity.
    unlimited.setValue(1e300);
    EXPECT_TRUE(std::isfinite(huge));
    int count = 0;
    qnNumberField counter(&count, &window);
    counter.setValue(-1e300);
    EXPECT_EQ(count, INT_MIN);
}

} // namespace
