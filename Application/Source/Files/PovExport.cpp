// The POV-Ray scene description: fixed settings, the current view's camera, the scene's
// lights (or three area lights), one declared texture per material and one mesh2 per
// shape or instance. Scene names become identifiers of POV's syntax and quoted paths are
// escaped, so that no name can break the file.
#include "Files/RenderExports.h"

#include "Base/Face.h"
#include "Base/Material.h"
#include "Base/Vertex.h"
#include "Files/ExchangeOptions.h"
#include "Files/ExportText.h"
#include "Managers/Camera.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/Viewport.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Turns the scene into POV-Ray text in one pass through a single ExportText, driven by savePovFile
// at the end. It writes the parts that need no meshes first, then builds a material list and a
// parallel list of identifiers. Their common position ties the rest together: writeDeclaration
// declares an identifier, and MeshWriter repeats the list in each mesh2 and gives each triangle a
// position in it. Neither list may therefore change between the declarations and the last mesh.
constexpr int povGroup = 100006;

struct PovOptions {
    GrowString header, footer;
    bool camera = true, lights = true, materials = true, subdivisionMesh = true;
};

// Without an application manager the defaults stand: all parts on, no header and no footer.
PovOptions readPovOptions(SceneManagers& managers)
{
    PovOptions o;
    if (SceneApplicationManager* a = managers.applicationManager) {
        o.header = a->getStringOption(povGroup, "Header File");
        o.footer = a->getStringOption(povGroup, "Footer File");
        o.camera = a->getBoolOption(povGroup, "Include Camera");
        o.lights = a->getBoolOption(povGroup, "Include Lights");
        o.materials = a->getBoolOption(povGroup, "Include Materials");
        o.subdivisionMesh = a->getBoolOption(povGroup, "Export Subdivision Mesh");
    }
    return o;
}

struct ImageKeyword {
    const char* extension;
    const char* keyword;
};
const ImageKeyword imageKeywords[] = {
    {"jpg", "jpeg"}, {"tga", "tga"}, {"iff", "iff"}, {"gif", "gif"}, {"ppm", "ppm"},
    {"pgm", "pgm"},  {"png", "png"}, {"tif", "tiff"}, {"bmp", "sys"},
};

// The keyword for the text after the last "." of the file name, case ignored; null for none.
const char* imageKeywordFor(const GrowString& fileName)
{
    const int dot = fileName.lastIndexOf('.');
    if (dot < 0)
        return nullptr;
    const char* extension = fileName.cStr() + dot + 1;
    for (const ImageKeyword& row : imageKeywords)
        if (strcasecmp(extension, row.extension) == 0)
            return row.keyword;
    return nullptr;
}

ExportText& triple(ExportText& out, float a, float b, float c)
{
    return out << a << ", " << b << ", " << c;
}

void writeCamera(ExportText& out, SceneManagers& managers)
{
    Viewport* view = managers.displayManager ? managers.displayManager->currentViewport() : nullptr;
    const Camera* camera = view && view->camera ? view->camera : nullptr;
    if (!camera)
        return;
    const Point3D eye = camera->eyePoint();
    const Point3D target = eye + camera->viewDirection();
    out << "camera {\n";
    out << "\tlocation <" << eye.x << "," << eye.y << "," << eye.z << ">\n";
    out << "\tsky <0.00000, 1.00000, 0.00000>\n";
    out << "\tup <0.0, 1.0, 0.0>\n";
    // The negative x turns POV's left-handed space into a right-handed one; with a positive x the
    // picture would come out mirrored.
    out << "\tright <-1.34197, 0.0, 0.0>\n";
    // POV wants the full angle, and fieldOfView is taken as half of it: 22.5 gives 45.
    out << "\tangle " << 2.0 * camera->fieldOfView << "\n";
    out << "\tlook_at <" << target.x << "," << target.y << "," << target.z << ">\n";
    out << "\t}\n\n";
}

void writeLight(ExportText& out, const Light& light)
{
    const Point3D p(light.pivot().x, light.pivot().y, light.pivot().z);
    // The fade distance is the reciprocal of the attenuation, 0.01 giving 100; zero attenuation
    // gets a fixed long distance instead of a division by zero.
    const float fade = light.linearAttenuation == 0.0f ? 1000.0f : 1.0f / light.linearAttenuation;
    auto head = [&]() {
        out << "light_source {\n\t<";
        triple(out, p.x, p.y, p.z) << ">\n\tcolor rgb <";
        triple(out, light.diffuse[0], light.diffuse[1], light.diffuse[2]) << ">\n";
    };
    auto pointAt = [&]() {
        out << "\tpoint_at <";
        triple(out, light.target.x, light.target.y, light.target.z) << ">\n";
    };
    switch (light.type) {
    case LightPoint:
        head();
        out << "\tfade_distance " << fade << "\n\tfade_power 1\n\t}\n";
        break;
    case LightSpot:
        head();
        out << "\tspotlight\n";
        pointAt();
        out << "\tfalloff " << light.spotCutoff << "\n";
        // In POV radius bounds the fully lit inner cone and falloff the edge where the light ends.
        // A higher exponent narrows the inner cone: with cutoff 45, exponent 0 gives 45 and a hard
        // edge, exponent 4 gives 45 / 5 = 9.
        out << "\tradius " << (1.0f / (light.spotExponent + 1.0f)) * light.spotCutoff << "\n";
        out << "\tfade_distance " << fade << "\n\tfade_power 1\n\t}\n";
        break;
    case LightDirectional:
        head();
        out << "\tparallel\n";
        pointAt();
        out << "\t}\n";
        break;
    }
}

// Places the lights by the largest absolute coordinates among the shapes of kind 1, selected or
// not, taking vertices as stored. With extents 2, 3 and 4, s is 0.5 * 4 = 2 and the lights stand
// at <0, 6, 0.4>, <-4, 6, 6> and <4, 3, -6>. Without such vertices the extents stay 0 and the
// lights sit at the origin.
void writeAreaLights(ExportText& out, SceneObjectManager* scene)
{
    float ex = 0, ey = 0, ez = 0;
    if (scene)
        for (const Shape* object : scene->objects)
            if (object->shapeKind() == 1)
                for (const Vertex* v : object->vertices) {
                    ex = std::max(ex, std::fabs(v->x));
                    ey = std::max(ey, std::fabs(v->y));
                    ez = std::max(ez, std::fabs(v->z));
                }
    const float s = 0.5f * std::max(ex, ez);
    for (int light = 1; light <= 3; light++) {
        out << "light_source {\n";
        if (light == 1)
            out << "\t<0, " << 2 * ey << ", " << 0.1f * ez << ">\n";
        else if (light == 2)
            out << "\t<" << -2 * ex << ", " << 2 * ey << "," << 1.5f * ez << ">\n";
        else
            out << "\t<" << 2 * ex << ", " << ey << "," << -1.5f * ez << ">\n";
        out << "\tcolor rgb .3\n\tarea_light\n";
        out << "\t<1, 0, 0>*" << s << " <0, 0, 1>*" << s << ", 5, 5\n";
        if (light == 1)
            out << "\tshadowless\n";
        out << "\tadaptive 1          // 0,1,2,3...\n";
        out << "\tjitter              // adds random softening of light\n";
        out << "\tcircular            // make the shape of the light circular\n";
        out << "\torient              // orient light\n";
        out << "\t}\n";
    }
}

void writeLights(ExportText& out, SceneObjectManager* scene, bool selectedOnly)
{
    // Counts the lights that pass the selection, not those in the scene, so exporting a selection
    // without a light also brings in the area lights.
    int written = 0;
    if (scene)
        for (Shape* shape : scene->collectShapesOfKind(3, true, true)) {
            if (selectedOnly && !shape->isSelected())
                continue;
            writeLight(out, *static_cast<Light*>(shape));
            written++;
        }
    if (written == 0)
        writeAreaLights(out, scene);
}

void writeDeclaration(ExportText& out, const Material& m, const GrowString& identifier)
{
    out << "#declare " << identifier << " =\n" << "texture" << "{\n";
    const bool textured = m.hasTexture() || m.textureFileName.length() > 0;
    const char* keyword = textured ? imageKeywordFor(m.textureFileName) : nullptr;
    if (keyword) {
        out << "\tuv_mapping pigment" << "{\n";
        out << "\t\timage_map" << "{\n";
        out << "\t\t\t" << keyword << " \"" << escapeQuotes(m.textureFileName) << "\"\n";
        out << "\t\t\tmap_type 0\n\t\t\tinterpolate 2\n\t\t\t}\n\t\t}\n\t}\n\n";
        return;
    }
    // No texture, or one POV cannot read: the diffuse colour.
    float rgb[3];
    m.getDiffuse(rgb);
    out << "\tpigment {\n\t\tcolor rgb <";
    triple(out, rgb[0], rgb[1], rgb[2]) << ">\n\t\t}\n\t}\n\n";
}

// Writes one mesh2 block per call to write. Both lists are references to the caller's, so they
// must outlive the writer and match position by position.
struct MeshWriter {
    ExportText& out;
    const GrowArray<Material*>& materials;
    const GrowArray<GrowString>& identifiers;

    // A null material counts as the default one, and a material missing from the list as position
    // 0. The result is a valid row of texture_list only while the list is not empty, which
    // savePovFile ensures by adding the default material to an empty one.
    int positionOf(const Material* m) const
    {
        const int i = materials.indexOf(const_cast<Material*>(m ? m : Face::defaultMaterial));
        return i < 0 ? 0 : i;
    }

    // Writes the count, the rows and the closing brace of a section the caller has opened. The
    // instance is applied to each value on its way out, leaving the mesh as it is, so one mesh can
    // serve several instances. Normals go through worldDirection, since a position offset must not
    // reach them.
    void vectorRows(const InnerShape& mesh, bool normals, const ShapeInstance* instance)
    {
        out << "\t\t" << mesh.vertices.count << ",\n";
        for (int i = 0; i < mesh.vertices.count; i++) {
            const Vertex* v = mesh.vertices[i];
            Point3D p = normals ? Point3D(v->normal.x, v->normal.y, v->normal.z) : Point3D(v->x, v->y, v->z);
            if (instance)
                p = normals ? instance->worldDirection(p) : instance->worldPoint(p);
            out << "\t\t<";
            triple(out, p.x, p.y, p.z) << ">" << (i + 1 < mesh.vertices.count ? ",\n" : "\n");
        }
        out << "\t\t}\n";
    }

    void write(InnerShape& mesh, const ShapeInstance* instance)
    {
        const bool smooth = mesh.isSmoothShaded();
        out << "mesh2 {\n\tvertex_vectors {\n";
        // The UV table below is filled by vertex mark and read by triangle index, so the marks
        // have to be numbered first.
        mesh.numberVertexMarks();
        vectorRows(mesh, false, instance);
        if (smooth) {
            out << "\tnormal_vectors {\n";
            vectorRows(mesh, true, instance);
        }
        GrowArray<int> triangles;
        for (const Face* face : mesh.faces)
            face->triangleIndices(triangles);
        const int t = triangles.count / 3;

        // A vertex can have different UVs on each of its faces, so they are written per triangle
        // corner: a cube of 12 triangles gives 36 rows for its 8 vertices.
        out << "\tuv_vectors {\n\t\t" << 3 * t << ",\n";
        // Two floats per vertex, reused from face to face: each face enters its corners, those of
        // its holes included, and its triangles read them before the next face overwrites shared
        // vertices. Filling and reading must therefore stay in the same pass.
        GrowArray<float> table;
        table.reserveExactly(2 * mesh.vertices.count);
        table.count = 2 * mesh.vertices.count;
        GrowArray<int> faceMaterials, faceTriangles;
        bool first = true;
        for (const Face* face : mesh.faces) {
            auto fill = [&](const GrowArray<FaceCorner>& ring) {
                for (const FaceCorner& c : ring) {
                    table[2 * c.vertex->mark] = c.u;
                    table[2 * c.vertex->mark + 1] = c.v;
                }
            };
            fill(face->corners);
            for (const Face& hole : face->holes)
                fill(hole.corners);
            // Emptied for each face because triangleIndices appends, as the gathering loop above
            // relies on.
            faceTriangles.count = 0;
            face->triangleIndices(faceTriangles);
            // One entry per triangle, in the same face order as triangles, so entry k belongs to
            // triangle k in face_indices; a quad split in two enters its material twice.
            for (int k = 0; k + 2 < faceTriangles.count; k += 3)
                faceMaterials.append(positionOf(face->material));
            for (int index : faceTriangles) {
                out << (first ? "" : ",\n") << "\t\t<" << table[2 * index] << ", " << table[2 * index + 1] << ">";
                first = false;
            }
        }
        out << "\n\t\t}\n";

        out << "\ttexture_list {\n\t\t" << materials.count << ",\n";
        for (const GrowString& identifier : identifiers)
            out << "\t\ttexture { " << identifier << " }\n";
        out << "\t\t}\n\n";

        out << "\tface_indices {\n\t\t" << t << ",\n";
        for (int k = 0; k < t; k++)
            out << (k ? ",\n" : "") << "\t\t<" << triangles[3 * k] << ", " << triangles[3 * k + 1] << ", "
                << triangles[3 * k + 2] << ">, " << (k < faceMaterials.count ? faceMaterials[k] : 0);
        out << "\n\t\t}\n";

        out << "\tuv_indices {\n\t\t" << t << ", \n";
        // The UV rows stand in triangle order and are not shared, so triangle k takes 3k to 3k +
        // 2; k = 2 gives 6, 7, 8.
        for (int k = 0; k < t; k++)
            out << (k ? ",\n" : "") << "\t\t<" << 3 * k << ", " << 3 * k + 1 << ", " << 3 * k + 2 << ">";
        out << "\n\t\t}\n";

        // Normals are written one per vertex in vertex order, so the vertex indices serve again.
        // Without smooth shading both normal sections are left out, and POV shades each triangle
        // flat.
        if (smooth) {
            out << "\tnormal_indices {\n\t\t" << t << ",\n";
            for (int k = 0; k < t; k++)
                out << (k ? ",\n" : "") << "\t\t<" << triangles[3 * k] << ", " << triangles[3 * k + 1] << ", "
                    << triangles[3 * k + 2] << ">";
            out << "\n\t\t}\n";
        }
        out << "\t}\n\n";
    }
};

} // namespace

bool savePovFile(const GrowString& path, SceneManagers& managers, bool selectedOnly, GrowString* reason)
{
    ExportText out;
    if (!out.open(path, reason))
        return false;
    const PovOptions options = readPovOptions(managers);
    SceneObjectManager* scene = managers.objectManager;

    if (options.header.length() > 0) {
        out.copyFile(options.header);
        out << "\n";
    }
    out << "\n";
    out << "global_settings {\n\tcharset ascii\n\t}\n\n";
    out << "default {\n\ttexture {\n\t\tpigment { rgb <.9,.9,.9> }\n\t\t}\n\t}\n\n";
    const float* bg = Viewport::background_color;
    out << "background { color <" << bg[0] << "," << bg[1] << "," << bg[2] << "> }\n\n";
    if (options.camera)
        writeCamera(out, managers);
    if (options.lights)
        writeLights(out, scene, selectedOnly);
    out << "\n";

    GrowArray<Material*> materials;
    if (scene)
        materials = scene->materials;
    if (materials.isEmpty())
        materials.append(Face::defaultMaterial);
    GrowArray<GrowString> identifiers, used;
    for (int i = 0; i < materials.count; i++) {
        materials[i]->index = i;
        identifiers.append(exportIdentifier(materials[i]->name, "M", used));
    }
    // With this option off the meshes still refer to the identifiers, so their declarations then
    // have to come from the header file, which is copied in ahead of the meshes.
    if (options.materials)
        for (int i = 0; i < materials.count; i++)
            writeDeclaration(out, *materials[i], identifiers[i]);

    MeshWriter meshes{out, materials, identifiers};
    forEachExportedObject(managers, selectedOnly, options.subdivisionMesh, [&](const ExportedObject& o) {
        if (o.mesh->faces.count > 0)
            meshes.write(*o.mesh, o.instance);
        return true;
    });

    if (options.footer.length() > 0) {
        out.copyFile(options.footer);
        out << "\n";
    }
    // The writes above are not checked one by one; the outcome of finish is the outcome of the
    // export.
    return out.finish(path, reason);
}
