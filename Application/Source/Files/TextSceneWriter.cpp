// Writing the text scene format: the version, the views' reference images, the materials,
// the shape and texture shape blocks, the displacement blocks, the instances, the lights
// and the groups, each object numbered in the order its block is written.
#include "Files/TextScene.h"

#include "Base/Face.h"
#include "Base/Group.h"
#include "Base/Material.h"
#include "Files/SceneFileStreams.h"
#include "Files/SceneReferences.h"
#include "Files/StreamPrimitives.h"
#include "Managers/Camera.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"
#include "Shapes/SymmetryLinks.h"
#include "Shapes/TextureProxy.h"

#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

// Collects the text in a buffer and hands it to the stream in large pieces; numbers are
// formatted without the locale.
class TextOut {
public:
    // The reserve is twice the 64 KB at which endLine flushes (131072 against 65536 bytes), so the
    // buffer need not grow unless a single line is longer than about 64 KB.
    explicit TextOut(std::ostream& stream) : out(stream) { text.reserve(1 << 17); }
    // Hands over whatever is left when a writer returns early, so the stream must outlive this
    // object.
    ~TextOut() { flush(); }

    TextOut& word(const char* w)
    {
        text += w;
        return *this;
    }
    TextOut& blank()
    {
        text += ' ';
        return *this;
    }
    // The size is checked only here, so a flush caused by a full buffer always ends on a complete
    // line.
    TextOut& endLine()
    {
        text += '\n';
        if (text.size() >= (1u << 16))
            flush();
        return *this;
    }
    TextOut& integer(long long value)
    {
        // The longest long long takes 20 characters with its sign, so the conversion cannot run
        // out of room and its error code is not looked at.
        char buffer[24];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
        text.append(buffer, r.ptr);
        return *this;
    }
    // The value and a blank before it.
    TextOut& number(long long value)
    {
        text += ' ';
        return integer(value);
    }
    // The shortest text that reads back as the same float (nine significant digits at
    // most), so a save and a reopen move nothing; a value the file cannot hold is 0.
    TextOut& real(float value)
    {
        // Infinity and NaN would otherwise come out as the words inf and nan in a field meant for
        // a number.
        if (!std::isfinite(value))
            value = 0.0f;
        char buffer[32];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
        // The reader goes through double; should the shortest text round differently that
        // way, nine digits always come back exactly.
        double back = 0.0;
        // For 0.1f the shortest text is 0.1; read as a double and narrowed, it gives 0.1f again,
        // so it stays. Only when that round trip gives another float is the text replaced by the
        // nine-digit form.
        if (std::from_chars(buffer, r.ptr, back).ec != std::errc() || float(back) != value)
            r = std::to_chars(buffer, buffer + sizeof buffer, double(value), std::chars_format::general, 9);
        text += ' ';
        text.append(buffer, r.ptr);
        return *this;
    }
    TextOut& point(const Point3D& p) { return real(p.x).real(p.y).real(p.z); }
    TextOut& quoted(const GrowString& s)
    {
        // The opening quote brings its own blank, so callers put none before it. A name such as
        // 12" pipe is stored as 12 pipe and reads back without the quote.
        text += " \"";
        // The format has no escapes: a double quote cannot be kept.
        for (const char* c = s.cStr(); *c; c++)
            if (*c != '"')
                text += *c;
        text += '"';
        return *this;
    }
    void flush()
    {
        if (!text.empty())
            out.write(text.data(), std::streamsize(text.size()));
        text.clear();
    }
    // Flushes first, because a failed write shows on the stream only once the text has been handed
    // to it; without that, an error could sit unnoticed behind buffered text.
    bool good()
    {
        flush();
        return bool(out);
    }

private:
    std::ostream& out;
    std::string text;
};

const char* viewNameOf(int kind)
{
    // The position in the table is the view kind, so the order must not change. Kinds 2 and 6
    // share "fro", as does any kind outside 0 to 7, so the file does not tell these apart.
    static const char* const names[] = {"lef", "rig", "fro", "bac", "top", "bot", "fro", "per"};
    return kind >= 0 && kind < 8 ? names[kind] : "fro";
}

// Holds the state of one save and writes the blocks in the order set by write(). It is an
// aggregate filled by position in writeTextScene, so reordering the fields means changing that
// initialiser too.
struct Writer {
    TextOut& out;
    GrowString folder;
    SceneManagers& managers;
    bool selectedOnly;
    // The objects taken so far, in file order. An object's place here is the number other blocks
    // use for it, and numberOf is negative for one that was not taken, so take must come before
    // any lookup.
    WrittenObjects written;

    GrowString storedPath(const GrowString& path) const { return storedScenePath(path, folder); }
    int numberOf(const Shape* shape) const { return written.numberOf(shape); }
    void take(Shape* shape) { written.take(shape); }

    void writeReferenceImages()
    {
        SceneDisplayManager* display = managers.displayManager;
        if (!display)
            return;
        for (Camera* camera : display->cameras) {
            Material* material = camera->referenceMaterial;
            Shape* plane = camera->referencePlane;
            // The line has no counts, so it needs a plane of exactly one face with four corners:
            // twelve coordinates, then eight texture coordinates. A camera with any other plane,
            // or with no material, gets no line.
            if (!material || !plane || plane->vertices.count != 4 || plane->faces.count != 1 ||
                plane->faces[0]->corners.count != 4)
                continue;
            const Face* face = plane->faces[0];
            out.word("-camimg").blank().word(viewNameOf(camera->viewKind)).quoted(storedPath(material->textureFileName));
            for (const FaceCorner& corner : face->corners)
                out.point(*corner.vertex);
            for (const FaceCorner& corner : face->corners)
                out.real(corner.u).real(corner.v);
            out.blank().endLine();
        }
    }

    void writeMaterials()
    {
        // Faces refer to materials by index, so this method must run before any shape is written.
        // The default material is not in the scene's list; with -1 its faces give "-setmat -1"
        // instead of a leftover number.
        Face::defaultMaterial->index = -1;
        SceneObjectManager* scene = managers.objectManager;
        // Every material is written, even when only the selection is saved, so a material's number
        // is always its position in the scene's list.
        for (int i = 0; i < scene->materials.count; i++) {
            Material* m = scene->materials[i];
            m->index = i;
            out.word("-Mat").blank().endLine();
            out.word("-dif").real(m->diffuse[0]).real(m->diffuse[1]).real(m->diffuse[2]).real(m->diffuse[3]).endLine();
            out.word("-amb").real(m->ambient[0]).real(m->ambient[1]).real(m->ambient[2]).real(m->ambient[3]).endLine();
            out.word("-spec").real(m->specular[0]).real(m->specular[1]).real(m->specular[2]).real(m->specular[3]).endLine();
            out.word("-emis").real(m->emission[0]).real(m->emission[1]).real(m->emission[2]).real(m->emission[3]).endLine();
            out.word("-shin").real(m->shininess).endLine();
            out.word("-name").quoted(m->name).endLine();
            // The file name is kept even when the picture did not load, so it is not lost.
            if (m->textureFileName.length() > 0)
                out.word("-tex").quoted(storedPath(m->textureFileName)).endLine();
            out.word("-endMat").endLine();
        }
    }

    static int materialNumber(const Material* material)
    {
        return material ? material->index : -1;
    }

    // Writes the corner count, then for each corner the vertex number, the edge number, u and v. A
    // missing vertex or edge is written as -1. The numbers are right only after the owning shape's
    // renumberElements.
    void writeCorners(const GrowArray<FaceCorner>& corners)
    {
        out.number(corners.count).blank();
        for (const FaceCorner& c : corners) {
            out.integer(c.vertex ? c.vertex->index : -1).blank().integer(c.edge ? c.edge->index : -1);
            out.real(std::isnan(c.u) ? 0.0f : c.u).real(std::isnan(c.v) ? 0.0f : c.v).blank();
        }
    }

    template <class Element, class Test>
    void writeElementList(const char* key, const PointerArray<Element>& list, Test test, bool onlyWhenPartial)
    {
        // The count stands before the numbers, so the list is walked twice. Marked elements 2, 5
        // and 9 give the key followed by 3 2 5 9.
        int marked = 0;
        for (const Element* e : list)
            if (test(e))
                marked++;
        // With onlyWhenPartial, 4 marked out of 6 give a line, but 6 out of 6 give none.
        if (marked == 0 || (onlyWhenPartial && marked == list.count))
            return;
        out.word(key).number(marked);
        for (const Element* e : list)
            if (test(e))
                out.number(e->index);
        out.endLine();
    }

    // Writes one block and also changes the scene: symmetry links are refreshed, elements are
    // renumbered and coordinates that are not finite become 0. Every shape of the file must have
    // been taken before the first call, as a texture shape looks up its source's number.
    void writeShape(Shape* shape)
    {
        const bool proxy = shape->shapeKind() == 4;
        // The -mvrt and -mfac lines name only links that stand.
        keepSymmetryLinksCurrent(*shape);
        // Edges, corners, element lists and partner lines all name elements by index, so the
        // indices must match the list order, which is the order the lines are written in. Any step
        // that alters the lists has to come before this.
        shape->renumberElements();
        out.word(proxy ? "-Texshape" : "-Shape").endLine();
        out.word("-snam").quoted(shape->name).endLine();
        out.word("-shad").number(shape->shadingMode()).endLine();
        out.word("-shadw").number(shape->hasMode(ModeShowWire) ? 1 : 0).endLine();
        for (Vertex* v : shape->vertices) {
            // The file cannot hold these: the scene is repaired in place, so both agree.
            if (!std::isfinite(v->x))
                v->x = 0;
            if (!std::isfinite(v->y))
                v->y = 0;
            if (!std::isfinite(v->z))
                v->z = 0;
            // A texture shape's vertices go through uvToPlanePoint instead of being written as
            // they stand.
            out.word("-vert").point(proxy ? uvToPlanePoint(*v) : Point3D(v->x, v->y, v->z)).endLine();
        }
        for (const Vertex* v : shape->vertices) {
            const Vertex* p = v->partner;
            // The partner must be found in this shape's own list at its own index; one that
            // belongs elsewhere fails the test and is left out. Vertices 3 and 7 that point at
            // each other give two lines, 3 7 and 7 3.
            if (p && p->index >= 0 && p->index < shape->vertices.count && shape->vertices[p->index] == p)
                out.word("-mvrt").number(v->index).number(p->index).endLine();
        }
        for (const Edge* e : shape->edges)
            out.word("-edge").number(e->end1->index).number(e->end2->index).endLine();
        writeElementList("-creas", shape->edges, [](const Edge* e) { return e->isCreased(); }, false);
        writeElementList("-tseam", shape->edges, [](const Edge* e) { return e->isSeam(); }, false);
        // Starts empty for each shape, so no block relies on the material of the one before it.
        // Faces with materials 2, 2 and 5 get "-setmat 2" before the first and "-setmat 5" before
        // the third, and nothing before the second.
        const Material* lastMaterial = nullptr;
        for (int i = 0; i < shape->faces.count; i++) {
            const Face* f = shape->faces[i];
            if ((i == 0 && f->material) || (f->material && f->material != lastMaterial)) {
                out.word("-setmat").number(materialNumber(f->material)).endLine();
                lastMaterial = f->material;
            }
            out.word("-face");
            writeCorners(f->corners);
            out.endLine();
            // Neither -fhid nor -hole carries a face number; only their place after the -face line
            // ties them to it, so nothing may be written in between that starts another face.
            if (f->isHidden())
                out.word("-fhid").endLine();
            for (const Face& hole : f->holes) {
                if (hole.corners.count == 0)
                    continue;
                out.word("-hole");
                writeCorners(hole.corners);
                out.endLine();
            }
        }
        // Kept apart from the loop above so that both faces of a pair already have their -face
        // lines when a -mfac line names them.
        for (const Face* f : shape->faces) {
            const Face* p = f->partner;
            if (p && p->index >= 0 && p->index < shape->faces.count && shape->faces[p->index] == p)
                out.word("-mfac").number(f->index).number(p->index).endLine();
        }
        writeElementList("-psubf", shape->faces, [](const Face* f) { return f->hasSubdivisionMark(); }, true);
        writeElementList("-psube", shape->edges, [](const Edge* e) { return e->hasSubdivisionMark(); }, true);
        if (proxy)
            writeProxyLinks(static_cast<TextureProxy*>(shape));
        out.word("-axis").point(shape->pivot()).point(shape->axisX()).point(shape->axisY()).point(shape->axisZ()).endLine();
        const MirrorPlane& plane = shape->mirrorPlane();
        out.word("-mirp").point(plane.point).point(plane.normal).blank().endLine();
        // From here to the end of the block a line appears only when its state applies. Note that
        // -shidtex works the other way round from the mode: it is written when textures are not
        // shown.
        if (shape->isHidden())
            out.word("-shid").endLine();
        if (shape->hasMode(ModeLocked))
            out.word("-shlok").endLine();
        if (!shape->hasMode(ModeShowTextures))
            out.word("-shidtex").endLine();
        if (shape->hasMode(ModeShowNormals))
            out.word("-snorm").endLine();
        if (shape->displayLevel() > 0)
            out.word("-subl").number(shape->displayLevel()).endLine();
        if (shape->isSymmetryOn())
            out.word("-smir").endLine();
        if (shape->instanceMirror)
            out.word("-simir").number(shape->instanceMirrorAxis).endLine();
        out.word("-endShape").endLine();
    }

    void writeProxyLinks(TextureProxy* proxy)
    {
        // A source that is not in the file, for example because it has no elements, leaves the
        // texture shape written without any link.
        const int source = numberOf(proxy->source);
        if (source < 0)
            return;
        out.word("-texp").number(source).endLine();
        // The texture shape's block may come before its source's, whose indices could then be out
        // of date. The texture shape itself was renumbered in writeShape.
        proxy->source->renumberElements();
        for (const FacePair& pair : proxy->facePairs) {
            const Face* s = pair.sourceFace;
            const Face* p = pair.proxyFace;
            // Both faces must sit in their own shape's list at their own index. The line then
            // names the texture shape's face first: its face 4 paired with source face 9 gives
            // "-texf 4 9".
            if (!s || !p || s->index < 0 || s->index >= proxy->source->faces.count || proxy->source->faces[s->index] != s ||
                p->index < 0 || p->index >= proxy->faces.count || proxy->faces[p->index] != p)
                continue;
            out.word("-texf").number(p->index).number(s->index).endLine();
        }
    }

    void writeDisplacement(Shape* shape)
    {
        out.word("-Disp").number(numberOf(shape));
        // The levels are brought up to date before they are collected, so the vertex positions
        // counted below belong to the current meshes.
        shape->rebuildLevelsIfDirty();
        GrowArray<InnerShape*> meshes;
        shape->collectLevelMeshes(meshes);
        // Entry 0 of the collected meshes is passed over, so the level numbers in the file start
        // at 1.
        for (int level = 1; level < meshes.count; level++) {
            const PointerArray<Vertex>& vs = meshes[level]->vertices;
            int n = 0;
            // This test and the one that skips entries below are exact opposites. They must change
            // together, or the count on the -disl line would no longer match the entries after it.
            for (const Vertex* v : vs)
                if (v->displacement && (v->displacement->x != 0 || v->displacement->y != 0 || v->displacement->z != 0))
                    n++;
            // Each level first ends the line before it, whether that is the -Disp line or the
            // previous level. A level with no moved vertex is still written, with a count of 0.
            out.endLine().word("-disl").number(level).number(n).blank();
            for (int i = 0; i < vs.count; i++) {
                const FloatTriple* d = vs[i]->displacement;
                if (!d || (d->x == 0 && d->y == 0 && d->z == 0))
                    continue;
                // Only moved vertices are listed, so each entry starts with the vertex's position
                // in the level's list. A move of 0.5 in z at vertex 12 is written as 12 0 0 0.5.
                out.integer(i).real(d->x).real(d->y).real(d->z).blank();
            }
        }
        out.endLine().word("-endDisp").endLine();
    }

    void writeInstance(ShapeInstance* instance)
    {
        out.word("-Inst").endLine();
        out.word("-snam").quoted(instance->name).endLine();
        if (instance->isHidden())
            out.word("-ihid").endLine();
        if (!instance->hasMode(ModeShowTextures))
            out.word("-ihidtex").endLine();
        if (instance->hasMode(ModeShowNormals))
            out.word("-inorm").endLine();
        out.word("-snum").number(numberOf(instance->master)).endLine();
        out.word("-mtx");
        for (float value : instance->scaleMatrix)
            out.real(value);
        out.endLine();
        out.word("-axis").point(instance->pivot()).point(instance->axisX()).point(instance->axisY())
            .point(instance->axisZ()).endLine();
        out.word("-sca").number(instance->isScaled() ? 1 : 0).endLine();
        // The value is inverted: 0 means mirrored and 1 means not mirrored.
        out.word("-rev").number(instance->isMirrored() ? 0 : 1).endLine();
        out.word("-endInst").endLine();
    }

    void writeLight(Light* light)
    {
        out.word("-Light").endLine();
        out.word("-snam").quoted(light->name).endLine();
        // The enum's numeric value goes into the file, so renumbering the light types would change
        // what existing files mean.
        out.word("-ltyp").number(int(light->type)).endLine();
        out.word("-lpos").point(light->pivot()).endLine();
        out.word("-ldir").point(light->target).endLine();
        const float* colours[3] = {light->diffuse, light->ambient, light->specular};
        const char* keys[3] = {"-ldif", "-lamb", "-lspec"};
        for (int k = 0; k < 3; k++)
            out.word(keys[k]).real(colours[k][0]).real(colours[k][1]).real(colours[k][2]).real(colours[k][3]).endLine();
        out.word("-sptex").real(light->spotExponent).endLine();
        out.word("-sptcut").real(light->spotCutoff).endLine();
        out.word("-catt").real(light->constantAttenuation).endLine();
        out.word("-latt").real(light->linearAttenuation).endLine();
        out.word("-qatt").real(light->quadraticAttenuation).endLine();
        out.word("-endLight").endLine();
    }

    template <class Element>
    void writeMembersOf(const std::unordered_set<const Geometry*>& members, int object, const PointerArray<Element>& list)
    {
        // The position in the list serves as the element's number, matching the order of its line
        // in the shape block. Element 17 of object 2 gives "-mem 2 17".
        for (int i = 0; i < list.count; i++)
            if (members.count(list[i]))
                out.word("-mem").number(object).number(i).endLine();
    }

    void writeGroup(const Group* group)
    {
        static const char* const starts[] = {"-Vgrp", "-Egrp", "-Fgrp", "-Sgrp"};
        const int type = group->groupType();
        // A group of any other type has no start key and leaves just the end line.
        if (type < 0 || type > 3) {
            out.word("-endGrp").endLine();
            return;
        }
        out.word(starts[type]).endLine();
        out.word("-name").quoted(group->name).endLine();
        if (type == GroupObjects) {
            for (const Geometry* member : group->members) {
                // The casts hold only if a group of objects contains nothing but shapes. Members
                // that were not written, such as unselected ones in a selection save, have no
                // number and are dropped.
                const int n = numberOf(static_cast<const Shape*>(static_cast<const InnerShape*>(member)));
                if (n >= 0)
                    out.word("-mem").number(n).endLine();
            }
        } else {
            // The set is built once per group and every element of the written objects is looked
            // up in it. Members therefore come out in file order, not in the group's order, and
            // those of objects not in the file drop out by themselves.
            const std::unordered_set<const Geometry*> members(group->members.begin(), group->members.end());
            for (int n = 0; n < written.list().count; n++) {
                Shape* object = written.list()[n];
                if (type == GroupVertices)
                    writeMembersOf(members, n, object->vertices);
                else if (type == GroupEdges)
                    writeMembersOf(members, n, object->edges);
                else
                    writeMembersOf(members, n, object->faces);
            }
        }
        out.word("-endGrp").endLine();
    }

    // Used for instances and lights only; a texture shape follows its source's selection, so
    // shapes are tested separately in write().
    bool passes(const Shape* shape) const { return !selectedOnly || shape->isSelected(); }

    bool write()
    {
        SceneObjectManager* scene = managers.objectManager;
        if (!scene)
            return false;
        out.word("-Version 1.0").endLine();
        writeReferenceImages();
        writeMaterials();
        if (!out.good())
            return false;
        const GrowArray<Shape*> all = scene->collectAllShapes(true, true);
        GrowArray<Shape*> shapes;
        for (Shape* shape : all) {
            const int kind = shape->shapeKind();
            if (kind != 1 && kind != 4)
                continue;
            // A texture shape goes with its source; shapes without elements are not written
            // (the reader would drop them and shift the numbers after them).
            const Shape* selectionOwner = kind == 4 ? static_cast<TextureProxy*>(shape)->source : shape;
            if (selectedOnly && (!selectionOwner || !selectionOwner->isSelected()))
                continue;
            if (shape->vertices.count == 0 && shape->edges.count == 0 && shape->faces.count == 0)
                continue;
            // Numbers are handed out for all shapes before the first block is written, so a
            // texture shape can name a source that comes later in the list.
            take(shape);
            shapes.append(shape);
        }
        for (Shape* shape : shapes) {
            writeShape(shape);
            if (!out.good())
                return false;
        }
        // Displacement blocks name their shape by number and follow all the shape blocks. Taking
        // nothing here keeps the numbering unbroken: after shapes 0 to 2, the first instance is 3.
        for (Shape* shape : shapes)
            if (shape->shapeKind() == 1 && shape->hasDisplacement()) {
                writeDisplacement(shape);
                if (!out.good())
                    return false;
            }
        for (Shape* shape : all)
            if (shape->shapeKind() == 2 && passes(shape)) {
                ShapeInstance* instance = static_cast<ShapeInstance*>(shape);
                // An instance whose master is not in the file could not be read back.
                if (numberOf(instance->master) < 0)
                    continue;
                // Taken only after the master check, so a skipped instance uses up no number and
                // those after it still match their blocks.
                take(shape);
                writeInstance(instance);
            }
        for (Shape* shape : all)
            if (shape->shapeKind() == 3 && passes(shape)) {
                take(shape);
                writeLight(static_cast<Light*>(shape));
            }
        if (!out.good())
            return false;
        // Groups come last because their members are looked up among the written objects, which
        // must be complete by now. All groups are written, even in a selection save, where some
        // may end up without members.
        for (const Group* group : scene->groups)
            writeGroup(group);
        return out.good();
    }
};

} // namespace

bool writeTextScene(std::ostream& out, const GrowString& folder, SceneManagers& managers, bool selectedOnly)
{
    TextOut text(out);
    // The writer keeps a reference to text, so text must be declared first. On success the final
    // good() has already flushed it, so the result covers all the text and the destructor has
    // nothing left to write.
    Writer writer{text, folder, managers, selectedOnly, {}};
    return writer.write();
}

bool saveTextScene(const GrowString& path, SceneManagers& managers, bool selectedOnly, GrowString* reason)
{
    // The folder passed on for the stored paths is the one writeSceneStream supplies; a false
    // result from the writer is returned to it as the failure of the save.
    return writeSceneStream(path, reason, [&](std::ostream& out, const GrowString& folder) {
        return writeTextScene(out, folder, managers, selectedOnly);
    });
}
