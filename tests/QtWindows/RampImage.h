#pragma once
// An RGB image whose pixel (x, y) is (5x, 5y, blue): where a picture's pixel came from can
// be read off its colour.
#include "Base/Image.h"

inline void fillRampImage(Image& image, unsigned char blue)
{
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++) {
            unsigned char* p = image.data + (x + image.width * y) * 3;
            p[0] = static_cast<unsigned char>(x * 5);
            p[1] = static_cast<unsigned char>(y * 5);
            p[2] = blue;
        }
}
