/*
 * A tile for one brush or one material: a picture button over a caption. Changes of subject or
 * selection go through updateImage, which compares a key of the drawn inputs with the last one and
 * redraws only on a difference. Clicks on the inner button are passed on as signals carrying the
 * tile itself. The tile keeps a plain pointer to its subject and reads through it at each update,
 * so the subject must stay alive until it is replaced.
 */
#include "QtWindows/qnImageToolButton.h"

#include "Base/FalloffCurve.h"
#include "Base/Material.h"
#include "Base/TarnColors.h"
#include "Tools/DisplacementBrush.h"
#include "QtWindows/ImagePicture.h"
#include "QtWindows/qnToolButton.h"

#include <QFont>
#include <QGridLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

qnImageToolButton::qnImageToolButton(Material* material, QWidget* parent) : QWidget(parent), tileMaterial(material)
{
    buildTile();
}

qnImageToolButton::qnImageToolButton(DisplacementBrush* brush, QWidget* parent) : QWidget(parent), tileBrush(brush)
{
    buildTile();
}

void qnImageToolButton::buildTile()
{
    nameLabel = new QLabel(this);
    nameLabel->setAlignment(Qt::AlignHCenter);
    nameLabel->setMaximumWidth(48);
    QFont font = nameLabel->font();
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSize(7);
    nameLabel->setFont(font);
    toolButton = new qnToolButton(this);
    toolButton->setFixedSize(48, 48);
    // Tile pictures are made at this same 44 by 44 size, leaving 2 pixels of button on each side.
    toolButton->setIconSize(QSize(44, 44));
    // Needs the label and the button, so it comes after both are made.
    updateImage();
    QGridLayout* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(toolButton, 0, 0, Qt::AlignCenter);
    grid->addWidget(nameLabel, 1, 0);
    connect(toolButton, &qnToolButton::mouseClicked, this, &qnImageToolButton::onMouseClick);
}

void qnImageToolButton::onMouseClick(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        emit buttonLeftClicked(this);
    else if (button == Qt::RightButton)
        emit buttonRightClicked(this);
    else if (button == Qt::MiddleButton)
        emit buttonMiddleClicked(this);
    // Sent for every button, after the signal of the particular one, so a left click raises two
    // signals.
    emit buttonWasPressed(this);
}

void qnImageToolButton::setSelected(bool on)
{
    if (on == selected)
        return;
    selected = on;
    // The selection is part of the key, so this change always leads to a redraw with or without
    // the frame when the tile has a subject.
    updateImage();
}

void qnImageToolButton::setMaterial(Material* newMaterial)
{
    // A brush takes precedence in pictureKey and updateImage, so on a tile that has one the
    // material is not shown. With neither, the previous picture and caption stay.
    tileMaterial = newMaterial;
    updateImage();
}

void qnImageToolButton::setBrush(DisplacementBrush* newBrush)
{
    tileBrush = newBrush;
    updateImage();
}

QImage qnImageToolButton::tilePicture(const Image& image)
{
    return pictureFromImage(image, 44, 44);
}

namespace {

template <class T>
void addBytes(QByteArray& out, const T& value)
{
    // Copies the value's own bytes: a pointer adds its address, not what it points to.
    out.append(reinterpret_cast<const char*>(&value), int(sizeof value));
}

} // namespace

// Whatever updateImage or drawOverlay is made to draw from must also be added here, or a change of
// it leaves the old icon on screen.
QByteArray qnImageToolButton::pictureKey() const
{
    // Everything the picture and the caption are drawn from; a tile whose key is unchanged
    // would draw the same icon again, which a grid of a thousand tiles cannot afford at
    // every refresh.
    QByteArray key;
    addBytes(key, selected);
    // The shortcut text and the selection frame are drawn in this colour, so a palette change has
    // to redraw the tile.
    addBytes(key, palette().color(QPalette::Text).rgba());
    if (tileBrush) {
        addBytes(key, tileBrush);
        addBytes(key, tileBrush->shortcutKey);
        addBytes(key, tileBrush->hasStamp);
        if (tileBrush->hasStamp) {
            addBytes(key, tileBrush->stamp.data);
            addBytes(key, tileBrush->stamp.width);
            addBytes(key, tileBrush->stamp.height);
            key.append(tileBrush->stamp.name.cStr());
        } else if (tileBrush->falloffCurve) {
            addBytes(key, TarnColors::midLightUI);
            addBytes(key, TarnColors::baseTextUI);
            for (const Point3D& p : tileBrush->falloffCurve->controlPoints()) {
                addBytes(key, p.x);
                addBytes(key, p.y);
            }
        }
        // The zero byte keeps adjoining names apart: a stamp "ab" on brush "c" would otherwise
        // give the same bytes as a stamp "a" on brush "bc".
        key.append('\0');
        key.append(tileBrush->name.cStr());
    } else if (tileMaterial) {
        addBytes(key, tileMaterial);
        addBytes(key, tileMaterial->diffuse);
        addBytes(key, tileMaterial->textureId);
        addBytes(key, tileMaterial->textureImage.data);
        key.append(tileMaterial->textureFileName.cStr());
        key.append('\0');
        key.append(tileMaterial->name.cStr());
    }
    return key;
}

void qnImageToolButton::updateImage()
{
    if (tileBrush || tileMaterial) {
        QByteArray key = pictureKey();
        // Returning here also skips the tooltip, which is sound because the name it shows is part
        // of the key.
        if (key == drawnKey)
            return;
        drawnKey = key;
    }
    if (tileBrush) {
        QImage picture;
        // A stamp comes before a falloff curve, in the same order as in pictureKey; with neither
        // the tile is black. The curve is converted to RGB32 so that drawOverlay can paint on it.
        if (tileBrush->hasStamp)
            picture = tilePicture(tileBrush->previewImage());
        else if (tileBrush->falloffCurve)
            picture = curvePicture(*tileBrush->falloffCurve)
                          .scaled(44, 44, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_RGB32);
        else
            picture = QImage(44, 44, QImage::Format_RGB32), picture.fill(Qt::black);
        nameLabel->setText(tileBrush->name.toQString());
        // The overlay is painted into the picture itself, so it has to come before the icon is
        // made from it.
        drawOverlay(picture);
        toolButton->setIcon(QIcon(QPixmap::fromImage(picture)));
    } else if (tileMaterial) {
        QImage picture;
        if (Image* swatch = tileMaterial->swatchImage())
            picture = tilePicture(*swatch);
        else
            picture = QImage(44, 44, QImage::Format_RGB32), picture.fill(Qt::black);
        nameLabel->setText(tileMaterial->name.toQString());
        drawOverlay(picture);
        toolButton->setIcon(QIcon(QPixmap::fromImage(picture)));
    }
    toolButton->show();
    // The caption is at most 48 pixels wide and may cut a long name; the tooltip gives it whole.
    setToolTip(nameLabel->text());
}

void qnImageToolButton::drawOverlay(QImage& picture) const
{
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(palette().color(QPalette::Text));
    // A shortcut of 0 means none. Key code 65 is drawn as "A", starting at x 34 with its baseline
    // at y 42 in a 44 pixel picture.
    if (tileBrush && tileBrush->shortcutKey != 0) {
        QFont font;
        font.setPointSize(8);
        painter.setFont(font);
        const QString key = QKeySequence(tileBrush->shortcutKey).toString(QKeySequence::PortableText);
        painter.drawText(QPoint(picture.width() - 10, picture.height() - 2), key);
    }
    // A one pixel outline covers one pixel more than the size given, so 43 reaches the last row
    // and column of 44.
    if (selected)
        painter.drawRect(0, 0, picture.width() - 1, picture.height() - 1);
}
