// Builds one primitive shape from decoded parameters (counts and sizes that include the
// extremes, a small profile and path mesh, placed points) and requires a sound mesh with
// finite coordinates only, whatever the parameters.
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Shapes/BoxGrid.h"
#include "Shapes/DrawnPrimitives.h"
#include "Shapes/LatheExtrude.h"
#include "Shapes/PathExtrude.h"
#include "Shapes/SweptPrimitives.h"
#include "Shapes/TorusCircleArc.h"

#include "support/MeshInvariants.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {
// Reading past the end gives zeros rather than failing, so a short input still decodes to a full
// set of parameters. A missing byte means a count of 0, or -4.0 as a float.
struct Bytes {
    const uint8_t* data;
    size_t size, at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
};

// Small counts mostly; the top bit picks an extreme. The large finite one stays small
// enough for the invariant checker to keep up; larger counts meet the face budget.
int takeCount(Bytes& in)
{
    static const int extremes[8] = {INT_MIN, -7, -1, 0, 1, 2, 20, INT_MAX};
    const uint8_t b = in.next();
    // For example, 0x1B is 27 and gives 27 % 13 = 1, while 0x87 takes entry 7, INT_MAX. Plain
    // counts stay within 0 to 12.
    return (b & 0x80) ? extremes[b & 7] : int(b % 13);
}

float takeFloat(Bytes& in)
{
    static const float extremes[8] = {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY, 0.0f, -0.0f,
                                      1e38f, 3.4e38f, 1e-40f};
    const uint8_t b = in.next();
    // Without the top bit the byte gives steps of 0.125 from -4.0 (0) through 0.0 (32) to 11.875
    // (127). With it, the low three bits pick an extreme and bit 6 negates it: 0xC5 is -1e38.
    return (b & 0x80) ? ((b & 0x40) ? -extremes[b & 7] : extremes[b & 7]) : float(int(b) - 32) / 8.0f;
}

Point3D takePoint(Bytes& in)
{
    // Separate declarators are evaluated left to right, so the bytes go to x, y, z in that order.
    // As constructor arguments the three reads would have no fixed order, and one input could
    // decode differently between compilers.
    const float x = takeFloat(in), y = takeFloat(in), z = takeFloat(in);
    return Point3D(x, y, z);
}

// Up to six points joined as an open chain, a closed loop, or (three or more) one face.
void buildProfile(Bytes& in, InnerShape& mesh)
{
    // Zero to six points. Both bytes are taken even when there are no points, so what follows
    // starts at a predictable place.
    const int n = in.next() % 7;
    const int form = in.next() % 3;
    for (int i = 0; i < n; i++) {
        Point3D p = takePoint(in);
        mesh.vertices.append(new Vertex(p));
    }
    // With fewer than three points, the loop and face forms both fall through to the open chain
    // below.
    if (form == 2 && n >= 3) {
        Face* f = new Face();
        for (Vertex* v : mesh.vertices)
            f->appendVertex(v);
        mesh.faces.append(f);
        mesh.finishTopology();
        mesh.refresh(true, false, -1);
        return;
    }
    // Four points give the edges 0-1, 1-2 and 2-3, and the loop form then adds 3-0. Zero or one
    // point gives no edge.
    for (int i = 0; i + 1 < n; i++)
        mesh.edges.append(new Edge(mesh.vertices.data[i], mesh.vertices.data[i + 1]));
    if (form == 1 && n >= 3)
        mesh.edges.append(new Edge(mesh.vertices.data[n - 1], mesh.vertices.data[0]));
    mesh.rebuildEdges(true);
}

void fail(const char* what, const std::string& detail)
{
    // The message goes out before the abort, which ends the process and is what the fuzzer records
    // as a failure.
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

// The sources keep their topology (only scratch fields are written into them).
void requireValid(const InnerShape& mesh)
{
    // An empty string from the checker means the mesh is sound; otherwise the text names the
    // fault.
    const std::string fault = checkMeshInvariants(mesh);
    if (!fault.empty())
        fail("mesh invariant", fault);
}

void requireSound(const InnerShape& mesh)
{
    requireValid(mesh);
    for (const Vertex* v : mesh.vertices)
        if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z))
            fail("coordinate", "not finite");
    // The pivot is tested separately, as the loop above covers only the vertex list.
    const Vertex& p = mesh.pivot();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        fail("pivot", "not finite");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 512)
        return 0;
    // The greediest kind, the path extrusion, reads at most 44 bytes: the kind, two profiles of up
    // to 20, and three parameters. Later bytes have no effect.
    Bytes in{data, size};
    const int kind = in.next() % 13;
    InnerShape profile, path;
    GrowArray<Point3D*> placed;
    // The placed list points into this array, so a point used twice is the same address twice. A
    // fixed array keeps those addresses valid as more points are made.
    Point3D pool[8];
    Shape* shape = nullptr;
    switch (kind) {
    case 0: {
        const int a = takeCount(in), b = takeCount(in), c = takeCount(in);
        const float w = takeFloat(in), h = takeFloat(in), d = takeFloat(in);
        shape = new Box(a, b, c, w, h, d);
        break;
    }
    case 1: {
        const int a = takeCount(in), b = takeCount(in), c = takeCount(in);
        const float w = takeFloat(in), d = takeFloat(in), h = takeFloat(in);
        shape = new Grid(a, b, c, w, d, h);
        break;
    }
    case 2: {
        const int s = takeCount(in), h = takeCount(in);
        const bool spokes = in.next() & 1;
        const float r = takeFloat(in), height = takeFloat(in);
        shape = new Cylinder(s, h, spokes, r, height);
        break;
    }
    case 3: {
        const int s = takeCount(in), h = takeCount(in);
        const bool spokes = in.next() & 1;
        const float top = takeFloat(in), bottom = takeFloat(in), height = takeFloat(in);
        shape = new Cone(s, h, spokes, top, bottom, height);
        break;
    }
    case 4: {
        const int s = takeCount(in), n = takeCount(in);
        shape = new Sphere(s, n, takeFloat(in));
        break;
    }
    case 5: {
        const int rs = takeCount(in), cs = takeCount(in);
        const float ri = takeFloat(in), ro = takeFloat(in);
        shape = new Torus(rs, cs, ri, ro);
        break;
    }
    case 6: {
        const int s = takeCount(in);
        const uint8_t flags = in.next();
        shape = new Circle(s, flags & 1, flags & 2, takeFloat(in));
        break;
    }
    case 7: {
        const int s = takeCount(in);
        const float r = takeFloat(in), ri = takeFloat(in), h = takeFloat(in), deg = takeFloat(in);
        shape = new ArcSpiral(s, r, ri, h, deg);
        break;
    }
    case 8: {
        buildProfile(in, profile);
        const int s = takeCount(in);
        const Point3D a = takePoint(in), b = takePoint(in);
        const bool caps = in.next() & 1;
        // The factor spreads the plain values over -180 to 534.375, so byte 96 gives 8 * 45 = 360.
        // The largest finite extreme overflows to infinity here.
        const float deg = takeFloat(in) * 45.0f, tol = takeFloat(in);
        shape = new Lathe(profile, s, a, b, caps, deg, tol);
        break;
    }
    case 9: {
        buildProfile(in, profile);
        // The axis runs from -1 to 4, so a negative value is tried too.
        const int s = takeCount(in), axis = int(in.next() % 6) - 1;
        shape = new StraightExtrude(profile, s, axis, takeFloat(in));
        break;
    }
    case 10: {
        buildProfile(in, profile);
        buildProfile(in, path);
        // The list holds the path mesh's own edges, so the check of the path at the end also
        // covers what the extrusion did to them.
        GrowArray<Edge*> pathEdges;
        for (Edge* e : path.edges)
            pathEdges.append(e);
        const bool caps = in.next() & 1;
        const float scale = takeFloat(in), rotation = takeFloat(in) * 45.0f;
        shape = new PathExtrude(profile, pathEdges, caps, scale, rotation);
        break;
    }
    default: {
        // Placed points, each either new or one placed before.
        const int n = in.next() % 9;
        int made = 0;
        for (int i = 0; i < n; i++) {
            const uint8_t b = in.next();
            // An odd byte reuses an earlier point, except at the start, when there is none. With
            // three made, byte 5 picks (5 >> 1) % 3 = 2, the third point.
            if ((b & 1) && made > 0) {
                placed.append(&pool[(b >> 1) % made]);
            } else if (made < 8) {
                pool[made] = takePoint(in);
                placed.append(&pool[made++]);
            }
        }
        const int sub = takeCount(in);
        if (kind == 11)
            shape = new Lineseg(placed, sub);
        else
            shape = new SPolygon(placed, sub);
        break;
    }
    }
    // Only the result must have finite coordinates. The profile and path may hold NaN or infinity
    // from the input, so they get the topology check alone; for kinds that use neither, they are
    // empty.
    requireSound(*shape);
    requireValid(profile);
    requireValid(path);
    shape->recycle();
    return 0;
}
