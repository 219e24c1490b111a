/*
 * Holds what the scene editor's rows have in common: a set of icons in static pointers, the code
 * that reads and tints their pictures, and a plain text row. A row hands loadIcons its list of
 * pointers and file names; a pointer that is still null is filled by reading the file with
 * iconPicture and recolouring it with tintImage, and later rows find it ready.
 */
#include "QtWindows/qtSceneEditorWidget.h"

#include "Base/GrowString.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "QtWindows/SmallPicture.h"
#include "QtWindows/qnMenuAction.h"

#include <QByteArray>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

QIcon* qtSceneEditorWidget::hiddenIcon = nullptr;
QIcon* qtSceneEditorWidget::shownIcon = nullptr;
QIcon* qtSceneEditorWidget::lockedIcon = nullptr;
QIcon* qtSceneEditorWidget::unlockedIcon = nullptr;
QIcon* qtSceneEditorWidget::wireIcon = nullptr;
QIcon* qtSceneEditorWidget::flatIcon = nullptr;
QIcon* qtSceneEditorWidget::smoothIcon = nullptr;
QIcon* qtSceneEditorWidget::ghostIcon = nullptr;
QIcon* qtSceneEditorWidget::layerIcon = nullptr;
QIcon* qtSceneEditorWidget::hidingIcon = nullptr;
QIcon* qtSceneEditorWidget::lockingIcon = nullptr;
QIcon* qtSceneEditorWidget::shadingIcon = nullptr;

qtSceneEditorWidget::qtSceneEditorWidget(QWidget* parent) : QWidget(parent) {}

void qtSceneEditorWidget::updateIcons() {}

QSize qtSceneEditorWidget::sizeHint() const { return QSize(78, 19); }

QImage qtSceneEditorWidget::tintImage(const QImage& image, const QColor& tint)
{
    // This format stores colour not multiplied by alpha, so a scan line can be read as QRgb values
    // and the tint written unscaled.
    QImage tinted = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb colour = tint.rgb();
    for (int y = 0; y < tinted.height(); y++) {
        QRgb* line = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < tinted.width(); x++)
            if (qAlpha(line[x]) > 0)
                line[x] = qRgba(qRed(colour), qGreen(colour), qBlue(colour), qAlpha(line[x]));
    }
    return tinted;
}

QImage qtSceneEditorWidget::iconPicture(const GrowString& path)
{
    // The user folder keeps the bytes the system gave; so does the path.
    return readSmallPicture(QByteArray(path.cStr()), maxButtonPictureBytes, maxButtonPictureSide, nullptr);
}

void qtSceneEditorWidget::loadIcons(SceneManagers* managers, QIcon** const* icons, const char* const* files, int count)
{
    const QColor tint = palette().brush(QPalette::Current, QPalette::Text).color();
    GrowString folder;
    // Without an application manager the folder stays empty and the icon path becomes relative to
    // the working directory.
    if (managers && managers->applicationManager)
        folder = managers->applicationManager->userFolder;
    folder += "Preferences/Icons/";
    for (int i = 0; i < count; i++) {
        // The test is on the pointer, not the picture: a file that could not be read leaves an
        // empty QIcon, so later rows do not try it again.
        if (*icons[i])
            continue;
        const QImage image = iconPicture(folder + files[i]);
        *icons[i] = image.isNull() ? new QIcon() : new QIcon(QPixmap::fromImage(tintImage(image, tint)));
    }
}

qtTreeTextWidget::qtTreeTextWidget(const QString& text, QWidget* parent) : qtSceneEditorWidget(parent)
{
    label = new QLabel(text, this);
    QGridLayout* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // The empty column 0 takes the spare width and pushes the label to the right edge.
    grid->setColumnStretch(0, 100);
    grid->setColumnStretch(1, 0);
    grid->addWidget(label, 0, 1);
}

void qtTreeTextWidget::setText(const QString& text) { label->setText(text); }

int sceneEditorEntryId(QAction* action)
{
    // The cast gives null for a null action and for an action of another class, so callers may
    // pass on whatever a menu signal brings.
    qnMenuAction* entry = qobject_cast<qnMenuAction*>(action);
    return entry ? int(entry->commandId) : -1;
}
