#pragma once
// Primitives of one GL kind, each in one colour, sent to the GL from one interleaved
// client-side array (position and colour per point) a few hundred thousand points at a
// time. The colour-id pictures draw millions of elements this way: a glVertex call per
// point, or a batch per element, costs the GL far more than the elements themselves, and
// one array per draw is one copy into the GL's own buffers.

#include "Base/Vertex.h"

class ColorPrimitiveBatch {
public:
    // primitive is the GL mode (GL_POINTS, GL_LINES, GL_TRIANGLES, GL_QUADS). The client
    // array state is saved here and given back by the destructor.
    explicit ColorPrimitiveBatch(unsigned primitive);
    ~ColorPrimitiveBatch();
    ColorPrimitiveBatch(const ColorPrimitiveBatch&) = delete;
    ColorPrimitiveBatch& operator=(const ColorPrimitiveBatch&) = delete;

    // One primitive's points, all in colour rgb; a primitive never straddles two draws.
    void add(const Vertex* const* points, int count, const unsigned char* rgb)
    {
        if (used + count > capacity)
            send();
        Entry* out = entries + used;
        for (int k = 0; k < count; k++)
            out[k].set(points[k], rgb);
        used += count;
    }
    // Draws what is gathered (the destructor does it too).
    void send();
    // Later primitives are of this GL mode; what was gathered is drawn first, so the
    // primitives reach the GL in the order they were added.
    void switchTo(unsigned primitive)
    {
        if (primitive != mode) {
            send();
            mode = primitive;
        }
    }

    // Each draw counts one in InnerShape::drawBatchCount.
    struct Entry {
        float x, y, z;
        unsigned char rgb[4];
        void set(const Vertex* v, const unsigned char* c)
        {
            x = v->x;
            y = v->y;
            z = v->z;
            rgb[0] = c[0];
            rgb[1] = c[1];
            rgb[2] = c[2];
            rgb[3] = 255;
        }
    };

private:
    unsigned mode;
    Entry* entries;
    int used = 0;
    int capacity;
};
