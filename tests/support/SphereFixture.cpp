/*
 * Builds the sphere from the north pole down: all vertices are placed first, then faces join them
 * as a fan at each pole with bands between, and the face normals are computed last. Texture
 * coordinates belong to face corners, so vertices are shared across the wrap. It needs rings of at
 * least 2, because both fans read a ring; with exactly 2 there are no bands.
 */
#include "support/SphereFixture.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"

#include <cmath>
#include <vector>

void buildSphere(InnerShape& mesh, int segments, int rings, float radius, bool triangles)
{
    const double pi = std::acos(-1.0);
    auto place = [&](double polar, double azimuth) {
        const double s = std::sin(polar);
        Vertex* v = new Vertex(float(radius * s * std::cos(azimuth)), float(radius * s * std::sin(azimuth)),
                               float(radius * std::cos(polar)));
        // The sphere is centred on the origin, so a vertex's own direction is its outward normal.
        v->normal.set(Point3D::normalized(*v));
        mesh.vertices.append(v);
        return v;
    };
    Vertex* north = place(0.0, 0.0);
    std::vector<Vertex*> ring;
    for (int j = 1; j < rings; j++)
        for (int i = 0; i < segments; i++)
            ring.push_back(place(pi * j / rings, 2.0 * pi * i / segments));
    Vertex* south = place(pi, 0.0);

    // Rings count from 1 and segments wrap: with 8 segments, at(8, 1) is ring[0] and at(8, 2) is
    // ring[8]. uOf does not wrap, so the last column ends at u = 1 rather than falling back to 0.
    auto at = [&](int i, int j) { return ring[size_t((j - 1) * segments + i % segments)]; };
    auto corner = [](Face* f, Vertex* v, double u, double vv) {
        f->appendVertex(v);
        f->corners.last().u = float(u);
        f->corners.last().v = float(vv);
    };
    auto uOf = [&](int i) { return double(i) / segments; };
    auto vOf = [&](int j) { return 1.0 - double(j) / rings; };
    for (int i = 0; i < segments; i++) {
        Face* f = new Face();
        // The pole has no single u, so each triangle takes the middle of its segment: 0.0625 for
        // the first of 8.
        corner(f, north, (i + 0.5) / segments, 1.0);
        corner(f, at(i, 1), uOf(i), vOf(1));
        corner(f, at(i + 1, 1), uOf(i + 1), vOf(1));
        mesh.faces.append(f);
    }
    for (int j = 1; j + 1 < rings; j++) {
        for (int i = 0; i < segments; i++) {
            // Corners (i, j), (i, j + 1), (i + 1, j + 1), (i + 1, j): counter-clockwise from outside.
            Vertex* q[4] = {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)};
            const double qu[4] = {uOf(i), uOf(i), uOf(i + 1), uOf(i + 1)};
            const double qv[4] = {vOf(j), vOf(j + 1), vOf(j + 1), vOf(j)};
            if (triangles) {
                // Both triangles share the diagonal 0-2 and keep the quad's winding.
                const int split[2][3] = {{0, 1, 2}, {0, 2, 3}};
                for (const auto& t : split) {
                    Face* f = new Face();
                    for (int k : t)
                        corner(f, q[k], qu[k], qv[k]);
                    mesh.faces.append(f);
                }
            } else {
                Face* f = new Face();
                for (int k = 0; k < 4; k++)
                    corner(f, q[k], qu[k], qv[k]);
                mesh.faces.append(f);
            }
        }
    }
    for (int i = 0; i < segments; i++) {
        Face* f = new Face();
        corner(f, south, (i + 0.5) / segments, 0.0);
        // Segment i + 1 comes before i, the reverse of the north fan, to stay counter-clockwise
        // seen from outside.
        corner(f, at(i + 1, rings - 1), uOf(i + 1), vOf(rings - 1));
        corner(f, at(i, rings - 1), uOf(i), vOf(rings - 1));
        mesh.faces.append(f);
    }
    for (Face* f : mesh.faces)
        f->computeNormal();
}
