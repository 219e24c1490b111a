// Writing the exported shapes as one STL solid, binary or ASCII. An edge with more than
// two faces is refused before anything is written; every point is moved by one offset so
// that the smallest coordinate on each axis is 0.
#include "Files/StlFile.h"

#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Files/ExchangeFileOut.h"
#include "Files/ExportedObjects.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "Shapes/Shape.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// A literal of more than 80 characters would not compile here, while a shorter one would be filled
// up with zero bytes.
const char stlBinaryHeader[81] = "Tarn 2 exported STL"
                                 "                                                          "
                                 "end";
static_assert(sizeof stlBinaryHeader == 81, "the header is 80 bytes");

namespace {

const char* const nonManifoldMessage =
    "Every edge in your objects must have exactly two adjacent faces to export to stl";
const char* const triangulationMessage = "Error triangulating mesh for stl export - aborting";

// Points into the object list of saveStlFile, which therefore has to outlive the meshes and stay
// unchanged while they are in use.
struct StlMesh {
    const ExportedObject* object;
    // The world point of every vertex, scaled and moved by the offset, by vertex number.
    std::vector<Point3D> points;
};

void showMessage(SceneManagers& managers, const char* text)
{
    if (managers.applicationManager)
        managers.applicationManager->showMessage(GrowString(text), 0);
}

void writeFloat(ExchangeFileOut& out, double value)
{
    const float f = float(finiteOrZero(value));
    out.bytes(&f, 4);
}

void writeVector(ExchangeFileOut& out, const Point3D& p)
{
    writeFloat(out, p.x);
    writeFloat(out, p.y);
    writeFloat(out, p.z);
}

void writeAsciiVector(ExchangeFileOut& out, const Point3D& p)
{
    out.general6(p.x);
    out.character(' ');
    out.general6(p.y);
    out.character(' ');
    out.general6(p.z);
    out.character('\n');
}

} // namespace

bool saveStlFile(const GrowString& path, SceneManagers& managers, bool selectedOnly, GrowString* reason)
{
    bool subdivisionMesh = true, binary = true;
    double scale = 1.0;
    if (SceneApplicationManager* app = managers.applicationManager) {
        subdivisionMesh = app->getBoolOption(stlOptionsGroup, "Export Subdivision Mesh");
        binary = app->getBoolOption(stlOptionsGroup, "Export Binary");
        const double s = app->getFloatOption(stlOptionsGroup, "Export Scale Factor");
        // Zero, a negative number and NaN all fail the comparison and give 1, so the export can be
        // neither collapsed to a point nor mirrored by the option.
        scale = s > 0.0 ? s : 1.0;
    }
    const GrowArray<ExportedObject> objects = collectExportedObjects(managers, selectedOnly, subdivisionMesh);

    // The edge test looks at the meshes that are written.
    for (const ExportedObject& object : objects)
        for (const Edge* edge : object.mesh->edges)
            if (edge->faces.count > 2) {
                showMessage(managers, nonManifoldMessage);
                std::printf("%s\n", nonManifoldMessage);
                if (reason)
                    *reason = nonManifoldMessage;
                return false;
            }

    std::vector<StlMesh> meshes;
    meshes.reserve(std::size_t(objects.count));
    bool anyPoint = false;
    Point3D low(0, 0, 0);
    for (const ExportedObject& object : objects) {
        StlMesh mesh{&object, {}};
        mesh.points.reserve(std::size_t(object.mesh->vertices.count));
        for (int i = 0; i < object.mesh->vertices.count; i++) {
            Vertex* v = object.mesh->vertices[i];
            // The mark is the vertex's position in its mesh, the same index its point gets in
            // mesh.points. The corner indices of the triangles are later used to look up points by
            // that position.
            v->mark = i;
            const Point3D w = object.worldPoint(*v);
            // Rounded to float before the minimum is taken, so the smallest coordinate is
            // subtracted from itself and comes out as exactly 0.
            const Point3D p(float(finiteOrZero(w.x * scale)), float(finiteOrZero(w.y * scale)),
                            float(finiteOrZero(w.z * scale)));
            // The first point seeds the minimum. Starting from 0 instead would leave a model lying
            // at x 5 to 8 where it is, while this gives low.x = 5 and writes 0 to 3.
            if (!anyPoint) {
                low = p;
                anyPoint = true;
            }
            low.x = p.x < low.x ? p.x : low.x;
            low.y = p.y < low.y ? p.y : low.y;
            low.z = p.z < low.z ? p.z : low.z;
            mesh.points.push_back(p);
        }
        meshes.push_back(std::move(mesh));
    }
    // Needs a pass of its own, since the minimum is known only after the last object. Sharing one
    // offset keeps the objects' places relative to each other.
    for (StlMesh& mesh : meshes)
        for (Point3D& p : mesh.points)
            p = Point3D(p.x - low.x, p.y - low.y, p.z - low.z);

    ExchangeFileOut out;
    if (!out.open(path, reason))
        return false;
    GrowArray<int> triangles;
    // Refills the shared triangles array, so a face's indices must be used before the next call.
    // Six indices are two triangles, seven are a failure, and none at all passes and writes no
    // facet.
    auto triangulate = [&](const Face* face) {
        triangles.count = 0;
        face->triangleIndices(triangles);
        return triangles.count % 3 == 0;
    };
    auto fail = [&]() {
        showMessage(managers, triangulationMessage);
        if (reason)
            *reason = triangulationMessage;
        // Closed without a reason pointer, so the triangulation message set above stays the one
        // the caller sees.
        out.close(nullptr);
        return false;
    };

    if (binary) {
        out.bytes(stlBinaryHeader, 80);
        // The count stands before the facets, so every face is triangulated once just to count. A
        // quad split in two and a single triangle give 3, and a file of 84 + 3 * 50 = 234 bytes.
        // The reader compares the count with the length, so both passes have to produce the same
        // triangles.
        uint64_t count = 0;
        for (const StlMesh& mesh : meshes)
            for (const Face* face : mesh.object->mesh->faces) {
                if (!triangulate(face))
                    return fail();
                count += uint64_t(triangles.count / 3);
            }
        const uint32_t stored = uint32_t(count);
        out.bytes(&stored, 4);
        const uint16_t attribute = 0;
        for (const StlMesh& mesh : meshes)
            for (const Face* face : mesh.object->mesh->faces) {
                // The result needs no test, as each of these faces already passed in the counting
                // loop.
                triangulate(face);
                const Point3D normal = mesh.object->worldNormal(Point3D(face->normal));
                for (int t = 0; t + 2 < triangles.count; t += 3) {
                    writeVector(out, normal);
                    for (int k = 0; k < 3; k++)
                        writeVector(out, mesh.points[std::size_t(triangles[t + k])]);
                    // Ends the 50 byte record: twelve floats make 48 bytes, and these two complete
                    // it. When the count and length disagree, the reader skips as many bytes as
                    // this word says, so 0 means the next facet follows directly.
                    out.bytes(&attribute, 2);
                }
            }
    } else {
        // No count is needed here, so each face is triangulated and written in one pass. A failure
        // can therefore come after earlier facets have already gone to out.
        out.text("solid tarnshape\n");
        for (const StlMesh& mesh : meshes)
            for (const Face* face : mesh.object->mesh->faces) {
                if (!triangulate(face))
                    return fail();
                const Point3D normal = mesh.object->worldNormal(Point3D(face->normal));
                for (int t = 0; t + 2 < triangles.count; t += 3) {
                    out.text("\tfacet normal ");
                    writeAsciiVector(out, normal);
                    out.text("\t\touter loop\n");
                    for (int k = 0; k < 3; k++) {
                        out.text("\t\t\tvertex ");
                        writeAsciiVector(out, mesh.points[std::size_t(triangles[t + k])]);
                    }
                    out.text("\t\tendloop\n\tendfacet\n");
                }
            }
        // The reader takes a file without this word as cut short and marks its result partial.
        out.text("endsolid");
    }
    return out.close(reason);
}
