#pragma once
// The main window's services as the core sees them. The core holds exactly one instance
// for the whole run and reaches the main window only through it. The default bodies do
// nothing, answer false, 0 or the empty string and leave out-parameters untouched, so the
// core runs against a user interface that shows nothing: no window opens, dialogs come
// back cancelled and message boxes answer No.
//
// The static helpers hold the rules that every implementation follows.

#include "Base/TarnWindow.h"

class TarnApplicationWindow : public TarnWindow {
public:
    TarnApplicationWindow() = default;
    ~TarnApplicationWindow() override;

    // Runs the command exactly as if the user had issued it (dispatcher, after-command
    // hooks, refresh) and answers the dispatcher's result.
    virtual bool sendCommand(int commandId, const char* text, int sourceKind, int x, int y);
    // filters holds pairs (extension without the dot, description). Both answer the chosen
    // path, or the empty string when the user cancels.
    virtual GrowString openFileDialog(const GrowString& title, const GrowString& startPath,
                                      const GrowArray<GrowString>& filters);
    virtual GrowString saveFileDialog(const GrowString& title, const GrowString& startPath,
                                      const GrowArray<GrowString>& filters);
    // A new byte array (the caller frees it with delete[]) with the dock and toolbar layout.
    virtual void saveLayoutState(char** bytes, int* length);
    virtual void restoreLayoutState(const char* bytes, int length);
    // Draws every viewport before returning.
    virtual void redrawNow();
    // Titled "Tarn". okOnly: one "OK" button, answers 1. Otherwise "Yes", "No", "Cancel":
    // 1 for Yes, 0 for No, 2 for Cancel or a closed box.
    virtual int messageBox(const GrowString& text, bool okOnly);
    // The main window's size in pixels.
    virtual void windowSize(int* width, int* height);
    // The desktop's size in pixels.
    virtual void screenSize(int* width, int* height);
    virtual void windowPosition(int* x, int* y);
    virtual void setWindowGeometry(int x, int y, int width, int height, bool maximized);
    virtual void beginWaitCursor();
    virtual void endWaitCursor();
    virtual void swapBuffers();
    // 0 and 5 the arrow, 1 to 4 the tool cursors; any other kind leaves the cursor alone.
    virtual void setCursorShape(int kind);
    virtual void showContextMenu();
    virtual bool isMaximized();
    virtual bool isMinimized();
    virtual void showStatusMessage(const GrowString& text);
    // "Tarn" and its version, then " - " and the text when the text is not empty.
    virtual void setTitle(const GrowString& text);
    virtual void showCommandHelp(int commandId);
    // Seven colours of four floats r, g, b, a (alpha unread), in the order of the colour
    // settings; see TarnColors::deriveFromSettingColors.
    virtual void setUiColors(const float window[4], const float light[4], const float dark[4],
                             const float text[4], const float highlight[4], const float titleBar[4],
                             const float titleText[4]);
    // A web address (see isWebAddress) opens in the browser, anything else as a local file.
    virtual void openLink(const GrowString& text);
    // The file that an entry of a file-list menu (ids 200000-299999) stands for; empty when none.
    virtual GrowString customFileName(int commandId);

    // Viewport text: draws text at window pixel (x, y) (bottom-up) into the viewport widget
    // in the colour rgb (three floats 0 to 1), 10-pixel font, under the caller's matrices.
    virtual void drawViewportText(int x, int y, const GrowString& text, const float rgb[3]);

    // --- Rules shared by every implementation
    // True for text longer than 4 characters that begins with "http" or "www.".
    static bool isWebAddress(const GrowString& text);
    // The one filter of the open dialog: "All Files (" then "*." + extension + " " for
    // every pair, then ")".
    static GrowString openDialogFilter(const GrowArray<GrowString>& filters);
    // The extension preselected by the save dialog: the start path's, "tnb" when it has none.
    static GrowString saveDialogExtension(const GrowString& startPath);
    // The chosen path with "." + extension appended unless it already ends with them.
    static GrowString withSaveExtension(const GrowString& path, const GrowString& extension);
    // The answer of messageBox for the index of the clicked button (-1: closed).
    static int messageBoxAnswer(int clickedButton, bool okOnly);
};
