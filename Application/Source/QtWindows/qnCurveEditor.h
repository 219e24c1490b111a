#pragma once
// A 90 x 90 picture of a falloff curve whose two inner control points are dragged with the
// mouse; or, for a brush stamp or a material swatch, a preview of an image. It draws into
// an image of its own and shows it as the label's pixmap.

#include <QLabel>

class FalloffCurve;
class Image;
class QImage;
class QPainter;

class qnCurveEditor : public QLabel {
    Q_OBJECT
public:
    qnCurveEditor(const QString& text, QWidget* parent, FalloffCurve* curve);
    ~qnCurveEditor() override;

    void setCurve(FalloffCurve* newCurve);
    void redrawCurve();
    void showImage(Image* source);
    // The frame with rounded corners, over either picture.
    void drawFrame(QPainter* painter);

    FalloffCurve* editedCurve() const { return curve; }
    int pointBeingDragged() const { return activePoint; }
    const QImage& picture() const { return *image; }

    bool dragging = false;

signals:
    void clicked(int x, int y);
    void dragged(int x, int y);

public slots:
    void onCurveEdit(int x, int y, bool firstClick);
    void onCurveEdit(int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    FalloffCurve* curve;
    QImage* image;
    int activePoint = 1;
};
