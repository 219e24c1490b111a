// The RenderMan RIB stream: image and camera settings, the camera transform of the
// current view, an ambient light and the scene's lights (or one distant light), then the
// geometry of every shape and instance grouped by material: triangles, or the base mesh
// as a Catmull-Clark subdivision mesh for a shape shown at a subdivision level.
#include "Files/RenderExports.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Material.h"
#include "Base/TarnApplicationWindow.h"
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

namespace {

// The option group that every RIB setting below is looked up in; the names passed with it have to
// match the registered options exactly.
constexpr int ribGroup = 100005;
constexpr double degreesPerRadian = 180.0 / M_PI;

// The values here hold only when there is no application manager. With one, readRibOptions
// overwrites each field with the stored option.
struct RibOptions {
    float scale = 1.0f;
    int width = 800, height = 600;
    GrowString header, footer;
    bool camera = true, lights = true, subdivisionMesh = false;
};

RibOptions readRibOptions(SceneManagers& managers)
{
    RibOptions o;
    if (SceneApplicationManager* a = managers.applicationManager) {
        o.scale = a->getFloatOption(ribGroup, "Export Scale Factor");
        o.width = a->getIntOption(ribGroup, "Render Width");
        o.height = a->getIntOption(ribGroup, "Render Height");
        o.header = a->getStringOption(ribGroup, "Header File");
        o.footer = a->getStringOption(ribGroup, "Footer File");
        o.camera = a->getBoolOption(ribGroup, "Include Camera");
        o.lights = a->getBoolOption(ribGroup, "Include Lights");
        o.subdivisionMesh = a->getBoolOption(ribGroup, "Export Subdivision Mesh");
        // One unusable dimension gives up both: a stored 1024 by 0 hands width and height together
        // to windowSize, so the picture takes the window's proportions instead of mixing 1024 with
        // a foreign height.
        if ((o.width <= 0 || o.height <= 0) && a->applicationWindow)
            a->applicationWindow->windowSize(&o.width, &o.height);
    }
    return o;
}

// The result may be null, without a display manager, a current view or a camera in it. saveRibFile
// then falls back to a fixed field of view and writes no camera transform.
const Camera* currentCamera(SceneManagers& managers)
{
    Viewport* view = managers.displayManager ? managers.displayManager->currentViewport() : nullptr;
    return view ? view->camera : nullptr;
}

// The rotations that turn the view direction onto +z: rx about x, then ry about y.
void cameraAngles(const Point3D& viewDirection, double& rx, double& ry)
{
    // The view direction d and its horizontal part h are both unit vectors, so their dot product
    // is the cosine of the pitch, and h.z alone gives the heading. Looking along (1, 0, 0), h.z is
    // 0, the arc cosine is 90 degrees and ry becomes 90; looking along (-1, 0, 0), the sign test
    // below makes it -90. Looking along (0, 0, -1) needs no turn at all.
    const Point3D d = viewDirection.normalized();
    const Point3D h = Point3D(d.x, 0.0f, d.z).normalized();
    rx = std::acos(double(h.x * d.x + h.y * d.y + h.z * d.z)) * degreesPerRadian;
    // Rounding can push the dot product of two nearly equal unit vectors just past 1, where acos
    // returns NaN. The pitch is then taken as 0, so that no "nan" reaches the Rotate line.
    if (std::isnan(rx))
        rx = 0.0;
    if (d.y >= 0)
        rx = -rx;
    const double a = std::acos(double(h.z));
    ry = std::isnan(a) ? 180.0 : 180.0 - a * degreesPerRadian;
    // The y component of h × (0, 0, 1) is -h.x.
    if (-h.x >= 0)
        ry = -ry;
}

// Returns the stream, so a caller can go on with << after the closing bracket.
ExportText& bracketed(ExportText& out, float a, float b, float c)
{
    return out << "[" << a << " " << b << " " << c << "]";
}

// Writes the ambient light, then one LightSource for each light that passes the selection test and
// has a known type. Positions are multiplied by the export scale, as the geometry's points are.
void writeLights(ExportText& out, SceneObjectManager* scene, bool selectedOnly, float s)
{
    out << "LightSource \"ambientlight\" 0 \"lightcolor\" [1 1 1] \"intensity\" [.1]\n";
    GrowArray<Shape*> lights;
    if (scene)
        lights = scene->collectShapesOfKind(3, true, true);
    int written = 0;
    for (int i = 0; i < lights.count; i++) {
        if (selectedOnly && !lights[i]->isSelected())
            continue;
        const Light& light = *static_cast<Light*>(lights[i]);
        // Handles must be unique in the stream: 0 is the ambient light and 1 is kept for the
        // fallback light below. Skipped lights leave gaps instead of shifting the rest, so of
        // three lights with the middle one unselected, the others get 2 and 4.
        const int handle = i + 2;
        const float px = light.pivot().x * s, py = light.pivot().y * s, pz = light.pivot().z * s;
        // A light without falloff would have an infinite quotient.
        const float intensity = light.linearAttenuation == 0.0f ? 5.0f : 5.0f / light.linearAttenuation;
        switch (light.type) {
        case LightPoint:
            out << "LightSource \"pointlight\" " << handle << " \"from\" ";
            bracketed(out, px, py, pz) << " \"lightcolor\" ";
            bracketed(out, light.diffuse[0], light.diffuse[1], light.diffuse[2]) << " \"intensity\" [" << intensity
                                                                                  << "] \n";
            break;
        case LightSpot:
            out << "LightSource \"spotlight\" " << handle << " \"from\" ";
            bracketed(out, px, py, pz) << " \"to\" ";
            bracketed(out, light.target.x, light.target.y, light.target.z) << " \"lightcolor\" ";
            // The spotlight shader takes its cone angle in radians, while spotCutoff is in
            // degrees: 45 is written as about 0.785.
            bracketed(out, light.diffuse[0], light.diffuse[1], light.diffuse[2]) << " \"intensity\" [" << intensity
                                                                                  << "] \"coneangle\" ["
                                                                                  << light.spotCutoff * M_PI / 180.0
                                                                                  << "] \n";
            break;
        case LightDirectional:
            out << "LightSource \"distantlight\" " << handle << " \"from\" ";
            bracketed(out, px, py, pz) << " \"to\" ";
            bracketed(out, light.target.x, light.target.y, light.target.z) << " \"lightcolor\" ";
            bracketed(out, light.diffuse[0], light.diffuse[1], light.diffuse[2]) << " \"intensity\" [" << 2 << "]\n";
            break;
        default:
            // Goes on with the next light, past the count below, so a light of another type does
            // not suppress the fallback light.
            continue;
        }
        written++;
    }
    // Also reached when lights exist but selectedOnly filtered all of them out; without this light
    // the scene would have ambient light alone.
    if (written == 0)
        out << "LightSource \"distantlight\" 1 \"from\" [10 10 10] \"to\" [0 2 4] \"intensity\" [1]\n";
    out << "\n";
}

// Writes one mesh as a separate primitive for each material, since Color and Surface apply to
// everything that follows them. It keeps a reference to the stream, so it must not outlive the
// ExportText it was made with.
struct GeometryWriter {
    ExportText& out;
    float s;
    bool subdivisionMesh;

    // Lists the vertices from 0 up to and including highest, because the indices written before
    // refer to positions in mesh.vertices. A material that uses only vertices 4, 5 and 6 still
    // gets seven rows; leaving out the unused first four would shift every index.
    void pointRows(const InnerShape& mesh, int highest, const ShapeInstance* instance, bool normals)
    {
        out << (normals ? "\"N\" [" : "\"P\" [");
        for (int i = 0; i <= highest && i < mesh.vertices.count; i++) {
            const Vertex* v = mesh.vertices[i];
            Point3D p = normals ? Point3D(v->normal.x, v->normal.y, v->normal.z) : Point3D(v->x, v->y, v->z);
            // Normals go through the instance's direction transform and positions through its
            // point transform. The export scale comes last and only for positions, so the scene
            // grows about the world origin while normals keep their length.
            if (instance)
                p = normals ? instance->worldDirection(p) : instance->worldPoint(p);
            if (!normals)
                p = Point3D(p.x * s, p.y * s, p.z * s);
            out << p.x << " " << p.y << " " << p.z << " ";
        }
        out << "]\n";
    }

    void write(Shape* shape, InnerShape& mesh, const ShapeInstance* instance)
    {
        // Collects the materials in order of first use, with null standing for the default
        // material. The same substitution is repeated wherever faces are filtered below; if one
        // place differed, faces without a material would drop out of the file.
        GrowArray<Material*> used;
        for (const Face* face : mesh.faces) {
            Material* m = face->material ? face->material : Face::defaultMaterial;
            if (!used.contains(m))
                used.append(m);
        }
        // A shape with a display level becomes a Catmull-Clark surface for the renderer to refine,
        // unless the subdivision mesh option is on; then its mesh is written as plain triangles,
        // like that of a shape at level 0.
        const bool subdivided = shape->displayLevel() != 0 && !subdivisionMesh;
        const bool smooth = mesh.isSmoothShaded();
        for (Material* material : used) {
            // The marks are written as point indices, while pointRows lists mesh.vertices in
            // order, so each mark has to equal its vertex's position in that list.
            mesh.numberVertexMarks();
            float rgb[3];
            material->getDiffuse(rgb);
            out << "Color ";
            bracketed(out, rgb[0], rgb[1], rgb[2]) << "\n";
            out << "Surface \"" << escapeQuotes(material->name) << "\"\n";
            out << (shape->displayLevel() != 0 || smooth ? "ShadingInterpolation \"smooth\"\n"
                                                         : "ShadingInterpolation \"constant\"\n");
            // The largest index this material uses; it bounds the point and normal rows, which
            // come after the index lists.
            int highest = 0;
            if (subdivided) {
                out << "SubdivisionMesh \"catmull-clark\" [";
                for (const Face* face : mesh.faces)
                    if ((face->material ? face->material : Face::defaultMaterial) == material)
                        out << face->corners.count << " ";
                out << "] [";
                for (const Face* face : mesh.faces)
                    if ((face->material ? face->material : Face::defaultMaterial) == material)
                        for (const FaceCorner& c : face->corners) {
                            out << c.vertex->mark << " ";
                            highest = std::max(highest, c.vertex->mark);
                        }
                out << "]\n";
                GrowArray<const Edge*> creased;
                for (const Edge* edge : mesh.edges)
                    if (edge->isCreased())
                        creased.append(edge);
                // The tags are four parallel lists: names, argument counts, integers and floats.
                // The boundary tag takes no arguments (0 0); each crease takes two integers, its
                // end vertices, and one float, its sharpness (2 1). One creased edge between
                // vertices 4 and 7 gives "crease", then 2 1, then 4 7, then 10.
                out << "[\"interpolateboundary\" ";
                for (int k = 0; k < creased.count; k++)
                    out << "\"crease\" ";
                out << "] [0 0 ";
                for (int k = 0; k < creased.count; k++)
                    out << "2 1 ";
                out << "] [";
                for (const Edge* edge : creased)
                    out << edge->end1->mark << " " << edge->end2->mark << " ";
                out << "] [";
                for (int k = 0; k < creased.count; k++)
                    out << "10 ";
                out << "]\n";
            } else {
                GrowArray<int> triangles;
                for (const Face* face : mesh.faces)
                    if ((face->material ? face->material : Face::defaultMaterial) == material)
                        face->triangleIndices(triangles);
                out << "PointsPolygons [";
                // One count of 3 for every three indices: six indices give two polygons. The
                // number of counts has to agree with the index list that follows.
                for (int k = 0; k + 2 < triangles.count; k += 3)
                    out << "3 ";
                out << "] [";
                for (int index : triangles) {
                    out << index << " ";
                    highest = std::max(highest, index);
                }
                out << "]\n";
            }
            pointRows(mesh, highest, instance, false);
            if (smooth)
                pointRows(mesh, highest, instance, true);
        }
    }
};

} // namespace

bool saveRibFile(const GrowString& path, SceneManagers& managers, bool selectedOnly, GrowString* reason)
{
    // Opened before anything else is read, so a path that cannot be written ends the export with
    // the reason filled in.
    ExportText out;
    if (!out.open(path, reason))
        return false;
    const RibOptions options = readRibOptions(managers);
    SceneObjectManager* scene = managers.objectManager;
    const Camera* camera = currentCamera(managers);

    // The header file goes in ahead of every generated line, and the footer file after WorldEnd,
    // so their contents must be valid RIB at those places.
    if (options.header.length() > 0) {
        out.copyFile(options.header);
        out << "\n";
    }
    const float* bg = Viewport::background_color;
    out << "version 3.2\n";
    out << "Display \"scene.tif\" \"framebuffer\" \"rgb\"\n";
    out << "Format " << options.width << " " << options.height << " 1\n";
    out << "Declare \"bgcolor\" \"uniform color\"\n";
    out << "Imager \"background\" \"bgcolor\" [" << bg[0] << " " << bg[1] << " " << bg[2] << "]\n";
    out << "PixelSamples 3 3\n";
    out << "Projection \"perspective\" \"fov\" [" << (camera ? camera->fieldOfView : 14.0) << "]\n";
    out << "Orientation \"lh\"\n\n";
    if (options.camera && camera) {
        double rx = 0, ry = 0;
        cameraAngles(camera->viewDirection(), rx, ry);
        const Point3D e = camera->eyePoint();
        const float s = options.scale;
        // RIB transforms concatenate, so the last one written acts first on a point: the eye moves
        // to the origin, ry and then rx turn the view, and this mirror in z comes last, leaving
        // the view along +z, where a RenderMan camera looks. The eye is multiplied by the export
        // scale because the points are; otherwise the camera would stand in the wrong place for
        // any scale but 1.
        out << "Scale 1 1 -1\n";
        out << "Rotate " << rx << " 1 0 0\n";
        out << "Rotate " << ry << " 0 1 0\n";
        out << "Translate " << -s * e.x << " " << -s * e.y << " " << -s * e.z << "\n\n";
    }
    // Transforms before this line belong to the camera; what follows is in world space. The lights
    // must therefore come after it, and ahead of the geometry, since a light only affects
    // primitives that follow it.
    out << "WorldBegin\n";
    if (options.lights)
        writeLights(out, scene, selectedOnly, options.scale);
    out << "\nAttributeBegin\n";
    GeometryWriter geometry{out, options.scale, options.subdivisionMesh};
    // The walk and the writer are given the same subdivision flag and must agree on it, as the
    // writer uses it to choose between a subdivision surface and triangles. Objects without faces
    // are skipped, so no empty primitive is written.
    forEachExportedObject(managers, selectedOnly, options.subdivisionMesh, [&](const ExportedObject& o) {
        if (o.mesh->faces.count > 0)
            geometry.write(o.shape, *o.mesh, o.instance);
        return true;
    });
    out << "AttributeEnd\nWorldEnd\n";
    if (options.footer.length() > 0) {
        out.copyFile(options.footer);
        out << "\n";
    }
    // The result comes from finish, not from the single writes above, so it must be the last use
    // of the stream.
    return out.finish(path, reason);
}
