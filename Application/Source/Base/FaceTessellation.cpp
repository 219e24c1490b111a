#include "Base/FaceTessellation.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdlib>

GLUtesselator* Face::polyTessObject = nullptr;
bool Face::tess_quads = false;

namespace {

using TessFunction = _GLUfuncptr;

template <class F>
TessFunction tessFunction(F* f)
{
    return reinterpret_cast<TessFunction>(f);
}

GrowArray<int>& listOf(void* data) { return *static_cast<GrowArray<int>*>(data); }

// Set by the recording's error callback: what came out is then not a tessellation.
thread_local bool recordingFailed = false;

void recordErrorCallback(GLenum, void*) { recordingFailed = true; }

bool ringIsFinite(const GrowArray<FaceCorner>& ring)
{
    for (int i = 0; i < ring.count; i++) {
        const Vertex* v = ring.data[i].vertex;
        if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z))
            return false;
    }
    return true;
}

void tessellateRing(GLUtesselator* tess, const GrowArray<FaceCorner>& ring)
{
    // GLU copies the coordinates at once, so one scratch array serves every corner.
    GLdouble coords[3];
    gluTessBeginContour(tess);
    for (int i = 0; i < ring.count; i++) {
        const Vertex* v = ring.data[i].vertex;
        coords[0] = v->x;
        coords[1] = v->y;
        coords[2] = v->z;
        gluTessVertex(tess, coords, const_cast<FaceCorner*>(&ring.data[i]));
    }
    gluTessEndContour(tess);
}

} // namespace

void numberRingVertices(const Face& face, GrowArray<Vertex*>& table)
{
    auto number = [&](const GrowArray<FaceCorner>& ring) {
        for (int i = 0; i < ring.count; i++) {
            ring.data[i].vertex->mark = table.count;
            table.append(ring.data[i].vertex);
        }
    };
    int total = face.corners.count;
    for (int h = 0; h < face.holes.count; h++)
        total += face.holes.data[h].corners.count;
    table.reserve(total);
    number(face.corners);
    for (int h = 0; h < face.holes.count; h++)
        number(face.holes.data[h].corners);
}

namespace {

// Area of the face from its triangulation over freshly numbered marks.
float numberedArea(const Face& face)
{
    GrowArray<Vertex*> table;
    numberRingVertices(face, table);
    GrowArray<int> triangles;
    face.triangleIndices(triangles);
    float sum = 0.0f;
    for (int t = 0; t + 2 < triangles.count; t += 3) {
        const int i0 = triangles.data[t], i1 = triangles.data[t + 1], i2 = triangles.data[t + 2];
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= table.count || i1 >= table.count || i2 >= table.count)
            continue;
        // Half the cross product's length: no arc cosine to go out of range.
        const Point3D a = *table.data[i0] - *table.data[i1];
        const Point3D b = *table.data[i2] - *table.data[i1];
        const double cx = double(a.y) * b.z - double(a.z) * b.y;
        const double cy = double(a.z) * b.x - double(a.x) * b.z;
        const double cz = double(a.x) * b.y - double(a.y) * b.x;
        sum += float(0.5 * std::sqrt(cx * cx + cy * cy + cz * cz));
    }
    return sum;
}

} // namespace

// ---- Set-up of the shared drawing tessellator

void Face::createTessellator()
{
    if (polyTessObject)
        return;
    polyTessObject = gluNewTess();
    setFlatTessCallbacks();
}

void Face::setSmoothTessCallbacks()
{
    if (!polyTessObject)
        return;
    gluTessCallback(polyTessObject, GLU_TESS_VERTEX, tessFunction(vertexWNormCallback));
    gluTessCallback(polyTessObject, GLU_TESS_BEGIN, tessFunction(beginCallback));
    gluTessCallback(polyTessObject, GLU_TESS_END, tessFunction(endCallback));
}

void Face::setFlatTessCallbacks()
{
    if (!polyTessObject)
        return;
    gluTessCallback(polyTessObject, GLU_TESS_VERTEX, tessFunction(vertexCallback));
    gluTessCallback(polyTessObject, GLU_TESS_BEGIN, tessFunction(beginCallback));
    gluTessCallback(polyTessObject, GLU_TESS_END, tessFunction(endCallback));
}

// ---- Drawing callbacks

void vertexCallback(void* data)
{
    const FaceCorner* corner = static_cast<const FaceCorner*>(data);
    const Vertex* v = corner->vertex;
    glTexCoord2f(corner->u, corner->v);
    glVertex3f(v->x, v->y, v->z);
}

void vertexWNormCallback(void* data)
{
    const FaceCorner* corner = static_cast<const FaceCorner*>(data);
    const Vertex* v = corner->vertex;
    glTexCoord2f(corner->u, corner->v);
    glNormal3f(v->normal.x, v->normal.y, v->normal.z);
    glVertex3f(v->x, v->y, v->z);
}

void beginCallback(unsigned int type) { glBegin(type); }

void endCallback() { glEnd(); }

// ---- Recording callbacks: they record and nothing else.

void beginCallbackData(unsigned int type, void* list)
{
    switch (type) {
    case GL_TRIANGLE_FAN:
        listOf(list).append(TessTriangleFan);
        break;
    case GL_TRIANGLE_STRIP:
        listOf(list).append(TessTriangleStrip);
        break;
    case GL_TRIANGLES:
        listOf(list).append(TessTriangles);
        break;
    case GL_LINE_LOOP:
        listOf(list).append(TessLineLoop);
        break;
    default:
        break;
    }
}

void vertexCallbackData(void* corner, void* list)
{
    listOf(list).append(static_cast<const FaceCorner*>(corner)->vertex->mark);
}

void endCallbackData(void*) {}

// ---- Recording and triangles

void tessellateFaceRings(GLUtesselator* tess, const Face& face)
{
    tessellateRing(tess, face.corners);
    for (int h = 0; h < face.holes.count; h++)
        tessellateRing(tess, face.holes.data[h].corners);
}

namespace {

// The recording tessellator, made on a thread's first recording and kept: making one per
// face cost as much as the tessellation of a quad. Each polygon leaves it as it found it,
// so what it records does not depend on the faces before.
struct RecordingTessellator {
    GLUtesselator* tess = nullptr;
    ~RecordingTessellator() { drop(); }
    GLUtesselator* get()
    {
        if (!tess && (tess = gluNewTess())) {
            gluTessCallback(tess, GLU_TESS_BEGIN_DATA, tessFunction(beginCallbackData));
            gluTessCallback(tess, GLU_TESS_VERTEX_DATA, tessFunction(vertexCallbackData));
            gluTessCallback(tess, GLU_TESS_END_DATA, tessFunction(endCallbackData));
            gluTessCallback(tess, GLU_TESS_ERROR_DATA, tessFunction(recordErrorCallback));
        }
        return tess;
    }
    void drop()
    {
        if (tess)
            gluDeleteTess(tess);
        tess = nullptr;
    }
};

thread_local RecordingTessellator recordingTessellator;

} // namespace

void Face::recordTessellation(GrowArray<int>& list) const
{
    if (corners.count < 3 || !ringIsFinite(corners))
        return;
    for (int h = 0; h < holes.count; h++)
        if (!ringIsFinite(holes.data[h].corners))
            return;
    // A tessellator of the thread's own, which never meets the drawing callbacks.
    GLUtesselator* tess = recordingTessellator.get();
    if (!tess)
        return;
    const int start = list.count;
    recordingFailed = false;
    gluTessBeginPolygon(tess, &list);
    tessellateFaceRings(tess, *this);
    gluTessEndPolygon(tess);
    if (recordingFailed) {
        list.count = start;
        // A failure may leave it part-way through a polygon: the next face takes a new one.
        recordingTessellator.drop();
    }
}

void appendTrianglesFromTessellation(const GrowArray<int>& rec, GrowArray<int>& out)
{
    const int n = rec.count;
    const int* e = rec.data;
    auto triangle = [&](int a, int b, int c) {
        out.append(a);
        out.append(b);
        out.append(c);
    };
    int i = 0;
    while (i < n) {
        const int marker = e[i];
        // The primitive's ids run from first up to (not including) end.
        const int first = i + 1;
        int end = first;
        while (end < n && e[end] >= 0)
            end++;
        if (marker == TessTriangleFan) {
            for (int j = first + 2; j < end; j++)
                triangle(e[first], e[j - 1], e[j]);
        } else if (marker == TessTriangleStrip) {
            for (int k = first; k + 2 < end; k++) {
                if ((k - first) % 2 == 0)
                    triangle(e[k], e[k + 1], e[k + 2]);
                else
                    triangle(e[k + 1], e[k], e[k + 2]);
            }
        } else if (marker == TessTriangles) {
            for (int k = first; k + 2 < end; k += 3)
                triangle(e[k], e[k + 1], e[k + 2]);
        } else if (marker >= 0) {
            // A stray id outside any primitive.
            i++;
            continue;
        }
        i = end;
    }
}

void Face::triangleIndices(GrowArray<int>& list) const
{
    // The thread's own recording room: a walk over many faces allocates none per face.
    thread_local GrowArray<int> recording;
    recording.count = 0;
    recording.reserve(16);
    recordTessellation(recording);
    if (recording.count == 0) {
        // Nothing the tessellator could use (a self-crossing ring): a fan over the outer ring.
        for (int i = 1; i + 1 < corners.count; i++) {
            list.append(corners.data[0].vertex->mark);
            list.append(corners.data[i].vertex->mark);
            list.append(corners.data[i + 1].vertex->mark);
        }
        return;
    }
    appendTrianglesFromTessellation(recording, list);
}

// ---- Area and what builds on it

float Face::area() { return numberedArea(*this); }

float Face::measureArea() const
{
    GrowArray<int> saved;
    auto save = [&](const GrowArray<FaceCorner>& ring) {
        for (int i = 0; i < ring.count; i++)
            saved.append(ring.data[i].vertex->mark);
    };
    save(corners);
    for (int h = 0; h < holes.count; h++)
        save(holes.data[h].corners);
    const float result = numberedArea(*this);
    // Restore in reverse, so a vertex met twice gets back its original mark.
    int k = saved.count;
    auto restore = [&](const GrowArray<FaceCorner>& ring) {
        for (int i = ring.count - 1; i >= 0; i--)
            ring.data[i].vertex->mark = saved.data[--k];
    };
    for (int h = holes.count - 1; h >= 0; h--)
        restore(holes.data[h].corners);
    restore(corners);
    return result;
}

void Face::appendTriangleFaces(GrowArray<Face>& faces)
{
    GrowArray<Vertex*> table;
    numberRingVertices(*this, table);
    GrowArray<int> triangles;
    triangleIndices(triangles);
    for (int t = 0; t + 2 < triangles.count; t += 3) {
        const int i0 = triangles.data[t], i1 = triangles.data[t + 1], i2 = triangles.data[t + 2];
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= table.count || i1 >= table.count || i2 >= table.count)
            continue;
        faces.append(Face(table.data[i0], table.data[i1], table.data[i2]));
    }
}

bool Face::isLargerThan(Face& other) { return area() > other.area(); }

namespace {

int partitionFacesByArea(GrowArray<Face*>& faces, GrowArray<float>& areas, int lo, int hi)
{
    const int pivot = lo + std::rand() % (hi - lo + 1);
    faces.swap(pivot, hi);
    areas.swap(pivot, hi);
    const float pivotArea = areas.data[hi];
    int store = lo;
    for (int i = lo; i < hi; i++) {
        if (areas.data[i] < pivotArea) {
            faces.swap(i, store);
            areas.swap(i, store);
            store++;
        }
    }
    faces.swap(store, hi);
    areas.swap(store, hi);
    return store;
}

void quickSortFacesByArea(GrowArray<Face*>& faces, GrowArray<float>& areas, int lo, int hi)
{
    // Recurse into the smaller side, loop on the larger: the stack stays shallow.
    while (lo < hi) {
        const int p = partitionFacesByArea(faces, areas, lo, hi);
        if (p - lo < hi - p) {
            quickSortFacesByArea(faces, areas, lo, p - 1);
            lo = p + 1;
        } else {
            quickSortFacesByArea(faces, areas, p + 1, hi);
            hi = p - 1;
        }
    }
}

} // namespace

void sortFacesByArea(GrowArray<Face*>& faces)
{
    if (faces.count < 2)
        return;
    // Each area once, not once per comparison.
    GrowArray<float> areas;
    areas.reserve(faces.count);
    for (int i = 0; i < faces.count; i++)
        areas.append(faces.data[i]->area());
    quickSortFacesByArea(faces, areas, 0, faces.count - 1);
}

void Face::addAreaWeightedNormal(int stamp) const
{
    const float a = measureArea();
    for (int i = 0; i < corners.count; i++) {
        Vertex* v = corners.data[i].vertex;
        if (v->mark != stamp)
            continue;
        v->normal.x += normal.x * a;
        v->normal.y += normal.y * a;
        v->normal.z += normal.z * a;
    }
}

void Face::collectFacesAtMarkedVertices(GrowArray<Face*>& list, int vertexStamp, int faceStamp)
{
    // Depth first with a stack of our own: the fill order of the recursion, no deep calls.
    GrowArray<Face*> pending;
    mark = faceStamp;
    list.append(this);
    pending.append(this);
    while (pending.count > 0) {
        Face* face = pending.data[--pending.count];
        const int n = face->corners.count;
        for (int i = 0; i < n; i++) {
            if (face->corners.data[i].vertex->mark != vertexStamp)
                continue;
            Edge* around[2] = {face->corners.data[i].edge, face->corners.data[(i + n - 1) % n].edge};
            for (Edge* e : around) {
                if (!e)
                    continue;
                for (int f = 0; f < e->faces.count; f++) {
                    Face* next = e->faces.data[f];
                    if (next->mark == faceStamp)
                        continue;
                    next->mark = faceStamp;
                    list.append(next);
                    pending.append(next);
                }
            }
        }
    }
}

void Face::recomputeCornerVertexNormals()
{
    // Fresh stamps, so that no mark left by earlier work can pass for one.
    const int vertexStamp = getUniqueLargeInt();
    for (int i = 0; i < corners.count; i++) {
        Vertex* v = corners.data[i].vertex;
        v->mark = vertexStamp;
        v->normal.set(0.0f, 0.0f, 0.0f);
    }
    const int faceStamp = getUniqueLargeInt();
    PointerArray<Face> around;
    collectFacesAtMarkedVertices(around, vertexStamp, faceStamp);
    for (int f = 0; f < around.count; f++) {
        around.data[f]->computeNormal();
        // Measures without disturbing the vertex stamps.
        around.data[f]->addAreaWeightedNormal(vertexStamp);
    }
    for (int i = 0; i < corners.count; i++) {
        Vertex* v = corners.data[i].vertex;
        v->normal.set(Point3D::normalized(Point3D(v->normal)));
    }
}
