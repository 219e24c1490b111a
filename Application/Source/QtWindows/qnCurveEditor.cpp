/*
 * Draws a borrowed curve into an image the widget owns and turns mouse positions into control
 * point moves. A press picks the nearest movable point, later moves keep editing that same point
 * until release, and each edit redraws before it signals. Without a curve, drawing and editing do
 * nothing.
 */
#include "QtWindows/qnCurveEditor.h"

#include "Base/FalloffCurve.h"
#include "Base/Image.h"
#include "QtWindows/ImagePicture.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {

// Curve coordinates far outside the square still give pixel positions that fit an int.
int pixelOf(float v)
{
    // NaN passes both limit tests unchanged, and converting it to int is undefined.
    if (std::isnan(v))
        return 0;
    const float limit = 100000.0f;
    return int(v < -limit ? -limit : (v > limit ? limit : v));
}

} // namespace

qnCurveEditor::qnCurveEditor(const QString& text, QWidget* parent, FalloffCurve* curve)
    : QLabel(text, parent), curve(curve), image(new QImage(90, 90, QImage::Format_RGB32))
{
    setFixedSize(90, 90);
}

qnCurveEditor::~qnCurveEditor()
{
    delete image;
}

void qnCurveEditor::setCurve(FalloffCurve* newCurve)
{
    // Setting null leaves the last picture on show, because redrawCurve then returns early.
    curve = newCurve;
    redrawCurve();
}

void qnCurveEditor::redrawCurve()
{
    if (!curve)
        return;
    const int w = width(), h = height();
    // A margin of 5 pixels on each side leaves an 80 x 80 plot in the 90 x 90 label.
    const int W = w - 10, H = h - 10;
    QColor back = palette().color(QPalette::Midlight);
    back.setAlpha(255);
    image->fill(back);
    QPainter painter(image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(palette().color(QPalette::Text));
    QPoint previous;
    for (int i = 0; i < W; i++) {
        // Columns sample the curve backwards: the leftmost at 79/80, the rightmost at 0.
        float v = drawableCurveHeight(curve->value(float(W - 1 - i) / float(W)));
        // Pixel rows grow downwards, so height 0 lands on row 84 and height 1 on row 4.
        QPoint at(5 + i, h - 6 - int(v * float(H)));
        painter.drawLine(i == 0 ? at : previous, at);
        previous = at;
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(35, 35, 35));
    const GrowArray<Point3D>& points = curve->controlPoints();
    for (const Point3D& p : points) {
        // A control point at (0.5, 0.25) gives cx 40 and cy 60, with its dot starting at pixel
        // (43, 63).
        int cx = pixelOf(float(W) * float(p.x));
        int cy = pixelOf(float(H) - float(H) * float(p.y));
        painter.drawEllipse(QRect(QPoint(cx + 3, cy + 3), QPoint(cx + 4, cy + 4)));
        painter.drawEllipse(QRect(cx + 3, cy + 3, 1, 1));
    }
    // Only with four or more points does each end have an inner neighbour of its own to be joined
    // to.
    if (points.count > 3) {
        auto tangentEnd = [&](const Point3D& p) {
            return QPoint(pixelOf(float(W) * float(p.x)) + 5, pixelOf(float(H) - float(H) * float(p.y)) + 4);
        };
        painter.drawLine(tangentEnd(points[0]), tangentEnd(points[1]));
        painter.drawLine(tangentEnd(points[points.count - 1]), tangentEnd(points[points.count - 2]));
    }
    drawFrame(&painter);
    // Painting must end before the image is copied into the pixmap.
    painter.end();
    setPixmap(QPixmap::fromImage(*image));
}

void qnCurveEditor::showImage(Image* source)
{
    // The bound curve is not touched here, so the next redrawCurve replaces this image.
    if (!source)
        return;
    *image = pictureFromImage(*source, image->width(), image->height());
    QPainter painter(image);
    drawFrame(&painter);
    painter.end();
    setPixmap(QPixmap::fromImage(*image));
}

void qnCurveEditor::drawFrame(QPainter* painter)
{
    const int w = width() - 1, h = height() - 1;
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(palette().color(QPalette::Shadow));
    painter->drawLine(0, 0, w, 0);
    painter->drawLine(0, 0, 0, h);
    painter->drawLine(w, 0, w, h);
    painter->drawLine(0, h, w, h);
    // The corners look round because the shadow colour steps one pixel inwards and the outermost
    // pixels are then repainted in the window colour.
    painter->drawPoint(1, 1);
    painter->drawPoint(1, h - 1);
    painter->drawPoint(w - 1, 1);
    painter->drawPoint(w - 1, h - 1);
    painter->setPen(palette().color(QPalette::Window));
    painter->drawPoint(0, 0);
    painter->drawPoint(0, h);
    painter->drawPoint(w, 0);
    painter->drawPoint(w, h);
}

void qnCurveEditor::onCurveEdit(int x, int y, bool firstClick)
{
    if (!curve)
        return;
    const int xs = x - 5, ys = y - 5;
    const float W = float(width() - 10), H = float(height() - 10);
    const GrowArray<Point3D>& points = curve->controlPoints();
    if (firstClick) {
        // Points 1000 pixels away or more, or at NaN, are never picked; the -1 that remains
        // becomes point 1 below. With four points, a press nearest to 0 moves 1, and one nearest
        // to 3 moves 2.
        int nearest = -1;
        float best = 1000.0f;
        for (int i = 0; i < points.count; i++) {
            float dx = float(xs) - W * float(points[i].x);
            float dy = float(ys) - (H - H * float(points[i].y));
            float distance = std::sqrt(dx * dx + dy * dy);
            if (distance < best) {
                best = distance;
                nearest = i;
            }
        }
        // The two end points stay where they are: their inner neighbours move instead.
        if (nearest <= 0)
            nearest = 1;
        else if (nearest == points.count - 1 && nearest > 1)
            nearest = nearest - 1;
        activePoint = nearest;
    }
    // This reverses the drawing scale: a mouse at (45, 25) is (40, 20) in the plot and sets the
    // point to (0.5, 0.75). Nothing is clamped here, so a position outside the plot gives
    // coordinates below 0 or above 1.
    curve->setControlPoint(activePoint, float(xs) / W, 1.0f - float(ys) / H);
    redrawCurve();
    // Listeners get plot coordinates, 5 less than the widget's, and the first press is reported
    // too.
    emit dragged(xs, ys);
}

void qnCurveEditor::onCurveEdit(int x, int y)
{
    onCurveEdit(x, y, false);
}

void qnCurveEditor::mousePressEvent(QMouseEvent* event)
{
    dragging = true;
    onCurveEdit(event->localPos().toPoint().x(), event->localPos().toPoint().y(), true);
}

void qnCurveEditor::mouseMoveEvent(QMouseEvent* event)
{
    // Qt keeps sending moves to the widget that took the press, so positions outside the label
    // arrive here as well.
    if (dragging)
        onCurveEdit(event->localPos().toPoint().x(), event->localPos().toPoint().y(), false);
}

void qnCurveEditor::mouseReleaseEvent(QMouseEvent*)
{
    dragging = false;
}
