// The viewport widget driven by real Qt events, with a real controller and its six managers
// behind it, a recording tool on the tool stack (it sees presses first, keys, moves and
// every command executed) and a main window that runs every sent command through the
// controller and logs where it was sent.
#include "QtWindows/qtTarnGLWidget.h"

#include "Managers/InputBindings.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/Viewport.h"
#include "Tools/SceneToolManager.h"
#include "support/RecordingApplicationWindow.h"
#include "support/RecordingTool.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTabletEvent>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Send = std::array<int, 4>; // id, type, x, y

// Command ids the dispatcher only remembers for Repeat: sending them changes nothing.
const int inertA = 221;
const int inertB = 222;

class ForwardingWindow : public RecordingApplicationWindow {
public:
    SceneController* controller = nullptr;
    std::vector<Send> sends;

    bool sendCommand(int commandId, const char* text, int sourceKind, int px, int py) override
    {
        sends.push_back({commandId, sourceKind, px, py});
        return controller && controller->doCommand(commandId, text, sourceKind, px, py) != 0;
    }
};

struct Widget : ::testing::Test {
    ForwardingWindow window;
    std::vector<std::string> toolLog;
    RecordingTool tool{"T", &toolLog};
    SceneController controller{&window, nullptr};
    QWidget top;
    qtTarnGLWidget* gl = nullptr;
    QLineEdit* other = nullptr;

    Widget()
    {
        window.controller = &controller;
        window.width = 400;
        window.height = 350;
        controller.start();
        controller.applicationManager->refreshManagers();
        tool.persistent = true;
        tool.pressFirst = true;
        controller.toolManager->toolStack.append(&tool);

        gl = new qtTarnGLWidget(&top, &controller);
        gl->setGeometry(0, 0, 400, 350);
        other = new QLineEdit(&top);
        other->setGeometry(410, 0, 100, 30);
        top.resize(520, 360);
    }

    // Shown, exposed and active, so that focus changes are real.
    void showAndActivate()
    {
        top.show();
        ASSERT_TRUE(waitUntil([&] { return top.windowHandle() && top.windowHandle()->isExposed(); }));
        QApplication::setActiveWindow(&top);
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &top; }));
        toolLog.clear();
        window.sends.clear();
    }

    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, at, gl->mapToGlobal(at.toPoint()), button, held, modifiers);
        QApplication::sendEvent(gl, &event);
        EXPECT_TRUE(event.isAccepted());
    }
    void press(QPointF at, Qt::MouseButton button, Qt::MouseButtons held, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, at, button, held, m);
    }
    void release(QPointF at, Qt::MouseButton button, Qt::MouseButtons held = Qt::NoButton)
    {
        mouse(QEvent::MouseButtonRelease, at, button, held);
    }
    void move(QPointF at, Qt::MouseButtons held) { mouse(QEvent::MouseMove, at, Qt::NoButton, held); }
    void wheel(QPointF at, int deltaY, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWheelEvent event(at, gl->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, deltaY), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(gl, &event);
        EXPECT_TRUE(event.isAccepted());
    }
    void key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        QKeyEvent event(type, qtKey, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(gl, &event);
        EXPECT_TRUE(event.isAccepted());
    }
    void tap(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        key(QEvent::KeyPress, qtKey, modifiers);
        key(QEvent::KeyRelease, qtKey, modifiers);
    }

    std::vector<std::string> entries(const std::string& operation) const
    {
        return RecordingTool::entriesOf(toolLog, operation);
    }
    // The press the tool saw first, "T:mousePress(x,y,button,modifier,binding)", or "".
    std::string firstPress() const
    {
        std::vector<std::string> presses = entries("mousePress");
        return presses.empty() ? std::string() : presses.front();
    }
    std::vector<std::string> commands() const { return entries("commandExecuted"); }

    // The mouse-binding slot of a button and modifier, found through the look-up itself.
    void bindMouse(int buttonCode, int modifierCode, int commandId)
    {
        int* table = controller.applicationManager->inputBindings()->mouseBindings;
        for (int s = 0; s < InputBindings::mouseSlotCount; s++) {
            const int kept = table[s];
            table[s] = -2;
            const bool found = controller.applicationManager->findMouseBinding(buttonCode, modifierCode) == -2;
            table[s] = kept;
            if (found) {
                table[s] = commandId;
                return;
            }
        }
        FAIL() << "no slot for " << buttonCode << "," << modifierCode;
    }
    void addShortcut(int qtKey, int modifierCode, int commandId)
    {
        KeyShortcut shortcut;
        shortcut.key = qtKey;
        shortcut.modifierCode = modifierCode;
        shortcut.commandId = commandId;
        controller.applicationManager->inputBindings()->shortcuts.append(shortcut);
    }
};

std::string pressEntry(int x, int y, int button, int modifier, int binding)
{
    return "T:mousePress(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(button) + "," +
           std::to_string(modifier) + "," + std::to_string(binding) + ")";
}

std::string executed(int id, int type)
{
    return "T:commandExecuted(" + std::to_string(id) + "," + std::to_string(type) + ")";
}

} // namespace

TEST_F(Widget, PressesCarryCodesAndBottomUpPositions)
{
    struct Case {
        QPointF at;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        std::string expected;
    };
    const Case cases[] = {
        {QPointF(0, 0), Qt::LeftButton, Qt::NoModifier, pressEntry(0, 350, 0, 0, -1)},
        {QPointF(0, 349), Qt::LeftButton, Qt::NoModifier, pressEntry(0, 1, 0, 0, -1)},
        {QPointF(10.6, 20.4), Qt::RightButton, Qt::ControlModifier, pressEntry(11, 330, 2, 1, -1)},
        {QPointF(5, 5), Qt::MiddleButton, Qt::MetaModifier | Qt::ShiftModifier, pressEntry(5, 345, 1, 1, -1)},
        {QPointF(5, 5), Qt::XButton1, Qt::AltModifier | Qt::ShiftModifier, pressEntry(5, 345, 3, 6, -1)},
        {QPointF(5, 5), Qt::XButton2, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier,
         pressEntry(5, 345, 4, 7, -1)},
    };
    for (const Case& c : cases) {
        toolLog.clear();
        press(c.at, c.button, c.button, c.modifiers);
        EXPECT_EQ(firstPress(), c.expected);
        release(c.at, c.button);
    }

    // Double clicks: their own codes, never a modifier.
    const std::pair<Qt::MouseButton, int> doubles[] = {
        {Qt::LeftButton, 7}, {Qt::MiddleButton, 8}, {Qt::RightButton, 9}, {Qt::XButton1, 10}, {Qt::XButton2, 11}};
    for (const auto& d : doubles) {
        toolLog.clear();
        mouse(QEvent::MouseButtonDblClick, QPointF(3, 49), d.first, d.first, Qt::ControlModifier);
        EXPECT_EQ(firstPress(), pressEntry(3, 301, d.second, 0, -1));
        release(QPointF(3, 49), d.first);
    }
}

TEST_F(Widget, ChordsSendViewNavigationStraightToTheController)
{
    struct Case {
        Qt::MouseButton second;
        Qt::MouseButtons held;
        Qt::KeyboardModifiers modifiers;
        int command;
    };
    const Case cases[] = {
        {Qt::RightButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier, 9011},
        {Qt::RightButton, Qt::LeftButton | Qt::RightButton, Qt::AltModifier, 9012},
        {Qt::MiddleButton, Qt::LeftButton | Qt::MiddleButton, Qt::NoModifier, 9013},
        {Qt::MiddleButton, Qt::LeftButton | Qt::MiddleButton, Qt::AltModifier, 9012},
        {Qt::RightButton, Qt::LeftButton | Qt::MiddleButton | Qt::RightButton, Qt::NoModifier, 9013},
    };
    for (const Case& c : cases) {
        press(QPointF(20, 30), Qt::LeftButton, Qt::LeftButton, c.modifiers);
        toolLog.clear();
        window.sends.clear();
        press(QPointF(20, 30), c.second, c.held, c.modifiers);
        // Type 1 at the press, run directly (not through the window), and no press reaches
        // the managers.
        EXPECT_EQ(commands(), std::vector<std::string>{executed(c.command, 1)}) << c.command;
        EXPECT_TRUE(entries("mousePress").empty());
        EXPECT_TRUE(window.sends.empty());
        release(QPointF(20, 30), c.second, Qt::LeftButton);
        release(QPointF(20, 30), Qt::LeftButton);
    }
}

TEST_F(Widget, TabHeldGivesEightUntilReleaseOrFocusLoss)
{
    showAndActivate();
    gl->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(gl->hasFocus());
    addShortcut(Qt::Key_K, 8, inertA);

    // Tab never moves the focus away from the viewport.
    key(QEvent::KeyPress, Qt::Key_Tab);
    EXPECT_TRUE(gl->hasFocus());
    key(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(gl->hasFocus());

    // A key while Tab is held carries 8 whatever else is held.
    toolLog.clear();
    key(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(entries("keyEvent"), std::vector<std::string>{"T:keyEvent(75,8,1,221)"});
    key(QEvent::KeyRelease, Qt::Key_K, Qt::ControlModifier);

    // A press with Tab held (8) never reaches the tools that take presses first.
    toolLog.clear();
    press(QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(firstPress(), "");
    // The release ends the Tab state even though Tab is still down.
    release(QPointF(5, 5), Qt::LeftButton);
    toolLog.clear();
    press(QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(firstPress(), pressEntry(5, 345, 0, 1, -1));
    release(QPointF(5, 5), Qt::LeftButton);

    // A Tab release ends it too.
    key(QEvent::KeyPress, Qt::Key_Tab);
    key(QEvent::KeyRelease, Qt::Key_Tab);
    toolLog.clear();
    tap(Qt::Key_K);
    EXPECT_EQ(entries("keyEvent").front(), "T:keyEvent(75,0,1,-1)");

    // Tab released over another widget: losing the focus ends the Tab state.
    key(QEvent::KeyPress, Qt::Key_Tab);
    other->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(other->hasFocus());
    toolLog.clear();
    tap(Qt::Key_K, Qt::ShiftModifier);
    EXPECT_EQ(entries("keyEvent").front(), "T:keyEvent(75,4,1,-1)");
}

TEST_F(Widget, HoverTakesFocusAndMovesGoWhereTheButtonsSay)
{
    showAndActivate();
    other->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(other->hasFocus());

    move(QPointF(40, 50), Qt::NoButton);
    EXPECT_TRUE(gl->hasFocus());
    EXPECT_EQ(entries("mouseMove"), std::vector<std::string>{"T:mouseMove(40,300)"});

    // Only extra buttons held: nothing is sent.
    toolLog.clear();
    move(QPointF(41, 50), Qt::XButton1 | Qt::XButton2);
    EXPECT_TRUE(entries("mouseMove").empty());
    EXPECT_TRUE(entries("mouseDrag").empty());

    // Any of left, middle, right: a drag.
    move(QPointF(42, 50), Qt::RightButton | Qt::XButton1);
    EXPECT_EQ(entries("mouseDrag"), std::vector<std::string>{"T:mouseDrag(42,300)"});

    // The release reports where, then tells whoever listens.
    int released = 0;
    QObject::connect(gl, &qtTarnGLWidget::signalMouseRelease, [&] { released++; });
    toolLog.clear();
    release(QPointF(42.5, 50), Qt::RightButton);
    EXPECT_EQ(entries("mouseRelease"), std::vector<std::string>{"T:mouseRelease(43,300)"});
    EXPECT_EQ(released, 1);
}

TEST_F(Widget, WheelTruncatesAndIgnoresMeta)
{
    bindMouse(5, 0, inertA);
    bindMouse(5, 1, inertB);
    bindMouse(6, 4, inertB);

    wheel(QPointF(10.9, 20.9), 120);
    wheel(QPointF(10.9, 20.9), 0, Qt::ControlModifier);
    // Meta makes the wheel's modifier set uncoded: 0, where a press would count it as Ctrl.
    wheel(QPointF(1, 1), 120, Qt::MetaModifier | Qt::ShiftModifier);
    wheel(QPointF(1, 1), -120, Qt::ShiftModifier);
    const std::vector<Send> expected = {
        {inertA, 1, 10, 330}, {inertB, 1, 10, 330}, {inertA, 1, 1, 349}, {inertB, 1, 1, 349}};
    EXPECT_EQ(window.sends, expected);
}

TEST_F(Widget, HeldKeyRepeatsOnceAndOnlyItsReleaseEndsTheRepeat)
{
    addShortcut(Qt::Key_S, 0, inertA);

    key(QEvent::KeyPress, Qt::Key_S);
    for (int i = 0; i < 3; i++) {
        key(QEvent::KeyRelease, Qt::Key_S, Qt::NoModifier, true);
        key(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, true);
    }
    key(QEvent::KeyRelease, Qt::Key_S);
    EXPECT_EQ(entries("keyEvent"), (std::vector<std::string>{"T:keyEvent(83,0,1,221)", "T:keyEvent(83,0,2,221)",
                                                             "T:keyEvent(83,0,3,221)"}));
    EXPECT_EQ(commands(), (std::vector<std::string>{executed(inertA, 1), executed(inertA, 2), executed(inertA, 3)}));

    // After the repeat, Escape is an ordinary key release: the repeated command is not
    // sent again, and the controller's key state is idle.
    toolLog.clear();
    tap(Qt::Key_Escape);
    EXPECT_EQ(entries("keyEvent"), std::vector<std::string>{"T:keyEvent(16777216,0,4,150)"});
    EXPECT_EQ(commands(), std::vector<std::string>{executed(150, 4)});
    EXPECT_EQ(controller.heldKeyCommand, 150);
    EXPECT_EQ(controller.repeatKeyCommand, 150);

    // A tap: press, then release; bare modifier keys send nothing either way.
    toolLog.clear();
    tap(Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(toolLog.empty());
    tap(Qt::Key_S);
    EXPECT_EQ(commands(), (std::vector<std::string>{executed(inertA, 1), executed(inertA, 4)}));
}

TEST_F(Widget, EnterKeys)
{
    // Return and keypad Enter both go to the tools as Return; only Return's release is sent.
    key(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(entries("enterPressed").size(), 1u);
    toolLog.clear();
    key(QEvent::KeyRelease, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(toolLog.empty());

    key(QEvent::KeyPress, Qt::Key_Return);
    EXPECT_EQ(entries("enterPressed").size(), 1u);
    toolLog.clear();
    key(QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(entries("keyEvent"), std::vector<std::string>{"T:keyEvent(16777220,0,4,150)"});
    EXPECT_EQ(commands(), std::vector<std::string>{executed(150, 4)});
}

TEST_F(Widget, TabletPressureReachesTheToolsAndTheEventGoesOnAsAMouseEvent)
{
    QTabletEvent event(QEvent::TabletPress, QPointF(5, 5), gl->mapToGlobal(QPoint(5, 5)), QTabletEvent::Stylus,
                       QTabletEvent::Pen, 0.75, 0, 0, 0.0, 0.0, 0, Qt::NoModifier, 1, Qt::LeftButton, Qt::LeftButton);
    QApplication::sendEvent(gl, &event);
    EXPECT_FLOAT_EQ(controller.toolManager->penPressure, 0.75f);
    EXPECT_FALSE(event.isAccepted());
    EXPECT_TRUE(toolLog.empty());
}

TEST_F(Widget, DrawsOnlyWhenExposedAndShowsTheViewport)
{
    float kept[4], kept2[4];
    std::copy(Viewport::background_color, Viewport::background_color + 4, kept);
    std::copy(Viewport::background_color_2, Viewport::background_color_2 + 4, kept2);
    const float sentinel[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    std::copy(sentinel, sentinel + 4, Viewport::background_color);
    std::copy(sentinel, sentinel + 4, Viewport::background_color_2);

    gl->drawNow();
    EXPECT_TRUE(entries("drawAfterSwap").empty());

    showAndActivate();
    gl->drawNow();
    EXPECT_EQ(entries("drawAfterSwap").size(), 1u);

    // What the window system shows, not what is left in a GL buffer. Most of the widget
    // is viewport background; the rest is borders, grid and labels.
    auto backgroundShown = [&] {
        const QImage shown =
            gl->screen()->grabWindow(gl->winId()).toImage().convertToFormat(QImage::Format_RGBA8888);
        if (shown.size() != QSize(400, 350))
            return false;
        int background = 0;
        for (int y = 0; y < shown.height(); y++) {
            const uchar* row = shown.constScanLine(y);
            for (int x = 0; x < shown.width(); x++, row += 4)
                if (std::abs(row[0] - 51) <= 2 && std::abs(row[1] - 102) <= 2 && std::abs(row[2] - 153) <= 2)
                    background++;
        }
        return background > 400 * 350 / 2;
    };
    EXPECT_TRUE(waitUntil(backgroundShown));

    // Hidden again: nothing to draw on, so nothing is drawn.
    top.hide();
    ASSERT_TRUE(waitUntil([&] { return !top.windowHandle()->isExposed(); }));
    toolLog.clear();
    gl->drawNow();
    EXPECT_TRUE(entries("drawAfterSwap").empty());
    std::copy(kept, kept + 4, Viewport::background_color);
    std::copy(kept2, kept2 + 4, Viewport::background_color_2);
}

TEST_F(Widget, ResizingSizesTheViewsAndRedraws)
{
    showAndActivate();
    gl->resize(300, 200);
    ASSERT_TRUE(waitUntil([&] { return controller.displayManager->windowWidth == 300; }));
    EXPECT_EQ(controller.displayManager->windowHeight, 200);
    EXPECT_FALSE(entries("drawAfterSwap").empty());
    // Positions follow the new height.
    toolLog.clear();
    press(QPointF(0, 0), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(firstPress(), pressEntry(0, 200, 0, 0, -1));
    release(QPointF(0, 0), Qt::LeftButton);
}
