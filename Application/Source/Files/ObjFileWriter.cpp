// Writing the scene's shapes and instances as an OBJ file: per object its vertices,
// their normals, the texture coordinates of its UV layouts, then its faces, those with
// texture coordinates first. Indices count across the whole file. The material file is
// written as a companion of the safe-write layer, so it replaces its old file only when
// the OBJ itself was written whole.
#include "Files/ObjFile.h"

#include "Base/Face.h"
#include "Base/Material.h"
#include "Base/SafeFileWrite.h"
#include "Base/Vertex.h"
#include "Files/ExchangeFileOut.h"
#include "Files/ExportedObjects.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"

namespace {

// Writes one object after another while two running totals, vertexOffset and textureCount, carry
// the numbering from each object to the next, because OBJ indices start at 1 and never restart.
// saveObjFile prepares the material file and calls writeObjFile, which sets the options, gathers
// the texture proxies and calls writeObject for each exported mesh. Vertex and face marks are
// scratch memory between the methods: writeObject fills them and writeFaces turns them into
// indices.
struct ObjWriter {
    ExchangeFileOut& out;
    bool materialsWritten;
    double scale = 1.0;
    bool exportUVs = true;
    bool objectsAsGroups = true;
    GrowArray<TextureProxy*> proxies;
    Material* currentMaterial = Face::defaultMaterial;
    long long vertexOffset = 0;
    long long textureCount = 0;

    ObjWriter(ExchangeFileOut& out, bool materialsWritten) : out(out), materialsWritten(materialsWritten) {}

    void point(const char* key, const Point3D& p, double factor)
    {
        out.text(key);
        out.fixed6(p.x * factor);
        out.character(' ');
        out.fixed6(p.y * factor);
        out.character(' ');
        out.fixed6(p.z * factor);
        out.character('\n');
    }

    void useMaterial(Material* m)
    {
        currentMaterial = m;
        if (!materialsWritten)
            return;
        out.text("usemtl ");
        out.text(objMaterialName(m ? m->name : GrowString("Default")));
        out.character('\n');
    }

    // When pairs is given, each face's mark must be a valid position in it and the proxy face must
    // have at least as many corners as the face; writeObject sorts the faces to ensure this.
    void writeFaces(const GrowArray<Face*>& faces, const GrowArray<FacePair>* pairs)
    {
        for (int i = 0; i < faces.count; i++) {
            Face* face = faces[i];
            // The first face of a batch names its material even if it is already current, so each
            // batch stands on its own; later faces do so only on a change.
            if (i == 0) {
                useMaterial(face->material ? face->material : Face::defaultMaterial);
            } else if (face->material && face->material != currentMaterial) {
                useMaterial(face->material);
            }
            out.text("f ", 2);
            const Face* proxyFace = pairs ? (*pairs)[face->mark].proxyFace : nullptr;
            for (int k = 0; k < face->corners.count; k++) {
                // Marks count from 0 within the mesh, the file from 1 across all objects: after an
                // object of 8 vertices, mark 0 of the next becomes 8 + 0 + 1 = 9. The normal takes
                // the same number, since one vn is written per vertex in the same order: 9/5/9
                // with texture coordinate 5, 9//9 without.
                const long long n = vertexOffset + face->corners[k].vertex->mark + 1;
                out.integer(n);
                if (proxyFace) {
                    out.character('/');
                    out.integer(proxyFace->corners[k].vertex->mark);
                    out.character('/');
                } else {
                    out.text("//", 2);
                }
                out.integer(n);
                out.character(' ');
            }
            out.character('\n');
        }
    }

    void writeObject(const ExportedObject& object)
    {
        InnerShape* mesh = object.mesh;
        // Vertex normals as smooth shading computes them.
        mesh->refresh(true, true, 1);
        // -1 stands for no UV pair and wipes out what an earlier use of the marks left.
        for (Face* face : mesh->faces)
            face->mark = -1;
        if (!objectsAsGroups) {
            out.text("o ");
            out.text(mesh->name);
            out.character('\n');
        }
        for (int i = 0; i < mesh->vertices.count; i++) {
            Vertex* v = mesh->vertices[i];
            v->mark = i;
            point("v ", object.worldPoint(*v), scale);
        }
        // Factor 1.0, because the export scale must not change the length of a normal.
        for (Vertex* v : mesh->vertices)
            point("vn ", object.worldNormal(Point3D(v->normal)), 1.0);
        GrowArray<FacePair> pairs;
        if (exportUVs)
            for (TextureProxy* proxy : proxies) {
                if (proxy->source != mesh)
                    continue;
                for (Vertex* v : proxy->vertices) {
                    // Counted up before use, so the mark is already the number in the file and
                    // writeFaces adds nothing to it.
                    v->mark = int(++textureCount);
                    out.text("vt ");
                    out.fixed6(v->x);
                    out.character(' ');
                    out.fixed6(v->y);
                    out.character('\n');
                }
                for (const FacePair& pair : proxy->facePairs) {
                    if (!pair.proxyFace || !pair.sourceFace)
                        continue;
                    pair.proxyFace->mark = pairs.count;
                    // The position the pair is about to take. If two layouts pair the same face,
                    // the later one overwrites the mark and supplies the texture coordinates,
                    // though the vt lines of both are written.
                    pair.sourceFace->mark = pairs.count;
                    pairs.append(pair);
                }
            }
        out.text("g ");
        out.text(mesh->name);
        out.character('\n');
        GrowArray<Face*> withUVs, without;
        for (Face* face : mesh->faces) {
            // writeFaces reads a proxy corner for each corner of the face, so a quad paired with a
            // triangle would run past the end; such a face goes to the plain batch, as does one
            // whose mark does not lead back to it.
            const bool paired = face->mark >= 0 && face->mark < pairs.count &&
                                pairs[face->mark].sourceFace == face &&
                                pairs[face->mark].proxyFace->corners.count >= face->corners.count;
            (paired ? withUVs : without).append(face);
        }
        writeFaces(withUVs, &pairs);
        writeFaces(without, nullptr);
        // Comes last, because the faces just written still need the total of the objects before
        // this one.
        vertexOffset += mesh->vertices.count;
    }
};

} // namespace

bool writeObjFile(const GrowString& path, const GrowString& targetPath, const GrowString& mtlName,
                  SceneManagers& managers, bool selectedOnly, GrowString* reason)
{
    ExchangeFileOut out;
    if (!out.open(path, reason))
        return false;
    ObjWriter writer(out, mtlName.length() > 0);
    bool subdivisionMesh = false;
    if (SceneApplicationManager* app = managers.applicationManager) {
        const double s = app->getFloatOption(objOptionsGroup, "Export Scale Factor");
        // A zero or negative factor counts as 1, so the scene is neither collapsed nor mirrored.
        writer.scale = s > 0.0 ? s : 1.0;
        writer.exportUVs = app->getBoolOption(objOptionsGroup, "Export UVs");
        writer.objectsAsGroups = app->getBoolOption(objOptionsGroup, "Export Objects As Groups");
        subdivisionMesh = app->getBoolOption(objOptionsGroup, "Export Subdivision Mesh");
    }
    if (SceneObjectManager* scene = managers.objectManager)
        for (Shape* shape : scene->textureProxies) {
            TextureProxy* proxy = static_cast<TextureProxy*>(shape);
            // writeObject finds a mesh's proxies by comparing source, so missing sources are
            // looked up before any object is written.
            if (!proxy->source)
                scene->findProxySource(proxy);
            writer.proxies.append(proxy);
        }
    if (writer.materialsWritten) {
        out.text("mtllib ");
        out.text(mtlName);
        out.character('\n');
    }
    if (writer.objectsAsGroups) {
        out.text("o ");
        // The path being written can be a temporary one, so the object is named after the target.
        out.text(targetPath.fileNamePart());
        out.character('\n');
    }
    for (const ExportedObject& object : collectExportedObjects(managers, selectedOnly, subdivisionMesh))
        writer.writeObject(object);
    return out.close(reason);
}

bool saveObjFile(SafeFileWrite& write, SceneManagers& managers, bool selectedOnly, GrowString* reason)
{
    const GrowString target = write.targetPath();
    // Stays empty without materials, which leaves out both the mtllib line and the usemtl lines.
    GrowString mtlName;
    if (managers.objectManager && managers.objectManager->materials.count > 0) {
        mtlName = mtlFileNameFor(target);
        const GrowString folder = objFolderOf(target);
        const GrowString companion = write.addCompanion(folder + mtlName, reason);
        if (companion.length() == 0)
            return false;
        if (!saveMtlFile(companion, folder, managers.objectManager->materials, reason))
            return false;
    }
    return writeObjFile(write.temporaryPath(), target, mtlName, managers, selectedOnly, reason);
}
