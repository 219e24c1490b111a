// Reading the text scene format into staged additions. The reader walks the words of the
// file; each block reads its keys until its end keyword. A value that is no number, or
// the end of the file inside a block, stops the reading: every block open then is
// finished with what it has, and the read counts as partial. References to objects,
// materials or elements not read before them are ignored. Nothing is sized from a count
// in the file: lists grow only as their entries are read.
#include "Files/TextScene.h"

#include "Base/BulkElements.h"
#include "Base/Face.h"
#include "Base/FormatString.h"
#include "Base/Group.h"
#include "Base/Material.h"
#include "Base/PathHelpers.h"
#include "Files/SceneFileDispatch.h"
#include "Files/SceneFileStreams.h"
#include "Files/SceneReferences.h"
#include "Files/StreamPrimitives.h"
#include "Files/UsableRing.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "Shapes/Light.h"
#include "Shapes/FaceBudget.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"
#include "Shapes/TextureProxy.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// The "C" locale for number parsing, whatever the process's locale is.
locale_t cLocale()
{
    // Made on the first call and kept for the life of the process. In a locale with a decimal
    // comma, plain strtod would stop at the point in "1.5" and the word would be refused.
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

// Splits the stream into words and holds one at a time, so text() and is() speak of the last word
// read. Two flags tell the ways of stopping apart: ended for input that ran out, failed for a word
// that is not the number asked for. Either one makes every later read give false, which lets the
// block readers unwind without checks of their own.
class Words {
public:
    explicit Words(std::istream& stream) : in(stream), buffer(stream.rdbuf()) {}

    // The next word; false at the end of the input or once the reading failed. A word
    // longer than textSceneMaxWord is skipped whole.
    bool next()
    {
        for (;;) {
            if (failed || ended || !buffer)
                return false;
            // sgetc and snextc look at a character without taking it, so the blank that ends a
            // word stays unread and quoted() goes on from exactly there.
            int c = buffer->sgetc();
            while (c != EOF && isBlank(c))
                c = buffer->snextc();
            if (c == EOF) {
                ended = true;
                return false;
            }
            length = 0;
            bool tooLong = false;
            while (c != EOF && !isBlank(c)) {
                // The characters of an overlong word are still consumed, only not stored. At most
                // 2047 are kept, which leaves the last place in the array for the terminating
                // zero.
                if (length < textSceneMaxWord)
                    word[length++] = char(c);
                else
                    tooLong = true;
                c = buffer->snextc();
            }
            word[length] = 0;
            if (!tooLong)
                return true;
        }
    }
    bool is(const char* keyword) const { return std::strcmp(word, keyword) == 0; }
    const char* text() const { return word; }

    // The whole word has to be an integer in the 32-bit range: "12" is taken, while "12a", "3.0"
    // and "3000000000" fail the reading. On failure value keeps what it had.
    bool readInt(int& value)
    {
        if (!next())
            return fail();
        // strtoll_l sets errno on overflow but does not clear it on success, so an old ERANGE
        // would refuse a good number.
        errno = 0;
        char* end = nullptr;
        const long long v = strtoll_l(word, &end, 10, cLocale());
        if (end == word || *end != 0 || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
            return fail();
        value = int(v);
        return true;
    }
    // Infinities, NaN and numbers beyond the float range read as 0 and are counted.
    bool readFloat(float& value)
    {
        double v = 0.0;
        if (!readRawFloat(v))
            return false;
        value = finiteOrCounted(v);
        return true;
    }
    float finiteOrCounted(double v)
    {
        // The test comes after narrowing: 1e39 is finite as a double but infinite as a float, so
        // it becomes 0 and is counted.
        const float f = float(v);
        if (std::isfinite(f))
            return f;
        nonFinite++;
        return 0.0f;
    }
    // Reads a raw value; the caller decides what a NaN means.
    bool readRawFloat(double& value)
    {
        if (!next())
            return fail();
        char* end = nullptr;
        // Words such as "nan" and "inf" are accepted here, and an overflow gives infinity, so
        // callers pass the result on to finiteOrCounted or test it themselves.
        value = strtod_l(word, &end, cLocale());
        if (end == word || *end != 0)
            return fail();
        return true;
    }
    bool readFloats(float* values, int n)
    {
        // A failure part way leaves the earlier values already written, which is why callers use
        // the array only when the result is true.
        for (int i = 0; i < n; i++)
            if (!readFloat(values[i]))
                return false;
        return true;
    }
    bool readPoint(Point3D& p)
    {
        float v[3];
        if (!readFloats(v, 3))
            return false;
        p.set(v[0], v[1], v[2]);
        return true;
    }
    GrowString quoted()
    {
        if (failed || ended)
            return GrowString("");
        GrowString s = readQuotedString(in);
        // Looks ahead without consuming. When the text ran to the end of the input, the flag is
        // set at once and later reads stop.
        if (buffer->sgetc() == EOF)
            ended = true;
        return s;
    }
    bool good() const { return !failed && !ended; }
    bool hasFailed() const { return failed; }
    int nonFinite = 0; // numbers read as 0 (or a NaN matrix as the identity)

private:
    static bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
    bool fail()
    {
        // Input that ran out is not damage: failed stays false then, and nextKey records the cut
        // instead. The result is false so that a reader can return it directly.
        if (!ended)
            failed = true;
        return false;
    }
    std::istream& in;
    std::streambuf* buffer;
    bool failed = false;
    bool ended = false;
    int length = 0;
    char word[textSceneMaxWord + 1] = {};
};

// Unit axes from a file's Y and Z: Y normalised, X = Y x Z, Z = X x Y; false (nothing
// set) when they do not span a frame.
bool axesFromFile(const Point3D& yIn, const Point3D& zIn, Point3D& x, Point3D& y, Point3D& z)
{
    // The given Z only fixes the plane, so it need not be at right angles to Y: Y (0, 2, 0) with Z
    // (0, 1, 1) gives X (1, 0, 0), Y (0, 1, 0) and Z (0, 0, 1). Use the three results only when
    // the return value is true.
    y = Point3D::normalized(yIn);
    x = Point3D::normalized(Point3D::cross(y, zIn));
    z = Point3D::normalized(Point3D::cross(x, y));
    auto zero = [](const Point3D& p) { return p.x == 0 && p.y == 0 && p.z == 0; };
    return !zero(x) && !zero(y) && !zero(z);
}

// Holds what outlives a single block. Numbers in the file are positions in out.objects and
// out.materials, so the order of appending decides what later references find. currentMaterial
// also carries on from one shape to the next until another -setmat comes.
struct Reader {
    Words words;
    GrowString folder;
    SceneManagers& managers;
    SceneAdditions& out;
    SceneReadResult result;
    Material* currentMaterial;
    bool sawKeyword = false;
    bool cutShort = false; // the input ended inside a block

    Reader(std::istream& in, const GrowString& sceneFolder, SceneManagers& m, SceneAdditions& additions)
        : words(in), folder(sceneFolder), managers(m), out(additions), currentMaterial(Face::defaultMaterial)
    {
    }

    // The next key of a block; false when the block ends (its end keyword, or the input
    // ran out or failed).
    bool nextKey(const char* endKeyword)
    {
        if (!words.next()) {
            // A failed number is reported as damage by read(); only a plain end of input is noted
            // here. Both give false, so the block's loop ends the same way as at its end keyword.
            if (!words.hasFailed())
                cutShort = true;
            return false;
        }
        return !words.is(endKeyword);
    }

    GrowString resolvedPath(const GrowString& stored) const
    {
        return findExistingFile(stored, folder);
    }

    // Gives null for a negative number and for one not read yet. The list also holds lights and
    // instances, so callers that need a real shape test shapeKind() as well.
    Shape* objectNumbered(int n) const { return n >= 0 && n < out.objects.count ? out.objects[n] : nullptr; }

    // ---- Materials ----
    void readMaterial()
    {
        Material* m = new Material();
        // Appended before its keys are read, so a block that is cut off still keeps its material
        // and its number. Each key changes the material only when all of its values were read.
        out.materials.append(m);
        float v[4];
        while (nextKey("-endMat")) {
            if (words.is("-dif")) {
                if (words.readFloats(v, 4))
                    m->setDiffuseRGBA(v[0], v[1], v[2], v[3]);
            } else if (words.is("-amb")) {
                if (words.readFloats(v, 4))
                    m->setAmbientRGBA(v[0], v[1], v[2], v[3]);
            } else if (words.is("-spec")) {
                if (words.readFloats(v, 4))
                    m->setSpecularRGBA(v[0], v[1], v[2], v[3]);
            } else if (words.is("-emis")) {
                if (words.readFloats(v, 4))
                    m->setEmissionRGBA(v[0], v[1], v[2], v[3]);
            } else if (words.is("-shin")) {
                if (words.readFloats(v, 1))
                    m->setShininess(v[0]);
            } else if (words.is("-name")) {
                m->name = words.quoted();
            } else if (words.is("-tex")) {
                result.addNote(loadStoredTexture(m, words.quoted(), folder));
            }
        }
    }

    // ---- Shapes ----
    // The corners of the face being read (reused from face to face).
    GrowArray<FaceCorner> cornerScratch;
    // Lives for one shape block. Keys that need the finished mesh, such as the subdivision level
    // and the two mirror settings, are only noted here, and finishShape applies them.
    struct ShapeState {
        // A large shape's elements come from their pools a batch at a time.
        PoolBatch<Vertex> vertexBatch{Vertex::vertexPool};
        PoolBatch<ProxyVertex> proxyVertexBatch{ProxyVertex::proxyVertexPool};
        PoolBatch<Edge> edgeBatch{Edge::edgePool};
        PoolBatch<Face> faceBatch{Face::facePool};
        Shape* shape = nullptr;
        TextureProxy* proxy = nullptr;
        // The face that -fhid and -hole refer to, as those keys carry no face number.
        Face* lastFace = nullptr;
        int level = 0;
        // Set once -psubf or -psube has been seen; finishShape then leaves the uniform level
        // alone.
        bool partialMarks = false;
        // -1 stands for no instance mirror; the file may give 0 to 5.
        int instanceMirrorAxis = -1;
        bool symmetry = false;
    };

    // Reads n corners; those whose vertex or edge number is out of range are left out.
    void readCorners(Shape* shape, GrowArray<FaceCorner>& ring)
    {
        int n = 0;
        if (!words.readInt(n))
            return;
        // Room for a usual ring at once (a face's ring would otherwise grow twice); a
        // larger count in the file is not trusted for more.
        const int usual = n < 8 ? n : 8;
        if (n > 0 && ring.count == 0 && ring.room() < usual)
            ring.reserveExactly(usual);
        // The count only bounds the loop. A huge one ends at the first value that cannot be read,
        // and a negative one reads nothing.
        for (int i = 0; i < n; i++) {
            int vertex = 0, edge = 0;
            float u = 0, v = 0;
            if (!words.readInt(vertex) || !words.readInt(edge) || !words.readFloat(u) || !words.readFloat(v))
                return;
            // All four values of the corner have been consumed by now, so skipping it leaves the
            // next corner in step. Vertices and edges are looked up in the lists read so far, so
            // they have to come before the faces that use them.
            if (vertex < 0 || vertex >= shape->vertices.count || edge < 0 || edge >= shape->edges.count)
                continue;
            FaceCorner corner;
            corner.vertex = shape->vertices[vertex];
            corner.edge = shape->edges[edge];
            corner.u = u;
            corner.v = v;
            ring.append(corner);
        }
    }

    // Reads a count and then that many numbers, calling mark for each one that is in the list.
    // Numbers out of range are passed over, and a number given twice is marked twice.
    template <class Element, class Mark>
    void readElementList(const PointerArray<Element>& list, Mark mark)
    {
        int n = 0;
        if (!words.readInt(n))
            return;
        for (int i = 0; i < n; i++) {
            int k = 0;
            if (!words.readInt(k))
                return;
            if (k >= 0 && k < list.count)
                mark(list[k]);
        }
    }

    // Handles one key together with its values. A word that matches nothing consumes nothing more,
    // so the values of an unknown key come back here as keys and are passed over one by one until
    // a known key or the end keyword.
    void readShapeKey(ShapeState& s)
    {
        Shape* shape = s.shape;
        int a = 0, b = 0;
        if (words.is("-snam")) {
            shape->name = words.quoted();
        } else if (words.is("-shad")) {
            if (words.readInt(a) && a >= 0 && a <= 4)
                shape->setShadingMode(a);
        } else if (words.is("-shadw")) {
            if (words.readInt(a))
                shape->setMode(ModeShowWire, a != 0);
        } else if (words.is("-vert")) {
            // A UV layout's vertices are stored as points on the texture plane, so they are turned
            // back into UV before the proxy vertex is made.
            Point3D p;
            if (!words.readPoint(p))
                return;
            if (s.proxy)
                shape->vertices.append(s.proxyVertexBatch.make(planePointToUV(p)));
            else
                shape->vertices.append(s.vertexBatch.make(p.x, p.y, p.z));
        } else if (words.is("-mvrt")) {
            if (words.readInt(a) && words.readInt(b) && a >= 0 && b >= 0 && a < shape->vertices.count &&
                b < shape->vertices.count) {
                // The link is set in this one direction only. A vertex that names itself as its
                // partner lies on the mirror plane.
                shape->vertices[a]->partner = shape->vertices[b];
                if (a == b)
                    shape->vertices[a]->setOnMirrorPlane(true);
            }
        } else if (words.is("-edge")) {
            // Both ends must have been read already and must differ. An edge that repeats an
            // earlier pair is still appended, because corners name edges by position; it goes when
            // finishShape rebuilds the edges.
            if (words.readInt(a) && words.readInt(b) && a >= 0 && b >= 0 && a < shape->vertices.count &&
                b < shape->vertices.count && a != b) {
                Edge* e = s.edgeBatch.make(shape->vertices[a], shape->vertices[b]);
                // Room for the two faces most edges get when the rings are linked.
                lendExactly(e->faces, 2);
                shape->edges.append(e);
            }
        } else if (words.is("-creas")) {
            readElementList(shape->edges, [](Edge* e) { e->setCreased(true); });
        } else if (words.is("-tseam")) {
            // The shape's own flag is set from inside the callback, so a list without a single
            // valid edge number does not turn it on.
            readElementList(shape->edges, [shape](Edge* e) {
                e->setSeam(true);
                shape->setFlag2(EdgeSeam, true);
            });
        } else if (words.is("-setmat")) {
            if (words.readInt(a)) {
                // An unknown number, or a material with the default name, selects the shared
                // Face::defaultMaterial instead of a null or a second default.
                Material* m = a >= 0 && a < out.materials.count ? out.materials[a] : nullptr;
                currentMaterial = m && !isDefaultMaterialName(m->name) ? m : Face::defaultMaterial;
            }
        } else if (words.is("-face")) {
            // The face starts without corner room. Its corners go to the scratch array first, and
            // lendExactly then gets the number that passed the range checks, not the count claimed
            // by the file. A ring that keepUsableRing refuses sends the face back to be recycled.
            Face* face = s.faceBatch.make(Face::WithoutRoom{});
            face->material = currentMaterial;
            // Read aside first, so that the ring gets lent room of the size it keeps.
            cornerScratch.count = 0;
            readCorners(shape, cornerScratch);
            lendExactly(face->corners, cornerScratch.count);
            for (const FaceCorner& corner : cornerScratch)
                face->corners.append(corner);
            if (keepUsableRing(face->corners)) {
                shape->faces.append(face);
                s.lastFace = face;
            } else {
                face->recycle();
            }
        } else if (words.is("-fhid")) {
            if (s.lastFace)
                s.lastFace->setHidden(true);
        } else if (words.is("-hole")) {
            Face ring;
            // Read whether or not there is a face to take the hole, so its numbers are consumed in
            // either case.
            readCorners(shape, ring.corners);
            if (s.lastFace && keepUsableRing(ring.corners))
                s.lastFace->holes.append(ring);
        } else if (words.is("-mfac")) {
            if (words.readInt(a) && words.readInt(b) && a >= 0 && b >= 0 && a < shape->faces.count &&
                b < shape->faces.count)
                shape->faces[a]->partner = shape->faces[b];
        } else if (words.is("-psubf")) {
            s.partialMarks = true;
            readElementList(shape->faces, [](Face* f) { f->setSubdivisionMark(true); });
        } else if (words.is("-psube")) {
            s.partialMarks = true;
            readElementList(shape->edges, [](Edge* e) { e->setSubdivisionMark(true); });
        } else if (words.is("-texp")) {
            if (words.readInt(a) && s.proxy) {
                // The source has to be a finished shape from earlier in the file, as objects are
                // listed only when their block is done.
                Shape* source = objectNumbered(a);
                if (source && source->shapeKind() == 1)
                    s.proxy->setSource(source);
            }
        } else if (words.is("-texf")) {
            // Needs a -texp before it, because b counts faces of the source while a counts faces
            // of this layout.
            if (words.readInt(a) && words.readInt(b) && s.proxy && s.proxy->source && a >= 0 &&
                a < shape->faces.count && b >= 0 && b < s.proxy->source->faces.count) {
                FacePair pair;
                pair.proxyFace = shape->faces[a];
                pair.sourceFace = s.proxy->source->faces[b];
                s.proxy->facePairs.append(pair);
            }
        } else if (words.is("-axis")) {
            Point3D pivot, x, y, z;
            // The X axis is read to keep in step but not used; axesFromFile derives it from Y and
            // Z. The pivot is set even when the axes turn out unusable.
            if (words.readPoint(pivot) && words.readPoint(x) && words.readPoint(y) && words.readPoint(z)) {
                shape->pivot().set(pivot.x, pivot.y, pivot.z);
                Point3D ax, ay, az;
                if (axesFromFile(y, z, ax, ay, az)) {
                    shape->axisX().set(ax.x, ax.y, ax.z);
                    shape->axisY().set(ay.x, ay.y, ay.z);
                    shape->axisZ().set(az.x, az.y, az.z);
                }
            }
        } else if (words.is("-mirp")) {
            Point3D p, n;
            if (words.readPoint(p) && words.readPoint(n))
                shape->setMirrorPlane(MirrorPlane(p, n));
        } else if (words.is("-shid")) {
            shape->setHidden(true);
        } else if (words.is("-shlok")) {
            shape->setMode(ModeLocked, true);
        } else if (words.is("-shidtex")) {
            shape->setShowTextures(false);
        } else if (words.is("-snorm")) {
            shape->setMode(ModeShowNormals, true);
        } else if (words.is("-subl")) {
            if (words.readInt(a))
                s.level = a;
        } else if (words.is("-smir")) {
            s.symmetry = true;
        } else if (words.is("-simir")) {
            if (words.readInt(a) && a >= 0 && a <= 5)
                s.instanceMirrorAxis = a;
        }
    }

    void readShape(bool textureShape)
    {
        ShapeState s;
        // A layout is held under both pointers, and a non-null proxy is what marks it as one in
        // the key reader and in finishShape.
        if (textureShape) {
            s.proxy = new TextureProxy();
            s.shape = s.proxy;
        } else {
            s.shape = new Shape();
        }
        while (nextKey("-endShape"))
            readShapeKey(s);
        // Reached at the end keyword and also when the input stops early, so a cut-off shape is
        // finished with what it has.
        finishShape(s);
    }

    // Turns the lists that were read into a usable object. The order matters: edges are rebuilt
    // and the mesh refreshed first, UVs and subdivision work on that mesh, the mirror settings
    // follow, and the shape gets its number last by being appended.
    void finishShape(ShapeState& s)
    {
        Shape* shape = s.shape;
        // A block without any vertex, edge or face leaves no object behind.
        if (shape->vertices.count == 0 && shape->edges.count == 0 && shape->faces.count == 0) {
            shape->recycle();
            return;
        }
        if (s.proxy && !s.proxy->source) {
            // A layout is only ever shown for its source.
            result.addNote(formatString("The UV layout \"%s\" has no source and was left out", shape->name.cStr()));
            shape->recycle();
            return;
        }
        // Edges that join a pair already joined are dropped and recycled: nothing else
        // holds them.
        shape->rebuildEdges(true);
        shape->refresh(true, true, -1);
        if (s.proxy)
            s.proxy->applyUVsToSource();
        if (s.level > 0 && !s.partialMarks) {
            // Fewer levels may be reached than the file asks for: with 4 asked and 2 reached, the
            // shape is kept at 2 and the note names both numbers.
            const int reached = subdivideForFile(*shape, s.level);
            if (reached < s.level)
                result.addNote(formatString("\"%s\" was subdivided to level %i instead of %i", shape->name.cStr(),
                                            reached, s.level));
        }
        if (s.symmetry)
            shape->setSymmetryMode(true);
        if (s.instanceMirrorAxis >= 0)
            shape->setInstanceMirror(true, s.instanceMirrorAxis);
        // A shape of bare vertices or edges is put in wireframe whatever -shad said.
        if (shape->faces.count == 0)
            shape->setShadingMode(ShadingWireframe);
        out.objects.append(shape);
    }

    // ---- Displacement ----
    void readDisplacement()
    {
        int n = 0;
        if (!words.readInt(n))
            return;
        Shape* shape = objectNumbered(n);
        if (!shape || shape->shapeKind() != 1)
            return; // the rest of the block is skipped at top level
        while (nextKey("-endDisp")) {
            if (!words.is("-disl"))
                continue;
            int level = 0, count = 0;
            if (!words.readInt(level) || !words.readInt(count))
                break;
            // The level is a file's request, held to the file level budget of the cage.
            const bool apply = level >= 1 && reachLevelForFile(*shape, level) == level;
            if (!apply)
                result.addNote(formatString("The displacement of \"%s\" at level %i was left out", shape->name.cStr(),
                                            level));
            // With a null mesh the loop below still runs, so that the entries of a refused level
            // are consumed and the next key is found.
            InnerShape* mesh = apply ? shape->levelMesh(level) : nullptr;
            for (int i = 0; i < count; i++) {
                int position = 0;
                float d[3];
                if (!words.readInt(position) || !words.readFloats(d, 3))
                    break;
                // A vertex number outside the level's mesh drops this entry alone, as its four
                // values have already been read.
                if (!mesh || position < 0 || position >= mesh->vertices.count)
                    continue;
                Vertex* v = mesh->vertices[position];
                FloatTriple& disp = v->ensureDisplacement();
                disp.x = d[0];
                disp.y = d[1];
                disp.z = d[2];
                // A vertex with a stencil is placed at its smooth position plus the displacement:
                // (1, 2, 0) with (0, 0, 0.5) gives (1, 2, 0.5). Without a stencil the three values
                // are taken as the position itself.
                if (v->stencil().count > 0) {
                    const Point3D p = InnerShape::stencilPosition(*v);
                    v->set(p.x + d[0], p.y + d[1], p.z + d[2]);
                } else {
                    v->set(d[0], d[1], d[2]);
                }
            }
        }
        // Runs once after all levels, and also after a break, so the displaced vertices read
        // before a failure are taken into account.
        shape->refresh(true, true, -1);
    }

    // ---- Instances ----
    void readInstance()
    {
        // Everything is gathered in locals first, since the constructor wants master, matrix and
        // axes together and the keys may come in any order.
        Shape* master = nullptr;
        bool hidden = false, hideTextures = false, normals = false, haveAxes = false;
        GrowString name;
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        Point3D pivot, ax, ay, az;
        int a = 0;
        while (nextKey("-endInst")) {
            if (words.is("-snam")) {
                name = words.quoted();
            } else if (words.is("-ihid")) {
                hidden = true;
            } else if (words.is("-ihidtex")) {
                hideTextures = true;
            } else if (words.is("-inorm")) {
                normals = true;
            } else if (words.is("-snum")) {
                if (words.readInt(a)) {
                    Shape* object = objectNumbered(a);
                    // Only an earlier object of kind 1 can be a master. A later -snum that finds
                    // none clears the master found before it.
                    master = object && object->shapeKind() == 1 ? object : nullptr;
                }
            } else if (words.is("-mtx")) {
                readInstanceMatrix(matrix);
            } else if (words.is("-axis")) {
                Point3D p, x, y, z;
                if (words.readPoint(p) && words.readPoint(x) && words.readPoint(y) && words.readPoint(z)) {
                    pivot = p;
                    haveAxes = axesFromFile(y, z, ax, ay, az);
                }
            } else if (words.is("-sca") || words.is("-rev")) {
                // These two keys carry one integer each, which is read and dropped; a word there
                // that is no integer still fails the reading.
                words.readInt(a);
            }
        }
        // An instance cannot stand without its master, so the block leaves nothing behind.
        if (!master)
            return;
        // When the axes were missing or spanned no frame, the pivot is taken from the master
        // together with them, so one from the file is not mixed with foreign axes.
        if (!haveAxes) {
            pivot = Point3D(master->pivot());
            ax = Point3D(master->axisX());
            ay = Point3D(master->axisY());
            az = Point3D(master->axisZ());
        }
        ShapeInstance* instance = new ShapeInstance(master, matrix, pivot, ax, ay, az);
        instance->setHidden(hidden);
        instance->setMode(ModeShowTextures, !hideTextures);
        instance->setMode(ModeShowNormals, normals);
        if (name.length() > 0)
            instance->name = name;
        out.objects.append(instance);
    }

    // Sixteen values; a NaN stops the matrix (what follows is read as unknown words) and,
    // like a matrix of zeros, gives the identity.
    void readInstanceMatrix(float* matrix)
    {
        static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        float values[16];
        bool allZero = true;
        for (int i = 0; i < 16; i++) {
            double v = 0;
            // The values are collected aside, so a failure here leaves the caller's matrix as it
            // was.
            if (!words.readRawFloat(v))
                return;
            if (std::isnan(v)) {
                // The whole matrix counts as one unreadable number, however many of its values are
                // bad.
                words.nonFinite++;
                std::memcpy(matrix, identity, sizeof identity);
                return;
            }
            // An infinity does not stop the matrix as a NaN does: that one value becomes 0 and is
            // counted.
            values[i] = words.finiteOrCounted(v);
            allZero = allZero && values[i] == 0;
        }
        std::memcpy(matrix, allZero ? identity : values, sizeof values);
    }

    // ---- Lights ----
    void readLight()
    {
        Light* light = new Light();
        // Listed before its keys are read, so a light that is cut off stays in the scene and takes
        // up an object number like any shape.
        out.objects.append(light);
        float v[4];
        int a = 0;
        Point3D p;
        while (nextKey("-endLight")) {
            if (words.is("-snam")) {
                light->name = words.quoted();
            } else if (words.is("-ltyp")) {
                if (words.readInt(a)) {
                    // Any other number leaves the light type as it was.
                    if (a == 0)
                        light->setPointLight();
                    else if (a == 1)
                        light->setSpotLight();
                    else if (a == 2)
                        light->setDirectionalLight();
                }
            } else if (words.is("-lpos")) {
                if (words.readPoint(p))
                    light->setPosition(p);
            } else if (words.is("-ldir")) {
                if (words.readPoint(p))
                    light->target.set(p.x, p.y, p.z);
            } else if (words.is("-ldif")) {
                if (words.readFloats(v, 4))
                    light->setDiffuse(v);
            } else if (words.is("-lamb")) {
                if (words.readFloats(v, 4))
                    light->setAmbient(v);
            } else if (words.is("-lspec")) {
                if (words.readFloats(v, 4))
                    light->setSpecular(v);
            } else if (words.is("-sptex")) {
                if (words.readFloats(v, 1))
                    light->spotExponent = v[0];
            } else if (words.is("-sptcut")) {
                if (words.readFloats(v, 1))
                    light->spotCutoff = v[0];
            } else if (words.is("-catt")) {
                if (words.readFloats(v, 1))
                    light->constantAttenuation = v[0];
            } else if (words.is("-latt")) {
                if (words.readFloats(v, 1))
                    light->linearAttenuation = v[0];
            } else if (words.is("-qatt")) {
                if (words.readFloats(v, 1))
                    light->quadraticAttenuation = v[0];
            }
        }
    }

    // ---- Groups ----
    // Members come object by object, so the owner is nearly always the last one listed;
    // the owners join the group's shape list in one pass at the end.
    static void addOwner(GrowArray<InnerShape*>& owners, Shape* object)
    {
        // Compares with the last owner only, which is cheap but not complete: members from A, A,
        // B, A leave A, B, A in the list, so addShapes can be handed the same shape twice.
        if (owners.count == 0 || owners.last() != object)
            owners.append(object);
    }

    void readGroup(int type)
    {
        Group* group = new Group();
        group->setGroupType(type);
        out.groups.append(group);
        int a = 0, b = 0;
        GrowArray<InnerShape*> owners;
        while (nextKey("-endGrp")) {
            if (words.is("-name")) {
                group->name = words.quoted();
            } else if (words.is("-mem")) {
                // After a failed read the next nextKey gives false, so continue leaves the loop
                // and the members found so far still reach addShapes.
                if (!words.readInt(a))
                    continue;
                Shape* object = objectNumbered(a);
                // A member of an object group is one number. For the other types a second number
                // follows, the element's position within that object.
                if (type == GroupObjects) {
                    if (object) {
                        group->addMember(object);
                        addOwner(owners, object);
                    }
                    continue;
                }
                if (!words.readInt(b))
                    continue;
                // The object may be null at this point; a null result means there is no such
                // element, and the member is left out.
                if (Geometry* member = groupElementAt(object, type, b)) {
                    group->addMember(member);
                    addOwner(owners, object);
                }
            }
        }
        group->addShapes(owners);
    }

    // ---- Reference images ----
    void readReferenceImage()
    {
        // The position in this table is the view kind. The null at 6 keeps the number 7 for "per",
        // and the search steps over it before comparing.
        static const char* const names[] = {"lef", "rig", "fro", "bac", "top", "bot", nullptr, "per"};
        if (!words.next())
            return;
        int kind = -1;
        for (int k = 0; k < 8; k++)
            if (names[k] && words.is(names[k]))
                kind = k;
        if (kind < 0)
            return; // the rest of the line is skipped at top level
        ReferenceImageAddition image;
        image.viewKind = kind;
        const GrowString stored = words.quoted();
        image.path = resolvedPath(stored);
        // The 20 numbers are read before the path is judged, so a missing picture does not leave
        // them behind as stray words.
        if (!words.readFloats(image.corners, 12) || !words.readFloats(image.texCoords, 8))
            return;
        if (image.path.length() == 0) {
            result.addNote(formatString("The reference image %s was not found", stored.cStr()));
            return;
        }
        out.referenceImages.append(image);
    }

    void readVersion()
    {
        // The version is no part of the scene: not counted with its numbers.
        double version = 0;
        // The comparison is made in float: 1.0 shows no message and 1.1 does. The finite test
        // keeps an infinite version from passing as a newer one, and a version that is no number
        // fails the reading.
        if (words.readRawFloat(version) && std::isfinite(float(version)) && float(version) > 1.0f &&
            managers.applicationManager)
            managers.applicationManager->showMessage(
                GrowString("This file was created in a newer version of Tarn and may not load properly."), 3);
    }

    // Top level of the file: each start keyword hands over to the reader of its block, which
    // returns after its end keyword. Any other word is skipped singly, which is also how the
    // remainder of an abandoned block is passed over.
    SceneReadResult read()
    {
        // The position in this table is the group type given to readGroup, so its order has to
        // agree with the group type constants.
        static const char* const groupStarts[] = {"-Vgrp", "-Egrp", "-Fgrp", "-Sgrp"};
        while (words.next()) {
            bool known = true;
            if (words.is("-Version"))
                readVersion();
            else if (words.is("-Mat"))
                readMaterial();
            else if (words.is("-Light"))
                readLight();
            else if (words.is("-Shape"))
                readShape(false);
            else if (words.is("-Texshape"))
                readShape(true);
            else if (words.is("-Disp"))
                readDisplacement();
            else if (words.is("-Inst"))
                readInstance();
            else if (words.is("-camimg"))
                readReferenceImage();
            else {
                known = false;
                for (int type = 0; type < 4; type++)
                    if (words.is(groupStarts[type])) {
                        readGroup(type);
                        known = true;
                    }
            }
            sawKeyword = sawKeyword || known;
        }
        // One known start keyword is enough to accept the file, even if its block then yields
        // nothing. Without any, as in an empty or foreign file, the result is a failure and not an
        // empty scene.
        if (!sawKeyword) {
            out.discard();
            SceneReadResult failed = SceneReadResult::failure(GrowString("The file holds no Tarn scene"));
            return failed;
        }
        result.noteNonFinite(words.nonFinite);
        // Input that runs out between blocks is the normal end, so it sets neither flag. When both
        // are set, the message speaks of damage.
        if (words.hasFailed() || cutShort) {
            result.markPartial(GrowString(words.hasFailed() ? "The file is damaged; only what came before the damage was read"
                                                            : "The file ends early; only what came before its end was read"));
        } else {
            result.status = SceneReadStatus::Complete;
        }
        return result;
    }
};

} // namespace

GrowString readQuotedString(std::istream& in)
{
    std::streambuf* buffer = in.rdbuf();
    if (!buffer)
        return GrowString("");
    int c = buffer->sbumpc();
    int skipped = 0;
    // Consumes everything up to the opening quote, including words that stand before it. The limit
    // keeps a missing text from swallowing the rest of the file.
    while (c != EOF && c != '"') {
        if (++skipped >= textSceneMaxWord + 1)
            return GrowString("");
        c = buffer->sbumpc();
    }
    if (c == EOF)
        return GrowString("");
    char text[textSceneMaxWord + 1];
    int length = 0;
    for (;;) {
        c = buffer->sbumpc();
        // A text that is never closed is dropped, not returned in part.
        if (c == EOF)
            return GrowString("");
        // The quote is tested before the length, so a text of exactly 2047 characters still fits.
        // There is no escape character: the first quote always ends the text, while line ends
        // inside it are kept.
        if (c == '"')
            break;
        if (length == textSceneMaxWord)
            return GrowString("");
        text[length++] = char(c);
    }
    text[length] = 0;
    return GrowString(text);
}

SceneReadResult readTextScene(std::istream& in, const GrowString& folder, SceneManagers& managers,
                              SceneAdditions& additions)
{
    Reader reader(in, folder, managers, additions);
    return reader.read();
}

SceneReadResult loadTextScene(const GrowString& path, SceneManagers& managers, SceneAdditions& additions)
{
    // The integer handed to the callback is left unused, as the reader takes the stream to its end
    // and sizes nothing in advance.
    return readSceneStream(path, [&](std::istream& in, int64_t, const GrowString& folder) {
        return readTextScene(in, folder, managers, additions);
    });
}
