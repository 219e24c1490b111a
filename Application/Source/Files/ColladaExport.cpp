// COLLADA 1.4.1 geometry: every object's own vertices and faces, as stored (no transform,
// no axis change), one geometry each, built with TinyXML. The ids are made valid and
// unique (two objects of one name would otherwise share them), and a visual scene with
// one node per geometry follows, since importers open a document without a scene empty.
#include "Files/RenderExports.h"

#include "Base/Face.h"
#include "Base/FormatString.h"
#include "Base/SafeFileWrite.h"
#include "Base/Vertex.h"
#include "Files/ExportText.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Shape.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <tinyxml.h>

namespace {

const char* const colladaNamespace = "http://www.collada.org/2005/11/COLLADASchema";

// LinkEndChild hands the element to its parent, so nothing here deletes it: the whole tree is
// freed with the document. The returned pointer is valid only as long as the parent is.
TiXmlElement* child(TiXmlNode* parent, const char* name)
{
    TiXmlElement* element = new TiXmlElement(name);
    parent->LinkEndChild(element);
    return element;
}

// Each call adds another text node instead of extending the last, so callers put a trailing blank
// in the format to keep neighbouring numbers apart.
void text(TiXmlElement* parent, const std::string& value) { parent->LinkEndChild(new TiXmlText(value.c_str())); }

std::string sprint(const char* format, double a, double b, double c)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

std::string sprint(const char* format, int value)
{
    // Room enough for any 32-bit int: "-2147483648" with a blank and the closing zero takes 13
    // characters.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Every id starts with n, so n must be unique in the document. The references form a chain,
// polylist to vertices to position source to float array, and each "#" name must match its id
// exactly.
void addGeometry(TiXmlElement* library, InnerShape& object, const std::string& n)
{
    // Has to come before the face loop, which writes the vertex marks as indices into the position
    // list.
    object.numberVertexMarks();
    const int vertexCount = object.vertices.count;
    TiXmlElement* geometry = child(library, "geometry");
    geometry->SetAttribute("id", n + "-geometry");
    geometry->SetAttribute("name", n + "-geometry");
    TiXmlElement* mesh = child(geometry, "mesh");

    TiXmlElement* source = child(mesh, "source");
    source->SetAttribute("id", n + "-geometry-position");
    TiXmlElement* floats = child(source, "float_array");
    floats->SetAttribute("id", n + "-geometry-position-array");
    // Counts single numbers, while the accessor counts vertices: 8 vertices give 24 here, and 8
    // with stride 3 there.
    floats->SetAttribute("count", 3 * vertexCount);
    for (const Vertex* v : object.vertices)
        text(floats, sprint("%f %f %f ", v->x, v->y, v->z));
    TiXmlElement* technique = child(source, "technique_common");
    TiXmlElement* accessor = child(technique, "accessor");
    accessor->SetAttribute("source", "#" + n + "-geometry-position-array");
    accessor->SetAttribute("count", vertexCount);
    accessor->SetAttribute("stride", 3);
    for (const char* axis : {"X", "Y", "Z"}) {
        TiXmlElement* param = child(accessor, "param");
        param->SetAttribute("name", axis);
        param->SetAttribute("type", "float");
    }

    TiXmlElement* vertices = child(mesh, "vertices");
    vertices->SetAttribute("id", n + "-geometry-vertex");
    TiXmlElement* position = child(vertices, "input");
    position->SetAttribute("semantic", "POSITION");
    position->SetAttribute("source", "#" + n + "-geometry-position");

    TiXmlElement* polylist = child(mesh, "polylist");
    polylist->SetAttribute("count", object.faces.count);
    TiXmlElement* input = child(polylist, "input");
    input->SetAttribute("semantic", "VERTEX");
    input->SetAttribute("source", "#" + n + "-geometry-vertex");
    TiXmlElement* vcount = child(polylist, "vcount");
    TiXmlElement* p = child(polylist, "p");
    // Both lists are filled in one loop because only vcount tells where a face ends in p. A
    // triangle 0 1 2 and a quad 2 1 3 4 give "3 4 " and "0 1 2 2 1 3 4 ".
    for (const Face* face : object.faces) {
        text(vcount, sprint("%i ", face->corners.count));
        // The outer ring only: the list has no way to say "hole".
        for (const FaceCorner& corner : face->corners)
            text(p, sprint("%i ", corner.vertex->mark));
    }
}

} // namespace

namespace {

// The whole tree is built in memory before anything is saved. Without an object manager the
// geometry library and the visual scene stay empty, and the document is still written.
bool writeColladaDocument(const GrowString& path, SceneManagers& managers, GrowString* reason)
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    TiXmlElement* root = child(&document, "COLLADA");
    root->SetAttribute("xmlns", colladaNamespace);
    root->SetAttribute("version", "1.4.1");
    TiXmlElement* library = child(root, "library_geometries");
    // Nothing in this function appends to the list directly: it relies on exportIdentifier to
    // record each id, and the node loop below reads them from here.
    GrowArray<GrowString> ids;
    if (managers.objectManager)
        for (Shape* object : managers.objectManager->objects) {
            // An XML id: letters, digits, "_", "-" and ".", not starting with a digit.
            const GrowString id = exportIdentifier(object->name, "_", ids, "-.");
            addGeometry(library, *object, id.cStr());
        }

    TiXmlElement* scenes = child(root, "library_visual_scenes");
    TiXmlElement* visualScene = child(scenes, "visual_scene");
    // Must match the url of instance_visual_scene. An object named Scene does not clash with it,
    // since object ids carry a suffix such as "-node" or "-geometry".
    visualScene->SetAttribute("id", "Scene");
    visualScene->SetAttribute("name", "Scene");
    for (const GrowString& id : ids) {
        const std::string n = id.cStr();
        TiXmlElement* node = child(visualScene, "node");
        node->SetAttribute("id", n + "-node");
        node->SetAttribute("name", n);
        TiXmlElement* instance = child(node, "instance_geometry");
        instance->SetAttribute("url", "#" + n + "-geometry");
    }
    TiXmlElement* scene = child(root, "scene");
    TiXmlElement* instanceScene = child(scene, "instance_visual_scene");
    instanceScene->SetAttribute("url", "#Scene");

    // SaveFile reports only success or failure, so errno is cleared first; otherwise the message
    // could give the reason of some earlier, unrelated error.
    errno = 0;
    if (!document.SaveFile(path.cStr())) {
        if (reason)
            *reason = writeFailureText(path, errno);
        return false;
    }
    return true;
}

} // namespace

// Exports the manager's whole object list, as there is no selection argument.
bool saveColladaFile(const GrowString& path, SceneManagers& managers, GrowString* reason)
{
    // Written aside and renamed into place like every scene file.
    return writeFileSafely(
        path, [&](const GrowString& temporary, GrowString* why) { return writeColladaDocument(temporary, managers, why); },
        reason);
}
