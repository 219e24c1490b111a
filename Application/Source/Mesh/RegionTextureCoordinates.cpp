// Texture coordinates for a region of new faces that continue the mapping around it.
//
// Marks while it runs (S a fresh stamp): a region face carries S, any other face is outside;
// a vertex carrying S is pending (its region corners still need coordinates), -1 is done,
// anything else is known. Only outer rings take part. Face tags list the faces of a walk
// round a vertex; a pending vertex's tag names its last fan that met no outside face.

#include "Base/Face.h"
#include "Base/InnerShape.h"

#include <algorithm>
#include <cmath>

namespace {

Point3D cornerTexture(const FaceCorner& c) { return Point3D(c.u, c.v, c.w); }

void setCornerTexture(FaceCorner& c, const Point3D& t)
{
    c.u = t.x;
    c.v = t.y;
    c.w = t.z;
}

// Gives every corner of face that holds vertex the coordinates t.
void setTextureAtVertex(Face* face, const Vertex* vertex, const Point3D& t)
{
    for (FaceCorner& c : face->corners)
        if (c.vertex == vertex)
            setCornerTexture(c, t);
}

double lengthOf(const Point3D& p)
{
    return std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
}

// The fans of copySharedTextureCoordinates that met no outside face: fan k holds
// faces[starts[k] .. starts[k + 1]). The room is kept between calls.
struct UnsharedFans {
    GrowArray<Face*> faces;
    GrowArray<int> starts;

    void clear()
    {
        faces.count = 0;
        starts.count = 0;
        starts.append(0);
    }
    int add(const GrowArray<Face*>& fan)
    {
        for (Face* f : fan)
            faces.append(f);
        starts.append(faces.count);
        return starts.count - 2;
    }
    bool holds(int k, const Face* f) const
    {
        if (k < 0 || k + 1 >= starts.count)
            return false;
        for (int j = starts.data[k]; j < starts.data[k + 1]; j++)
            if (faces.data[j] == f)
                return true;
        return false;
    }
};

UnsharedFans& unsharedFans()
{
    static thread_local UnsharedFans fans;
    return fans;
}

struct FaceAroundFrame {
    Face* face;
    int corner; // the face's first corner at the vertex
    int side;   // 0: the edge leaving that corner, 1: the edge entering it
    int next;   // position in that edge's face list
};

} // namespace

void InnerShape::collectFacesAroundVertex(Vertex* vertex, Face* face, GrowArray<Face*>& around)
{
    // Depth first round the vertex, on an explicit stack (a cone tip may have many faces).
    // The faces already listed carry a fresh tag, so telling whether a face is listed costs
    // one compare however many faces meet at the vertex (face marks say region or not).
    const int listed = getUniqueLargeInt();
    for (Face* f : around)
        f->tag = listed;
    // The stack's room is kept from one walk to the next: a region walks round every vertex
    // of its faces, and a heap block per walk cost as much as the walk.
    static thread_local GrowArray<FaceAroundFrame> stack;
    stack.count = 0;
    // A face's corner at the vertex is found once, as it is pushed; one without the vertex
    // is listed and goes no further.
    auto push = [vertex](Face* f) {
        const int i = f->vertexIndex(vertex);
        if (i >= 0)
            stack.append(FaceAroundFrame{f, i, 0, 0});
    };
    push(face);
    while (stack.count > 0) {
        FaceAroundFrame& top = stack.last();
        Face* f = top.face;
        const int i = top.corner;
        if (top.side > 1) {
            stack.count--;
            continue;
        }
        const int n = f->corners.count;
        Edge* e = top.side == 0 ? f->corners.data[i].edge : f->corners.data[(i + n - 1) % n].edge;
        if (!e || top.next >= e->faces.count) {
            top.side++;
            top.next = 0;
            continue;
        }
        Face* g = e->faces.data[top.next++];
        if (g == f || g->tag == listed)
            continue;
        g->tag = listed;
        around.append(g);
        push(g); // top is not used after this
    }
}

bool InnerShape::copySharedTextureCoordinates(GrowArray<Face*>& work, int stamp, bool zeroWhenUnshared)
{
    bool settledAny = false;
    GrowArray<char> stays;
    stays.reserve(work.count);
    GrowArray<Face*> around;
    // Without zeros, a walk that meets no outside face settles nothing and would be made
    // again from every other face of its fan. Such a fan is kept instead, its number in the
    // vertex's tag: the fan holds every face reachable from any of its faces, so a walk from
    // one of them would meet no outside face either. Pending vertices start with none (-1).
    UnsharedFans& fans = unsharedFans();
    fans.clear();
    if (!zeroWhenUnshared)
        for (Face* f : work)
            for (const FaceCorner& c : f->corners)
                c.vertex->tag = -1;
    for (Face* f : work) {
        int settled = 0;
        for (int ci = 0; ci < f->corners.count; ci++) {
            Vertex* v = f->corners.data[ci].vertex;
            if (v->mark != stamp) {
                settled++;
                continue;
            }
            if (!zeroWhenUnshared && fans.holds(v->tag, f))
                continue;
            around.count = 0;
            around.append(f);
            collectFacesAroundVertex(v, f, around);
            const FaceCorner* source = nullptr;
            for (Face* g : around) {
                if (g->mark == stamp)
                    continue;
                int k = g->vertexIndex(v);
                if (k >= 0) {
                    source = &g->corners.data[k];
                    break;
                }
            }
            Point3D t(0.0f, 0.0f, 0.0f);
            if (source) {
                t = cornerTexture(*source);
            } else if (!zeroWhenUnshared) {
                v->tag = fans.add(around);
                continue;
            }
            for (Face* g : around)
                if (g->mark == stamp)
                    setTextureAtVertex(g, v, t);
            v->mark = -1;
            settled++;
            settledAny = true;
        }
        stays.append(settled < f->corners.count ? 1 : 0);
    }
    int index = 0;
    work.compact([&](Face*) { return stays.data[index++] != 0; });
    return settledAny;
}

void InnerShape::mapCornersFromKnownCorners(GrowArray<Face*>& work, int stamp)
{
    GrowArray<char> stays;
    stays.reserve(work.count);
    for (Face* f : work) {
        int known[3];
        int knownCount = 0;
        bool pending = false;
        for (int ci = 0; ci < f->corners.count; ci++) {
            if (f->corners.data[ci].vertex->mark == stamp)
                pending = true;
            else if (knownCount < 3)
                known[knownCount++] = ci;
        }
        if (!pending) {
            stays.append(0);
            continue;
        }
        if (knownCount < 3) {
            stays.append(1);
            continue;
        }
        const FaceCorner& k0 = f->corners.data[known[0]];
        const FaceCorner& k1 = f->corners.data[known[1]];
        const FaceCorner& k2 = f->corners.data[known[2]];
        Point3D origin(*k1.vertex);
        Point3D a = *k0.vertex - origin;
        Point3D b = *k2.vertex - origin;
        Point3D n = Point3D::cross(b, a);
        Point3D t = cornerTexture(k1);
        Point3D ta = cornerTexture(k0) - t;
        Point3D tb = cornerTexture(k2) - t;
        Point3D tc = Point3D::cross(tb, ta);
        mapPendingCornersInFrame(f, stamp, origin, a, b, n, t, ta, tb, tc);
        stays.append(0);
    }
    int index = 0;
    work.compact([&](Face*) { return stays.data[index++] != 0; });
}

bool InnerShape::hasUsableTextureFrame(const Face* face)
{
    if (face->corners.count < 3)
        return false;
    const Vertex* c0 = face->corners.data[0].vertex;
    const Vertex* c1 = face->corners.data[1].vertex;
    const Vertex* c2 = face->corners.data[2].vertex;
    if (c0 == c1 || c1 == c2 || c0 == c2)
        return false;
    Point3D a = *c0 - *c1;
    Point3D b = *c2 - *c1;
    double lengthB = lengthOf(b);
    double lengthN = lengthOf(Point3D::cross(a, b));
    return lengthB > 0.0 && lengthN > 0.0 && std::isfinite(lengthB) && std::isfinite(lengthN);
}

void InnerShape::mapRegionInFaceFrame(Face* outside, GrowArray<Face*>& work, int stamp)
{
    // A face whose first three corners span no plane gives no frame: the pending corners
    // get zeros instead of a division by zero.
    if (!outside || !hasUsableTextureFrame(outside)) {
        copySharedTextureCoordinates(work, stamp, true);
        work.count = 0;
        return;
    }
    const FaceCorner& c0 = outside->corners.data[0];
    const FaceCorner& c1 = outside->corners.data[1];
    const FaceCorner& c2 = outside->corners.data[2];
    Point3D origin(*c1.vertex);
    Point3D a = *c0.vertex - origin;
    Point3D b = *c2.vertex - origin;
    Point3D n = Point3D::cross(a, b);
    Point3D t = cornerTexture(c1);
    Point3D ta = cornerTexture(c0) - t;
    Point3D tb = cornerTexture(c2) - t;
    Point3D texNormal = Point3D::cross(ta, tb);
    // Distances off the face's plane become texture distances along the texture normal,
    // scaled as the face's height over its side b maps into texture space.
    float scale = (float(lengthOf(n)) / float(lengthOf(b))) * float(lengthOf(texNormal));
    Point3D tc = Point3D::normalized(texNormal) * scale;
    for (Face* f : work)
        mapPendingCornersInFrame(f, stamp, origin, a, b, n, t, ta, tb, tc);
    work.count = 0;
}

void InnerShape::mapPendingCornersInFrame(Face* face, int stamp, const Point3D& origin, const Point3D& axisA,
                                          const Point3D& axisB, const Point3D& axisN, const Point3D& texOrigin,
                                          const Point3D& texA, const Point3D& texB, const Point3D& texC)
{
    GrowArray<Face*> around;
    for (int ci = 0; ci < face->corners.count; ci++) {
        Vertex* v = face->corners.data[ci].vertex;
        if (v->mark != stamp)
            continue;
        Point3D k = Point3D::coordinatesInBasis(*v - origin, axisA, axisB, axisN);
        Point3D t = texA * k.x + texB * k.y + texC * k.z + texOrigin;
        around.count = 0;
        around.append(face);
        collectFacesAroundVertex(v, face, around);
        for (Face* g : around)
            setTextureAtVertex(g, v, t);
        v->mark = -1;
    }
}

void InnerShape::fillRegionTextureCoordinates(const GrowArray<Face*>& region, int searchFrom)
{
    const int stamp = getUniqueLargeInt();
    // This mesh's faces in the region, each once (a face's number names its place when it
    // is one of them): with all of them there, no face is outside the region.
    int ownFaces = 0;
    for (Face* f : region) {
        if (f->mark != stamp && f->index >= 0 && f->index < faces.count && faces.data[f->index] == f)
            ownFaces++;
        f->mark = stamp;
        for (const FaceCorner& c : f->corners)
            c.vertex->mark = stamp;
    }
    GrowArray<Face*> work(region);

    // Every corner of the region starts pending: with none settled by the copy, no face has
    // a known corner to extrapolate from and the frames are skipped.
    const bool anyKnown = copySharedTextureCoordinates(work, stamp, false);
    while (anyKnown && work.count > 0) {
        const int before = work.count;
        mapCornersFromKnownCorners(work, stamp);
        if (work.count == before)
            break;
    }

    // The last resort maps what is left in the frame of an outside face, which need not
    // touch the region; without any usable one, the rest gets zeros.
    Face* frameFace = nullptr;
    if (ownFaces < faces.count)
        for (int i = std::max(searchFrom, 0); i < faces.count; i++) {
            Face* f = faces.data[i];
            if (f->mark != stamp && hasUsableTextureFrame(f)) {
                frameFace = f;
                break;
            }
        }
    if (frameFace)
        mapRegionInFaceFrame(frameFace, work, stamp);
    else
        copySharedTextureCoordinates(work, stamp, true);
    bumpChangeCount();
}
