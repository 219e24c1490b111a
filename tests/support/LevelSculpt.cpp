/*
 * Gives chosen vertices of one level repeatable displacements, then refreshes the shape.
 */
#include "support/LevelSculpt.h"

#include "Base/Vertex.h"
#include "Shapes/Shape.h"

void sculpt(Shape& s, int level, int seed)
{
    int i = 0;
    for (Vertex* v : s.levelMesh(level)->vertices) {
        i++;
        // With seed 1 this takes i = 2, 5, 8; i = 2 gets (0.03, 0.04, -0.03).
        if ((i + seed) % 3 == 0)
            v->ensureDisplacement().set(0.01f * float(i % 7 + seed), 0.02f * float(i % 5), -0.015f * float(i % 3));
    }
    s.refresh(true, true, -1);
}
