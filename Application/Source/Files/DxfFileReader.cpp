// Reading DXF entities into staged shapes: 3DFACE, LINE and 3DLINE, and polyface-mesh
// POLYLINEs. The file is read as pairs of lines, a group code and its value, so a value
// holding blanks (a layer name, a comment) stays one value. Each entity is completed when
// the next group code 0 arrives. The triangles of a polyface mesh that share an invisible
// edge are joined again into the polygon they came from.
#include "Files/DxfFile.h"

#include "Base/Face.h"
#include "Base/FaceRings.h"
#include "Base/FormatString.h"
#include "Base/Vertex.h"
#include "Files/SceneFileDispatch.h"
#include "Files/SceneFileInput.h"
#include "Files/TextLines.h"
#include "Files/UsableRing.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "Shapes/Shape.h"

#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <vector>

namespace {

enum class DxfState { Other, Line, Face, PolyfaceVertex, FaceRecord, PolylineHeader };

// An invisible side of a polyface face: the corner it starts from.
struct InvisibleSide {
    Face* face;
    int corner;
};

struct DxfShape {
    Shape* shape;
    std::vector<InvisibleSide> invisible;
};

struct DxfReader {
    TextLines lines;
    double scale = 1.0;
    SceneReadResult result;
    std::vector<DxfShape> shapes;
    int current = 0;
    DxfState state = DxfState::Other;
    GrowArray<Vertex*> points;
    GrowArray<Vertex*> polyfaceVertices;
    // The shape each polyface vertex went to: a face record uses only the current shape's.
    std::vector<int> polyfaceOwners;
    std::vector<long long> indices;
    // Every vertex made; those no entity takes go back to the pool at the end.
    std::vector<Vertex*> made;
    double x = 0.0, y = 0.0;
    bool sawDxf = false;
    // Coordinates that were NaN, infinite or beyond the float range (once scaled), read as
    // 0; the message says how many.
    int nonFinite = 0;

    DxfReader(std::istream& in, double scale) : lines(in), scale(scale) { newShape(nullptr); }

    ~DxfReader()
    {
        // After a failure: the vertices no shape took, then the shapes with theirs.
        recycleUntaken();
        for (DxfShape& s : shapes)
            if (s.shape)
                s.shape->recycle();
    }

    void recycleUntaken()
    {
        for (Vertex* v : made)
            v->mark = 0;
        for (DxfShape& s : shapes)
            if (s.shape)
                for (Vertex* v : s.shape->vertices)
                    v->mark = 1;
        for (Vertex* v : made)
            if (v->mark == 0)
                v->recycle();
        made.clear();
    }

    // A new shape, named when a name is given (else the default name).
    void newShape(const GrowString* name)
    {
        Shape* shape = new Shape();
        if (name)
            shape->name = *name;
        shapes.push_back({shape, {}});
        current = int(shapes.size()) - 1;
    }

    Shape* shape() { return shapes[std::size_t(current)].shape; }

    // The group code: the number the line begins with; a line that begins with none is
    // code 0.
    static int codeOf(const char* text, std::size_t length)
    {
        char digits[16];
        std::size_t n = 0, i = 0;
        while (i < length && isLineBlank(text[i]))
            i++;
        if (i < length && (text[i] == '-' || text[i] == '+'))
            digits[n++] = text[i++];
        while (i < length && n < 10 && text[i] >= '0' && text[i] <= '9')
            digits[n++] = text[i++];
        digits[n] = 0;
        return int(std::strtol(digits, nullptr, 10));
    }

    void complete()
    {
        switch (state) {
        case DxfState::Face:
            if (points.count >= 3) {
                if (points.count == 4 && points[2]->x == points[3]->x && points[2]->y == points[3]->y &&
                    points[2]->z == points[3]->z)
                    points.count = 3;
                Face* face = new Face();
                for (Vertex* v : points)
                    face->appendVertex(v);
                if (keepUsableRing(face->corners)) {
                    shape()->faces.append(face);
                    for (Vertex* v : points)
                        shape()->vertices.append(v);
                } else {
                    face->recycle();
                }
            }
            break;
        case DxfState::Line:
            if (points.count == 2) {
                shape()->edges.append(new Edge(points[0], points[1]));
                shape()->vertices.append(points[0]);
                shape()->vertices.append(points[1]);
            }
            break;
        case DxfState::PolyfaceVertex:
            if (points.count == 1) {
                polyfaceVertices.append(points[0]);
                polyfaceOwners.push_back(current);
                shape()->vertices.append(points[0]);
            }
            break;
        case DxfState::FaceRecord:
            if (points.count == 1 && indices.size() >= 3)
                faceRecord();
            break;
        default:
            break;
        }
        points.count = 0;
    }

    void faceRecord()
    {
        Face* face = new Face();
        const long long count = polyfaceVertices.count;
        for (long long v : indices) {
            const long long magnitude = v < 0 ? -v : v;
            if (magnitude < 1 || magnitude > count || polyfaceOwners[std::size_t(magnitude - 1)] != current)
                continue;
            face->appendVertex(polyfaceVertices[int(magnitude - 1)]);
            // The sign rides on the corner until the ring is checked.
            face->corners.last().w = v < 0 ? 1.0f : 0.0f;
        }
        if (!keepUsableRing(face->corners)) {
            face->recycle();
            return;
        }
        DxfShape& s = shapes[std::size_t(current)];
        for (int j = 0; j < face->corners.count; j++) {
            if (face->corners[j].w != 0.0f)
                s.invisible.push_back({face, j});
            face->corners[j].w = 0.0f;
        }
        s.shape->faces.append(face);
    }

    void entity(const char* name, std::size_t length)
    {
        if (wordEquals(name, length, "3DFACE")) {
            points.count = 0;
            state = DxfState::Face;
            sawDxf = true;
        } else if (wordEquals(name, length, "3DLINE") || wordEquals(name, length, "LINE")) {
            points.count = 0;
            state = DxfState::Line;
            sawDxf = true;
        } else if (wordEquals(name, length, "POLYLINE")) {
            newShape(nullptr);
            polyfaceVertices.count = 0;
            polyfaceOwners.clear();
            points.count = 0;
            state = DxfState::PolylineHeader;
            sawDxf = true;
        } else if (wordEquals(name, length, "VERTEX")) {
            points.count = 0;
            indices.clear();
            state = DxfState::PolyfaceVertex;
        } else {
            if (wordEquals(name, length, "SECTION") || wordEquals(name, length, "EOF"))
                sawDxf = true;
            state = DxfState::Other;
        }
    }

    void layer(const char* name, std::size_t length)
    {
        const GrowString layerName(name, int(length));
        for (int i = int(shapes.size()) - 1; i >= 0; i--)
            if (shapes[std::size_t(i)].shape->name == layerName) {
                current = i;
                return;
            }
        newShape(&layerName);
    }

    // coordinate: the value is a position's, so one that is not finite is counted.
    bool number(const char* value, std::size_t length, double& out, bool coordinate = false)
    {
        if (parseFileDouble(value, length, out, coordinate ? &nonFinite : nullptr))
            return true;
        result.status = SceneReadStatus::Partial;
        result.addNote(formatString("Line %li holds a value that is no number; only what came before it was read",
                                    lines.lineNumber()));
        return false;
    }

    // One code and value pair; false when the reading must stop.
    bool pair(int code, const char* value, std::size_t length)
    {
        double d = 0.0;
        if (code == 0) {
            complete();
            entity(value, length);
        } else if (code == 8) {
            layer(value, length);
        } else if (code == 70) {
            if (!number(value, length, d))
                return false;
            if (d == 192.0)
                state = DxfState::PolyfaceVertex;
            else if (d == 128.0)
                state = DxfState::FaceRecord;
        } else if (code >= 71 && code <= 74 && state == DxfState::FaceRecord) {
            long long v = 0;
            if (!parseFileInt(value, length, v)) {
                // An index beyond the int range names no vertex.
                if (!number(value, length, d))
                    return false;
                v = 0;
            }
            // A record lists at most four indices in the format; the cap keeps a damaged
            // file from growing the list without end.
            if (indices.size() < 4096)
                indices.push_back(v);
        } else if (code >= 10 && code <= 18) {
            if (!number(value, length, d, true))
                return false;
            x = stored(d * scale);
        } else if (code >= 20 && code <= 28) {
            if (!number(value, length, d, true))
                return false;
            y = stored(d * scale);
        } else if (code >= 30 && code <= 37) {
            if (!number(value, length, d, true))
                return false;
            Vertex* v = new Vertex(float(x), stored(d * scale), float(-y));
            made.push_back(v);
            points.append(v);
        }
        return true;
    }

    // A coordinate as the float it is stored as: one that fits a double but not a float
    // reads as 0, as a non-finite number does, and is counted with them.
    double stored(double value)
    {
        if (std::isfinite(float(value)))
            return value;
        nonFinite++;
        return 0.0;
    }

    void trim(const char*& text, std::size_t& length)
    {
        while (length > 0 && isLineBlank(*text)) {
            text++;
            length--;
        }
        while (length > 0 && isLineBlank(text[length - 1]))
            length--;
    }

    // The invisible sides of a shape's polyface faces are dissolved, joining the triangles
    // of each polygon again. The faces and edges the dissolve takes out go back to the pools.
    static void rejoin(DxfShape& s)
    {
        Shape* shape = s.shape;
        std::unordered_set<Edge*> seen;
        GrowArray<Edge*> edges;
        for (const InvisibleSide& side : s.invisible) {
            Edge* e = side.face->corners[side.corner].edge;
            if (e && seen.insert(e).second)
                edges.append(e);
        }
        if (edges.count == 0)
            return;
        const GrowArray<Face*> facesBefore(shape->faces);
        const GrowArray<Edge*> edgesBefore(shape->edges);
        shape->dissolveEdges(edges);
        // Sides a damaged file marks invisible can dissolve a polygon down to fewer than
        // three corners; such a face goes, its sides staying as loose edges.
        std::unordered_set<Face*> before(facesBefore.begin(), facesBefore.end());
        for (int i = shape->faces.count - 1; i >= 0; i--) {
            Face* f = shape->faces[i];
            if (f->corners.count >= 3)
                continue;
            shape->faces.removeAt(i);
            if (!before.count(f))
                f->recycle();
        }
        std::unordered_set<Face*> faces(shape->faces.begin(), shape->faces.end());
        for (Face* f : facesBefore)
            if (!faces.count(f))
                f->recycle();
        // A corner can still name an edge the dissolve took off the list, and the rebuild
        // takes such an edge back when it joins the corner's pair: every edge the shape held
        // before, lists now or a corner names goes back to the pool only if the rebuild left
        // it out, and each once.
        std::unordered_set<Edge*> seenEdges;
        GrowArray<Edge*> candidates;
        auto consider = [&](Edge* e) {
            if (e && seenEdges.insert(e).second)
                candidates.append(e);
        };
        for (Edge* e : edgesBefore)
            consider(e);
        for (Edge* e : shape->edges)
            consider(e);
        forEachRing(shape->faces, [&](GrowArray<FaceCorner>& ring, Face*) {
            for (FaceCorner& c : ring)
                consider(c.edge);
        });
        shape->rebuildEdges(false);
        std::unordered_set<Edge*> kept(shape->edges.begin(), shape->edges.end());
        for (Edge* e : candidates)
            if (!kept.count(e))
                e->recycle();
    }

    SceneReadResult read(SceneAdditions& out)
    {
        result.status = SceneReadStatus::Complete;
        const char* text;
        std::size_t length;
        while (lines.next(text, length)) {
            const int code = codeOf(text, length);
            if (!lines.next(text, length))
                break;
            trim(text, length);
            if (!pair(code, text, length))
                break;
        }
        if (lines.tooLong()) {
            result.status = SceneReadStatus::Partial;
            result.addNote(formatString("Line %li is too long; only what came before it was read", lines.lineNumber()));
        }
        if (!sawDxf)
            return SceneReadResult::failure(GrowString("The file holds no DXF data"));
        result.noteNonFinite(nonFinite);
        // The entity the file ends in has no code 0 after it and is not completed.
        points.count = 0;
        recycleUntaken();
        for (DxfShape& s : shapes) {
            // A shape of loose lines only has no faces to build edges from: its edges get
            // their boundary bits from the rebuild.
            if (s.shape->faces.count > 0)
                s.shape->finishTopology();
            else
                s.shape->rebuildEdges(true);
            rejoin(s);
            s.shape->refresh(true, true, -1);
            s.shape->resetAxes();
            out.objects.append(s.shape);
            s.shape = nullptr;
        }
        shapes.clear();
        return result;
    }
};

} // namespace

SceneReadResult loadDxfFile(const GrowString& path, SceneManagers& managers, SceneAdditions& additions)
{
    double scale = 1.0;
    if (SceneApplicationManager* app = managers.applicationManager) {
        const double s = app->getFloatOption(dxfOptionsGroup, "Import Scale Factor");
        scale = s > 0.0 ? s : 1.0;
    }
    SceneInputFile file;
    GrowString reason;
    if (!openSceneFileForReading(path, maxSceneFileBytes, file, &reason))
        return SceneReadResult::failure(reason);
    DxfReader reader(file.stream(), scale);
    return reader.read(additions);
}
