#pragma once
// Pictures for the widget kit made from the core's images and falloff curves.

#include <QImage>

class FalloffCurve;
class Image;

// The red, green and blue of pixel (column, row) of the image (row 0 at the bottom): three-
// and four-byte pixels as they are, one-byte pixels grey, two-byte pixels grey and alpha.
// A pixel outside the image or the buffer, or of any other size, reads Image::blankPixel.
void readImageRGB(const Image& image, int column, int row, unsigned char rgb[3]);

// A width x height RGB32 picture of the image, scaled by truncation with no smoothing and
// turned upright (the image's row 0 lands on the picture's last row).
QImage pictureFromImage(const Image& image, int width, int height);

// A curve height as far as a picture can show it: points dragged far outside the unit
// square give heights whose pixel row would not fit an int; NaN draws as 0.
float drawableCurveHeight(float v);

// The falloff curve drawn over the tile background at 88 x 88, curve start on the left.
QImage curvePicture(const FalloffCurve& curve);
