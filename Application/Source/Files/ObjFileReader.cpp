// Reading an OBJ file into staged additions. The file is read line by line; the first
// word of a line is its statement and statements Tarn does not use are skipped whole.
// Every "o" (and, with "Import Groups As Objects", every "g") starts a shape once the
// current one has faces; faces refer to the file's one vertex list, and a vertex that a
// later shape uses as well is copied into it, so every shape owns its vertices.
#include "Files/ObjFile.h"

#include "Base/BulkElements.h"
#include "Base/Face.h"
#include "Base/FormatString.h"
#include "Base/Material.h"
#include "Base/OutsideFile.h"
#include "Base/Vertex.h"
#include "Files/SceneFileDispatch.h"
#include "Files/SceneFileInput.h"
#include "Files/TextLines.h"
#include "Files/UsableRing.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "Shapes/Shape.h"

#include <cmath>
#include <string>
#include <unordered_map>

namespace {

struct ObjReader {
    TextLines lines;
    GrowString folder;
    SceneAdditions& out;
    SceneReadResult result;
    double scale = 1.0;
    bool importUVs = true;
    bool groupsAsObjects = true;

    GrowArray<Vertex*> vertices;
    GrowArray<float> uvs; // u, v pairs
    GrowArray<Shape*> shapes;
    Material* currentMaterial = Face::defaultMaterial;
    GrowString currentMaterialName;
    // The material files of this load, read once each, and the first material of each
    // name among what they made (out.materials[0, materialsIndexed) is in the table).
    MtlLoadState materialFiles;
    std::unordered_map<std::string, Material*> materialsByName;
    int materialsIndexed = 0;
    bool sawStatement = false;
    bool sawText = false;
    // Numbers of positions and texture coordinates that were NaN, infinite or beyond the
    // float range, read as 0; the message says how many.
    int nonFinite = 0;

    ObjReader(std::istream& in, const GrowString& folder, SceneManagers& managers, SceneAdditions& out)
        : lines(in), folder(folder), out(out)
    {
        if (SceneApplicationManager* app = managers.applicationManager) {
            const double s = app->getFloatOption(objOptionsGroup, "Import Scale Factor");
            scale = s > 0.0 ? s : 1.0;
            importUVs = app->getBoolOption(objOptionsGroup, "Import UVs");
            groupsAsObjects = app->getBoolOption(objOptionsGroup, "Import Groups As Objects");
        }
        if (Face::defaultMaterial)
            currentMaterialName = Face::defaultMaterial->name;
        shapes.append(new Shape());
    }

    ~ObjReader()
    {
        // Whatever no shape took (after a failure: everything) goes back to the pools.
        for (Shape* shape : shapes)
            shape->recycle();
        for (Vertex* v : vertices)
            v->recycle();
    }

    void stopAt(const char* what)
    {
        result.status = SceneReadStatus::Partial;
        result.addNote(formatString("Line %li %s; only what came before it was read", lines.lineNumber(), what));
    }

    // counted: the numbers go into the scene, so one that is not finite is counted.
    bool readNumbers(LineWords& words, double* values, int n, bool counted)
    {
        for (int i = 0; i < n; i++) {
            const char* w;
            std::size_t len;
            if (!words.next(w, len) || !parseFileDouble(w, len, values[i], counted ? &nonFinite : nullptr))
                return false;
        }
        return true;
    }

    // A value stored as a float: one beyond the float range reads as 0, as a non-finite
    // number does, and is counted with them.
    float stored(double d)
    {
        const float f = float(d);
        if (std::isfinite(f))
            return f;
        nonFinite++;
        return 0.0f;
    }

    // An index of a list of count entries: n > 0 counts from the start, n < 0 back from
    // the end (-1 the last read so far); -1 for 0 and for anything outside the list.
    static int resolve(const char* text, std::size_t length, int count)
    {
        long long n = 0;
        if (length == 0 || !parseFileInt(text, length, n))
            return -1;
        const long long i = n > 0 ? n - 1 : count + n;
        return n != 0 && i >= 0 && i < count ? int(i) : -1;
    }

    void readFace(LineWords& words)
    {
        const char* corner;
        std::size_t length;
        // Room for exactly the corners the line names (a triangle takes three, not the
        // four a face starts with), taken once and lent, as the scene readers do: a heap
        // block per face costs its header and a lock.
        Face* face = new Face(Face::WithoutRoom{});
        face->material = currentMaterial;
        LineWords counting = words;
        int named = 0;
        while (counting.next(corner, length))
            named++;
        lendExactly(face->corners, named);
        while (words.next(corner, length)) {
            // vertex[/texture[/normal]]
            const char* end = corner + length;
            const char* slash = corner;
            while (slash < end && *slash != '/')
                slash++;
            const int v = resolve(corner, std::size_t(slash - corner), vertices.count);
            if (v < 0)
                continue;
            face->appendVertex(vertices[v]);
            if (importUVs && slash < end) {
                const char* texture = slash + 1;
                const char* textureEnd = texture;
                while (textureEnd < end && *textureEnd != '/')
                    textureEnd++;
                const int t = resolve(texture, std::size_t(textureEnd - texture), uvs.count / 2);
                if (t >= 0) {
                    face->corners.last().u = uvs[2 * t];
                    face->corners.last().v = uvs[2 * t + 1];
                }
            }
        }
        // A face left without three distinct corners is not kept.
        if (keepUsableRing(face->corners))
            shapes.last()->faces.append(face);
        else
            face->recycle();
    }

    void nameObject(LineWords& words)
    {
        const char* name;
        std::size_t length;
        words.rest(name, length);
        if (length == 0)
            return;
        if (shapes.last()->faces.count > 0)
            shapes.append(new Shape());
        shapes.last()->name = GrowString(name, int(length));
    }

    void useMaterial(LineWords& words)
    {
        const char* text;
        std::size_t length;
        words.rest(text, length);
        const GrowString name(text, int(length));
        if (name == currentMaterialName)
            return;
        currentMaterialName = name;
        for (; materialsIndexed < out.materials.count; materialsIndexed++) {
            Material* m = out.materials[materialsIndexed];
            materialsByName.emplace(std::string(m->name.cStr(), size_t(m->name.length())), m);
        }
        auto found = materialsByName.find(std::string(text, length));
        currentMaterial = found != materialsByName.end() ? found->second : Face::defaultMaterial;
    }

    void loadMaterials(LineWords& words)
    {
        const char* text;
        std::size_t length;
        words.rest(text, length);
        if (length == 0)
            return;
        const GrowString whole(text, int(length));
        GrowString note;
        if (loadMtlFile(folder + whole, out.materials, &note, &materialFiles)) {
            result.addNote(note);
            return;
        }
        const GrowString wholeReason = note;
        // Several files on one line: each word is tried.
        LineWords names(text, length);
        const char* word;
        std::size_t wordLength;
        bool any = false;
        while (names.next(word, wordLength)) {
            GrowString wordNote;
            if (wordLength < length &&
                loadMtlFile(folder + GrowString(word, int(wordLength)), out.materials, &wordNote, &materialFiles)) {
                any = true;
                result.addNote(wordNote);
            }
        }
        if (!any && outsidePathExists(folder + whole))
            // There, but no file to read (a FIFO, a folder, too large, unreadable).
            result.addNote(formatString("The material file %s was not read (%s); its faces use the default material",
                                        whole.cStr(), wholeReason.cStr()));
        else if (!any)
            result.addNote(formatString("The material file %s was not found; its faces use the default material",
                                        whole.cStr()));
    }

    // True when the line goes on in the next: its last character other than a blank is a
    // backslash, and it is no comment (a comment may end in a folder name). kept is the
    // length before the backslash. A line that continues another is never a comment.
    static bool continues(const char* text, std::size_t length, std::size_t& kept, bool joining)
    {
        std::size_t end = length;
        while (end > 0 && isLineBlank(text[end - 1]))
            end--;
        if (end == 0 || text[end - 1] != '\\')
            return false;
        if (!joining) {
            std::size_t first = 0;
            while (first < end && isLineBlank(text[first]))
                first++;
            if (text[first] == '#')
                return false;
        }
        kept = end - 1;
        return true;
    }

    // One line; false when the reading must stop.
    bool readLine(const char* text, std::size_t length)
    {
        LineWords words(text, length);
        const char* key;
        std::size_t keyLength;
        if (!words.next(key, keyLength))
            return true;
        sawText = true;
        double values[3];
        if (key[0] == '#') {
            sawStatement = true;
        } else if (wordEquals(key, keyLength, "v")) {
            sawStatement = true;
            if (!readNumbers(words, values, 3, true)) {
                stopAt("holds a vertex that is no number");
                return false;
            }
            // The product in double, stored as float.
            vertices.append(new Vertex(stored(values[0] * scale), stored(values[1] * scale), stored(values[2] * scale)));
        } else if (wordEquals(key, keyLength, "f")) {
            sawStatement = true;
            readFace(words);
        } else if (wordEquals(key, keyLength, "vt")) {
            sawStatement = true;
            if (importUVs) {
                if (!readNumbers(words, values, 2, true)) {
                    stopAt("holds a texture coordinate that is no number");
                    return false;
                }
                uvs.append(stored(values[0]));
                uvs.append(stored(values[1]));
            }
        } else if (wordEquals(key, keyLength, "vn")) {
            sawStatement = true;
            // Normals are read and not used: nothing of them reaches the scene.
            if (!readNumbers(words, values, 3, false)) {
                stopAt("holds a normal that is no number");
                return false;
            }
        } else if (wordEquals(key, keyLength, "o") || (groupsAsObjects && wordEquals(key, keyLength, "g"))) {
            sawStatement = true;
            nameObject(words);
        } else if (wordEquals(key, keyLength, "usemtl")) {
            sawStatement = true;
            useMaterial(words);
        } else if (wordEquals(key, keyLength, "mtllib")) {
            sawStatement = true;
            loadMaterials(words);
        } else if (wordEquals(key, keyLength, "g") || wordEquals(key, keyLength, "s") ||
                   wordEquals(key, keyLength, "l") || wordEquals(key, keyLength, "p") ||
                   wordEquals(key, keyLength, "vp")) {
            sawStatement = true;
        }
        return true;
    }

    // Each shape gets the vertices its faces use; a vertex an earlier shape owns is copied
    // once into the later one. Owner marks: -1 none, else the shape's index.
    void shareOutVertices()
    {
        for (Vertex* v : vertices)
            v->mark = -1;
        const int firstCopy = vertices.count;
        std::unordered_map<Vertex*, Vertex*> copies;
        for (int i = 0; i < shapes.count; i++) {
            copies.clear();
            for (Face* face : shapes[i]->faces)
                for (FaceCorner& corner : face->corners) {
                    Vertex* v = corner.vertex;
                    if (v->mark == -1) {
                        v->mark = i;
                    } else if (v->mark != i) {
                        Vertex*& copy = copies[v];
                        if (!copy) {
                            copy = new Vertex(*v);
                            copy->mark = i;
                            vertices.append(copy);
                        }
                        corner.vertex = copy;
                    }
                }
        }
        (void)firstCopy;
        // One pass in list order: each shape's vertices keep the file's order.
        int unused = 0;
        for (Vertex* v : vertices) {
            if (v->mark >= 0)
                shapes[v->mark]->vertices.append(v);
            else {
                v->recycle();
                unused++;
            }
        }
        vertices.clear();
    }

    SceneReadResult read()
    {
        result.status = SceneReadStatus::Complete;
        const char* text;
        std::size_t length;
        // A statement that goes on over several lines, joined with a blank for each
        // backslash that ended a line.
        std::string joined;
        bool joining = false;
        bool joinedTooLong = false;
        while (lines.next(text, length)) {
            std::size_t kept = 0;
            const bool goesOn = continues(text, length, kept, joining);
            if (!joining && !goesOn) {
                if (!readLine(text, length))
                    break;
                continue;
            }
            if (!joining)
                joined.clear();
            joined.append(text, goesOn ? kept : length);
            if (joined.size() > TextLines::defaultMaxLine) {
                joining = false;
                joinedTooLong = true;
                break;
            }
            joining = goesOn;
            if (goesOn) {
                joined += ' ';
                continue;
            }
            if (!readLine(joined.data(), joined.size()))
                break;
        }
        // The file's last line ended with a backslash.
        if (joining && !lines.tooLong() && !lines.readFailed())
            readLine(joined.data(), joined.size());
        if (lines.tooLong() || joinedTooLong)
            stopAt("is too long");
        else if (lines.readFailed())
            stopAt("could not be read");
        // The shapes are built from here on, the mesh at its largest: without the file.
        lines.close();
        std::string().swap(joined);
        if (sawText && !sawStatement) {
            // Not one OBJ statement: some other kind of file.
            return SceneReadResult::failure(GrowString("The file holds no OBJ data"));
        }
        result.noteNonFinite(nonFinite + materialFiles.nonFinite);
        shareOutVertices();
        for (Shape* shape : shapes) {
            shape->finishTopology();
            shape->refresh(true, true, -1);
            shape->resetAxes();
            out.objects.append(shape);
        }
        shapes.clear();
        return result;
    }
};

} // namespace

SceneReadResult loadObjFile(const GrowString& path, SceneManagers& managers, SceneAdditions& additions)
{
    SceneInputFile file;
    GrowString reason;
    if (!openSceneFileForReading(path, maxSceneFileBytes, file, &reason))
        return SceneReadResult::failure(reason);
    ObjReader reader(file.stream(), objFolderOf(path), managers, additions);
    return reader.read();
}
