/*
 * Turns images and falloff curves into QImage pictures. pictureFromImage samples through
 * readImageRGB, which answers for any column and row; curvePicture bounds each height with
 * drawableCurveHeight before it becomes a pixel position.
 */
#include "QtWindows/ImagePicture.h"

#include "Base/FalloffCurve.h"
#include "Base/Image.h"
#include "Base/TarnColors.h"

#include <QColor>
#include <QPainter>

#include <cmath>
#include <cstdint>

void readImageRGB(const Image& image, int column, int row, unsigned char rgb[3])
{
    const unsigned char* pixel = Image::blankPixel;
    const int bytes = image.bytesPerPixel;
    if (image.data && bytes >= 1 && bytes <= 4 && column >= 0 && row >= 0 && column < image.width &&
        row < image.height) {
        // In 64 bits, since width times row can overflow an int; data too short for the pixel
        // leaves the blank one.
        int64_t at = (int64_t(column) + int64_t(image.width) * row) * bytes;
        if (at + bytes <= int64_t(image.size))
            pixel = image.data + at;
    }
    // The blank pixel is read as three channels, whatever the image's depth.
    if (pixel != Image::blankPixel && bytes <= 2) {
        rgb[0] = rgb[1] = rgb[2] = pixel[0];
        return;
    }
    rgb[0] = pixel[0];
    rgb[1] = pixel[1];
    rgb[2] = pixel[2];
}

QImage pictureFromImage(const Image& image, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    const float sx = float(image.width) / float(width);
    const float sy = float(image.height) / float(height);
    unsigned char rgb[3];
    for (int i = 0; i < width; i++)
        for (int j = 0; j < height; j++) {
            // Truncates to one source pixel: 256 columns drawn 64 wide give sx = 4, so i = 10
            // reads column 40.
            readImageRGB(image, int(float(i) * sx), int(float(j) * sy), rgb);
            // Image row 0 lands on the picture's bottom line.
            picture.setPixel(i, height - 1 - j, qRgb(rgb[0], rgb[1], rgb[2]));
        }
    return picture;
}

float drawableCurveHeight(float v)
{
    // NaN would pass both comparisons below, and converting it to int is undefined.
    if (std::isnan(v))
        return 0.0f;
    return v < -8.0f ? -8.0f : (v > 8.0f ? 8.0f : v);
}

QImage curvePicture(const FalloffCurve& curve)
{
    const int W = 88, H = 88;
    QImage picture(W, H, QImage::Format_RGB32);
    const unsigned char* back = TarnColors::midLightUI;
    const unsigned char* ink = TarnColors::baseTextUI;
    picture.fill(QColor(back[0], back[1], back[2]));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QColor(ink[0], ink[1], ink[2]));
    const int left = int(0.05f * W) + 1;
    const int bottom = H - int(0.05f * H) - 1;
    QPoint previous;
    for (int i = 0; i < W; i++) {
        float v = drawableCurveHeight(curve.value(1.0f - float(i) / float(W)));
        // Starts with value(1) at the left; a height of 1 rises 79 pixels from bottom = 83 to y =
        // 4.
        QPoint at(int(0.9f * float(i) + float(left)), bottom - int(v * 0.9f * float(H)));
        if (i == 0)
            painter.drawPoint(at);
        else
            painter.drawLine(previous, at);
        previous = at;
    }
    return picture;
}
