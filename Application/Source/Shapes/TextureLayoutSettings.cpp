/*
 * Gives the shared texture layout settings their storage and starting values.
 */
#include "Shapes/TextureLayoutSettings.h"

float TextureLayoutSettings::uvLayoutSpacing = 0.01f;
float TextureLayoutSettings::color_texSeam[4] = {87.0f / 255.0f, 158.0f / 255.0f, 230.0f / 255.0f, 1.0f};
