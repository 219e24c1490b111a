#pragma once
// The main window's services as Qt provides them: the one implementation of
// TarnApplicationWindow, through which the core runs commands, asks for files and answers,
// sizes and redraws the window and sets its cursors, title, colours and status text.
//
// A plain object, made by the main window right after itself; the viewport widget and the
// scene controller come into being after it, so the main window hands each one over as soon
// as it exists. Until then the services that need them do nothing.
//
// Text crosses to and from Qt as UTF-8; paths go through QFile::decodeName / encodeName,
// so a name in the user's file-name encoding comes back byte for byte.

#include "Base/TarnApplicationWindow.h"

#include <QCursor>
#include <QString>

#include <functional>

class QGLWidget;
class QMainWindow;
class SceneController;
class qnCustomFilesMenu;

class qtTarnApplicationWindow : public TarnApplicationWindow {
public:
    explicit qtTarnApplicationWindow(QMainWindow* mainWindow);
    ~qtTarnApplicationWindow() override;

    // --- Set by whoever builds the main window, once each exists
    // The OpenGL widget that shows the viewports (redraws, buffer swaps, cursors, text).
    void setViewport(QGLWidget* viewport);
    void setSceneController(SceneController* controller);
    // The "Custom Primitives" menu whose entries customFileName answers for.
    void setCustomFilesMenu(qnCustomFilesMenu* menu);

    // The four tool cursors from userFolder + "Preferences/Cursors/": "addline.png",
    // "addpoly.png", "cut.png" and "topology.png", hot spot at the centre; a missing or
    // unreadable image gives the arrow. Called once, after the controller has started.
    void loadCursors(const GrowString& userFolder);

    // --- TarnWindow
    void close() override;

    // --- TarnApplicationWindow
    bool sendCommand(int commandId, const char* text, int sourceKind, int x, int y) override;
    GrowString openFileDialog(const GrowString& title, const GrowString& startPath,
                              const GrowArray<GrowString>& filters) override;
    GrowString saveFileDialog(const GrowString& title, const GrowString& startPath,
                              const GrowArray<GrowString>& filters) override;
    void saveLayoutState(char** bytes, int* length) override;
    // Layout bytes come from a file: empty input or more than maxLayoutStateBytes is
    // refused, and input the main window cannot take leaves the layout as it was.
    void restoreLayoutState(const char* bytes, int length) override;
    void redrawNow() override;
    int messageBox(const GrowString& text, bool okOnly) override;
    void windowSize(int* width, int* height) override;
    void screenSize(int* width, int* height) override;
    void windowPosition(int* x, int* y) override;
    void setWindowGeometry(int x, int y, int width, int height, bool maximized) override;
    void beginWaitCursor() override;
    void endWaitCursor() override;
    void swapBuffers() override;
    void setCursorShape(int kind) override;
    bool isMaximized() override;
    bool isMinimized() override;
    void showStatusMessage(const GrowString& text) override;
    void setTitle(const GrowString& text) override;
    void setUiColors(const float window[4], const float light[4], const float dark[4], const float text[4],
                     const float highlight[4], const float titleBar[4], const float titleText[4]) override;
    void openLink(const GrowString& text) override;
    GrowString customFileName(int commandId) override;
    void drawViewportText(int x, int y, const GrowString& text, const float rgb[3]) override;

    // The product title that setTitle puts first: "Tarn" and its version.
    static GrowString productTitle();
    static constexpr int maxLayoutStateBytes = 1 << 20;
    // Tests answer the file dialogs here instead of a person: when set, it is asked with
    // the dialog's title and start path and its answer stands for the chosen file (an
    // empty answer for a cancel); the save dialog still adds the selected type's extension.
    static std::function<QString(const QString& title, const QString& startPath)> fileDialogAnswer;

private:
    QMainWindow* mainWindow;
    QGLWidget* viewport = nullptr;
    SceneController* sceneController = nullptr;
    qnCustomFilesMenu* customFilesMenu = nullptr;
    // Cursor kinds 1 to 4: add line, add polygon, cut, topology.
    QCursor toolCursors[4];
};
