// Painting a mesh's own surface vectors into its texture space, triangle by triangle: the
// vertex normals, and the tangents (the direction in which u grows along the surface).
// Tangent-space normal maps are made from the two.
//
// A corner at texture coordinates (u, v) paints pixel (W * u, H * v), truncated: row 0 is
// v = 0, as in every texture-space image.

#include "Base/Face.h"
#include "Base/Image.h"
#include "Base/InnerShape.h"
#include "Mesh/MapPainting.h"

#include <cmath>
#include <vector>

namespace {

// Paints the face's triangles with one colour vector per corner (in numbered-corner order).
void paintFace(Image* image, const GrowArray<const FaceCorner*>& corners, const GrowArray<int>& triangles,
               const GrowArray<Point3D>& vectors)
{
    const float w = float(image->width), h = float(image->height);
    for (int k = 0; k + 2 < triangles.count; k += 3) {
        const int* abc = triangles.data + k;
        if (!MapPainting::isTriangleOf(corners, abc))
            continue;
        float points[6];
        unsigned char colours[9];
        for (int i = 0; i < 3; i++) {
            const FaceCorner& c = *corners.data[abc[i]];
            const Point3D& vec = vectors.data[abc[i]];
            points[2 * i] = w * c.u;
            points[2 * i + 1] = h * c.v;
            colours[3 * i] = MapPainting::encodeComponent(vec.x);
            colours[3 * i + 1] = MapPainting::encodeComponent(vec.y);
            colours[3 * i + 2] = MapPainting::encodeComponent(vec.z);
        }
        // Refuses corners that are not finite or lie absurdly far out.
        image->fillTriangle(points, colours);
    }
}

// The faces that have each vertex as an outer corner, one entry per such corner, in face
// order, found through the vertices' index fields (renumbered first).
class VertexFaces {
public:
    std::vector<Face*> faces;

    explicit VertexFaces(const InnerShape& mesh) : vertices(mesh.vertices)
    {
        const int n = vertices.count;
        first.assign(size_t(n) + 1, 0);
        for (const Face* f : mesh.faces)
            for (const FaceCorner& c : f->corners) {
                const int i = slot(c.vertex);
                if (i >= 0)
                    first[size_t(i) + 1]++;
            }
        for (int i = 0; i < n; i++)
            first[size_t(i) + 1] += first[size_t(i)];
        faces.resize(size_t(first[size_t(n)]));
        std::vector<int> filled(first.begin(), first.end() - 1);
        for (Face* f : mesh.faces)
            for (const FaceCorner& c : f->corners) {
                const int i = slot(c.vertex);
                if (i >= 0)
                    faces[size_t(filled[size_t(i)]++)] = f;
            }
    }

    // The entries listed for the vertex; none for a vertex of another mesh.
    void range(const Vertex* v, int& from, int& to) const
    {
        const int i = slot(v);
        from = i >= 0 ? first[size_t(i)] : 0;
        to = i >= 0 ? first[size_t(i) + 1] : 0;
    }

private:
    const PointerArray<Vertex>& vertices;
    std::vector<int> first;

    // The vertex's index field when it names the vertex's place in the mesh's list.
    int slot(const Vertex* v) const
    {
        const int i = v->index;
        return i >= 0 && i < vertices.count && vertices.data[i] == v ? i : -1;
    }
};

// The unit tangent at a corner: the change of position per unit of u, summed over the faces
// that share the corner's vertex and its exact texture coordinates (faces across a seam do
// not count). A face whose texture coordinates there are degenerate (det 0) or give no
// finite tangent adds nothing.
Point3D cornerTangent(const FaceCorner& corner, const VertexFaces& lists)
{
    const Vertex* vertex = corner.vertex;
    const float u = corner.u, v = corner.v;
    Point3D sum(0.0f, 0.0f, 0.0f);
    int from, to;
    lists.range(vertex, from, to);
    for (int e = from; e < to; e++) {
        const Face* h = lists.faces[size_t(e)];
        const int k = h->vertexIndex(vertex);
        if (k < 0)
            continue;
        const FaceCorner& at = h->corners.data[k];
        if (at.u != u || at.v != v)
            continue;
        const int m = h->corners.count;
        const FaceCorner& next = h->corners.data[(k + 1) % m];
        const FaceCorner& prev = h->corners.data[(k + m - 1) % m];
        const float det = (next.u - u) * (prev.v - v) - (prev.u - u) * (next.v - v);
        if (det == 0.0f)
            continue;
        const Point3D toNext = *next.vertex - *vertex, toPrev = *prev.vertex - *vertex;
        const Point3D along = toNext * (prev.v - v) + toPrev * (v - next.v);
        const Point3D tangent(along.x / det, along.y / det, along.z / det);
        if (!std::isfinite(tangent.x) || !std::isfinite(tangent.y) || !std::isfinite(tangent.z))
            continue;
        sum = sum + tangent;
    }
    return sum.length() > 0.0f ? sum.normalized() : Point3D(0.0f, 0.0f, 0.0f);
}

} // namespace

void InnerShape::renderNormalsToImage(Image* image)
{
    if (!image)
        return;
    GrowArray<const FaceCorner*> corners;
    GrowArray<int> triangles;
    GrowArray<Point3D> normals;
    for (Face* face : faces) {
        face->computeNormal();
        MapPainting::numberCorners(face, corners);
        triangles.count = 0;
        face->triangleIndices(triangles);
        normals.count = 0;
        for (const FaceCorner* c : corners)
            normals.append(Point3D(c->vertex->normal));
        paintFace(image, corners, triangles, normals);
    }
}

void InnerShape::renderTangentsToImage(Image* image)
{
    if (!image)
        return;
    refresh(true, false, 1);
    renumberElements();
    const VertexFaces lists(*this);
    GrowArray<const FaceCorner*> corners;
    GrowArray<int> triangles;
    GrowArray<Point3D> tangents;
    for (Face* face : faces) {
        MapPainting::numberCorners(face, corners);
        tangents.count = 0;
        for (const FaceCorner* c : corners)
            tangents.append(cornerTangent(*c, lists));
        triangles.count = 0;
        face->triangleIndices(triangles);
        paintFace(image, corners, triangles, tangents);
    }
}
