// Writing the exported shapes as DXF: a short head, then every object's faces (3DFACE
// entities, or one polyface mesh per object), then the edges no face uses as LINE
// entities. Each object is written on a layer named after it.
#include "Files/DxfFile.h"

#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Files/ExchangeFileOut.h"
#include "Files/ExportedObjects.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "Shapes/Shape.h"

namespace {

// The head: code and value pairs.
struct DxfPair {
    int code;
    const char* value;
};
// The list leaves the ENTITIES section open on purpose: the objects' entities follow it directly,
// and saveDxfFile writes the ENDSEC that closes it.
const DxfPair dxfHead[] = {
    {0, "SECTION"}, {2, "HEADER"}, {999, "DXF File Generated With Tarn"},
    {0, "ENDSEC"},  {0, "SECTION"}, {2, "TABLES"},
    {0, "ENDSEC"},  {0, "SECTION"}, {2, "BLOCKS"},
    {0, "ENDSEC"},  {0, "SECTION"}, {2, "ENTITIES"},
};

// Turns meshes into DXF entities on a borrowed output file, which must outlive the writer. Write
// errors are not checked here; they stay in the file object until it is closed.
struct DxfWriter {
    ExchangeFileOut& out;
    float scale = 1.0f;

    // DXF is read in pairs of lines, the group code on one and its value on the next, so each code
    // must be followed by exactly one value.
    void code(int c)
    {
        out.integer(c);
        out.character('\n');
    }
    void pair(int c, const char* value)
    {
        code(c);
        out.text(value);
        out.character('\n');
    }
    void pair(int c, const GrowString& value)
    {
        code(c);
        out.text(value);
        out.character('\n');
    }
    // Callers pass long long values or literals such as 64LL, so this overload matches exactly and
    // no conversion to a text overload is considered.
    void pair(int c, long long value)
    {
        code(c);
        out.integer(value);
        out.character('\n');
    }
    // A non-finite value becomes 0 before scaling. Should the scaled product overflow, general6
    // turns that into 0 as well.
    void coordinate(int c, float value)
    {
        code(c);
        out.general6(float(finiteOrZero(value)) * scale);
        out.character('\n');
    }
    // A model point in DXF's Z-up frame, in corner slot k.
    void point(const ExportedObject& object, const Point3D& p, int k)
    {
        // Placement comes first, then the turn from Y-up to Z-up, which keeps the handedness. At
        // scale 1 and k = 0 the world point (1, 2, 3) is written as 10: 1, 20: -3, 30: 2; with k =
        // 1 the codes are 11, 21 and 31.
        const Point3D w = object.worldPoint(p);
        coordinate(10 + k, w.x);
        coordinate(20 + k, -w.z);
        coordinate(30 + k, w.y);
    }

    // A 3DFACE always has four corners; for a triangle the caller passes the third vertex again as
    // the fourth.
    void face3D(const ExportedObject& object, const GrowString& layer, const Vertex* a, const Vertex* b,
                const Vertex* c, const Vertex* d)
    {
        pair(0, "3DFACE");
        pair(8, layer);
        point(object, *a, 0);
        point(object, *b, 1);
        point(object, *c, 2);
        point(object, *d, 3);
    }

    void facesAsFaces(const ExportedObject& object, const GrowString& layer)
    {
        InnerShape* mesh = object.mesh;
        GrowArray<int> triangles;
        for (Face* face : mesh->faces) {
            const GrowArray<FaceCorner>& c = face->corners;
            if (c.count < 3)
                continue;
            if (c.count <= 4) {
                face3D(object, layer, c[0].vertex, c[1].vertex, c[2].vertex, c[c.count == 4 ? 3 : 2].vertex);
                continue;
            }
            // The list is shared by all faces to save allocations, so it is emptied before each
            // one.
            triangles.count = 0;
            face->triangleIndices(triangles);
            // Three indices make a triangle: nine indices give t = 0, 3 and 6. They are positions
            // in mesh->vertices, which is why the marks must be set before this runs.
            for (int t = 0; t + 2 < triangles.count; t += 3) {
                Vertex* v[3];
                for (int k = 0; k < 3; k++)
                    v[k] = mesh->vertices[triangles[t + k]];
                face3D(object, layer, v[0], v[1], v[2], v[2]);
            }
        }
    }

    // In a polyface mesh a face is also a VERTEX entity. Flag 128 without 64 tells it from a mesh
    // point, and its location is a dummy zero.
    void faceRecordHead(const GrowString& layer)
    {
        pair(0, "VERTEX");
        pair(8, layer);
        pair(10, "0");
        pair(20, "0");
        pair(30, "0");
        pair(70, 128LL);
    }

    // The corner's index, negative when the triangle side from it to the next corner is
    // not a side of the face (an invisible edge).
    static long long signedIndex(const Face* face, const Vertex* a, const Vertex* b)
    {
        // Both neighbours are tested because a triangle may run along the face in either
        // direction, and the modulo wraps at the ends: with n = 5 and i = 0 the previous corner is
        // 4. A vertex that is not among the corners leaves the side invisible.
        const int n = face->corners.count;
        const int i = face->vertexIndex(a);
        bool side = false;
        if (i >= 0) {
            const Vertex* next = face->corners[(i + 1) % n].vertex;
            const Vertex* previous = face->corners[(i + n - 1) % n].vertex;
            side = next == b || previous == b;
        }
        // Indices count from 1, so the sign can always carry the visibility. In a pentagon with
        // marks 0 to 4, triangle 0, 1, 2 gives 1, 2 and -3, as the way from 2 back to 0 is a
        // diagonal.
        const long long index = a->mark + 1;
        return side ? index : -index;
    }

    // The order matters: the POLYLINE head, then every mesh vertex in array order, then the face
    // records, then SEQEND. Face records refer to vertices by their place in this sequence, so no
    // vertex may be skipped, even one that no face uses.
    void facesAsPolyface(const ExportedObject& object, const GrowString& layer)
    {
        InnerShape* mesh = object.mesh;
        pair(0, "POLYLINE");
        pair(8, layer);
        // 66 = 1 announces that VERTEX entities follow, 70 = 64 makes the polyline a polyface
        // mesh, and 62 = 256 takes the colour from the layer.
        pair(66, 1LL);
        pair(70, 64LL);
        pair(62, 256LL);
        for (Vertex* v : mesh->vertices) {
            pair(0, "VERTEX");
            pair(8, layer);
            point(object, *v, 0);
            // 192 is 128 + 64, a vertex that gives a position of the polyface mesh.
            pair(70, 192LL);
        }
        GrowArray<int> triangles;
        for (Face* face : mesh->faces) {
            const GrowArray<FaceCorner>& c = face->corners;
            if (c.count < 3)
                continue;
            // A face record holds at most four indices, under codes 71 to 74, and cannot describe
            // a hole. Larger faces and faces with holes are therefore split into triangles.
            if (c.count <= 4 && face->holes.count == 0) {
                faceRecordHead(layer);
                for (int k = 0; k < c.count; k++)
                    pair(71 + k, (long long)c[k].vertex->mark + 1);
                continue;
            }
            triangles.count = 0;
            face->triangleIndices(triangles);
            for (int t = 0; t + 2 < triangles.count; t += 3) {
                faceRecordHead(layer);
                for (int k = 0; k < 3; k++) {
                    const Vertex* a = mesh->vertices[triangles[t + k]];
                    const Vertex* b = mesh->vertices[triangles[t + (k + 1) % 3]];
                    pair(71 + k, signedIndex(face, a, b));
                }
            }
        }
        pair(0, "SEQEND");
    }

    void looseEdges(const ExportedObject& object, const GrowString& layer)
    {
        for (Edge* edge : object.mesh->edges) {
            // Edges with a face are already drawn by that face.
            if (edge->faces.count > 0)
                continue;
            pair(0, "LINE");
            pair(8, layer);
            point(object, *edge->end1, 0);
            point(object, *edge->end2, 1);
        }
    }
};

} // namespace

// Opens the file, reads the options, writes the head, and then goes over the objects twice, for
// faces and for loose edges. An early return leaves closing to the destructor of out.
bool saveDxfFile(const GrowString& path, SceneManagers& managers, bool selectedOnly, GrowString* reason)
{
    ExchangeFileOut out;
    if (!out.open(path, reason))
        return false;
    DxfWriter writer{out};
    bool subdivisionMesh = true, asFaces = false;
    if (SceneApplicationManager* app = managers.applicationManager) {
        const float s = app->getFloatOption(dxfOptionsGroup, "Export Scale Factor");
        // A missing option reads as 0, which would collapse the model to a point, so anything not
        // above zero falls back to 1.
        writer.scale = s > 0.0f ? s : 1.0f;
        subdivisionMesh = app->getBoolOption(dxfOptionsGroup, "Export Subdivision Mesh");
        asFaces = app->getChoiceOptionText(dxfOptionsGroup, "Face Export") == GrowString("Face");
    }
    for (const DxfPair& p : dxfHead)
        writer.pair(p.code, p.value);
    // Collected once, so both passes see the same objects and meshes.
    const GrowArray<ExportedObject> objects = collectExportedObjects(managers, selectedOnly, subdivisionMesh);
    // The marks live on the vertices themselves, so they are set right before the object's faces
    // are written, while they surely match this mesh.
    for (const ExportedObject& object : objects) {
        // Vertex numbers for the triangulation and the polyface indices.
        for (int i = 0; i < object.mesh->vertices.count; i++)
            object.mesh->vertices[i]->mark = i;
        if (asFaces)
            writer.facesAsFaces(object, object.object->name);
        else
            writer.facesAsPolyface(object, object.object->name);
    }
    // Loose edges are written from positions alone and need no marks, so they can wait for a pass
    // of their own.
    for (const ExportedObject& object : objects)
        writer.looseEdges(object, object.object->name);
    writer.pair(0, "ENDSEC");
    // The last pair is written by hand because pair() would add a line break after the value.
    writer.code(0);
    out.text("EOF");
    // Any write that failed along the way is reported here.
    return out.close(reason);
}
