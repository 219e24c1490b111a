/*
 * Stores the surface tool's two start-up options, both initially on.
 */
#include "Tools/SurfaceToolSettings.h"

bool SurfaceToolSettings::startupSurfaceSnapping = true;
bool SurfaceToolSettings::startupUnselectedToGhost = true;
