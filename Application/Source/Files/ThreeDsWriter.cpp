// Exporting a 3DS file: the scene's materials and a lib3ds mesh per shape or instance,
// triangulated on a working copy whose added diagonals become the hidden sides. lib3ds
// writes into memory; the bytes go to the file through one checked write.
#include "Files/ThreeDsFormat.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/FormatString.h"
#include "Base/SafeFileWrite.h"
#include "Base/Material.h"
#include "Base/Vertex.h"
#include "Files/ExchangeOptions.h"
#include "Files/StreamPrimitives.h"
#include "Files/ThreeDsMemoryIo.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <lib3ds/file.h>
#include <lib3ds/io.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <memory>

namespace {

constexpr int threeDsGroup = 100001;

// lib3ds keeps names in 64-byte fields: longer names are cut to 63 characters.
void copyName(char (&field)[64], const GrowString& name)
{
    // At most 63 bytes are copied, and strncpy adds no terminator when the name fills them all, so
    // the last byte is set by hand below.
    std::strncpy(field, name.cStr(), sizeof field - 1);
    field[sizeof field - 1] = '\0';
}

// Writes only the first three components; the fourth keeps whatever lib3ds gave a new material.
void setRgb(float* rgba, const float* rgb)
{
    rgba[0] = rgb[0];
    rgba[1] = rgb[1];
    rgba[2] = rgb[2];
}

// One texture coordinate per vertex (the last face to write it wins); false when no face
// carries texture coordinates. Faces whose corners all share one (u, v) carry none.
bool perVertexTexels(InnerShape& mesh, GrowArray<float>& uv)
{
    // The vertex index serves as a slot into uv, so the numbering must be current before any
    // corner is read.
    mesh.renumberElements();
    uv.reserveExactly(2 * mesh.vertices.count);
    uv.count = 2 * mesh.vertices.count;
    bool any = false;
    for (const Face* face : mesh.faces) {
        const int n = face->corners.count;
        if (n < 2)
            continue;
        const FaceCorner& first = face->corners[0];
        bool same = true;
        // Stops at the first corner that differs: (0, 0), (0, 0), (1, 0) clears same at i = 2, and
        // the face counts as textured.
        for (int i = 1; i < n && same; i++)
            same = face->corners[i].u == first.u && face->corners[i].v == first.v;
        if (same)
            continue;
        // Each vertex owns two neighbouring floats: index 3 has its u at 6 and its v at 7.
        for (const FaceCorner& c : face->corners) {
            uv[2 * c.vertex->index] = c.u;
            uv[2 * c.vertex->index + 1] = c.v;
        }
        any = true;
    }
    return any;
}

// The lib3ds mesh of one object; null with a reason when 3DS cannot hold it.
Lib3dsMesh* meshFor(const ExportedObject& exported, const ExchangeOptions& options, GrowString* reason)
{
    const ShapeInstance* instance = exported.instance;
    Shape* shape = exported.shape;
    InnerShape* mesh = exported.mesh;
    GrowArray<float> uv;
    const bool textured = perVertexTexels(*mesh, uv);

    // Triangulating changes faces, so it is done on a copy and the scene's mesh keeps its
    // polygons. Both ways out of the function must recycle the copy.
    Shape* copy = new Shape(*mesh);
    copy->triangulateAll();
    // Faces with two corners or fewer are left out. The filling loop further down must skip by the
    // same test, since faceL is sized by this count.
    int triangles = 0;
    for (const Face* face : copy->faces)
        if (face->corners.count > 2)
            triangles++;
    // Checked before anything is allocated in lib3ds, because point numbers are narrowed to
    // Lib3dsWord when the faces are written.
    if (copy->vertices.count > max3dsElements || triangles > max3dsElements) {
        if (reason)
            *reason = formatString("The mesh \"%s\" has more than %i points or faces, more than a 3DS file can hold",
                                   shape->name.cStr(), max3dsElements);
        copy->recycle();
        return nullptr;
    }
    // Made without a name, so that the name goes through copyName and is cut to the field's size.
    Lib3dsMesh* out = lib3ds_mesh_new("");
    copyName(out->name, shape->name);
    lib3ds_mesh_new_point_list(out, Lib3dsDword(copy->vertices.count));
    const float s = options.exportScale;
    for (int k = 0; k < copy->vertices.count; k++) {
        Vertex* v = copy->vertices[k];
        // The mark holds the vertex's place in the point list; the face loop reads it back as the
        // point number.
        v->mark = k;
        Point3D p(v->x, v->y, v->z);
        // An instance's points go to world space first, so the export scale also applies to where
        // the instance stands.
        if (instance)
            p = instance->worldPoint(p);
        p = Point3D(p.x * s, p.y * s, p.z * s);
        // A quarter turn about the x axis, after scaling: (1, 2, 3) becomes (1, -3, 2).
        if (options.convertToYUp)
            p = Point3D(p.x, -p.z, p.y);
        out->pointL[k].pos[0] = p.x;
        out->pointL[k].pos[1] = p.y;
        out->pointL[k].pos[2] = p.z;
    }
    // The texels come from the untriangulated mesh but the points from the copy, so entry k must
    // mean the same vertex in both. Anything that reorders or adds vertices in the copy would
    // break this pairing.
    if (textured) {
        lib3ds_mesh_new_texel_list(out, Lib3dsDword(mesh->vertices.count));
        for (int k = 0; k < mesh->vertices.count; k++) {
            out->texelL[k][0] = uv[2 * k];
            out->texelL[k][1] = uv[2 * k + 1];
        }
    }
    lib3ds_mesh_new_face_list(out, Lib3dsDword(triangles));
    int f = 0;
    for (const Face* face : copy->faces) {
        if (face->corners.count <= 2)
            continue;
        Lib3dsFace& target = out->faceL[f++];
        // A face refers to its material by name. The name is cut by the same copyName as in the
        // material list, so long names still match.
        copyName(target.material, (face->material ? face->material : Face::defaultMaterial)->name);
        Lib3dsWord flags = 0;
        // One visibility bit for the edge held at each corner, in corner order. A triangle whose
        // second corner holds a diagonal gets 4 + 1 = 5, which hides that side alone.
        static const Lib3dsWord sideBits[3] = {4, 2, 1};
        for (int c = 0; c < 3; c++) {
            const FaceCorner& corner = face->corners[c];
            target.points[c] = Lib3dsWord(corner.vertex->mark);
            // A corner without an edge counts as a visible side.
            if (!corner.edge || !corner.edge->isDiagonal())
                flags |= sideBits[c];
        }
        target.flags = flags;
    }
    // The marks and edges of the copy are in use until here, so it cannot be released earlier.
    copy->recycle();
    return out;
}

// Freeing the file also frees the materials and meshes inserted into it, so every early return
// releases them.
struct FileDeleter {
    void operator()(Lib3dsFile* file) const { lib3ds_file_free(file); }
};
struct IoDeleter {
    void operator()(Lib3dsIo* io) const { lib3ds_io_free(io); }
};

} // namespace

// Builds the whole lib3ds file first, materials and then meshes, and only then serialises it. If a
// mesh is refused, bytes is left untouched; a failure while writing may leave it partly filled.
// The reason pointer may be null.
bool write3dsBytes(SceneManagers& managers, bool selectedOnly, std::vector<unsigned char>& bytes, GrowString* reason)
{
    const ExchangeOptions options = readExchangeOptions(managers, threeDsGroup);
    std::unique_ptr<Lib3dsFile, FileDeleter> file(lib3ds_file_new());
    if (!file) {
        if (reason)
            *reason = "lib3ds could not make a file";
        return false;
    }
    SceneObjectManager* scene = managers.objectManager;
    if (scene) {
        for (int i = 0; i < scene->materials.count; i++) {
            Material* m = scene->materials[i];
            m->index = i;
            Lib3dsMaterial* out = lib3ds_material_new();
            float rgb[3];
            m->getDiffuse(rgb);
            setRgb(out->diffuse, rgb);
            m->getAmbient(rgb);
            setRgb(out->ambient, rgb);
            m->getSpecular(rgb);
            setRgb(out->specular, rgb);
            // A texture that could not be loaded keeps its file name and is written too.
            if (m->hasTexture() || m->textureFileName.length() > 0)
                copyName(out->texture1_map.name, m->textureFileName);
            copyName(out->name, m->name);
            // From here the file owns the material.
            lib3ds_file_insert_material(file.get(), out);
        }
    }
    // When a mesh is refused, meshFor has already filled in the reason, so the failure is passed
    // on without another text.
    const bool walked = forEachExportedObject(managers, selectedOnly, options.subdivisionMesh, [&](const ExportedObject& o) {
        Lib3dsMesh* mesh = meshFor(o, options, reason);
        if (mesh)
            lib3ds_file_insert_mesh(file.get(), mesh);
        return mesh != nullptr;
    });
    if (!walked)
        return false;
    bytes.clear();
    ThreeDsMemory memory;
    memory.output = &bytes;
    // Declared after memory and file, so it is destroyed before both of the things it works on.
    std::unique_ptr<Lib3dsIo, IoDeleter> io(newThreeDsMemoryIo(memory));
    // The memory sink keeps its own failure flag, which is checked as well as the result lib3ds
    // returns.
    if (!io || !lib3ds_file_write(file.get(), io.get()) || memory.failed) {
        if (reason)
            *reason = "lib3ds could not write the 3DS file";
        return false;
    }
    return true;
}

// The bytes are complete before the path is opened. Opening with "wb" empties an existing file, so
// an export that fails earlier leaves the old file as it was.
bool save3dsFile(const GrowString& path, SceneManagers& managers, bool selectedOnly, GrowString* reason)
{
    std::vector<unsigned char> bytes;
    if (!write3dsBytes(managers, selectedOnly, bytes, reason))
        return false;
    FILE* file = std::fopen(path.cStr(), "wb");
    if (!file) {
        if (reason)
            *reason = formatString("Could not open %s for writing", path.cStr());
        return false;
    }
    // Cleared so that an error left by some earlier call is not reported as the cause of this one.
    errno = 0;
    const bool written = writeBytes(file, bytes.data(), bytes.size());
    // Saved at once, because fclose may change errno.
    const int writeError = errno;
    // Closes the file even after a failed write. Buffered data can still fail to reach the disk
    // here, so the result counts towards success.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        // The write's own error comes first; if it left none, errno as it stands after closing is
        // used.
        if (reason)
            *reason = writeFailureText(path, writeError != 0 ? writeError : errno);
        return false;
    }
    return true;
}
