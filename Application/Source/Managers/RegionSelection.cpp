// The release of an area or lasso drag: what the rectangle touches (or, with
// selectFullyEnclosed, what lies wholly inside it), or what the lasso encloses by the
// even-odd rule, gets the drag's operation. Enclosure works on vertices: the vertices
// found inside are stamped, and the edges and faces whose vertices all carry the stamp
// follow from them.

#include "Managers/SceneSelectionManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Geometry.h"
#include "Base/Vertex.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

enum Mode { VertexMode = 0, EdgeMode = 1, FaceMode = 2, MultiMode = 3, ObjectMode = 4 };

// The lasso as a scan-line table: for every pixel row from minY to maxY the x positions
// where the outline crosses it, sorted, so that a point is inside when its x falls in one of
// the half-open spans [row[0], row[1]), [row[2], row[3]), ...
struct LassoRows {
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    std::vector<std::vector<int>> rows;

    // False when the lasso encloses no row (no points, or all on one row).
    static constexpr long long maxRows = 1 << 16;

    bool build(const GrowArray<int>& lasso)
    {
        const int points = lasso.count / 2;
        if (points == 0)
            return false;
        // Consecutive points on one row add no crossing: keep a point only when its y
        // differs from the one kept before it (the first compared with the last point).
        GrowArray<int> kept;
        int previousY = lasso[2 * (points - 1) + 1];
        for (int i = 0; i < points; i++) {
            const int x = lasso[2 * i], y = lasso[2 * i + 1];
            if (y == previousY)
                continue;
            kept.append(x);
            kept.append(y);
            previousY = y;
        }
        const int n = kept.count / 2;
        if (n == 0)
            return false;
        minX = maxX = kept[0];
        minY = maxY = kept[1];
        for (int i = 1; i < n; i++) {
            minX = std::min(minX, kept[2 * i]);
            maxX = std::max(maxX, kept[2 * i]);
            minY = std::min(minY, kept[2 * i + 1]);
            maxY = std::max(maxY, kept[2 * i + 1]);
        }
        minY = std::max(minY, 0);
        maxY = std::max(maxY, 0);
        const long long rowCount = (long long)maxY - minY + 1;
        // A lasso from the viewport has at most its height in rows; points from elsewhere
        // must not size the table beyond that.
        if (rowCount <= 0 || rowCount > maxRows)
            return false;
        rows.resize(size_t(rowCount));
        for (int k = 0; k < n; k++) {
            const int next = (k + 1) % n;
            const int xa = kept[2 * k], ya = kept[2 * k + 1];
            const int xb = kept[2 * next], yb = kept[2 * next + 1];
            if (ya == yb)
                continue;
            // Rows from ya toward yb, ya included, yb excluded; rows outside the table
            // (below 0, where minY was raised to 0) are skipped.
            long long lo = ya < yb ? ya : (long long)yb + 1;
            long long hi = ya < yb ? (long long)yb - 1 : ya;
            lo = std::max(lo, (long long)minY);
            hi = std::min(hi, (long long)maxY);
            for (long long y = lo; y <= hi; y++) {
                const double x = xa + double(y - ya) * double((long long)xb - xa) / double((long long)yb - ya);
                rows[size_t(y - minY)].push_back(int(std::trunc(x)));
            }
        }
        // A turning point ends one edge's rows and starts the next's on its own row: it
        // counts twice there, keeping every row even.
        for (int k = 0; k < n; k++) {
            const int prevY = kept[2 * ((k + n - 1) % n) + 1];
            const int nextY = kept[2 * ((k + 1) % n) + 1];
            const int x = kept[2 * k], y = kept[2 * k + 1];
            const bool turning = (y < prevY && y < nextY) || (y > prevY && y > nextY);
            const int r = y - minY;
            if (turning && r >= 0 && r < int(rows.size()))
                rows[size_t(r)].push_back(x);
        }
        for (std::vector<int>& row : rows)
            std::sort(row.begin(), row.end());
        return true;
    }

    bool contains(float sx, float sy) const
    {
        if (!(sx >= float(minX) && sx <= float(maxX) && sy >= float(minY) && sy <= float(maxY)))
            return false;
        const long long r = (long long)std::trunc(sy) - minY;
        if (r < 0 || r >= (long long)rows.size())
            return false;
        const std::vector<int>& row = rows[size_t(r)];
        const int x = int(std::trunc(sx));
        for (size_t i = 0; i + 1 < row.size(); i += 2)
            if (x >= row[i] && x < row[i + 1])
                return true;
        return false;
    }
};

} // namespace

void SceneSelectionManager::selectInDragRegion(int operation, bool lasso)
{
    SelectionPicker* pick = activePicker();
    GrowArray<Geometry*> finalList;
    GrowArray<Vertex*> gathered;
    const bool enclosure = lasso || selectFullyEnclosed;

    if (!enclosure) {
        pick->pickElements(pressX, pressY, releaseX, releaseY, finalList, selectThrough, false);
    } else {
        int x0 = pressX, y0 = pressY, x1 = releaseX, y1 = releaseY;
        LassoRows table;
        if (lasso) {
            if (!table.build(lassoPoints))
                return;
            x0 = table.minX;
            y0 = table.minY;
            x1 = table.maxX;
            y1 = table.maxY;
        }
        // The enclosure works on vertices: the buffer is redrawn with them for the pick.
        GrowArray<Geometry*> candidates;
        const int mode = selectionMode;
        if (mode != ObjectMode)
            selectionMode = VertexMode;
        pick->pickElements(x0, y0, x1, y1, candidates, selectThrough, true);
        selectionMode = mode;

        GrowArray<Shape*> references;
        if (lasso) {
            references.assign(selectedObjects);
            if (references.count == 0 && candidates.count > 0 && managers && managers->objectManager)
                references = managers->objectManager->collectObjects(false, false);
        }
        for (Geometry* candidate : candidates) {
            const int kind = candidate->geometryType();
            if (kind == GeometryInnerShape) {
                finalList.append(candidate);
                continue;
            }
            if (kind != GeometryVertex)
                continue;
            Vertex* v = static_cast<Vertex*>(candidate);
            if (!lasso) {
                gathered.append(v);
                continue;
            }
            // The position shown: the vertex at its object's displayed level.
            const Vertex* shown = v;
            for (Shape* object : references) {
                if (v->index >= 0 && v->index < object->vertices.count && object->vertices[v->index] == v) {
                    if (Vertex* level = object->vertexAtLevel(v, object->displayLevel()))
                        shown = level;
                    break;
                }
            }
            Point3D screen;
            if (pick->worldToScreen(*shown, &screen) && table.contains(screen.x, screen.y))
                gathered.append(v);
        }

        const int stamp = getUniqueLargeInt();
        for (Vertex* v : gathered)
            v->mark = stamp;
        if (selectionMode == FaceMode) {
            for (Shape* object : selectedObjects)
                for (Face* face : object->faces) {
                    bool all = true;
                    for (const FaceCorner& corner : face->corners)
                        if (corner.vertex->mark != stamp) {
                            all = false;
                            break;
                        }
                    if (all)
                        finalList.append(face);
                }
        } else if (selectionMode == EdgeMode) {
            for (Shape* object : selectedObjects)
                for (Edge* edge : object->edges)
                    if (edge->end1->mark == stamp && edge->end2->mark == stamp)
                        finalList.append(edge);
        } else if (selectionMode == VertexMode) {
            for (Vertex* v : gathered)
                finalList.append(v);
        }
    }

    switch (operation) {
    case 1:
        applyNewSelection(finalList);
        break;
    case 2:
        applyAddSelection(finalList);
        break;
    case 3:
        applySubtractSelection(finalList);
        break;
    case 4:
        applyComplementSelection(finalList);
        break;
    default:
        break;
    }
    sceneWasChanged = true;
}
