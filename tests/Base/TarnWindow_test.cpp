// The core-to-interface abstractions: the core must run against the default bodies (a
// user interface that shows nothing), and overrides must be reached through base pointers.
#include "Base/TarnApplicationWindow.h"
#include "Base/TarnDialog.h"
#include "Base/TarnWindow.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TarnWindow, DefaultBodiesShowNothing)
{
    TarnWindow window;
    window.open();
    window.refresh();
    // open() leaves no trace in the base class, so code that opens a window cannot count on
    // isOpen() turning true afterwards.
    EXPECT_FALSE(window.isOpen());
    window.setDocked(false);
    EXPECT_FALSE(window.isDocked());
    // Both values are tried because the default keeps no docked state: isDocked() answers false
    // even right after docking.
    window.setDocked(true);
    EXPECT_FALSE(window.isDocked());
    EXPECT_TRUE(window.title().isEmpty());
    GrowArray<unsigned char> bytes;
    // Starting with one byte lets the count show both that storeState appended nothing and that it
    // did not clear the caller's array.
    bytes.append(7);
    window.storeState(bytes);
    EXPECT_EQ(bytes.count, 1);
    window.restoreState(bytes);
    window.close();
    EXPECT_EQ(TarnWindow::open_position_preference, 0);
}

TEST(TarnWindow, DefaultDialogBuildsNoFields)
{
    TarnDialog dialog;
    // Nonzero starting values, so a default body that reset a bound variable would be noticed.
    int i = 3;
    float f = 2.5f;
    bool b = true;
    GrowArray<GrowString> names;
    names.append(GrowString("One"));
    dialog.addIntField(&i, "Count");
    dialog.addFloatField(&f, "Size");
    dialog.addCommandButton(68, "Undo");
    dialog.addCheckBox(&b, "On");
    dialog.addComboBox(&i, names, "Pick");
    // The default bodies accept a null group, here and in the next call.
    dialog.fillFromGroup(nullptr);
    dialog.setPrefGroup(nullptr);
    dialog.clearFields();
    dialog.open();
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_TRUE(dialog.title().isEmpty());
    // The bound variables are the caller's and stay untouched.
    EXPECT_EQ(i, 3);
    EXPECT_EQ(f, 2.5f);
    EXPECT_TRUE(b);
}

TEST(TarnWindow, NullApplicationWindowAnswersNothing)
{
    TarnApplicationWindow nullUi;
    // The first calls go through the base pointer to show that the application window is usable as
    // a plain TarnWindow.
    TarnWindow* asWindow = &nullUi;
    asWindow->open();
    EXPECT_FALSE(asWindow->isOpen());

    EXPECT_FALSE(nullUi.sendCommand(68, "", 0, 0, 0));
    GrowArray<GrowString> filters;
    // The array alternates extension and description, the same layout that openDialogFilter reads
    // further down.
    filters.append(GrowString("tnb"));
    filters.append(GrowString("Tarn Binary"));
    // Cancelled dialogs: open and save commands change nothing.
    EXPECT_TRUE(nullUi.openFileDialog("Open", "/tmp", filters).isEmpty());
    EXPECT_TRUE(nullUi.saveFileDialog("Save", "/tmp/a.tnb", filters).isEmpty());
    // For a question, 0 is also what messageBoxAnswer gives for button 1, so callers cannot tell
    // this default from that click. For a single-button box the helper gives 1, never 0.
    EXPECT_EQ(nullUi.messageBox("Save current file before closing?", false), 0);
    EXPECT_EQ(nullUi.messageBox("Done", true), 0);
    EXPECT_TRUE(nullUi.customFileName(200000).isEmpty());
    EXPECT_FALSE(nullUi.isMaximized());
    EXPECT_FALSE(nullUi.isMinimized());

    // Out-parameters are left alone.
    char* layout = reinterpret_cast<char*>(&nullUi);
    int length = -5;
    nullUi.saveLayoutState(&layout, &length);
    EXPECT_EQ(layout, reinterpret_cast<char*>(&nullUi));
    EXPECT_EQ(length, -5);
    // The same two variables pass through all three queries, so a write by any one of them would
    // show. Callers must initialise such variables themselves, as the defaults leave them unset.
    int a = 11, b = 12;
    nullUi.windowSize(&a, &b);
    nullUi.screenSize(&a, &b);
    nullUi.windowPosition(&a, &b);
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 12);

    // From here on the calls return nothing to compare; the test only requires that they run to
    // the end with no real interface behind them.
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    nullUi.setUiColors(grey, grey, grey, grey, grey, grey, grey);
    nullUi.restoreLayoutState("xy", 2);
    nullUi.redrawNow();
    nullUi.setWindowGeometry(1, 2, 3, 4, true);
    nullUi.beginWaitCursor();
    nullUi.endWaitCursor();
    nullUi.swapBuffers();
    nullUi.setCursorShape(7);
    nullUi.showContextMenu();
    nullUi.showStatusMessage("Welcome to Tarn");
    nullUi.setTitle("scene.tnb*");
    nullUi.showCommandHelp(9001);
    nullUi.openLink("www.");
    nullUi.close();
}

namespace {

// A recording user interface: what a test harness or a headless run would install.
class RecordingUi : public TarnApplicationWindow {
public:
    // Command ids in the order they were sent; the other arguments are dropped.
    std::vector<int> commands;
    bool docked = false;
    bool shown = false;

    bool sendCommand(int commandId, const char*, int, int, int) override
    {
        commands.push_back(commandId);
        return true;
    }
    void open() override { shown = true; }
    bool isOpen() const override { return shown; }
    void setDocked(bool d) override { docked = d; }
    bool isDocked() const override { return docked; }
    void windowSize(int* width, int* height) override
    {
        *width = 800;
        *height = 600;
    }
    GrowString title() const override { return GrowString("Tarn"); }
    // Appends one byte, 1 when open and 0 otherwise, and keeps whatever the array already held.
    void storeState(GrowArray<unsigned char>& bytes) override { bytes.append(shown ? 1 : 0); }
};

} // namespace

TEST(TarnWindow, OverridesAreReachedThroughTheBase)
{
    TarnApplicationWindow* ui = new RecordingUi;
    // Both pointers refer to one object, so state changed through `window` is also seen through
    // `ui`.
    TarnWindow* window = ui;
    EXPECT_TRUE(ui->sendCommand(181, "", 0, 0, 0));
    window->open();
    EXPECT_TRUE(window->isOpen());
    window->setDocked(true);
    EXPECT_TRUE(window->isDocked());
    window->setDocked(false);
    EXPECT_FALSE(window->isDocked());
    int w = 0, h = 0;
    ui->windowSize(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_STREQ(window->title().cStr(), "Tarn");
    GrowArray<unsigned char> bytes;
    window->storeState(bytes);
    // ASSERT rather than EXPECT, because reading bytes[0] below needs an element to exist.
    ASSERT_EQ(bytes.count, 1);
    // The byte is 1 because open() was called above, so the override saw the same object's state.
    EXPECT_EQ(bytes[0], 1);
    // Operations it does not override keep the defaults.
    EXPECT_EQ(ui->messageBox("?", false), 0);
    // `commands` exists only in RecordingUi; the downcast is valid because the object was created
    // as one.
    EXPECT_EQ(static_cast<RecordingUi*>(ui)->commands, std::vector<int>{181});
    // This relies on a virtual destructor in TarnWindow, without which the delete would be
    // undefined behaviour. It ends `ui` too.
    delete window; // deleted through a base pointer
}

TEST(TarnWindow, SharedRulesOfTheApplicationWindow)
{
    EXPECT_TRUE(TarnApplicationWindow::isWebAddress("http://tarn.example/manual"));
    EXPECT_TRUE(TarnApplicationWindow::isWebAddress("www.x"));
    EXPECT_TRUE(TarnApplicationWindow::isWebAddress("https"));
    EXPECT_FALSE(TarnApplicationWindow::isWebAddress("www."));
    EXPECT_FALSE(TarnApplicationWindow::isWebAddress("http"));
    EXPECT_FALSE(TarnApplicationWindow::isWebAddress("/home/user/Help/Internal/index.html"));

    GrowArray<GrowString> pairs;
    for (const char* t : {"tna", "Tarn Text", "tnb", "Tarn Binary", "obj", "Wavefront"})
        pairs.append(GrowString(t));
    // Only the extensions are used, at indexes 0, 2 and 4. Each pattern is followed by a space,
    // which explains the one before the closing bracket.
    EXPECT_STREQ(TarnApplicationWindow::openDialogFilter(pairs).cStr(), "All Files (*.tna *.tnb *.obj )");
    EXPECT_STREQ(TarnApplicationWindow::openDialogFilter(GrowArray<GrowString>()).cStr(), "All Files ()");

    EXPECT_STREQ(TarnApplicationWindow::saveDialogExtension("/a/b/scene.obj").cStr(), "obj");
    // With no extension in the path, tnb is the fallback.
    EXPECT_STREQ(TarnApplicationWindow::saveDialogExtension("/a/b/scene").cStr(), "tnb");
    // A dot in a directory name does not count: "/a.b/scene" still has no extension.
    EXPECT_STREQ(TarnApplicationWindow::saveDialogExtension("/a.b/scene").cStr(), "tnb");
    EXPECT_STREQ(TarnApplicationWindow::withSaveExtension("/a/scene", "tna").cStr(), "/a/scene.tna");
    EXPECT_STREQ(TarnApplicationWindow::withSaveExtension("/a/scene.tna", "tna").cStr(), "/a/scene.tna");
    // Only the wanted extension counts as present; a different one is kept and the new one added
    // after it.
    EXPECT_STREQ(TarnApplicationWindow::withSaveExtension("/a/scene.tnb", "tna").cStr(), "/a/scene.tnb.tna");
    // An empty path, as a cancelled dialog returns, stays empty instead of turning into a file
    // called ".tna".
    EXPECT_STREQ(TarnApplicationWindow::withSaveExtension("", "tna").cStr(), "");

    // Maps a button index to an answer: 0 gives 1, 1 gives 0 and 2 gives 2. An index of -1 gives
    // the same 2 as the third button.
    EXPECT_EQ(TarnApplicationWindow::messageBoxAnswer(0, false), 1);
    EXPECT_EQ(TarnApplicationWindow::messageBoxAnswer(1, false), 0);
    EXPECT_EQ(TarnApplicationWindow::messageBoxAnswer(2, false), 2);
    EXPECT_EQ(TarnApplicationWindow::messageBoxAnswer(-1, false), 2);
    // With a single button the index does not matter, so even -1 gives 1.
    for (int clicked : {-1, 0, 1, 2})
        EXPECT_EQ(TarnApplicationWindow::messageBoxAnswer(clicked, true), 1);
}
