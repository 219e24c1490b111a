#include "Base/Face.h"
#include "Base/InnerShape.h"

#include "support/MeshFixtures.h"
#include "support/ListHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A strip of quads along y that bends about the x axis by stepDegrees at every row, so face
// k's normal is k * stepDegrees away from face 0's.
void buildBentStrip(InnerShape& mesh, int rows, double stepDegrees)
{
    const double step = stepDegrees * std::acos(-1.0) / 180.0;
    double y = 0.0, z = 0.0;
    for (int j = 0; j <= rows; j++) {
        addVertex(mesh, 0.0f, float(y), float(z));
        addVertex(mesh, 1.0f, float(y), float(z));
        y += std::cos(step * j);
        z += std::sin(step * j);
    }
    for (int j = 0; j < rows; j++) {
        Vertex** v = mesh.vertices.data + 2 * j;
        addFace(mesh, {v[0], v[1], v[3], v[2]});
    }
    mesh.finishTopology();
    for (Face* f : mesh.faces)
        f->computeNormal();
}

} // namespace

TEST(PlanarRegion, ACubeSideIsItsOwnRegion)
{
    InnerShape mesh;
    buildCube(mesh);
    for (Face* f : mesh.faces)
        f->computeNormal();
    for (int k = 0; k < 6; k++) {
        GrowArray<Face*> region;
        mesh.collectPlanarRegion(mesh.faces.data[k], region, 5.0f);
        EXPECT_EQ(toVector(region), std::vector<Face*>{mesh.faces.data[k]});
    }
}

TEST(PlanarRegion, AFlatGridIsCollectedWholeInWalkOrder)
{
    InnerShape mesh;
    buildGrid(mesh, 2, 2);
    for (Face* f : mesh.faces)
        f->computeNormal();
    GrowArray<Face*> region;
    mesh.collectPlanarRegion(mesh.faces.data[0], region, 5.0f);
    Face** f = mesh.faces.data;
    // From face 0 across its right edge, then its top edge; then on from face 1.
    EXPECT_EQ(toVector(region), (std::vector<Face*>{f[0], f[1], f[2], f[3]}));
}

TEST(PlanarRegion, ACurvedStripStopsWhereItLeavesTheToleranceOfTheSeed)
{
    InnerShape mesh;
    buildBentStrip(mesh, 10, 2.0);
    Face** f = mesh.faces.data;
    GrowArray<Face*> region;
    // Every step is 2 degrees, far inside the tolerance; the seed's 5 degrees still end it.
    mesh.collectPlanarRegion(f[4], region, 5.0f);
    EXPECT_EQ(toVector(region), (std::vector<Face*>{f[4], f[3], f[5], f[2], f[6]}));

    // The angle must be below the tolerance: face 2, 4 degrees off, is outside 3.99.
    GrowArray<Face*> edge;
    mesh.collectPlanarRegion(f[0], edge, 3.99f);
    EXPECT_EQ(toVector(edge), (std::vector<Face*>{f[0], f[1]}));
}

TEST(PlanarRegion, FacesAlreadyListedAreKeptAndGrownFrom)
{
    InnerShape mesh;
    buildBentStrip(mesh, 10, 2.0);
    Face** f = mesh.faces.data;
    GrowArray<Face*> region;
    region.append(f[9]);
    region.append(f[0]);
    mesh.collectPlanarRegion(f[0], region, 5.0f);
    // The seed is not added twice; face 9 is grown from too, against the seed's normal,
    // which its neighbour 8 (16 degrees off) fails.
    EXPECT_EQ(toVector(region), (std::vector<Face*>{f[9], f[0], f[1], f[2]}));
}
