/*
 * Provides the scene that the file format tests save and reload, with helpers for temporary files,
 * mesh checks and lookups. buildFixtureScene fills a scene through its object manager in a fixed
 * order, and savedFixtureBytes runs it through a save in a scene of its own. loadText goes the
 * other way, reading into a separate SceneAdditions and committing that only on success. The order
 * of materials, shapes and groups matters, since checks may address them by index.
 */
#include "support/TextSceneFixture.h"

#include "Base/Face.h"
#include "Base/Group.h"
#include "Base/Material.h"
#include "Files/SceneFileDispatch.h"
#include "Files/TextScene.h"
#include "Shapes/BoxGrid.h"
#include "Shapes/Light.h"
#include "Shapes/ShapeInstance.h"
#include "Shapes/TextureProxy.h"
#include "support/DispatchScene.h"
#include "support/MeshInvariants.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

TemporaryFolder::TemporaryFolder()
{
    // mkdtemp writes the final name over the X characters, so this has to be a writable array. If
    // it fails, path stays empty.
    char pattern[] = "/tmp/tarn-files-XXXXXX";
    if (mkdtemp(pattern))
        path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    // The entries are removed before the folder because rmdir takes only an empty one. With an
    // empty path, opendir fails and the loop is skipped.
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                std::remove((path + "/" + name).c_str());
        }
        closedir(d);
    }
    rmdir(path.c_str());
}

std::string readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    // A file that is empty or cannot be opened gives "" in both cases.
    s << in.rdbuf();
    return s.str();
}

void writeFileBytes(const std::string& path, const std::string& bytes)
{
    // Any earlier content is replaced, and the stream closes on return, so the file can be read
    // straight afterwards.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

namespace {

// Four hole vertices inside the face, a quarter of the way from its centre to its corners,
// joined as a ring running against the face.
void addHole(Shape* shape, Face* face)
{
    // The weight 0.25 gives the centre only for a face of four corners, so this must not be used
    // on other faces.
    Point3D centre(0, 0, 0);
    for (const FaceCorner& c : face->corners)
        centre = centre + Point3D(c.vertex->x, c.vertex->y, c.vertex->z) * 0.25f;
    Face ring;
    // Walking the corners backwards is what turns the ring against the face. The shape's vertex
    // list gets each new vertex too, since the ring only refers to it.
    for (int i = face->corners.count - 1; i >= 0; i--) {
        const Vertex* c = face->corners[i].vertex;
        Vertex* v = new Vertex(centre.x + (c->x - centre.x) * 0.25f, centre.y + (c->y - centre.y) * 0.25f,
                               centre.z + (c->z - centre.z) * 0.25f);
        shape->vertices.append(v);
        ring.appendVertex(v);
    }
    face->holes.append(ring);
}

} // namespace

void buildFixtureScene(DispatchScene& scene, const TemporaryFolder& folder)
{
    SceneObjectManager& objects = scene.objects;
    Material* red = new Material(0.8f, 0.1f, 0.1f, 1.0f);
    red->name = "Red";
    red->setShininess(40);
    Material* wood = new Material();
    wood->name = "Wood grain";
    wood->setSpecularRGBA(0.25f, 0.5f, 0.125f, 1);
    // Headless, the picture cannot become a texture: the reference to it must survive.
    writeFileBytes(folder.file("wood.png"), "not really a picture");
    wood->textureFileName = folder.file("wood.png").c_str();
    objects.materials.append(red);
    objects.materials.append(wood);

    Shape* cube = new Box(1, 1, 1, 2.0f, 2.0f, 2.0f);
    cube->name = "Marked cube";
    addHole(cube, cube->faces[0]);
    // The edges are rebuilt after the hole is added and before any edge is marked, as the marks
    // below pick edges by their index in the rebuilt list.
    cube->rebuildEdges(false);
    cube->edges[0]->setCreased(true);
    cube->edges[1]->setSeam(true);
    cube->setFlag2(EdgeSeam, true);
    cube->faces[2]->setHidden(true);
    cube->faces[3]->setSubdivisionMark(true);
    cube->edges[5]->setSubdivisionMark(true);
    cube->faces[0]->material = red;
    cube->faces[1]->material = red;
    cube->faces[4]->material = wood;
    cube->setQuadUnitTextureCoordinates();
    cube->updateSymmetry(nullptr, nullptr, nullptr, 0.001f);
    cube->setSymmetryMode(true);
    cube->setShadingMode(ShadingSmooth);
    cube->refresh(true, true, -1);
    objects.addShape(cube);
    objects.addShape(new TextureProxy(cube, ProxyFromSourceUVs, nullptr));

    Shape* sculpted = new Box(1, 1, 1, 1.0f, 1.0f, 1.0f);
    sculpted->name = "Sculpted";
    sculpted->setDisplayLevel(2);
    // Level 1 moves vertices[3] with d.x = 0.125 and level 2 moves vertices[6] with d.x = 0.25.
    // The differing values show which level a displacement came back from.
    for (int level = 1; level <= 2; level++) {
        InnerShape* mesh = sculpted->levelMesh(level);
        Vertex* v = mesh->vertices[level * 3];
        FloatTriple& d = v->ensureDisplacement();
        d.x = 0.125f * level;
        d.y = -0.25f;
        d.z = 0.5f;
    }
    // Comes after the displacements are written, so that the refresh works with them in place.
    sculpted->refresh(true, true, -1);
    objects.addShape(sculpted);

    ShapeInstance* instance = new ShapeInstance(sculpted, false);
    instance->name = "Copy";
    instance->pivot().set(3, 0, 0);
    objects.addShape(instance);
    Light* light = new Light(LightSpot, Point3D(1, 2, 3), nullptr);
    light->name = "Key light";
    light->spotCutoff = 30;
    objects.addShape(light);

    GrowArray<Geometry*> members;
    GrowArray<InnerShape*> owners;
    // The cube stays the owner for the vertex and edge groups, sculpted replaces it for the face
    // group, and the object group has no owners because its members are whole shapes.
    owners.append(cube);
    // Vertex 2 is listed before vertex 0, so the members are not in index order.
    members.append(cube->vertices[2]);
    members.append(cube->vertices[0]);
    objects.groups.append(new Group(GroupVertices, members, owners));
    members.clear();
    members.append(cube->edges[1]);
    objects.groups.append(new Group(GroupEdges, members, owners));
    members.clear();
    owners.clear();
    owners.append(sculpted);
    members.append(sculpted->faces[1]);
    objects.groups.append(new Group(GroupFaces, members, owners));
    members.clear();
    owners.clear();
    members.append(cube);
    members.append(light);
    objects.groups.append(new Group(GroupObjects, members, owners));
    objects.groups.last()->name = "Cube and light";
}

std::string savedFixtureBytes(const TemporaryFolder& folder, const char* fileName)
{
    DispatchScene scene;
    buildFixtureScene(scene, folder);
    const std::string path = folder.file(fileName);
    // A failed save gives "", so a caller should check for that before using the bytes.
    if (!saveSceneFile(path.c_str(), scene.record, false))
        return "";
    return readFileBytes(path);
}

std::string checkShapeMeshes(const GrowArray<Shape*>& shapes)
{
    for (Shape* shape : shapes) {
        GrowArray<InnerShape*> meshes;
        shape->collectLevelMeshes(meshes);
        // The level reported is the position in the list from collectLevelMeshes. Checking stops
        // at the first fault, with text such as "Sculpted level 2: " followed by the fault.
        for (int level = 0; level < meshes.count; level++) {
            const std::string fault = checkMeshInvariants(*meshes[level]);
            if (!fault.empty())
                return std::string(shape->name.cStr()) + " level " + std::to_string(level) + ": " + fault;
        }
    }
    return "";
}

std::string checkSceneMeshes(DispatchScene& scene) { return checkShapeMeshes(scene.objects.allShapes); }

Shape* objectNamed(DispatchScene& scene, const char* name)
{
    for (Shape* shape : scene.objects.allShapes)
        if (shape->name == GrowString(name))
            return shape;
    return nullptr;
}

int countFlagged(const PointerArray<Edge>& edges, bool (Edge::*test)() const)
{
    int n = 0;
    // test is a pointer to a const member function of Edge, so the same loop serves any such flag
    // query.
    for (const Edge* e : edges)
        n += (e->*test)() ? 1 : 0;
    return n;
}

SceneReadResult loadText(DispatchScene& scene, const std::string& text, const std::string& folder)
{
    std::istringstream in(text);
    SceneAdditions additions;
    SceneReadResult result = readTextScene(in, GrowString(folder.c_str()), scene.record, additions);
    // After a failed read the additions are dropped uncommitted, and the caller still gets the
    // result with its failure.
    if (!result.failed())
        commitSceneAdditions(additions, scene.record);
    return result;
}
