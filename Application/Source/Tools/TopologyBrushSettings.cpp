/*
 * Defines the settings shared program-wide, with their values at program start.
 */
#include "Tools/TopologyBrushSettings.h"

int TopologyBrushSettings::faceLimit = 3;
float TopologyBrushSettings::offset = 0.0f;
float TopologyBrushSettings::mergeTolerance = 0.01f;
bool TopologyBrushSettings::autoTolerance = false;
