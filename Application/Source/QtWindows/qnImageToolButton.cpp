#include "QtWindows/qnImageToolButton.h"

#include "Base/Material.h"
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
    toolButton->setIconSize(QSize(44, 44));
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
    emit buttonWasPressed(this);
}

void qnImageToolButton::setSelected(bool on)
{
    if (on == selected)
        return;
    selected = on;
    updateImage();
}

void qnImageToolButton::setMaterial(Material* newMaterial)
{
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

void qnImageToolButton::updateImage()
{
    if (tileBrush) {
        QImage picture;
        if (tileBrush->hasStamp)
            picture = tilePicture(tileBrush->previewImage());
        else if (tileBrush->falloffCurve)
            picture = curvePicture(*tileBrush->falloffCurve)
                          .scaled(44, 44, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_RGB32);
        else
            picture = QImage(44, 44, QImage::Format_RGB32), picture.fill(Qt::black);
        nameLabel->setText(tileBrush->name.toQString());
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
    setToolTip(nameLabel->text());
}

void qnImageToolButton::drawOverlay(QImage& picture) const
{
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(palette().color(QPalette::Text));
    if (tileBrush && tileBrush->shortcutKey != 0) {
        QFont font;
        font.setPointSize(8);
        painter.setFont(font);
        const QString key = QKeySequence(tileBrush->shortcutKey).toString(QKeySequence::PortableText);
        painter.drawText(QPoint(picture.width() - 10, picture.height() - 2), key);
    }
    if (selected)
        painter.drawRect(0, 0, picture.width() - 1, picture.height() - 1);
}
