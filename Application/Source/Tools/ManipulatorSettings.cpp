#include "Tools/ManipulatorSettings.h"

float ManipulatorSettings::color_manipX[4] = {0.7f, 0.0f, 0.0f, 0.5f};
float ManipulatorSettings::color_manipY[4] = {0.0f, 0.7f, 0.0f, 0.5f};
float ManipulatorSettings::color_manipZ[4] = {0.0f, 0.0f, 0.7f, 0.5f};
int ManipulatorSettings::manipSize = 80;
