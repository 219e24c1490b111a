#pragma once
// A picture tile with a caption: the material's swatch in a 48 x 48 tool button and the
// material's name below it. A click with any mouse button is reported with the tile.

#include <QImage>
#include <QWidget>

class Image;
class Material;
class QLabel;
class qnToolButton;

class qnImageToolButton : public QWidget {
    Q_OBJECT
public:
    qnImageToolButton(Material* material, QWidget* parent);

    // Redraws only when the state changes.
    void setSelected(bool on);
    void setMaterial(Material* newMaterial);
    Material* material() const { return tileMaterial; }
    bool isSelected() const { return selected; }
    // Draws the picture again from the material.
    void updateImage();

    // The 44 x 44 picture of an image (the tile's image rule).
    static QImage tilePicture(const Image& image);
    // The frame of a selected tile onto the picture.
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
    Material* tileMaterial;
    bool selected = false;
};
