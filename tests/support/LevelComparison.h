#pragma once
// Two shapes' subdivision levels compared cage face by cage face: at every level the
// children of face i stand in the same places in both (and, at the shown levels, carry the
// same vertex normals when asked). The shapes' cage faces correspond by index.

#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"

#include <gtest/gtest.h>

#include <string>

inline void expectSameChildCorners(Shape& a, Shape& b, const std::string& what, bool normals)
{
    for (int L = 1; L <= a.highestLevel() && L <= b.highestLevel(); L++)
        for (int i = 0; i < a.faces.count; i++) {
            int na = 0, nb = 0;
            Face** ca = a.childFacesByIndex(i, L, &na);
            Face** cb = b.childFacesByIndex(i, L, &nb);
            ASSERT_EQ(na, nb) << what << " level " << L << " face " << i;
            const bool shown = normals && L <= a.displayLevel();
            for (int k = 0; k < na; k++)
                for (int c = 0; c < ca[k]->corners.count; c++) {
                    const Vertex* va = ca[k]->corners.data[c].vertex;
                    const Vertex* vb = cb[k]->corners.data[c].vertex;
                    ASSERT_NEAR(va->x, vb->x, 1e-5f) << what << " level " << L << " face " << i;
                    ASSERT_NEAR(va->y, vb->y, 1e-5f) << what << " level " << L << " face " << i;
                    ASSERT_NEAR(va->z, vb->z, 1e-5f) << what << " level " << L << " face " << i;
                    if (!shown)
                        continue;
                    ASSERT_NEAR(va->normal.x, vb->normal.x, 1e-5f) << what << " level " << L << " face " << i;
                    ASSERT_NEAR(va->normal.y, vb->normal.y, 1e-5f) << what << " level " << L << " face " << i;
                    ASSERT_NEAR(va->normal.z, vb->normal.z, 1e-5f) << what << " level " << L << " face " << i;
                }
        }
}
