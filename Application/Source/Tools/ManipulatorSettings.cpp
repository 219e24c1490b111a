/*
 * Defines the starting values of the shared manipulator settings, which drawing, picking and
 * snapping read as plain statics.
 */
#include "Tools/ManipulatorSettings.h"

float ManipulatorSettings::color_manipX[4] = {0.7f, 0.0f, 0.0f, 0.5f};
float ManipulatorSettings::color_manipY[4] = {0.0f, 0.7f, 0.0f, 0.5f};
float ManipulatorSettings::color_manipZ[4] = {0.0f, 0.0f, 0.7f, 0.5f};
float ManipulatorSettings::color_manipC[4] = {247.0f / 255.0f, 171.0f / 255.0f, 13.0f / 255.0f, 0.2f};
float ManipulatorSettings::color_manipEdit[4] = {1.0f, 1.0f, 1.0f, 0.5f};
int ManipulatorSettings::manipSize = 80;
float ManipulatorSettings::handleOffset = 0.8f;
bool ManipulatorSettings::usePlanarHandles = true;
// With the factor of 1.2 pixels, 7 gives a pick square 8.4 pixels wide.
int ManipulatorSettings::mouseSensitivity = 7;
float ManipulatorSettings::rotationSnapDeg = 15.0f;
float ManipulatorSettings::distanceSnapDeg = 0.5f;
