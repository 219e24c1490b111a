// STL files: both forms read and written, the corner merge, the messages of damaged
// files, the refusal of edges with three faces and the offset into the positive octant.
#include "Files/StlFile.h"

#include "Base/Face.h"
#include "Files/SceneFileDispatch.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"
#include "support/DispatchTestHelpers.h"
#include "support/ExchangeFixture.h"
#include "support/MeshInvariants.h"

#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One triangle in the layout of the binary form. The members are copied out one at a time, because
// the struct itself is padded to 52 bytes by the alignment of its floats while a facet in the file
// takes 12 + 36 + 2 = 50.
struct Facet {
    float normal[3];
    float corners[9];
    uint16_t attribute;
};

// Builds a binary file as an 80-byte header, the 4-byte count and 50 bytes for each facet. The
// count is passed apart from the list so that a test can state a wrong one, and afterEach is put
// behind each facet to stand for attribute data. Two plain facets give 84 + 2 * 50 = 184 bytes.
std::string binaryStl(const std::vector<Facet>& facets, uint32_t count, const char* header = "binary",
                      const std::string& afterEach = "")
{
    std::string bytes(80, ' ');
    // The header has a fixed width: a longer text is cut at 80 bytes, a shorter one leaves spaces
    // behind it, and no terminating zero is copied.
    std::memcpy(&bytes[0], header, std::min<size_t>(80, std::strlen(header)));
    // Count, floats and attribute are copied in the byte order of the machine, which on a
    // little-endian one is the order the format uses.
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    for (const Facet& f : facets) {
        bytes.append(reinterpret_cast<const char*>(f.normal), 12);
        bytes.append(reinterpret_cast<const char*>(f.corners), 36);
        bytes.append(reinterpret_cast<const char*>(&f.attribute), 2);
        bytes += afterEach;
    }
    return bytes;
}

// The two facets split the unit square along the diagonal from (1,0,0) to (0,1,0). Their six
// corners are four distinct points, and the diagonal is the one edge they share. Several tests
// below count on these numbers.
const Facet firstFacet = {{0, 0, 1}, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 0};
const Facet secondFacet = {{0, 0, 1}, {1, 0, 0, 1, 1, 0, 0, 1, 0}, 0};

// The same two facets in words. The name holds a space, so a reader that took one word after
// "solid" would fail the name check.
const char* const asciiSquare = "solid two words\n"
                                "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n"
                                " endloop\nendfacet\n"
                                "facet normal 0 0 1\n outer loop\n  vertex 1 0 0\n  vertex 1 1 0\n  vertex 0 1 0\n"
                                " endloop\nendfacet\nendsolid two words\n";

// Each case holds the same square, so one set of expectations serves them all: 2 faces, 4 vertices
// and 5 edges, the four sides and the shared diagonal. Without the corner merge there would be 6
// vertices and 6 edges. The name comes from the "solid" line in the ASCII form and is "Generic" in
// the binary one, whatever its header says.
TEST(StlFile, asciiAndBinaryReadToTheSameSquare)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* shapeName;
    };
    std::string crlf;
    for (const char* c = asciiSquare; *c; c++)
        crlf += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
    std::string noEnd = asciiSquare;
    // Drops the final line feed, so the input ends directly behind the last word of the name.
    noEnd.pop_back();
    Facet coloured = secondFacet;
    // Some writers keep a colour in the attribute. Taken as a byte count, 0x7c1f would ask for
    // 31775 more bytes after the last facet, where the file has none; the read must still be
    // complete with both facets.
    coloured.attribute = 0x7c1f;
    // The binary cases set the count, the header and the attribute against the length. Counts of 0
    // and 7 both yield the two facets that 184 bytes hold. In the last case each facet is followed
    // by the 3 bytes its attribute announces and one stray byte ends the file: 84 + 2 * 53 + 1 =
    // 191 bytes, a length that is no whole number of 50-byte facets.
    const Case cases[] = {
        {"ascii", asciiSquare, "two words"},
        {"ascii CR LF", crlf, "two words"},
        {"ascii without a last line end", noEnd, "two words"},
        {"binary", binaryStl({firstFacet, secondFacet}, 2), "Generic"},
        {"binary, count 0", binaryStl({firstFacet, secondFacet}, 0), "Generic"},
        {"binary, wrong count", binaryStl({firstFacet, secondFacet}, 7), "Generic"},
        {"binary, header says solid", binaryStl({firstFacet, secondFacet}, 2, "solid made by a tool"), "Generic"},
        {"binary, colour in the attribute", binaryStl({firstFacet, coloured}, 2), "Generic"},
        {"binary, attribute bytes", binaryStl({{firstFacet.normal[0], 0, 1, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 3},
                                               {{0, 0, 1}, {1, 0, 0, 1, 1, 0, 0, 1, 0}, 3}},
                                              2, "binary", "xyz") + "1",
         "Generic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        ExchangeScene scene;
        const SceneReadResult result = loadBytes(scene, folder, "s.stl", c.bytes);
        ASSERT_EQ(result.status, SceneReadStatus::Complete) << result.message.cStr();
        // A fatal check, since the next line indexes the list and must not do so when nothing was
        // added.
        ASSERT_EQ(scene.objects.objects.count, 1);
        Shape* shape = scene.objects.objects[0];
        EXPECT_STREQ(shape->name.cStr(), c.shapeName);
        EXPECT_EQ(shape->faces.count, 2);
        EXPECT_EQ(shape->vertices.count, 4);
        EXPECT_EQ(shape->edges.count, 5);
        EXPECT_EQ(checkMeshInvariants(*shape), "");
    }
}

// Each text breaks off or goes wrong at one keyword, and the message is compared whole, so a
// change of wording shows here.
TEST(StlFile, damagedAsciiFilesFailWithTheirMessage)
{
    const std::string facet = "facet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet ";
    struct Case {
        std::string text;
        const char* message;
    };
    // Keywords must match as whole words: "facets" does not pass for "facet". A word among the
    // numbers of the normal is reported as a missing "outer", the keyword due next. A fourth
    // vertex stands where "endloop" is due. With two vertices, "endloop" stands where the third
    // vertex is due, which gives two messages joined by "; ".
    const Case cases[] = {
        {"solid a\nfacets normal", "missing facet keyword during import from stl"},
        {"solid a\nfacet norm", "missing normal keyword during import from stl"},
        {"solid a\nfacet normal 0 0 1 outr", "missing outer keyword during import from stl"},
        {"solid a\nfacet normal 0 0 x outer", "missing outer keyword during import from stl"},
        {"solid a\nfacet normal 0 0 1 outer lop", "missing loop keyword during import from stl"},
        {"solid a\nfacet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 vertex 1 1 1 endloop",
         "missing endloop keyword during import from stl"},
        {"solid a\nfacet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 endloop endfacet endsolid",
         "missing vertex keyword during import from stl; missing endloop keyword during import from stl"},
        {"solid a\nfacet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfct",
         "missing endfacet keyword during import from stl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TemporaryFolder folder;
        ExchangeScene scene;
        // An object already in the scene shows that a failed read neither adds a shape nor removes
        // one: the count must still be 1 at the end.
        scene.addCube();
        const SceneReadResult result = loadBytes(scene, folder, "s.stl", c.text);
        EXPECT_TRUE(result.failed());
        EXPECT_STREQ(result.message.cStr(), c.message);
        EXPECT_EQ(scene.objects.objects.count, 1);
    }
}

// A file cut short after whole facets keeps them and says the end was missing.
TEST(StlFile, anAsciiFileEndingWithoutEndsolidKeepsTheFacetsRead)
{
    // The whole facet stands on one line, so these cases also need the reader to separate keywords
    // by blanks and not by line ends.
    const std::string facet = "facet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet ";
    const std::string second = "facet normal 0 0 1 outer loop vertex 1 0 0 vertex 1 1 0 vertex 0 1 0 endloop endfacet ";
    // Each text is paired with the number of facets to be kept. The second has no name behind
    // "solid" and no line end at its end.
    const std::pair<std::string, int> cases[] = {{"solid a\n" + facet + "\n", 1}, {"solid\n" + facet + second, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        TemporaryFolder folder;
        ExchangeScene scene;
        const SceneReadResult result = loadBytes(scene, folder, "s.stl", c.first);
        EXPECT_EQ(result.status, SceneReadStatus::Partial);
        EXPECT_NE(std::string(result.message.cStr()).find("ends without \"endsolid\""), std::string::npos)
            << result.message.cStr();
        ASSERT_EQ(scene.objects.objects.count, 1);
        EXPECT_EQ(scene.objects.objects[0]->faces.count, c.second);
    }
}

TEST(StlFile, aSolidWithoutFacetsIsOneEmptyShape)
{
    TemporaryFolder folder;
    ExchangeScene scene;
    // The rest of the line behind "solid" is the name, so "endsolid" is taken as the name here. No
    // closing keyword is left then, yet the result is Complete, unlike a file that stops without
    // one after its facets.
    EXPECT_EQ(loadBytes(scene, folder, "s.stl", "solid endsolid").status, SceneReadStatus::Complete);
    ASSERT_EQ(scene.objects.objects.count, 1);
    EXPECT_STREQ(scene.objects.objects[0]->name.cStr(), "endsolid");
    EXPECT_EQ(scene.objects.objects[0]->faces.count, 0);
}

TEST(StlFile, cornersWithinTheToleranceShareAVertex)
{
    // One setting of the two import options, the displacement of the shared corners, and the
    // number of vertices left after the merge: 4 when both pairs join, 6 when neither does.
    struct Case {
        float tolerance;
        float shift; // the second facet's copy of the shared corners moves by this
        float scale;
        int vertices;
    };
    // The third case fixes the unit of the tolerance. A shift of 0.00005 at scale 100 is 0.005 in
    // the scene, far above 0.0001, and the corners must still join, so the distance is judged in
    // the units of the file, before scaling. A tolerance of 0 joins equal corners and keeps those
    // apart that differ by 1e-6.
    const Case cases[] = {
        {0.0001f, 0.00005f, 1, 4}, {0.0001f, 0.0002f, 1, 6}, {0.0001f, 0.00005f, 100, 4},
        {0.0f, 0.0f, 1, 4},        {0.0f, 1e-6f, 1, 6},      {0.5f, 0.4f, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tolerance << " " << c.shift << " " << c.scale);
        TemporaryFolder folder;
        ExchangeScene scene;
        // Both options are set on this scene's own application before the load, which has to see
        // them while it reads.
        scene.application.getOption(stlOptionsGroup, "Import Vertex Merge Tolerance")->setFloat(c.tolerance);
        scene.application.getOption(stlOptionsGroup, "Import Scale Factor")->setFloat(c.scale);
        Facet second = secondFacet;
        // Element 0 is the x of the corner (1,0,0) and element 7 the y of (0,1,0), the two ends of
        // the diagonal. The corner (1,1,0) stays where it is, so just the two shared pairs are put
        // to the test.
        second.corners[0] += c.shift;
        second.corners[7] -= c.shift;
        ASSERT_FALSE(loadBytes(scene, folder, "s.stl", binaryStl({firstFacet, second}, 2)).failed());
        ASSERT_EQ(scene.objects.objects.count, 1);
        Shape* shape = scene.objects.objects[0];
        EXPECT_EQ(shape->vertices.count, c.vertices);
        EXPECT_EQ(checkMeshInvariants(*shape), "");
        // The largest x shows the scale and also which copy of a merged corner survives. With
        // tolerance 0.5 and shift 0.4 the copies lie at 1 and 1.4; the result must be within 0.01
        // of 1, so the position from the first facet is kept and not the later one or a mean of
        // 1.2.
        float high = 0;
        for (const Vertex* v : shape->vertices)
            high = std::max(high, v->x);
        EXPECT_NEAR(high, 1.0f * c.scale, 0.01f * c.scale);
    }
}

TEST(StlFile, aFacetMergedIntoFewerThanThreeCornersIsDroppedAndCounted)
{
    TemporaryFolder folder;
    ExchangeScene scene;
    // The first two corners are 0.00001 apart and join under the default tolerance, which this
    // test leaves as it is. Two distinct corners remain, too few for a face. The third corner,
    // (1,1,1), belongs to no other facet, so the count of 3 vertices below shows that it does not
    // stay behind as a loose vertex.
    const Facet sliver = {{0, 0, 1}, {0, 0, 0, 0.00001f, 0, 0, 1, 1, 1}, 0};
    const SceneReadResult result = loadBytes(scene, folder, "s.stl", binaryStl({firstFacet, sliver}, 2));
    // A dropped facet is no failure: the status stays Complete and the message carries the count.
    EXPECT_EQ(result.status, SceneReadStatus::Complete);
    EXPECT_NE(std::string(result.message.cStr()).find("1 facets"), std::string::npos) << result.message.cStr();
    ASSERT_EQ(scene.objects.objects.count, 1);
    EXPECT_EQ(scene.objects.objects[0]->faces.count, 1);
    EXPECT_EQ(scene.objects.objects[0]->vertices.count, 3);
}

// The facets an independent reader finds in the file.
unsigned assimpFacets(const std::string& path)
{
    // The importer owns the scene it returns and frees it when it goes out of scope, so the
    // function hands back a number and no pointer.
    Assimp::Importer importer;
    // Flags of 0 ask for no post-processing, so triangles are not joined, split or dropped before
    // they are counted.
    const aiScene* read = importer.ReadFile(path, 0);
    // An unreadable file counts as 0 facets, which fails the comparison in the caller, as each of
    // its cases expects at least 1.
    if (!read)
        return 0;
    unsigned faces = 0;
    // The faces are summed over the meshes, because the solids of one file may arrive as separate
    // meshes.
    for (unsigned m = 0; m < read->mNumMeshes; m++)
        faces += read->mMeshes[m]->mNumFaces;
    return faces;
}

// One right triangle with the corners (x,0,0), (x+1,0,0) and (x,1,0). The callers space x so that
// triangles do not touch: 0, 5 and 7 cover 0 to 1, 5 to 6 and 7 to 8.
std::string asciiFacet(float x)
{
    const std::string a = std::to_string(x), b = std::to_string(x + 1);
    return "facet normal 0 0 1\n outer loop\n  vertex " + a + " 0 0\n  vertex " + b + " 0 0\n  vertex " + a +
           " 1 0\n endloop\nendfacet\n";
}

TEST(StlFile, everySolidOfAnAsciiFileIsReadIntoTheShapeAndCounted)
{
    struct Case {
        const char* what;
        std::string text;
        int facets;
        const char* note;
    };
    // An empty solid counts in the note although it adds no facet: three solids with 1 + 0 + 1
    // facets give "3 solids" and 2 faces. Words behind the last "endsolid" that do not open a
    // solid are passed over without a note.
    const Case cases[] = {
        {"two solids", "solid first part\n" + asciiFacet(0) + "endsolid first part\nsolid second\n" + asciiFacet(5) +
                           asciiFacet(7) + "endsolid second\n",
         3, "The file holds 2 solids; all 2 were read into one shape"},
        {"an empty solid between, no line end after the last",
         "solid a\n" + asciiFacet(0) + "endsolid a\nsolid b\nendsolid\n  solid c\n" + asciiFacet(3) + "endsolid c", 2,
         "The file holds 3 solids; all 3 were read into one shape"},
        {"words after the solid that are no solid", "solid a\n" + asciiFacet(0) + "endsolid a\ntrailing words\n", 1,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        ExchangeScene scene;
        const SceneReadResult result = loadBytes(scene, folder, "s.stl", c.text);
        ASSERT_EQ(result.status, SceneReadStatus::Complete) << result.message.cStr();
        EXPECT_STREQ(result.message.cStr(), c.note);
        ASSERT_EQ(scene.objects.objects.count, 1);
        Shape* shape = scene.objects.objects[0];
        EXPECT_EQ(shape->faces.count, c.facets);
        // The triangles have no corner in common, so the merge must leave three vertices for each
        // facet.
        EXPECT_EQ(shape->vertices.count, 3 * c.facets);
        EXPECT_EQ(checkMeshInvariants(*shape), "");
        // assimp finds as many facets.
        EXPECT_EQ(assimpFacets(folder.file("s.stl")), unsigned(c.facets));
    }
    // Damage in a later solid fails the file as damage in the first does.
    TemporaryFolder folder;
    // The first solid is whole and its facet has been read by the time the damage is met. The
    // scene must stay empty all the same, so the facets read so far are given up with the file.
    ExchangeScene scene;
    const SceneReadResult damaged =
        loadBytes(scene, folder, "s.stl", "solid a\n" + asciiFacet(0) + "endsolid\nsolid b\nfacet norm");
    EXPECT_TRUE(damaged.failed());
    EXPECT_STREQ(damaged.message.cStr(), "missing normal keyword during import from stl");
    EXPECT_EQ(scene.objects.objects.count, 0);
}

TEST(StlFile, aBinaryCountThatTheLengthDeniesGivesWayToTheLengthAndIsReported)
{
    // The two facets end at byte 184, and the resize adds 16 zero bytes, which are too few for a
    // third. The count is the largest a 32-bit field can hold, so storage reserved by it alone
    // would be enormous.
    std::string huge = binaryStl({firstFacet, secondFacet}, 0xffffffffu);
    huge.resize(200);
    // Cut inside the second facet.
    std::string cut = binaryStl({firstFacet, secondFacet}, 3);
    // 174 bytes remain: 84 before the facets, one whole facet of 50 and 40 bytes of the second.
    cut.resize(cut.size() - 10);
    // Cut inside the first: nothing to keep.
    std::string early = binaryStl({firstFacet}, 5);
    // Of the single facet 49 of 50 bytes remain, so there is no whole facet to keep and the read
    // fails.
    early.resize(early.size() - 1);
    // Attribute bytes the count does not cover: the facets after them are not read.
    const std::string shortCount =
        binaryStl({{{0, 0, 1}, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 1}, {{0, 0, 1}, {1, 0, 0, 1, 1, 0, 0, 1, 0}, 1}}, 1,
                  "binary", "x");
    struct Case {
        const char* what;
        std::string bytes;
        SceneReadStatus status;
        int facets;
        const char* message;
    };
    // The bytes behind the count decide between a wrong count and a cut file. With exactly 100 of
    // them the two facets are taken and the read is Complete, whether the count says 0, 1 or 7.
    // With 116 or 90 bytes and a count that asks for more, the file is taken as cut short and the
    // result is Partial. In the last case 102 bytes follow a count of 1: the first facet and its
    // attribute byte use 51, and the other 51 are reported as unread.
    const Case cases[] = {
        {"count 0", binaryStl({firstFacet, secondFacet}, 0), SceneReadStatus::Complete, 2,
         "The file's facet count (0) does not fit its length; the 2 facets the length holds were read"},
        {"count too large", binaryStl({firstFacet, secondFacet}, 7), SceneReadStatus::Complete, 2,
         "The file's facet count (7) does not fit its length; the 2 facets the length holds were read"},
        {"count too small", binaryStl({firstFacet, secondFacet}, 1), SceneReadStatus::Complete, 2,
         "The file's facet count (1) does not fit its length; the 2 facets the length holds were read"},
        {"huge count, cut", huge, SceneReadStatus::Partial, 2,
         "The file ends before the 4294967295 facets its count gives; the whole facets in it (2) were read"},
        {"cut inside a facet", cut, SceneReadStatus::Partial, 1,
         "The file ends before the 3 facets its count gives; the whole facets in it (1) were read"},
        {"cut inside the first facet", early, SceneReadStatus::Failed, 0,
         "encountered unexpected end-of-file during import from stl"},
        {"attribute bytes past the count", shortCount, SceneReadStatus::Complete, 1,
         "The file's facet count (1) does not fit its length; 51 bytes after those facets were not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        ExchangeScene scene;
        const SceneReadResult result = loadBytes(scene, folder, "s.stl", c.bytes);
        EXPECT_EQ(result.status, c.status);
        EXPECT_STREQ(result.message.cStr(), c.message);
        // The case that expects no facets is the failed one, and it must leave no empty shape
        // behind.
        ASSERT_EQ(scene.objects.objects.count, c.facets > 0 ? 1 : 0);
        if (c.facets > 0) {
            EXPECT_EQ(scene.objects.objects[0]->faces.count, c.facets);
            EXPECT_EQ(checkMeshInvariants(*scene.objects.objects[0]), "");
        }
    }
}

// Every corner coordinate that is NaN, infinite, too large for a double or beyond the float
// range once scaled reads as 0 and is counted in the message; facet normals, which the
// refresh replaces, and numbers too small for a double are not counted.
TEST(StlFile, numbersThatAreNotFiniteReadAsZeroAndTheMessageSaysSo)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The numbers are passed as text, so that values such as 1e999, which no double can hold,
    // reach the reader as they would stand in a file.
    auto ascii = [](const char* normal, const char* a, const char* b, const char* c) {
        return std::string("solid s\nfacet normal ") + normal + "\n outer loop\n  vertex " + a + "\n  vertex " + b +
               "\n  vertex " + c + "\n endloop\nendfacet\nendsolid s\n";
    };
    struct Case {
        const char* what;
        float scale;
        std::string bytes;
        const char* message;
    };
    // Each bad number stands where the plain triangle has a 0, so reading it as 0 restores the
    // corners (0,0,0), (1,0,0) and (0,1,0). A value of -4e38 fits a double but not a float, whose
    // limit is about 3.4e38. In the last case 3e38 is a valid float until the scale of 4 makes it
    // 1.2e39, while 0.25 becomes 1.
    const Case cases[] = {
        {"ascii nan and infinities", 1, ascii("0 0 1", "nan 0 0", "1 inf 0", "0 1 -inf"),
         "Numbers that were not finite were read as 0 (3)"},
        {"ascii too large for a double or a float", 1, ascii("0 0 1", "0 0 1e999", "1 0 -4e38", "0 1 1e39"),
         "Numbers that were not finite were read as 0 (3)"},
        {"ascii too small for a double", 1, ascii("0 0 1", "0 0 1e-999", "1 0 0", "0 1 -2e-400"), ""},
        {"ascii normal only", 1, ascii("nan inf 1e999", "0 0 0", "1 0 0", "0 1 0"), ""},
        {"binary nan and infinities", 1, binaryStl({{{0, 0, 1}, {nan, 0, 0, 1, -inf, 0, 0, 1, inf}, 0}}, 1),
         "Numbers that were not finite were read as 0 (3)"},
        {"binary normal only", 1, binaryStl({{{nan, inf, 0}, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 0}}, 1), ""},
        {"binary beyond the float range once scaled", 4, binaryStl({{{0, 0, 1}, {0, 0, 3e38f, 0.25f, 0, 0, 0, 0.25f, 0}, 0}}, 1),
         "Numbers that were not finite were read as 0 (1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        ExchangeScene scene;
        scene.application.getOption(stlOptionsGroup, "Import Scale Factor")->setFloat(c.scale);
        const SceneReadResult result = loadBytes(scene, folder, "s.stl", c.bytes);
        ASSERT_EQ(result.status, SceneReadStatus::Complete) << result.message.cStr();
        EXPECT_STREQ(result.message.cStr(), c.message);
        ASSERT_EQ(scene.objects.objects.count, 1);
        Shape* shape = scene.objects.objects[0];
        ASSERT_EQ(shape->faces.count, 1);
        // One expected set serves all cases. Positions are compared as a rounded set, so neither
        // the order of the vertices nor tiny differences matter.
        EXPECT_EQ(positionsOf(*shape),
                  (std::set<Position>{roundedPosition(0, 0, 0), roundedPosition(1, 0, 0), roundedPosition(0, 1, 0)}));
        EXPECT_EQ(checkMeshInvariants(*shape), "");
    }
}

// ---- Writing

TEST(StlFile, anEdgeWithThreeFacesIsRefusedAndNothingIsWritten)
{
    TemporaryFolder folder;
    ExchangeScene scene;
    // Three triangles that all use the edge from a to b, like pages on a spine. Each tip adds one
    // face, so that edge has three faces and the outer edges one each.
    Shape* fan = new Shape();
    Vertex* a = new Vertex(0, 0, 0);
    Vertex* b = new Vertex(0, 1, 0);
    Vertex* tips[3] = {new Vertex(1, 0, 0), new Vertex(-1, 0, 0), new Vertex(0, 0, 1)};
    fan->vertices.append(a);
    fan->vertices.append(b);
    for (Vertex* tip : tips) {
        fan->vertices.append(tip);
        fan->faces.append(new Face(a, b, tip));
    }
    // The topology is finished after the last face is in the list and before the refresh, and the
    // shape joins the scene once it is complete.
    fan->finishTopology();
    fan->refresh(true, true, -1);
    scene.objects.addShape(fan);
    const std::string path = folder.file("fan.stl");
    GrowString reason;
    EXPECT_FALSE(saveSceneFile(path.c_str(), scene.record, false, &reason));
    const char* message = "Every edge in your objects must have exactly two adjacent faces to export to stl";
    EXPECT_STREQ(reason.cStr(), message);
    // The refusal must reach both the caller, through the reason, and the user, through the status
    // line of the window.
    EXPECT_EQ(lastStatusLine(scene.window), message);
    // access returns 0 when the path exists, so any other value shows that the refused export left
    // no file behind.
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(StlFile, theExportLiesInThePositiveOctantAndReadsBack)
{
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary);
        TemporaryFolder folder;
        ExchangeScene scene;
        scene.application.getOption(stlOptionsGroup, "Export Binary")->setBool(binary);
        Shape* cube = scene.addCube();
        // The cube is moved along x and z and not along y, so an offset worked out for one axis
        // and used for all three would not bring each minimum to 0.
        for (Vertex* v : cube->vertices) {
            v->x -= 3;
            v->z -= 7;
        }
        // The coordinates were changed directly, so the shape has to be refreshed before it is
        // exported.
        cube->refresh(true, true, -1);
        const std::string path = folder.file("cube.stl");
        ASSERT_TRUE(saveSceneFile(path.c_str(), scene.record, false));
        const std::string bytes = readFileBytes(path);
        if (binary) {
            // Twelve triangles make 84 + 12 * 50 = 684 bytes. The size check is fatal, as the
            // header comparison below needs at least 80 bytes.
            ASSERT_EQ(bytes.size(), 84u + 12 * 50);
            // The header constant is compared as a C string, so the result is 0 just when it is 80
            // characters long and equals the start of the file.
            EXPECT_EQ(bytes.compare(0, 80, stlBinaryHeader), 0);
        }
        ExchangeScene back;
        ASSERT_EQ(loadSceneFile(path.c_str(), back.record).status, SceneReadStatus::Complete);
        ASSERT_EQ(back.objects.objects.count, 1);
        Shape* read = back.objects.objects[0];
        EXPECT_STREQ(read->name.cStr(), binary ? "Generic" : "tarnshape");
        EXPECT_EQ(read->faces.count, 12);
        // The twelve triangles bring 36 corners, and the merge on import must bring them back to
        // the 8 of the cube.
        EXPECT_EQ(read->vertices.count, 8);
        EXPECT_EQ(checkMeshInvariants(*read), "");
        float low[3] = {1e9f, 1e9f, 1e9f};
        for (const Vertex* v : read->vertices) {
            low[0] = std::min(low[0], v->x);
            low[1] = std::min(low[1], v->y);
            low[2] = std::min(low[2], v->z);
        }
        // The minima are compared without a tolerance: the lowest vertex has to land on 0 itself
        // in the binary and in the text form.
        EXPECT_EQ(low[0], 0.0f);
        EXPECT_EQ(low[1], 0.0f);
        EXPECT_EQ(low[2], 0.0f);
    }
}

TEST(StlFile, anEmptySelectionWritesASolidWithoutFacets)
{
    TemporaryFolder folder;
    ExchangeScene scene;
    scene.addCube();
    const std::string path = folder.file("none.stl");
    scene.application.getOption(stlOptionsGroup, "Export Binary")->setBool(false);
    // The last argument limits the save to the selection. The cube is in the scene but not
    // selected, so the export succeeds with nothing in it instead of being refused.
    ASSERT_TRUE(saveSceneFile(path.c_str(), scene.record, true));
    EXPECT_EQ(readFileBytes(path), "solid tarnshape\nendsolid");
    scene.application.getOption(stlOptionsGroup, "Export Binary")->setBool(true);
    ASSERT_TRUE(saveSceneFile(path.c_str(), scene.record, true));
    // A header and a count of zero, 84 bytes in all. The comparison is of the whole file, so it
    // also shows that nothing of the text saved before at the same path is left.
    EXPECT_EQ(readFileBytes(path), std::string(stlBinaryHeader, 80) + std::string(4, '\0'));
}

TEST(StlFile, anAsciiCubeIsWrittenAsTheGoldenFileHoldsIt)
{
    TemporaryFolder folder;
    ExchangeScene scene;
    scene.application.getOption(stlOptionsGroup, "Export Binary")->setBool(false);
    scene.addCube();
    const std::string path = folder.file("cube.stl");
    ASSERT_TRUE(saveSceneFile(path.c_str(), scene.record, false));
    // The files are compared byte for byte, so a change in number format, facet order, indentation
    // or line ends shows up here even where the geometry stays the same.
    EXPECT_EQ(readFileBytes(path), readFileBytes(std::string(TARN_TEST_DATA) + "/exchange/cube.stl"));
}

} // namespace
