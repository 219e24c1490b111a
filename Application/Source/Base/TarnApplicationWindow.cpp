/*
 * Gives neutral answers for the window services and, beside them, the text and button rules that
 * real dialogs share. The virtual bodies keep no state and ignore their arguments, so they can be
 * called in any order and a caller sees a cancelled dialog or an unchanged size. The static
 * helpers work on their arguments alone. Two of them serve saving: one picks an ending from the
 * start path, the other puts an ending on the chosen path.
 */
#include "Base/TarnApplicationWindow.h"

#include <cstring>

TarnApplicationWindow::~TarnApplicationWindow() = default;

bool TarnApplicationWindow::sendCommand(int, const char*, int, int, int)
{
    return false;
}

GrowString TarnApplicationWindow::openFileDialog(const GrowString&, const GrowString&, const GrowArray<GrowString>&)
{
    return GrowString();
}

GrowString TarnApplicationWindow::saveFileDialog(const GrowString&, const GrowString&, const GrowArray<GrowString>&)
{
    return GrowString();
}

// Neither argument is written, so a caller has to preset the pointer to null and the length to 0
// before it reads or frees them.
void TarnApplicationWindow::saveLayoutState(char**, int*) {}

void TarnApplicationWindow::restoreLayoutState(const char*, int) {}

void TarnApplicationWindow::redrawNow() {}

int TarnApplicationWindow::messageBox(const GrowString&, bool)
{
    return 0;
}

void TarnApplicationWindow::windowSize(int*, int*) {}

void TarnApplicationWindow::screenSize(int*, int*) {}

void TarnApplicationWindow::windowPosition(int*, int*) {}

void TarnApplicationWindow::setWindowGeometry(int, int, int, int, bool) {}

void TarnApplicationWindow::beginWaitCursor() {}

void TarnApplicationWindow::endWaitCursor() {}

void TarnApplicationWindow::swapBuffers() {}

void TarnApplicationWindow::setCursorShape(int) {}

void TarnApplicationWindow::showContextMenu() {}

bool TarnApplicationWindow::isMaximized()
{
    return false;
}

bool TarnApplicationWindow::isMinimized()
{
    return false;
}

void TarnApplicationWindow::showStatusMessage(const GrowString&) {}

void TarnApplicationWindow::setTitle(const GrowString&) {}

void TarnApplicationWindow::showCommandHelp(int) {}

void TarnApplicationWindow::setUiColors(const float*, const float*, const float*, const float*, const float*,
                                        const float*, const float*)
{
}

void TarnApplicationWindow::openLink(const GrowString&) {}

GrowString TarnApplicationWindow::customFileName(int)
{
    return GrowString();
}

bool TarnApplicationWindow::isWebAddress(const GrowString& text)
{
    return text.length() > 4 && (text.startsWith("http") || text.startsWith("www."));
}

GrowString TarnApplicationWindow::openDialogFilter(const GrowArray<GrowString>& filters)
{
    GrowString filter("All Files (");
    // Steps by two because the odd places hold the descriptions. The list tnb, Scene, png, Image
    // gives "All Files (*.tnb *.png )", and an empty list gives "All Files ()".
    for (int i = 0; i < filters.count; i += 2) {
        filter += "*.";
        filter += filters[i];
        filter += " ";
    }
    filter += ")";
    return filter;
}

GrowString TarnApplicationWindow::saveDialogExtension(const GrowString& startPath)
{
    // The folders are cut off first, so that a dot in a folder name is not taken for the start of
    // an extension.
    GrowString extension = startPath.fileNamePart().extensionPart();
    if (extension.isEmpty())
        extension = "tnb";
    return extension;
}

GrowString TarnApplicationWindow::withSaveExtension(const GrowString& path, const GrowString& extension)
{
    // An empty path means the user cancelled. It must stay empty, or ".tnb" would pass for a
    // chosen file.
    if (path.isEmpty() || extension.isEmpty())
        return path;
    GrowString ending = GrowString(".") + extension;
    int pathLength = path.length(), endingLength = ending.length();
    // The length test comes first, since a shorter path would put the compared pointer before its
    // text. The comparison includes the dot and respects case: with "tnb", "mytnb" becomes
    // "mytnb.tnb" and "a.TNB" becomes "a.TNB.tnb".
    if (pathLength >= endingLength
        && std::strcmp(path.cStr() + pathLength - endingLength, ending.cStr()) == 0)
        return path;
    return path + ending;
}

int TarnApplicationWindow::messageBoxAnswer(int clickedButton, bool okOnly)
{
    if (okOnly)
        return 1;
    if (clickedButton == 0)
        return 1;
    if (clickedButton == 1)
        return 0;
    // Both the third button and a closed box (-1) end here.
    return 2;
}

void TarnApplicationWindow::drawViewportText(int, int, const GrowString&, const float*) {}
