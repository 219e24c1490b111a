/*
 * Adds a torus by laying out a grid of around times across vertices and joining neighbours into
 * quads. Both grid directions wrap, which closes the surface without doubled vertices. Vertices
 * already in the mesh are left alone, because the new ones are addressed from the count found on
 * entry.
 */
#include "support/TorusFixture.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"

#include <cmath>

void buildTorus(InnerShape& mesh, int around, int across, float major, float minor)
{
    const double pi = std::acos(-1.0);
    const int first = mesh.vertices.count;
    for (int i = 0; i < around; i++) {
        const double theta = 2.0 * pi * i / around;
        for (int j = 0; j < across; j++) {
            const double phi = 2.0 * pi * j / across;
            const double r = major + minor * std::cos(phi);
            mesh.vertices.append(new Vertex(float(r * std::cos(theta)), float(r * std::sin(theta)),
                                            float(minor * std::sin(phi))));
        }
    }
    // With around 4 and across 3, at(1, 2) is first + 5 and at(4, 3) wraps back to first.
    auto at = [&](int i, int j) { return mesh.vertices.data[first + (i % around) * across + j % across]; };
    for (int i = 0; i < around; i++) {
        for (int j = 0; j < across; j++) {
            Face* f = new Face();
            f->appendVertex(at(i, j));
            f->appendVertex(at(i + 1, j));
            f->appendVertex(at(i + 1, j + 1));
            f->appendVertex(at(i, j + 1));
            mesh.faces.append(f);
        }
    }
}
