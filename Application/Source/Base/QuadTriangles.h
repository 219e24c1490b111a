#pragma once
// The corners of a quad's two triangles, in the order every pass sends them: each pass
// splits a quad along its corner 0 - corner 2 diagonal itself, as a fan does. A GL_QUADS
// quad is split as the GL sees fit, and not the same way in every batch on every driver: a
// bent quad split two ways puts one pass in front of the other across its middle, so a
// tint or an id picture would lose to the surface it lies on.
constexpr int quadTriangleCorners[6] = {0, 1, 2, 0, 2, 3};
