#pragma once
// Primitives of one GL kind, each in one colour, sent to the GL from one interleaved
// client-side array (position and colour per point) a few hundred thousand points at a
// time. The colour-id pictures draw millions of elements this way: a glVertex call per
// point, or a batch per element, costs the GL far more than the elements themselves, and
// one array per draw is one copy into the GL's own buffers.

#include "Base/Vertex.h"

#include <cstdint>
#include <functional>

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
        if (writesNoPixel(points, count))
            return;
        if (notesPoints)
            for (int k = 0; k < count; k++)
                notePointSent(points[k]);
        if (used + count > capacity)
            send();
        Entry* out = entries + used;
        for (int k = 0; k < count; k++)
            out[k].set(points[k], rgb);
        used += count;
    }
    // Draws what is gathered (the destructor does it too).
    void send();
    // Makes call on the thread that draws, after everything added so far is drawn: a face
    // drawn on its own between batched ones.
    void onDrawingThread(const std::function<void()>& call);

    // Draws the primitives fill adds to a batch of the GL mode primitive, in the order fill
    // adds them. With many elements to visit, fill runs on a thread of its own while this
    // one sends what it has gathered to the GL: a dense mesh's walk and the GL's work on
    // it overlap. fill makes no GL call (onDrawingThread does) and nothing changes the
    // mesh meanwhile.
    static void draw(unsigned primitive, long elements, const std::function<void(ColorPrimitiveBatch&)>& fill);
    // The fewest elements fill gets a thread of its own for (tests draw small meshes both ways).
    static long gatherAsideFrom;
    // Points (primitive corners) every batch so far has sent to the GL.
    static unsigned long long sentPoints;
    // Later primitives are of this GL mode; what was gathered is drawn first, so the
    // primitives reach the GL in the order they were added.
    void switchTo(unsigned primitive)
    {
        if (primitive != mode) {
            send();
            mode = primitive;
            // The point pass roles were judged for the first mode.
            notesPoints = false;
            hidesUnderPoints = false;
        }
    }

    // The window positions batches have projected, kept for each drawing thread until
    // releaseSpareMemory.
    struct PositionTable;
    // The bytes of this thread's table; 0 before its first coloured draw and after a release.
    static size_t projectedTableBytes();

    // While one lives, the batches drawn in one projection (the batches of one picture)
    // share the window positions they compute: the caller moves no vertex meanwhile.
    // With depthOnlyNearer the caller also promises that no depth value of the picture
    // moves away meanwhile (no depth clear, no test that lets a farther value through):
    // then a point drawn with the depth test on hides, for good, whatever later comes
    // at its own depth under it, and a later line or face that lies wholly at the depth
    // of its corners' points and under their squares writes no pixel under a strict
    // test, so it need not reach the GL. A view along an axis of flat or level work sees
    // many such (every edge and face of a grid squeezed under its points, say).
    struct SharedPositions {
        explicit SharedPositions(bool depthOnlyNearer = false);
        ~SharedPositions();
        SharedPositions(const SharedPositions&) = delete;
        SharedPositions& operator=(const SharedPositions&) = delete;
    };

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
    // A filled triangle or quad writes a pixel only where it covers the pixel's centre, so
    // one whose window rectangle holds no pixel centre inside the scissor box writes
    // nothing and need not reach the GL: a dense mesh has many such faces, far smaller
    // than a pixel or outside the picture. The rectangle is widened by a margin well above
    // the difference between this projection and the GL's own. Points and lines are left
    // out only when their widened rectangle misses the scissor box.
    bool writesNoPixel(const Vertex* const* points, int count);
    // The vertex's window position; false where the primitive must be drawn regardless.
    bool project(const Vertex* v, float* wx, float* wy) const;
    // Behind the picture's points (see SharedPositions): a point batch that may stand for
    // what follows at its depth notes each point it sends; a later line or fill batch in
    // the same view and depth set-up leaves out what lies under noted points.
    void takePointRole();
    void notePointSent(const Vertex* v);
    bool hiddenUnderPoints(const float* box, const float* cornerX, const float* cornerY, int count) const;
    bool notesPoints = false;
    bool hidesUnderPoints = false;
    // The mark on the window positions this batch keeps: its own, or its picture's when
    // the batch is drawn in the same projection; zero keeps none.
    void takeStamp();
    uint64_t stamp = 0;
    bool fillsBetweenSamples = false; // filled, not smoothed or multisampled: the test above holds
    float pointReach = -1.0f;         // pixels a point or line may write beyond where it runs;
    float lineReach = -1.0f;          // negative: never left out
    float toClip[16];                 // projection times model-view, column by column
    float window[4];                  // the viewport: x, y, width, height
    float bounds[4];                  // where pixels may be written: left, bottom, right, top
    struct Pipe;
    static void drawArray(const Entry* array, int count, unsigned primitive);
    PositionTable* positions; // the drawing thread's table of projected positions
    Pipe* pipe = nullptr; // set while fill runs on a thread of its own
    unsigned mode;
    Entry* entries;
    int used = 0;
    int capacity;
};
