#pragma once
// A cone without a base, tip at (0, 0, height), rim of the given radius at z = 0, drawn
// from vertex arrays; Sides generators, Rings bands (the light gizmo and the manipulator
// handles use 8 and 1). A radius or height that is zero or not finite draws nothing.
template <int Sides, int Rings>
void drawGLSolidCone(float radius, float height);

extern template void drawGLSolidCone<8, 1>(float radius, float height);
