/*
 * Carries out the program's requests to its window with Qt: file dialogs, message boxes, cursors,
 * layout, colours, links and text in the view. The main window comes with the constructor and is
 * used without a check, while the viewport, scene controller and custom files menu arrive through
 * setters and are tested for null before use. Strings and paths come in as GrowString and are
 * converted at this boundary. loadCursors fills the table that setCursorShape reads, so it must
 * run before the tool cursors can show their pictures.
 */
#include "QtWindows/qtTarnApplicationWindow.h"

#include "Base/QtFileNames.h"
#include "Base/TarnColors.h"
#include "Managers/AboutBox.h"
#include "Managers/SceneController.h"
#include "QtWindows/InterfacePalette.h"
#include "QtWindows/LayoutStateCheck.h"
#include "QtWindows/qnCustomFilesMenu.h"
#include "QtWindows/qnMessageDialog.h"
#include "QtWindows/StatusLine.h"
#include "QtWindows/SmallPicture.h"
#include "QtWindows/qnTarnStyle.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGLWidget>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QStringList>
#include <QUrl>
#include <QWindow>

#include <cstring>

namespace {

// The cursor kinds the tools set, and the image each one is made from.
struct ToolCursorImage {
    // Must stay from 1 to 4: loadCursors and setCursorShape both use kind - 1 as the index into
    // toolCursors.
    int kind;
    const char* fileName;
};

const ToolCursorImage toolCursorImages[] = {
    {1, "addline.png"},
    {2, "addpoly.png"},
    {3, "cut.png"},
    {4, "topology.png"},
};

} // namespace

qtTarnApplicationWindow::qtTarnApplicationWindow(QMainWindow* window) : mainWindow(window) {}

qtTarnApplicationWindow::~qtTarnApplicationWindow() = default;

void qtTarnApplicationWindow::setViewport(QGLWidget* widget)
{
    viewport = widget;
}

void qtTarnApplicationWindow::setSceneController(SceneController* controller)
{
    sceneController = controller;
}

void qtTarnApplicationWindow::setCustomFilesMenu(qnCustomFilesMenu* menu)
{
    customFilesMenu = menu;
}

void qtTarnApplicationWindow::loadCursors(const GrowString& userFolder)
{
    const GrowString folder = userFolder + "Preferences/" + "Cursors/";
    for (const ToolCursorImage& image : toolCursorImages) {
        // A cursor that cannot be had shows the arrow; nothing is reported.
        const QImage picture = readSmallPicture(QByteArray((folder + image.fileName).cStr()), maxCursorFileBytes, maxCursorSide, nullptr);
        // A null image has height 0 and so falls back to the arrow. The hot spot of -1, -1 makes
        // Qt use the centre of the picture. As an example, cut.png has kind 3 and lands in
        // toolCursors[2].
        toolCursors[image.kind - 1] =
            picture.height() > 0 ? QCursor(QPixmap::fromImage(picture), -1, -1) : QCursor(Qt::ArrowCursor);
    }
}

void qtTarnApplicationWindow::close()
{
    mainWindow->close();
}

bool qtTarnApplicationWindow::sendCommand(int commandId, const char* text, int sourceKind, int x, int y)
{
    // The result is false both without a controller and when doCommand returns 0.
    if (!sceneController)
        return false;
    return sceneController->doCommand(commandId, text, sourceKind, x, y) != 0;
}

// When set, this function answers both file dialogs and no dialog is opened. It receives the title
// and the start path, and an empty answer counts as cancelling.
std::function<QString(const QString&, const QString&)> qtTarnApplicationWindow::fileDialogAnswer;

// The file dialogs are Qt's own widgets, not the desktop's: the same dialog on every desktop.

GrowString qtTarnApplicationWindow::openFileDialog(const GrowString& title, const GrowString& startPath,
                                                   const GrowArray<GrowString>& filters)
{
    const QString chosen = fileDialogAnswer ? fileDialogAnswer(title.toQString(), pathToQString(startPath))
                                            : QFileDialog::getOpenFileName(mainWindow, title.toQString(),
                                                                           pathToQString(startPath),
                                                                           openDialogFilter(filters).toQString(),
                                                                           nullptr, QFileDialog::DontUseNativeDialog);
    // Cancelling is reported as an empty path, so callers must test for that.
    return chosen.isEmpty() ? GrowString() : pathFromChosenName(chosen);
}

GrowString qtTarnApplicationWindow::saveFileDialog(const GrowString& title, const GrowString& startPath,
                                                   const GrowArray<GrowString>& filters)
{
    // Read from the full start path, because the name handed to the dialog loses its extension
    // below.
    const GrowString proposedExtension = saveDialogExtension(startPath);
    // One entry per (extension, label) pair; the entries and their extensions side by side.
    QStringList entries, extensions;
    // filters holds the extension first, then its label: "stl" and "STL" become "STL (*.stl)". The
    // bound leaves out a last extension that has no label.
    for (int i = 0; i + 1 < filters.count; i += 2) {
        const QString extension = filters[i].toQString();
        entries << filters[i + 1].toQString() + QStringLiteral(" (*.") + extension + QStringLiteral(")");
        extensions << extension;
    }
    QString selected = entries.isEmpty() ? QString() : entries.first();
    // Preselects the filter that matches the proposed name. If two entries share the extension the
    // later one is taken; if none has it, the first entry stays selected.
    const int proposed = extensions.lastIndexOf(proposedExtension.toQString());
    if (proposed >= 0)
        selected = entries[proposed];

    // The dialog starts at the proposed name without its extension; the chosen filter adds
    // one back. Only the file name's last "." counts: a folder may have dots in its name.
    const bool hasExtension = !startPath.fileNamePart().extensionPart().isEmpty();
    const GrowString startName = hasExtension ? startPath.withoutExtension() : startPath;
    const QString chosen = fileDialogAnswer ? fileDialogAnswer(title.toQString(), pathToQString(startName))
                                            : QFileDialog::getSaveFileName(mainWindow, title.toQString(),
                                                                           pathToQString(startName),
                                                                           entries.join(QStringLiteral(";;")), &selected,
                                                                           QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty())
        return GrowString();
    GrowString path = pathFromChosenName(chosen);
    // A name typed with the extension of another offered type asks for that type: "a.stl"
    // under the first filter is an STL file, not "a.stl.tnb".
    const QString typed = QFileInfo(chosen).suffix();
    // The comparison ignores case and the path is returned as typed, so "a.STL" keeps its
    // capitals. A suffix that is not offered, as in "part.v2", does not count as a type, and the
    // selected filter decides.
    if (!typed.isEmpty() && extensions.contains(typed, Qt::CaseInsensitive))
        return path;
    // The dialog hands the filter back with its white space simplified.
    for (int i = 0; i < entries.count(); i++)
        if (entries[i].simplified() == selected.simplified())
            return withSaveExtension(path, GrowString::fromQString(extensions[i]));
    // Reached when no entry equals the selected filter, for instance when no filters were given.
    return path;
}

void qtTarnApplicationWindow::saveLayoutState(char** bytes, int* length)
{
    // The 0 is the state version and must equal the one used in restoreLayoutState, or Qt refuses
    // the bytes. The caller receives an array made with new[] and has to release it with delete[];
    // the bytes are binary, so the length must be kept with them.
    const QByteArray state = mainWindow->saveState(0);
    *length = state.size();
    *bytes = new char[size_t(state.size())];
    std::memcpy(*bytes, state.constData(), size_t(state.size()));
}

void qtTarnApplicationWindow::restoreLayoutState(const char* bytes, int length)
{
    // This test and the next one come before the window is touched, so bytes turned down here
    // leave the layout as it was.
    if (!bytes || length <= 0 || length > maxLayoutStateBytes)
        return;
    const QByteArray state(bytes, length);
    if (!isReadableLayoutState(state, 0))
        return;
    // Qt may give up half way through; the layout from before is put back then.
    const QByteArray before = mainWindow->saveState(0);
    if (!mainWindow->restoreState(state, 0))
        mainWindow->restoreState(before, 0);
}

void qtTarnApplicationWindow::redrawNow()
{
    // Runs the viewport's paintGL at once when its window is mapped.
    if (viewport)
        viewport->updateGL();
}

int qtTarnApplicationWindow::messageBox(const GrowString& text, bool okOnly)
{
    GrowArray<GrowString> labels;
    if (okOnly) {
        labels.append("OK");
    } else {
        labels.append("Yes");
        labels.append("No");
        labels.append("Cancel");
    }
    // Declared outside the block so that it outlives the dialog, which is destroyed before the
    // answer is worked out.
    int clicked;
    {
        qnMessageDialog dialog(mainWindow, "Tarn", text, labels);
        dialog.adjustSize();
        clicked = dialog.exec();
    }
    return messageBoxAnswer(clicked, okOnly);
}

void qtTarnApplicationWindow::windowSize(int* width, int* height)
{
    *width = mainWindow->width();
    *height = mainWindow->height();
}

void qtTarnApplicationWindow::screenSize(int* width, int* height)
{
    // The virtual geometry spans all screens of the desktop: two screens of 1920 pixels side by
    // side give a width of 3840. Without a screen both sizes are 0.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect();
    *width = desktop.width();
    *height = desktop.height();
}

void qtTarnApplicationWindow::windowPosition(int* x, int* y)
{
    // pos() includes the window frame, as move() in setWindowGeometry does, so a position read
    // here can be handed back there unchanged.
    const QPoint position = mainWindow->pos();
    *x = position.x();
    *y = position.y();
}

void qtTarnApplicationWindow::setWindowGeometry(int x, int y, int width, int height, bool maximized)
{
    // Size and position are set before maximizing, so that the window has a normal geometry to
    // return to.
    mainWindow->resize(width, height);
    mainWindow->move(x, y);
    if (maximized)
        mainWindow->showMaximized();
}

void qtTarnApplicationWindow::beginWaitCursor()
{
    // Qt keeps override cursors on a stack, so each call needs its own endWaitCursor; nested pairs
    // are fine.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void qtTarnApplicationWindow::endWaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

void qtTarnApplicationWindow::swapBuffers()
{
    if (!viewport)
        return;
    // The handle is null while the widget has no native window. Buffers are swapped only when that
    // window is exposed on the screen.
    const QWindow* window = viewport->windowHandle();
    if (window && window->isExposed())
        viewport->swapBuffers();
}

void qtTarnApplicationWindow::setCursorShape(int kind)
{
    if (!viewport)
        return;
    // Kinds 0 and 5 both give the arrow. A kind outside 0 to 5 leaves the present cursor alone.
    if (kind == 0 || kind == 5)
        viewport->setCursor(QCursor(Qt::ArrowCursor));
    else if (kind >= 1 && kind <= 4)
        viewport->setCursor(toolCursors[kind - 1]);
}

bool qtTarnApplicationWindow::isMaximized()
{
    return mainWindow->isMaximized();
}

bool qtTarnApplicationWindow::isMinimized()
{
    return mainWindow->isMinimized();
}

void qtTarnApplicationWindow::showStatusMessage(const GrowString& text)
{
    showStatusLine(mainWindow->statusBar(), text.toQString());
}

GrowString qtTarnApplicationWindow::productTitle()
{
    return productNameAndVersion();
}

void qtTarnApplicationWindow::setTitle(const GrowString& text)
{
    GrowString title = productTitle();
    // An empty text gives the product title alone, with no trailing " - ".
    if (!text.isEmpty())
        title += GrowString(" - ") + text;
    mainWindow->setWindowTitle(title.toQString());
}

void qtTarnApplicationWindow::setUiColors(const float window[4], const float light[4], const float dark[4],
                                          const float text[4], const float highlight[4], const float titleBar[4],
                                          const float titleText[4])
{
    TarnColors::deriveFromSettingColors(window, light, dark, text, highlight, titleBar, titleText);
    // Starts from the window's present palette, so roles that setInterfacePaletteBrushes does not
    // set keep their brushes.
    QPalette palette = mainWindow->palette();
    setInterfacePaletteBrushes(palette);
    qnTarnStyle::updateXpmColors();
    // The window and status bar get the palette directly as well, because a widget with a palette
    // of its own keeps those roles when the application's palette changes.
    mainWindow->setPalette(palette);
    mainWindow->statusBar()->setPalette(palette);
    QApplication::setPalette(palette);
    mainWindow->update();
}

void qtTarnApplicationWindow::openLink(const GrowString& text)
{
    // A bare "www." text has no scheme; fromUserInput makes it an http address.
    const bool opened = isWebAddress(text) ? QDesktopServices::openUrl(QUrl::fromUserInput(text.toQString()))
                                           : QDesktopServices::openUrl(localFileUrl(text));
    // openUrl reports only whether the request could be handed to the desktop; a viewer that fails
    // later goes unnoticed here.
    if (!opened)
        showStatusMessage(GrowString("Cannot open ") + text + ": no web browser or viewer could be started");
}

GrowString qtTarnApplicationWindow::customFileName(int commandId)
{
    return customFilesMenu ? customFilesMenu->fileNameForId(commandId) : GrowString();
}

void qtTarnApplicationWindow::drawViewportText(int x, int y, const GrowString& text, const float rgb[3])
{
    if (!viewport)
        return;
    QFont font;
    // A size in pixels keeps the text equally high whatever the screen's resolution setting.
    font.setPixelSize(10);
    // The glyphs are small textured quads: a polygon stipple an overlay left on (the
    // manipulators' behind-geometry pass) would draw them dotted.
    const GLboolean polygonStipple = glIsEnabled(GL_POLYGON_STIPPLE);
    // Both settings are read before being turned off and turned on again only if they were on, so
    // the caller's stipple state survives. The current colour set below is not put back.
    const GLboolean lineStipple = glIsEnabled(GL_LINE_STIPPLE);
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_LINE_STIPPLE);
    glColor3f(rgb[0], rgb[1], rgb[2]);
    // The double arguments select the renderText overload that takes scene coordinates, not the
    // int one for window pixels. The position therefore goes through the current modelview and
    // projection matrices, which the caller must have set to suit x and y.
    viewport->renderText(double(x), double(y), 0.0, text.toQString(), font);
    if (polygonStipple)
        glEnable(GL_POLYGON_STIPPLE);
    if (lineStipple)
        glEnable(GL_LINE_STIPPLE);
}
