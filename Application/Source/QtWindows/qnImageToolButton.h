#pragma once
// A picture tile with a caption: a material's swatch, or a brush's stamp or falloff curve,
// in a 48 x 48 tool button with the name below it. A brush tile also shows the brush's
// shortcut key in its corner. A click with any mouse button is reported with the tile.

#include <QByteArray>
#include <QImage>
#include <QWidget>

class DisplacementBrush;
class Image;
class Material;
class QLabel;
class qnToolButton;

class qnImageToolButton : public QWidget {
    Q_OBJECT
public:
    qnImageToolButton(Material* material, QWidget* parent);
    qnImageToolButton(DisplacementBrush* brush, QWidget* parent);

    // Redraws only when the state changes.
    void setSelected(bool on);
    void setMaterial(Material* newMaterial);
    Material* material() const { return tileMaterial; }
    void setBrush(DisplacementBrush* newBrush);
    DisplacementBrush* brush() const { return tileBrush; }
    bool isSelected() const { return selected; }
    // Draws the picture again from the brush, else from the material (skipped when nothing
    // it is drawn from changed since the last drawing); with neither the tile keeps the
    // picture it has.
    void updateImage();

    // The 44 x 44 picture of an image (the tile's image rule).
    static QImage tilePicture(const Image& image);
    // The brush's shortcut key and the frame of a selected tile onto the picture.
    void drawOverlay(QImage& picture) const;

    QLabel* nameLabel;
    qnToolButton* toolButton;

signals:
    void buttonWasPressed(qnImageToolButton* b);
    void buttonLeftClicked(qnImageToolButton* b);
    void buttonRightClicked(qnImageToolButton* b);
    void buttonMiddleClicked(qnImageToolButton* b);

public slots:
    void onMouseClick(Qt::MouseButton button);

private:
    void buildTile();
    QByteArray pictureKey() const;

    DisplacementBrush* tileBrush = nullptr;
    Material* tileMaterial = nullptr;
    bool selected = false;
    QByteArray drawnKey;
};
