#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Mesh/BooleanWork.h"

#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A mesh written one element a line: "V x y z" (hex floats), "E end end diagonal",
// "F corner..." and "H corner..." (a hole ring of the face before), ends by vertex number.
void readMesh(InnerShape& mesh, std::istream& in)
{
    std::vector<Vertex*> vertices;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string kind;
        s >> kind;
        if (kind == "V") {
            std::string x, y, z;
            s >> x >> y >> z;
            vertices.push_back(addVertex(mesh, std::strtof(x.c_str(), nullptr), std::strtof(y.c_str(), nullptr),
                                         std::strtof(z.c_str(), nullptr)));
        } else if (kind == "E") {
            int a = 0, b = 0, diagonal = 0;
            s >> a >> b >> diagonal;
            addEdge(mesh, vertices[size_t(a)], vertices[size_t(b)])->setDiagonal(diagonal != 0);
        } else if (kind == "F" || kind == "H") {
            Face* f = nullptr;
            if (kind == "F") {
                f = new Face();
                mesh.faces.append(f);
            } else {
                mesh.faces.last()->holes.append(Face());
                f = &mesh.faces.last()->holes.last();
            }
            for (int i = 0; s >> i;)
                f->appendVertex(vertices[size_t(i)]);
        }
    }
}

// Four quads of a Boolean result pressed flat onto a line: three groups of corners a few
// reaches wide, joined by sides that are no edges. The corners two of them share within a
// reach were once handed between faces for ever.
const char* const pressedFlat = R"(
V 0x1.def7b6p-27 0x1.9351c6p-3 0x1.75e66ap-27
V 0x1.def7b6p-27 0x1.9351cap-3 -0x1.e1458ap-27
V 0x1.def7bcp-27 0x1.9351cap-3 -0x1.1a9794p-27
V 0x1.def7b6p-27 0x1.9351c8p-3 -0x1.373f6p-31
V 0x1.def7b6p-27 0x1.9351c8p-3 0x1.237814p-29
V 0x1.def7bcp-27 0x1.9351c6p-3 0x1.78ca1ep-27
V 0x1.def7b6p-27 0x1.9351c6p-3 0x1.3f99fp-26
V 0x1.def7bcp-27 0x1.5937b6p-3 -0x1.3p-27
V 0x1.def7bcp-27 0x1.5937b6p-3 0x1.955556p-27
V 0x1.def7b4p-27 0x1.538054p-3 0x1.62aaacp-27
V 0x1.def7b4p-27 0x1.538054p-3 -0x1.162d72p-26
V 0x1.def7b4p-27 0x1.538054p-3 0x1.955558p-31
V 0x1.def7b4p-27 0x1.538054p-3 0x1.715554p-26
E 9 0 1
F 1 10 7 2
F 2 7 11 3
F 4 11 8 5
F 5 8 12 6
)";

TEST(WeldCollapsedEdges, RingsPressedOntoALineEndAndStayWhole)
{
    InnerShape mesh;
    std::istringstream in(pressedFlat);
    readMesh(mesh, in);
    std::vector<std::vector<Vertex*>> before;
    for (const Face* f : mesh.faces) {
        before.emplace_back();
        for (const FaceCorner& c : f->corners)
            before.back().push_back(c.vertex);
    }

    EXPECT_TRUE(weldCollapsedEdges(mesh));
    // Nothing here is shorter than the reach along an edge, and no side is long enough to
    // fold over: every ring stays as it was (a working mesh, its corners without edges).
    ASSERT_EQ(mesh.faces.count, int(before.size()));
    for (int i = 0; i < mesh.faces.count; i++) {
        std::vector<Vertex*> corners;
        for (const FaceCorner& c : mesh.faces.data[i]->corners)
            corners.push_back(c.vertex);
        EXPECT_EQ(corners, before[size_t(i)]) << "face " << i;
    }
}

} // namespace
