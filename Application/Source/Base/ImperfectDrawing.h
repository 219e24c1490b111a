#pragma once
// When view navigation draws subdivision levels imperfectly: once the meshes shown hold
// more faces in all than the limit, the display asks every shape for the grouped all-quad
// paths (InnerShape::drawQuadsSmooth / drawQuadsFlat with grouped true, a quarter of the
// faces) until the navigation ends.

#include <cstdint>

struct ImperfectDrawing {
    // Preference "Optimized Face Draw Limit"; 20000 by default.
    static int faceDrawLimit;

    // True when a scene showing totalFaces faces should be drawn imperfectly while the
    // view moves.
    static bool isWanted(int64_t totalFaces, int limit) { return totalFaces > limit; }
    static bool isWanted(int64_t totalFaces) { return isWanted(totalFaces, faceDrawLimit); }
};
