// Writing the binary scene format: HEAD, the materials, the shapes, instances, lights and
// UV layouts (each object numbered in writing order), the groups and the reference images
// of the orthographic views. The chunks go to the stream in blocks as they are built (a
// large mesh never sits whole in memory); the stream is checked after every chunk.
#include "Files/BinaryScene.h"

#include "Base/Face.h"
#include "Base/Group.h"
#include "Base/Material.h"
#include "Files/BinaryObjectChunks.h"
#include "Files/SceneFileStreams.h"
#include "Files/SceneReferences.h"
#include "Managers/Camera.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"
#include "Shapes/TextureProxy.h"


namespace {

// Puts the object manager back in the space it was found in, however the writer ends.
class SpaceKeeper {
public:
    // The space is read at construction, so the keeper has to be made before the first setSpace
    // call. The destructor uses the pointer again, so the manager must outlive the keeper.
    explicit SpaceKeeper(SceneObjectManager* scene) : scene(scene), space(scene->space()) {}
    ~SpaceKeeper() { scene->setSpace(space); }
    // A copy would set the space a second time when it went out of scope, so copying is ruled out.
    SpaceKeeper(const SpaceKeeper&) = delete;
    SpaceKeeper& operator=(const SpaceKeeper&) = delete;

private:
    SceneObjectManager* scene;
    int space;
};

// One Writer serves one file, since its object numbers start empty and are not reset. The steps
// share chunk and numbers: writeObjects fills numbers, and writeGroups looks members up in it.
struct Writer {
    Writer(std::ostream& out, const GrowString& folder, SceneManagers& managers, bool selectedOnly)
        : folder(folder), managers(managers), selectedOnly(selectedOnly), chunk(out)
    {
    }

    GrowString folder;
    SceneManagers& managers;
    bool selectedOnly;
    ChunkWriter chunk;
    // An object's number is its position in list(), which markWrittenElements and locate rely on.
    // A negative result from numberOf means that the object was not written.
    WrittenObjects numbers;

    GrowString storedPath(const GrowString& path) const { return storedScenePath(path, folder); }
    int numberOf(const Shape* shape) const { return numbers.numberOf(shape); }

    // Hands the chunk built so far to the stream; false when the stream failed.
    bool flush() { return chunk.drain(); }

    void writeHead()
    {
        // begin returns the position that the matching end needs. Chunks nest, so an inner one
        // must be ended before the one around it.
        const size_t at = chunk.begin("HEAD");
        chunk.u32(binarySceneVersion);
        chunk.end(at);
    }

    void writeColour(const float* rgba)
    {
        for (int i = 0; i < 4; i++)
            chunk.f32(rgba[i]);
    }

    // Sets every material's index to its list position, which is also the order of the MATR
    // chunks. All materials are written even when selectedOnly is set, so the indices have no
    // gaps.
    bool writeMaterials(SceneObjectManager* scene)
    {
        // -1 lies outside the list positions, so the default material cannot be taken for a
        // written one. It is set before the loop, so a default material that is also in the list
        // ends up with its position.
        Face::defaultMaterial->index = -1;
        for (int i = 0; i < scene->materials.count; i++) {
            Material* m = scene->materials[i];
            m->index = i;
            const size_t at = chunk.begin("MATR");
            writeColour(m->diffuse);
            writeColour(m->ambient);
            writeColour(m->specular);
            writeColour(m->emission);
            // The format keeps a whole number: the fraction is dropped.
            chunk.i32(int32_t(m->shininess));
            chunk.countedString(m->name);
            // Kept even when the picture did not load, so that the reference is not lost.
            chunk.countedString(m->textureFileName.length() > 0 ? storedPath(m->textureFileName) : GrowString(""));
            chunk.end(at);
            if (!flush())
                return false;
        }
        return true;
    }

    // UV layouts do not go through this test; writeObjects judges them by the selection of their
    // source.
    bool passes(const Shape* shape) const { return !selectedOnly || shape->isSelected(); }

    // Numbers run on through four passes: kind 1, kind 2, kind 3, then kind 4. Two shapes, one
    // instance and one light, for example, get 0, 1, 2 and 3, and the first UV layout gets 4.
    bool writeObjects(SceneObjectManager* scene)
    {
        // The first three passes collect in space 0 and the last in space 1. No return here
        // restores the space, because the keeper in write() does it.
        scene->setSpace(0);
        const GrowArray<Shape*> all = scene->collectAllShapes(true, true);
        for (Shape* shape : all)
            if (shape->shapeKind() == 1 && passes(shape)) {
                numbers.take(shape);
                writeShapeChunk(chunk, shape, numbers);
                if (!flush())
                    return false;
            }
        // A separate pass, because an instance may stand before its master in the list; in a
        // single pass the master would have no number yet and the instance would be dropped. With
        // selectedOnly, a selected instance of an unselected master is left out.
        for (Shape* shape : all)
            if (shape->shapeKind() == 2 && passes(shape)) {
                ShapeInstance* instance = static_cast<ShapeInstance*>(shape);
                // An instance whose master is not in the file could not be read back.
                if (numberOf(instance->master) < 0)
                    continue;
                // Taken only after the master test, so a skipped instance uses up no number.
                numbers.take(shape);
                writeInstanceChunk(chunk, instance, numbers);
                if (!flush())
                    return false;
            }
        for (Shape* shape : scene->collectShapesOfKind(3, true, true))
            if (passes(shape)) {
                numbers.take(shape);
                writeLight(static_cast<Light*>(shape));
                if (!flush())
                    return false;
            }
        scene->setSpace(1);
        for (Shape* shape : scene->collectObjects(true, true)) {
            // The kind is tested first because the static_cast below checks nothing.
            if (shape->shapeKind() != 4)
                continue;
            // The source may be null. Such a layout is left out when selectedOnly is set and
            // written otherwise.
            const Shape* source = static_cast<TextureProxy*>(shape)->source;
            if (selectedOnly && (!source || !source->isSelected()))
                continue;
            numbers.take(shape);
            writeShapeChunk(chunk, shape, numbers);
            if (!flush())
                return false;
        }
        return true;
    }

    // LNFO holds one integer and 23 floats (position 3, target 3, colours 12, spot and attenuation
    // 5), 96 bytes in a fixed order. Moving or adding a field changes the layout a reader has to
    // expect.
    void writeLight(Light* light)
    {
        const size_t chunkAt = chunk.begin("LGHT");
        size_t at = chunk.begin("LNFO");
        chunk.i32(int32_t(light->type));
        const Point3D& position = light->pivot();
        chunk.f32(position.x);
        chunk.f32(position.y);
        chunk.f32(position.z);
        chunk.f32(light->target.x);
        chunk.f32(light->target.y);
        chunk.f32(light->target.z);
        writeColour(light->diffuse);
        writeColour(light->ambient);
        writeColour(light->specular);
        chunk.f32(light->spotExponent);
        chunk.f32(light->spotCutoff);
        chunk.f32(light->constantAttenuation);
        chunk.f32(light->linearAttenuation);
        chunk.f32(light->quadraticAttenuation);
        chunk.end(at);
        // The variable is reused for the second inner chunk; chunkAt stays open until both are
        // ended, as LGHT encloses them.
        at = chunk.begin("SNAM");
        chunk.string16(light->name);
        chunk.end(at);
        chunk.end(chunkAt);
    }

    // Every element of every written object carries its object's number in its mark and
    // its list position in its index, so that a member finds its pair in constant time.
    void markWrittenElements()
    {
        const GrowArray<Shape*>& written = numbers.list();
        for (int n = 0; n < written.count; n++) {
            Shape* object = written[n];
            // Makes each element's index its list position, which locate compares against. Marks
            // and indices must then stay untouched until the last group is written.
            object->renumberElements();
            for (Vertex* v : object->vertices)
                v->mark = n;
            for (Edge* e : object->edges)
                e->mark = n;
            for (Face* f : object->faces)
                f->mark = n;
        }
    }

    // The (object number, index) of an element of a written object; false for any other.
    template <class Element>
    bool locate(const Geometry* member, int geometryType, PointerArray<Element> Shape::*list, int& object, int& index)
    {
        // The type has to be checked before the cast, or mark and index would be read from the
        // wrong class.
        if (member->geometryType() != geometryType)
            return false;
        const Element* element = static_cast<const Element*>(member);
        object = element->mark;
        index = element->index;
        // An element of an unwritten object keeps whatever mark it had, so the mark is only a hint
        // and is checked against the range first.
        if (object < 0 || object >= numbers.list().count)
            return false;
        const PointerArray<Element>& elements = numbers.list()[object]->*list;
        // The pointer comparison decides. A leftover mark 2 and index 5 may both be in range, but
        // element 5 of object 2 is then another element and the result is false. The outputs are
        // set even then, so callers must ignore them on false.
        return index >= 0 && index < elements.count && elements[index] == element;
    }

    // Any type but vertices and edges is treated as faces, so object groups must be handled by the
    // caller.
    bool locateMember(const Geometry* member, int type, int& object, int& index)
    {
        if (type == GroupVertices)
            return locate<Vertex>(member, GeometryVertex, &Shape::vertices, object, index);
        if (type == GroupEdges)
            return locate<Edge>(member, GeometryEdge, &Shape::edges, object, index);
        return locate<Face>(member, GeometryFace, &Shape::faces, object, index);
    }

    void writeGroup(const Group* group)
    {
        // Indexed by the group type, so the order of the tags must follow that of the group
        // constants.
        static const char* const tags[] = {"VGRP", "EGRP", "FGRP", "SGRP"};
        const int type = group->groupType();
        if (type < GroupVertices || type > GroupObjects)
            return;
        const size_t at = chunk.begin(tags[type]);
        // Members of objects that are not in the file are left out.
        for (const Geometry* member : group->members) {
            // An object group stores one number per member, the others a pair: vertex 7 of object
            // 2 is written as 2, 7.
            if (type == GroupObjects) {
                if (member->geometryType() != GeometryInnerShape)
                    continue;
                const int n = numberOf(static_cast<const Shape*>(static_cast<const InnerShape*>(member)));
                if (n >= 0)
                    chunk.i32(n);
                continue;
            }
            int object = 0, index = 0;
            if (locateMember(member, type, object, index)) {
                chunk.i32(object);
                chunk.i32(index);
            }
        }
        chunk.end(at);
        // The name follows the closed chunk instead of lying inside it, so the member list holds
        // numbers only. A group that lost all its members still gets an empty chunk and its name.
        chunk.countedString(group->name);
    }

    bool writeGroups(SceneObjectManager* scene)
    {
        if (scene->groups.count == 0)
            return true;
        // Must run after writeObjects, because it walks the list of written objects. Without
        // groups the elements are not renumbered at all.
        markWrittenElements();
        const size_t at = chunk.begin("GRPS");
        for (const Group* group : scene->groups)
            writeGroup(group);
        chunk.end(at);
        return flush();
    }

    bool writeReferenceImages()
    {
        SceneDisplayManager* display = managers.displayManager;
        if (!display)
            return true;
        for (Camera* camera : display->cameras) {
            const Material* material = camera->referenceMaterial;
            const Shape* plane = camera->referencePlane;
            // These tests protect the accesses below and fix the size: each image has exactly four
            // corners, so 12 position floats and 8 texture floats. selectedOnly plays no part
            // here.
            if (!material || !plane || !camera->isFixedOrtho() || plane->vertices.count != 4 ||
                plane->faces.count != 1 || plane->faces[0]->corners.count != 4)
                continue;
            const Face* face = plane->faces[0];
            const size_t at = chunk.begin("CIMG");
            chunk.i32(camera->viewKind);
            chunk.countedString(storedPath(material->textureFileName));
            for (const FaceCorner& c : face->corners) {
                chunk.f32(c.vertex->x);
                chunk.f32(c.vertex->y);
                chunk.f32(c.vertex->z);
            }
            // Same corner order as the loop above, so the n-th texture pair belongs to the n-th
            // position.
            for (const FaceCorner& c : face->corners) {
                chunk.f32(c.u);
                chunk.f32(c.v);
            }
            chunk.end(at);
        }
        return flush();
    }

    bool write()
    {
        SceneObjectManager* scene = managers.objectManager;
        if (!scene)
            return false;
        SpaceKeeper keeper(scene);
        writeHead();
        // The chain stops at the first failure, and its order matters: materials get their indices
        // before the objects, and objects their numbers before the groups.
        return flush() && writeMaterials(scene) && writeObjects(scene) && writeGroups(scene) && writeReferenceImages();
    }
};

} // namespace

// On false the stream may already hold the chunks sent before the failure.
bool writeBinaryScene(std::ostream& out, const GrowString& folder, SceneManagers& managers, bool selectedOnly)
{
    Writer writer(out, folder, managers, selectedOnly);
    return writer.write();
}

bool saveBinaryScene(const GrowString& path, SceneManagers& managers, bool selectedOnly, GrowString* reason)
{
    return writeSceneStream(path, reason, [&](std::ostream& out, const GrowString& folder) {
        return writeBinaryScene(out, folder, managers, selectedOnly);
    });
}
