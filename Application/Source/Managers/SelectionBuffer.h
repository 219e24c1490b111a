#pragma once
// Colour-id picking: the candidates are drawn once into the bottom-left corner of the back
// buffer, every element in a colour that encodes a running id (red the low byte, blue the
// high byte; 0 means nothing), the picture is read back, the screen pixels underneath are
// restored, and then any number of lookups read the picture in memory. The picture has a
// fixed size whatever the viewport's size and is stretched over the viewport by two scale
// factors; a table of id ranges, one per shape, turns an id back into shape and element.
//
// Lookups take window pixels (bottom-up). The element of a pick is a Vertex, Edge or Face,
// or in object mode the shape itself.

#include "Base/GrowArray.h"

class Face;
class Geometry;
class InnerShape;
class Viewport;

// A shape's block of ids: the ids from the previous entry's endId up to endId - 1.
struct IdRange {
    InnerShape* shape = nullptr;
    int endId = 0;
};

// Hands out pick ids in order from 1. Ids past maxId cannot be encoded in three bytes
// (they would alias lower ids), so past it the elements get 0: drawn black, they hide
// what is behind them and are never picked.
class PickIdCounter {
public:
    static const int maxId = 0xFFFFFF;
    int next = 1;
    // True once an element has had to go without an id.
    bool ranOut = false;

    // Ids for a block of count elements: the first id, and through granted how many of them
    // received one (the rest get 0).
    int takeBlock(int count, int* granted)
    {
        int left = maxId + 1 - next;
        int n = count < 0 ? 0 : count < left ? count : left;
        int first = next;
        next += n;
        *granted = n;
        if (n < count)
            ranOut = true;
        return first;
    }
};

class SelectionBuffer {
public:
    // Element kinds of a render.
    enum Mode { Vertices = 0, Edges = 1, Faces = 2, Multi = 3, Objects = 4 };

    unsigned char* idPixels = nullptr;
    unsigned char* savedPixels = nullptr;
    GrowArray<IdRange> idRanges;
    int width = 0, height = 0;
    int bytesPerPixel = 4;
    int byteSize = 0;
    int readRect[4] = {0, 0, 0, 0}; // x0, y0, x1, y1 of the back buffer read
    int viewRect[4] = {0, 0, 0, 0}; // the window rectangle the picture stands for
    int rowLength = 0, rowCount = 0;
    float scaleX = 0.0f, scaleY = 0.0f;
    int pickMode = 0;
    int vertexIdFirst = 0, vertexIdLast = -1;
    int edgeIdFirst = 0, edgeIdLast = -1;
    int faceIdFirst = 0, faceIdLast = -1;
    bool reduced = false;
    float reducedScale = 0.5f;
    // The picture no longer matches what may be picked (the scene or the selection changed
    // since the render): the display manager renders again before its next pick. A render
    // clears it.
    bool stale = false;
    // The view the last render saw: its viewport, the viewport's place and size in the
    // window and the camera's matrices for it. A camera or window change (zoom, orbit, pan,
    // a view switch, a resize) leaves the picture showing an old view.
    struct RenderedView {
        const Viewport* viewport = nullptr;
        int bounds[4] = {0, 0, 0, 0};
        double matrices[32] = {};
    };
    RenderedView renderedView;

    // Both arrays allocated (with slack), an empty id table: nothing picks until a render.
    SelectionBuffer(int width, int height);
    ~SelectionBuffer();
    SelectionBuffer(const SelectionBuffer&) = delete;
    SelectionBuffer& operator=(const SelectionBuffer&) = delete;

    void setReduced(bool on) { reduced = on; }
    // Picture size of the next render: the full size, or reducedScale of it.
    int pictureWidth() const { return reduced ? int(width * reducedScale) : width; }
    int pictureHeight() const { return reduced ? int(height * reducedScale) : height; }

    // Draws the ids of the mode's elements of shapes (occluders and the excluded faces only
    // hide what lies behind them) as seen through the viewport's camera, reads the picture
    // back, restores the screen and records the id table and the mode. The GL context of
    // the viewport's widget must be current. False when some element got no id because
    // the ids ran out (it is drawn black), or without a viewport (nothing is drawn then).
    bool render(const GrowArray<InnerShape*>& shapes, const GrowArray<InnerShape*>& occluders, int mode,
                const Viewport* viewport, const GrowArray<Face*>* excludedFaces = nullptr);
    // The view of the viewport as it is now.
    static RenderedView viewOf(const Viewport* viewport);
    // The last render saw the viewport as it is now: same viewport, place, size and camera.
    bool showsView(const Viewport* viewport) const;
    // Reads the rendered corner of the back buffer into idPixels for the viewport's rectangle.
    void readBack(const Viewport* viewport, int pictureW, int pictureH);

    // The picture cell (four bytes) that stands for window pixel (x, y); null outside the
    // picture's columns and rows or on a view of zero size.
    const unsigned char* cellAt(int x, int y) const;
    static int idOfCell(const unsigned char* cell) { return cell[2] << 16 | cell[1] << 8 | cell[0]; }
    // The element and shape of an id by the last render's table and mode; false (outputs
    // untouched) when the id stands for nothing.
    bool resolveId(int id, Geometry** element, InnerShape** shape) const;

    // The element and shape under (x, y); answers their id, 0 when nothing is there.
    int pickAt(int x, int y, Geometry** element, InnerShape** shape) const;
    // The first id met on a square spiral around (x, y) out to radius, then, with
    // preferenceRadius > 0 and a hit that is no vertex, the first vertex (else edge) within
    // ±preferenceRadius instead. Answers the id of what it returns, 0 for nothing.
    int pickNear(int x, int y, int radius, Geometry** element, InnerShape** shape, int preferenceRadius) const;
    // The ids under a window rectangle, row by row, consecutive repeats dropped (0 included).
    void collectIds(int x0, int y0, int x1, int y1, GrowArray<int>& out) const;
    // Every element under the rectangle (elements emptied first) and, in step, its shape.
    void pickInRectangle(int x0, int y0, int x1, int y1, GrowArray<Geometry*>& elements,
                         GrowArray<InnerShape*>& shapes) const;
    // Every element under the rectangle as shape, element pairs in one list (emptied first).
    void pickPairsInRectangle(int x0, int y0, int x1, int y1, GrowArray<Geometry*>& pairs) const;

    // The RGB bytes of an id.
    static void idColor(int id, unsigned char rgb[3])
    {
        rgb[0] = (unsigned char)(id & 0xFF);
        rgb[1] = (unsigned char)((id >> 8) & 0xFF);
        rgb[2] = (unsigned char)((id >> 16) & 0xFF);
    }

private:
    bool insideView(long long x, long long y) const
    {
        return x >= viewRect[0] && x < viewRect[2] && y >= viewRect[1] && y < viewRect[3];
    }
};
