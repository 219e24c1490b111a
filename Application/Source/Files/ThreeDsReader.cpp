// Importing a 3DS file: lib3ds reads the (checked) bytes, then every lib3ds material
// becomes a Material and every mesh a "Generic" shape whose triangles keep their hidden
// sides, so that the polygons they were split from can be joined again.
#include "Files/ThreeDsFormat.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/FormatString.h"
#include "Base/Image.h"
#include "Base/ImageLoader.h"
#include "Base/Material.h"
#include "Base/PathHelpers.h"
#include "Base/Vertex.h"
#include "Files/ExchangeOptions.h"
#include "Files/HiddenSideJoin.h"
#include "Files/SceneFileDispatch.h"
#include "Files/SceneFileInput.h"
#include "Files/ThreeDsMemoryIo.h"
#include "Files/UsableRing.h"
#include "Managers/URChangeGeometry.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"

#include <array>
#include <cmath>
#include <cstring>
#include <lib3ds/file.h>
#include <lib3ds/io.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <memory>
#include <vector>

namespace {

constexpr int threeDsGroup = 100001;

// What the read leaves out or changes, said in the result's message.
struct ReadNotes {
    int nonFinite = 0;          // numbers that were no finite value, read as 0
    int untrustedMeshes = 0;    // meshes whose every side is hidden: their triangles are kept
    int keptHiddenEdges = 0;    // hidden sides whose join would give no simple polygon

    // A value the scene can hold: a NaN or an infinity (read, or made by the scale) is 0.
    float finite(float value)
    {
        if (std::isfinite(value))
            return value;
        nonFinite++;
        return 0.0f;
    }
};

// The texture as named, then in the file's folder; a name that loads under neither is
// kept (as the folder's file when that exists) so that a later save does not lose it,
// and leaves a note when neither gives a picture.
void attachTexture(Material* material, const char* name, const GrowString& folder, SceneReadResult& result)
{
    const GrowString given(name);
    if (given.isEmpty())
        return;
    const GrowString beside = folder + given;
    for (const GrowString& path : {given, beside}) {
        const Image image(path);
        if (image.hasData()) {
            if (!material->setTextureImage(image)) // a picture that cannot be shown yet
                material->textureFileName = path;
            return;
        }
    }
    material->textureFileName = folder.length() > 0 && fileExists(beside) ? beside : given;
    if (!fileExists(given) && !fileExists(beside))
        result.addNote(formatString("The texture %s of material \"%s\" was not found", given.cStr(),
                                    material->name.cStr()));
    else if (Image::staticImageLoader)
        result.addNote(formatString("The texture %s of material \"%s\" was not loaded (%s)", given.cStr(),
                                    material->name.cStr(), Image::staticImageLoader->lastError().cStr()));
}

Material* materialFrom(const Lib3dsMaterial& m, const GrowString& folder, ReadNotes& notes,
                       SceneReadResult& result)
{
    float diffuse[4], ambient[4];
    for (int i = 0; i < 4; i++) {
        diffuse[i] = notes.finite(m.diffuse[i]);
        ambient[i] = notes.finite(m.ambient[i]);
    }
    Material* material = new Material(diffuse[0], diffuse[1], diffuse[2], diffuse[3]);
    material->setAmbient(ambient);
    material->setShininess(notes.finite(m.shininess));
    material->name = GrowString(m.name, int(strnlen(m.name, sizeof m.name)));
    attachTexture(material, m.texture1_map.name, folder, result);
    return material;
}

Material* materialNamed(const GrowArray<Material*>& materials, const char* name)
{
    const GrowString wanted(name, int(strnlen(name, 64)));
    // The file's name for the scene's default material leaves the face on it.
    if (isDefaultMaterialName(wanted))
        return Face::defaultMaterial;
    for (Material* m : materials)
        if (m->name == wanted)
            return m;
    return Face::defaultMaterial;
}

// Joins the triangles again across the hidden sides, where that gives a simple polygon;
// returns the number of hidden sides kept as edges. The record only drives the dissolve
// the way the editing commands do; it never reaches the undo stack.
int joinHiddenSides(Shape* shape, const GrowArray<FaceCorner*>& hiddenSides)
{
    shape->fillEdgeMarks(0);
    GrowArray<Edge*> candidates;
    for (const FaceCorner* side : hiddenSides) {
        Edge* edge = side->edge;
        if (edge && edge->mark == 0 && edge->faces.count == 2) {
            edge->mark = 1;
            candidates.append(edge);
        }
    }
    const GrowArray<Edge*> edges = joinableHiddenEdges(*shape, candidates);
    const int kept = candidates.count - edges.count;
    if (edges.isEmpty())
        return kept;
    URChangeGeometry* record = new URChangeGeometry(shape, true);
    shape->dissolveEdges(edges);
    record->commit();
    delete record;
    shape->rebuildEdges(true);
    shape->refresh(true, true, -1);
    shape->resetAxes();
    return kept;
}

Shape* shapeFrom(const Lib3dsMesh& mesh, const GrowArray<Material*>& materials, const ExchangeOptions& options,
                 ReadNotes& notes)
{
    Shape* shape = new Shape();
    const float s = options.importScale;
    shape->vertices.reserve(int32_t(mesh.points));
    for (Lib3dsDword k = 0; k < mesh.points; k++) {
        const float* p = mesh.pointL[k].pos;
        Vertex* v = new Vertex(notes.finite(p[0] * s), notes.finite(p[1] * s), notes.finite(p[2] * s));
        if (options.convertToYUp)
            v->set(v->x, v->z, -v->y);
        shape->vertices.append(v);
    }
    // Each texel once, however many corners use it.
    std::vector<std::array<float, 2>> texels(mesh.texels);
    for (Lib3dsDword k = 0; k < mesh.texels; k++)
        texels[k] = {notes.finite(mesh.texelL[k][0]), notes.finite(mesh.texelL[k][1])};
    // Hidden sides are remembered by face and corner until the edges exist.
    struct Side {
        Face* face;
        int corner;
    };
    GrowArray<Side> hidden;
    bool anyVisible = false;
    shape->faces.reserve(int32_t(mesh.faces));
    for (Lib3dsDword f = 0; f < mesh.faces; f++) {
        const Lib3dsFace& source = mesh.faceL[f];
        if (source.points[0] >= mesh.points || source.points[1] >= mesh.points || source.points[2] >= mesh.points)
            continue; // a corner the mesh does not have
        Face* face = new Face();
        face->material = materialNamed(materials, source.material);
        for (int c = 0; c < 3; c++) {
            const Lib3dsWord index = source.points[c];
            FaceCorner corner;
            corner.vertex = shape->vertices[index];
            if (index < mesh.texels) {
                corner.u = texels[std::size_t(index)][0];
                corner.v = texels[std::size_t(index)][1];
            }
            face->corners.append(corner);
        }
        if (!keepUsableRing(face->corners)) {
            face->recycle();
            continue;
        }
        shape->faces.append(face);
        // Bit 4: first to second, 2: second to third, 1: third to first.
        static const int sideBits[3] = {4, 2, 1};
        for (int c = 0; c < 3; c++) {
            if (!(source.flags & sideBits[c]))
                hidden.append({face, c});
            else
                anyVisible = true;
        }
    }
    shape->rebuildEdges(true);
    shape->refresh(true, true, -1);
    shape->resetAxes();
    if (options.deTriangulate && hidden.count > 0 && !anyVisible) {
        // Every side hidden says nothing about the polygons (writers that leave the flags
        // at 0 do that): the triangles stay.
        notes.untrustedMeshes++;
    } else if (options.deTriangulate && hidden.count > 0) {
        GrowArray<FaceCorner*> sides;
        for (const Side& side : hidden)
            sides.append(&side.face->corners[side.corner]);
        notes.keptHiddenEdges += joinHiddenSides(shape, sides);
    }
    return shape;
}

struct FileDeleter {
    void operator()(Lib3dsFile* file) const { lib3ds_file_free(file); }
};
struct IoDeleter {
    void operator()(Lib3dsIo* io) const { lib3ds_io_free(io); }
};

} // namespace

SceneReadResult read3dsBytes(const unsigned char* input, std::size_t size, const GrowString& folder,
                             SceneManagers& managers, SceneAdditions& additions)
{
    // The walk renames the chunks lib3ds is to skip, so it works on a copy.
    std::vector<unsigned char> bytes(input, input + size);
    return read3dsBytesInPlace(bytes.data(), bytes.size(), folder, managers, additions);
}

SceneReadResult read3dsBytesInPlace(unsigned char* bytes, std::size_t size, const GrowString& folder,
                                    SceneManagers& managers, SceneAdditions& additions)
{
    GrowString reason;
    if (!check3dsChunks(bytes, size, &reason))
        return SceneReadResult::failure(reason);
    ThreeDsMemory memory;
    memory.input = bytes;
    memory.inputSize = size;
    std::unique_ptr<Lib3dsIo, IoDeleter> io(newThreeDsMemoryIo(memory));
    std::unique_ptr<Lib3dsFile, FileDeleter> file(lib3ds_file_new());
    if (!io || !file || !lib3ds_file_read(file.get(), io.get()))
        return SceneReadResult::failure("lib3ds could not read the 3DS file");

    SceneReadResult result;
    result.status = SceneReadStatus::Complete;
    const ExchangeOptions options = readExchangeOptions(managers, threeDsGroup);
    ReadNotes notes;
    for (const Lib3dsMaterial* m = file->materials; m; m = m->next)
        additions.materials.append(materialFrom(*m, folder, notes, result));
    GrowArray<Shape*> shapes;
    for (const Lib3dsMesh* mesh = file->meshes; mesh; mesh = mesh->next) {
        Shape* shape = shapeFrom(*mesh, additions.materials, options, notes);
        shapes.append(shape);
        additions.objects.append(shape);
    }
    // A layout for every new shape, from the corners' coordinates; none for a faceless one.
    for (Shape* shape : shapes) {
        TextureProxy* layout = new TextureProxy(shape, ProxyFromSourceUVs, nullptr);
        if (layout->faces.count == 0)
            layout->recycle();
        else
            additions.objects.append(layout);
    }
    result.noteNonFinite(notes.nonFinite);
    if (notes.untrustedMeshes > 0)
        result.addNote(formatString("Meshes that mark every edge hidden kept their triangles (%i)", notes.untrustedMeshes));
    if (notes.keptHiddenEdges > 0)
        result.addNote(formatString("Hidden edges were kept where joining would not give a simple polygon (%i)",
                                    notes.keptHiddenEdges));
    if (!file->meshes && !file->materials)
        result.addNote("The 3DS file holds no meshes and no materials");
    return result;
}

SceneReadResult load3dsFile(const GrowString& path, SceneManagers& managers, SceneAdditions& additions)
{
    SceneInputFile file;
    GrowString reason;
    if (!openSceneFileForReading(path, maxSceneFileBytes, file, &reason))
        return SceneReadResult::failure(reason);
    // The file chunk's header first: a file that is no 3DS file costs six bytes. Then the
    // file chunk once, into the buffer the reader works on; what follows it is never read.
    unsigned char header[6] = {};
    const std::streamsize got = file.stream().read(reinterpret_cast<char*>(header), 6).gcount();
    uint32_t length = 0;
    if (!check3dsHeader(header, uint64_t(got < 6 ? got : file.size()), &length, &reason))
        return SceneReadResult::failure(reason);
    std::vector<unsigned char> bytes(length);
    std::memcpy(bytes.data(), header, 6);
    if (!file.stream().read(reinterpret_cast<char*>(bytes.data()) + 6, std::streamsize(length - 6)))
        return SceneReadResult::failure(formatString("Could not read %s", path.cStr()));
    return read3dsBytesInPlace(bytes.data(), bytes.size(), path.directoryPart(), managers, additions);
}
