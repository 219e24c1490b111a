// Lookups in the read-back id picture: the cell under a window pixel, an id turned back
// into shape and element through the id table, the nearest id on a square spiral, and
// the ids under a rectangle. Plain memory reads; no GL.
#include "Managers/SelectionBuffer.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/SaturatingInt.h"

#include <climits>
#include <cmath>
#include <utility>

namespace {

// Each lookup starts from a window pixel, scales it by the view rectangle into a cell of the
// picture, reads that cell's id and walks the range table to the shape that owns it. The
// single-pixel pick does this once. The near pick walks outwards until it meets a coloured cell
// and may then prefer a vertex or edge nearby. The rectangle picks gather runs of ids and resolve
// them one by one. All of it reads the pixels, scales, ranges and pick mode left by the last
// render, so a render has to come first.
template <class T>
Geometry* elementAt(const PointerArray<T>& list, int index)
{
    return index >= 0 && index < list.count ? list.data[index] : nullptr;
}

} // namespace

const unsigned char* SelectionBuffer::cellAt(int x, int y) const
{
    if (rowLength <= 0 || rowCount <= 0 || viewRect[2] <= viewRect[0] || viewRect[3] <= viewRect[1])
        return nullptr;
    // Widening to long long first keeps the subtraction from overflowing for far-off coordinates.
    // With a view 800 wide starting at 0 and a picture 400 wide, scaleX is 0.5, so x = 101 gives
    // 50.5 and column 50.
    const float bx = float((long long)x - viewRect[0]) * scaleX;
    const float by = float((long long)y - viewRect[1]) * scaleY;
    // A column outside the picture would wrap into the neighbouring row: another element.
    if (!(bx >= 0.0f && bx < float(rowLength) && by >= 0.0f && by < float(rowCount)))
        return nullptr;
    const long long column = (long long)bx;
    const long long row = (long long)by;
    // The float test above can let a value equal to the length through, because a large int may
    // round up when turned into a float; the integers decide.
    if (column >= rowLength || row >= rowCount)
        return nullptr;
    // Four bytes a cell, rows packed without gaps: row 2, column 50 in rows of 400 gives (800 +
    // 50) * 4 = 3400.
    const long long index = (row * rowLength + column) * 4;
    if (index < 0 || index >= (long long)byteSize)
        return nullptr;
    return idPixels + index;
}

bool SelectionBuffer::resolveId(int id, Geometry** element, InnerShape** shape) const
{
    // Entry 0 of the table is a sentinel that owns no shape, so fewer than two entries means
    // nothing was numbered. On every failure the out parameters stay as they were.
    if (id <= 0 || idRanges.count < 2)
        return false;
    // Finds the first range whose end lies above the id; ends are exclusive. With ends 1, 9, 9,
    // 21, id 9 passes both nines and lands in the last range, so an empty range is stepped over.
    int k = 1;
    while (k < idRanges.count && !((unsigned)id < (unsigned)idRanges.data[k].endId))
        k++;
    if (k >= idRanges.count)
        return false;
    InnerShape* owner = idRanges.data[k].shape;
    if (!owner)
        return false;
    // The previous range's end is this range's first id. With ends 9 and 21, id 10 becomes index
    // 1.
    const int index = id - idRanges.data[k - 1].endId;
    Geometry* found = nullptr;
    switch (pickMode) {
    case Vertices:
        found = elementAt(owner->vertices, index);
        break;
    case Edges:
        found = elementAt(owner->edges, index);
        break;
    case Faces:
        found = elementAt(owner->faces, index);
        break;
    case Multi:
        // In this mode a shape has one range in each of the three blocks, so the range alone does
        // not tell which list the index belongs to; the block limits do. They must stay those of
        // the same render as the table.
        if (id >= vertexIdFirst && id <= vertexIdLast)
            found = elementAt(owner->vertices, index);
        else if (id >= edgeIdFirst && id <= edgeIdLast)
            found = elementAt(owner->edges, index);
        else if (id >= faceIdFirst && id <= faceIdLast)
            found = elementAt(owner->faces, index);
        break;
    case Objects:
        found = owner;
        break;
    default:
        break;
    }
    if (!found)
        return false;
    *element = found;
    *shape = owner;
    return true;
}

// Returns 0 both for a pixel without a cell, where the outputs are left alone, and for an id that
// does not resolve, where they are null.
int SelectionBuffer::pickAt(int x, int y, Geometry** element, InnerShape** shape) const
{
    const unsigned char* cell = cellAt(x, y);
    if (!cell)
        return 0;
    *element = nullptr;
    *shape = nullptr;
    const int id = idOfCell(cell);
    return resolveId(id, element, shape) ? id : 0;
}

int SelectionBuffer::pickNear(int x, int y, int radius, Geometry** element, InnerShape** shape,
                              int preferenceRadius) const
{
    if (!insideView(x, y))
        return 0;
    auto isHit = [this](long long px, long long py) {
        const unsigned char* cell = cellAt(int(px), int(py));
        // Only the colour bytes count; the picture is cleared with alpha one, so the fourth byte
        // says nothing about a hit.
        return cell && (cell[0] || cell[1] || cell[2]);
    };

    long long hitX = x, hitY = y;
    bool hit = isHit(x, y);
    // The spiral: legs of n cells, right then up for odd n, left then down for even n,
    // each leg going on from where the last one ended. Only the part of a leg inside the
    // view is visited; once the walk encloses the view every further leg lies outside it.
    long long cx = x, cy = y;
    long long minX = x, maxX = x, minY = y, maxY = y;
    // Radius 3 gives 5 legs, reaching 3 cells to the right and up but 2 to the left and down.
    // Radius 0 or less gives -1, so only the pixel itself is tried.
    const long long legs = 2LL * (radius > 0 ? radius : 0) - 1;
    for (long long n = 1; n <= legs && !hit; n++) {
        if (minX < viewRect[0] && maxX >= viewRect[2] && minY < viewRect[1] && maxY >= viewRect[3])
            break;
        const long long s = (n & 1) ? 1 : -1;
        // Horizontal leg along row cy from cx + s to cx + s·n.
        if (cy >= viewRect[1] && cy < viewRect[3]) {
            for (long long i = 1; i <= n; i++) {
                long long px = cx + s * i;
                if (px < viewRect[0] || px >= viewRect[2]) {
                    // Outside: skip ahead to where the leg enters the view, or stop.
                    bool ahead = s > 0 ? px < viewRect[0] : px >= viewRect[2];
                    if (!ahead)
                        break;
                    long long entry = s > 0 ? viewRect[0] : viewRect[2] - 1;
                    // The loop's own i++ follows, hence the -1. With the view starting at 0, cx =
                    // -3 and s = 1, i becomes 2, then 3, and px is 0.
                    i = (entry - cx) * s - 1;
                    continue;
                }
                if (isHit(px, cy)) {
                    hit = true;
                    hitX = px;
                    hitY = cy;
                    break;
                }
            }
        }
        cx += s * n;
        minX = cx < minX ? cx : minX;
        maxX = cx > maxX ? cx : maxX;
        // Without this stop the vertical leg could overwrite the hit just found.
        if (hit)
            break;
        // Vertical leg along column cx from cy + s to cy + s·n.
        if (cx >= viewRect[0] && cx < viewRect[2]) {
            for (long long i = 1; i <= n; i++) {
                long long py = cy + s * i;
                if (py < viewRect[1] || py >= viewRect[3]) {
                    bool ahead = s > 0 ? py < viewRect[1] : py >= viewRect[3];
                    if (!ahead)
                        break;
                    long long entry = s > 0 ? viewRect[1] : viewRect[3] - 1;
                    i = (entry - cy) * s - 1;
                    continue;
                }
                if (isHit(cx, py)) {
                    hit = true;
                    hitX = cx;
                    hitY = py;
                    break;
                }
            }
        }
        cy += s * n;
        minY = cy < minY ? cy : minY;
        maxY = cy > maxY ? cy : maxY;
    }
    if (!hit)
        return 0;

    // The hit cell is known to exist, so pickAt sets both outputs, to null if its id does not
    // resolve; the test below depends on that.
    int id = pickAt(int(hitX), int(hitY), element, shape);
    if (preferenceRadius <= 0 || !*element || !*shape || (*element)->geometryType() == GeometryVertex)
        return id;

    // A vertex, else an edge, close to the point wins over what the spiral met.
    GrowArray<int> ids;
    const long long p = preferenceRadius;
    // The far sides are exclusive: at scale 1, x = 100 and a radius of 4 cover columns 96 to 103.
    collectIds(saturatingInt((long long)x - p), saturatingInt((long long)y - p), saturatingInt((long long)x + p),
               saturatingInt((long long)y + p), ids);
    int edgeId = 0;
    Geometry* edgeElement = nullptr;
    InnerShape* edgeShape = nullptr;
    for (int candidate : ids) {
        Geometry* e = nullptr;
        InnerShape* s = nullptr;
        if (candidate == 0 || !resolveId(candidate, &e, &s))
            continue;
        if (e->geometryType() == GeometryVertex) {
            *element = e;
            *shape = s;
            return candidate;
        }
        // Only the first edge in row order is kept, and the search goes on because a later vertex
        // still beats it.
        if (e->geometryType() == GeometryEdge && !edgeElement) {
            edgeId = candidate;
            edgeElement = e;
            edgeShape = s;
        }
    }
    if (edgeElement) {
        *element = edgeElement;
        *shape = edgeShape;
        return edgeId;
    }
    return id;
}

// Appends to out without clearing it. Only runs are merged, so cells 0 0 5 5 0 5 give 0, 5, 0, 5:
// callers must skip the zeros and expect repeats.
void SelectionBuffer::collectIds(int x0, int y0, int x1, int y1, GrowArray<int>& out) const
{
    if (rowLength <= 0 || rowCount <= 0 || viewRect[2] <= viewRect[0] || viewRect[3] <= viewRect[1])
        return;
    int cx0 = saturatingInt((double((long long)x0 - viewRect[0])) * scaleX);
    int cx1 = saturatingInt((double((long long)x1 - viewRect[0])) * scaleX);
    int cy0 = saturatingInt((double((long long)y0 - viewRect[1])) * scaleY);
    int cy1 = saturatingInt((double((long long)y1 - viewRect[1])) * scaleY);
    // The corners may be given in either order, so they are sorted after scaling.
    if (cx0 > cx1)
        std::swap(cx0, cx1);
    if (cy0 > cy1)
        std::swap(cy0, cy1);
    if (cx0 < 0)
        cx0 = 0;
    if (cy0 < 0)
        cy0 = 0;
    // A rectangle that shrinks to nothing, such as a plain click, still covers one column and one
    // row. The sum is made in long long so that adding one cannot overflow.
    long long endColumn = cx0 < cx1 ? cx1 : (long long)cx0 + 1;
    long long endRow = cy0 < cy1 ? cy1 : (long long)cy0 + 1;
    if (endColumn > rowLength - 1)
        endColumn = rowLength - 1;
    if (endRow > rowCount - 1)
        endRow = rowCount - 1;
    bool first = true;
    int previous = 0;
    for (long long row = cy0; row < endRow; row++)
        for (long long column = cx0; column < endColumn; column++) {
            const unsigned char* cell = idPixels + (row * rowLength + column) * 4;
            const int id = idOfCell(cell);
            if (first || id != previous)
                out.append(id);
            first = false;
            previous = id;
        }
}

void SelectionBuffer::pickInRectangle(int x0, int y0, int x1, int y1, GrowArray<Geometry*>& elements,
                                      GrowArray<InnerShape*>& shapes) const
{
    GrowArray<int> ids;
    collectIds(x0, y0, x1, y1, ids);
    elements.clear();
    // At most one element comes from each id, so this is the upper bound.
    elements.reserve(ids.count);
    for (int id : ids) {
        Geometry* element = nullptr;
        InnerShape* shape = nullptr;
        if (id != 0 && resolveId(id, &element, &shape)) {
            shapes.append(shape);
            elements.append(element);
        }
    }
}

// The result is flat, shape before element, so its length is even. In Objects mode both entries of
// a pair are the same shape.
void SelectionBuffer::pickPairsInRectangle(int x0, int y0, int x1, int y1, GrowArray<Geometry*>& pairs) const
{
    GrowArray<int> ids;
    collectIds(x0, y0, x1, y1, ids);
    pairs.clear();
    for (int id : ids) {
        Geometry* element = nullptr;
        InnerShape* shape = nullptr;
        if (id != 0 && resolveId(id, &element, &shape)) {
            pairs.append(shape);
            pairs.append(element);
        }
    }
}
