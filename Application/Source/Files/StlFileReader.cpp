// Reading an STL file, ASCII or binary, into one staged shape. Corners within the merge
// tolerance of each other (on the coordinates as read, before scaling) share a vertex; a
// facet whose corners merge into fewer than three vertices is dropped. The solids of an
// ASCII file that holds several all go into the one shape. A binary file's facet count
// that its length denies gives way to the length, and the message says so. Any other
// damage fails the whole read: nothing of the file is kept.
#include "Files/StlFile.h"

#include "Base/Face.h"
#include "Base/FormatString.h"
#include "Base/Vertex.h"
#include "Files/SceneFileDispatch.h"
#include "Files/SceneFileInput.h"
#include "Files/TextLines.h"
#include "Files/UsableRing.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "Shapes/Shape.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// The corner merge: a grid of cells of the tolerance's size, so that every corner within
// the tolerance lies in the cell of the looked-up one or a neighbour. A tolerance of 0
// merges exactly equal coordinates only.
class CornerMerge {
public:
    explicit CornerMerge(double tolerance) : t(tolerance > 0.0 && std::isfinite(tolerance) ? tolerance : 0.0) {}

    // The index of a stored corner within the tolerance, or -1.
    int find(const float* p) const
    {
        int64_t cell[3];
        cellOf(p, cell);
        const int reach = t > 0.0 ? 1 : 0;
        for (int dx = -reach; dx <= reach; dx++)
            for (int dy = -reach; dy <= reach; dy++)
                for (int dz = -reach; dz <= reach; dz++) {
                    const int64_t c[3] = {cell[0] + dx, cell[1] + dy, cell[2] + dz};
                    auto found = heads.find(key(c));
                    for (int i = found == heads.end() ? -1 : found->second; i >= 0; i = next[std::size_t(i)])
                        if (near(p, &coords[std::size_t(i) * 3]))
                            return i;
                }
        return -1;
    }

    // Stores a corner under the next index.
    void add(const float* p)
    {
        int64_t cell[3];
        cellOf(p, cell);
        const int index = int(next.size());
        auto it = heads.emplace(key(cell), -1).first;
        next.push_back(it->second);
        it->second = index;
        coords.insert(coords.end(), p, p + 3);
    }

private:
    double t;
    std::unordered_map<uint64_t, int> heads;
    std::vector<int> next;
    std::vector<float> coords;

    bool near(const float* a, const float* b) const
    {
        if (t == 0.0)
            return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
        for (int k = 0; k < 3; k++)
            if (std::fabs(double(a[k]) - double(b[k])) > t)
                return false;
        return true;
    }

    void cellOf(const float* p, int64_t* cell) const
    {
        for (int k = 0; k < 3; k++) {
            if (t == 0.0) {
                // The bits of the value: equal floats (0 and -0 alike) share a cell.
                const float v = p[k] == 0.0f ? 0.0f : p[k];
                uint32_t bits;
                std::memcpy(&bits, &v, 4);
                cell[k] = bits;
            } else {
                const double c = std::floor(double(p[k]) / t);
                cell[k] = c > 1e15 ? int64_t(1e15) : c < -1e15 ? int64_t(-1e15) : int64_t(c);
            }
        }
    }

    // Two cells that share a key only lengthen a chain: near() decides.
    static uint64_t key(const int64_t* c)
    {
        uint64_t h = 1469598103934665603ull;
        for (int k = 0; k < 3; k++) {
            h ^= uint64_t(c[k]);
            h *= 1099511628211ull;
            h ^= h >> 29;
        }
        return h;
    }
};

struct StlReader {
    SceneInputFile& file;
    double scale = 1.0;
    CornerMerge merge;
    std::vector<Vertex*> vertices;
    Shape* shape = new Shape();
    Face* face = nullptr;
    int droppedFacets = 0;
    int solids = 1;
    GrowString failure;
    // A binary count the length denies; cutShort when the file ends inside a facet.
    GrowString countNote;
    bool cutShort = false;
    bool endMissing = false; // an ASCII file ended after a facet, without "endsolid"
    // Corner coordinates that were NaN, infinite or beyond the float range (once scaled),
    // read as 0; the message says how many.
    int nonFinite = 0;

    StlReader(SceneInputFile& file, double scale, double tolerance) : file(file), scale(scale), merge(tolerance) {}

    ~StlReader()
    {
        if (face)
            face->recycle();
        if (shape)
            shape->recycle();
        for (Vertex* v : vertices)
            v->recycle();
    }

    void beginFacet() { face = new Face(); }

    float finite(float value)
    {
        if (std::isfinite(value))
            return value;
        nonFinite++;
        return 0.0f;
    }

    void corner(float x, float y, float z, const float* normal)
    {
        const float p[3] = {finite(x), finite(y), finite(z)};
        int i = merge.find(p);
        if (i < 0) {
            Vertex* v = new Vertex(finite(float(p[0] * scale)), finite(float(p[1] * scale)), finite(float(p[2] * scale)));
            // The facet normal is a hint the refresh replaces: one that is no number is 0,
            // and not counted, since nothing of it is kept.
            v->normal.x = std::isfinite(normal[0]) ? normal[0] : 0.0f;
            v->normal.y = std::isfinite(normal[1]) ? normal[1] : 0.0f;
            v->normal.z = std::isfinite(normal[2]) ? normal[2] : 0.0f;
            i = int(vertices.size());
            vertices.push_back(v);
            merge.add(p);
        }
        face->appendVertex(vertices[std::size_t(i)]);
    }

    void endFacet()
    {
        if (keepUsableRing(face->corners)) {
            shape->faces.append(face);
        } else {
            face->recycle();
            droppedFacets++;
        }
        face = nullptr;
    }

    void dropFacet()
    {
        if (face)
            face->recycle();
        face = nullptr;
    }

    // ---- ASCII

    struct Words {
        TextLines lines;
        LineWords current{"", 0};
        explicit Words(std::istream& in) : lines(in) {}
        bool next(const char*& word, std::size_t& length)
        {
            while (!current.next(word, length)) {
                const char* text;
                std::size_t n;
                if (!lines.next(text, n))
                    return false;
                current = LineWords(text, n);
            }
            return true;
        }
    };

    bool readAscii(std::istream& in)
    {
        Words words(in);
        const char* w = nullptr;
        std::size_t n = 0;
        // The name is the rest of the "solid" line.
        if (!words.next(w, n))
            return true;
        const char* name;
        std::size_t nameLength;
        words.current.rest(name, nameLength);
        if (nameLength > 0)
            shape->name = GrowString(name, int(std::min<std::size_t>(nameLength, 2047)));
        auto expect = [&](const char* keyword) {
            return words.next(w, n) && wordEquals(w, n, keyword);
        };
        // A corner's number that is not finite is counted here; one beyond the float
        // range comes out infinite and is counted with the corner.
        auto number = [&](float& value, int* counted) {
            double d = 0.0;
            if (!words.next(w, n) || !parseFileDouble(w, n, d, counted))
                return false;
            value = float(d);
            return true;
        };
        auto missing = [&](const char* keyword) {
            if (failure.length() > 0)
                failure += "; ";
            failure += formatString("missing %s keyword during import from stl", keyword);
        };
        bool cornerFailed = false;
        if (!words.next(w, n)) {
            // "solid" and a name only: an empty solid.
            if (!words.lines.tooLong())
                return true;
            missing("facet");
            return false;
        }
        for (;;) {
            if (wordEquals(w, n, "endsolid")) {
                if (cornerFailed)
                    return false;
                // Files of several parts write one solid after the other. Whatever else
                // follows the last is not read, as before.
                const char* rest;
                std::size_t restLength;
                words.current.rest(rest, restLength);
                if (!words.next(w, n) || !wordEquals(w, n, "solid"))
                    return true;
                solids++;
                words.current.rest(rest, restLength);
                if (!words.next(w, n)) {
                    if (!words.lines.tooLong())
                        return true;
                    missing("facet");
                    return false;
                }
                continue;
            }
            if (!wordEquals(w, n, "facet")) {
                missing("facet");
                return false;
            }
            float normal[3];
            if (!expect("normal")) {
                missing("normal");
                return false;
            }
            // A number that cannot be read leaves the next keyword missing.
            if (!number(normal[0], nullptr) || !number(normal[1], nullptr) || !number(normal[2], nullptr) ||
                !expect("outer")) {
                missing("outer");
                return false;
            }
            if (!expect("loop")) {
                missing("loop");
                return false;
            }
            beginFacet();
            for (int k = 0; k < 3 && face; k++) {
                float p[3];
                if (!expect("vertex")) {
                    missing("vertex");
                    dropFacet();
                    cornerFailed = true;
                    break;
                }
                if (!number(p[0], &nonFinite) || !number(p[1], &nonFinite) || !number(p[2], &nonFinite)) {
                    missing("endloop");
                    return false;
                }
                corner(p[0], p[1], p[2], normal);
            }
            if (!expect("endloop")) {
                missing("endloop");
                return false;
            }
            if (!expect("endfacet")) {
                missing("endfacet");
                return false;
            }
            if (face)
                endFacet();
            // A file that ends without "endsolid" was cut short after a whole facet: the
            // facets read are kept, and the result says the end was missing.
            if (!words.next(w, n)) {
                if (words.lines.tooLong() || words.lines.readFailed()) {
                    missing("facet");
                    return false;
                }
                endMissing = true;
                return !cornerFailed;
            }
        }
    }

    // ---- Binary

    bool readBinary(std::istream& in, qint64 size)
    {
        unsigned char head[84];
        in.clear();
        in.seekg(0);
        in.read(reinterpret_cast<char*>(head), 84);
        const char* eofMessage = "encountered unexpected end-of-file during import from stl";
        // Too short for the header and the count: no STL file at all (a file of some other
        // kind most likely), not an empty solid.
        if (in.gcount() < 84) {
            failure = eofMessage;
            return false;
        }
        uint32_t count;
        std::memcpy(&count, head + 80, 4);
        const qint64 body = size - 84;
        bool exact = body == qint64(count) * 50;
        if (!exact && body > 0 && body % 50 == 0) {
            // Whole facets that the count denies (0 from an exporter that did not fill it
            // in, or a wrong number): the length decides.
            countNote = formatString("The file's facet count (%u) does not fit its length; the %lld facets the length "
                                     "holds were read",
                                     count, (long long)(body / 50));
            count = uint32_t(body / 50);
            exact = true;
        }
        if (count == 0)
            return true;
        uint32_t whole = 0;
        auto endsEarly = [&]() {
            // Nothing read at all: no STL file, or one cut before its first facet.
            if (whole == 0) {
                failure = eofMessage;
                return false;
            }
            cutShort = true;
            countNote = formatString("The file ends before the %u facets its count gives; the whole facets in it "
                                     "(%u) were read",
                                     count, whole);
            return true;
        };
        for (uint32_t f = 0; f < count; f++) {
            unsigned char facet[50];
            in.read(reinterpret_cast<char*>(facet), 50);
            if (in.gcount() < 50)
                return endsEarly();
            float v[12];
            std::memcpy(v, facet, 48);
            beginFacet();
            for (int k = 1; k <= 3; k++)
                corner(v[3 * k], v[3 * k + 1], v[3 * k + 2], v);
            endFacet();
            // In a file whose size fits its count exactly the attribute word is data (a
            // colour); otherwise it counts bytes that follow.
            uint16_t attribute;
            std::memcpy(&attribute, facet + 48, 2);
            if (!exact && attribute > 0) {
                in.ignore(attribute);
                if (in.gcount() < attribute)
                    return endsEarly();
            }
            whole++;
        }
        if (!exact) {
            // Bytes enough for more facets after the count's: the count was short.
            const qint64 at = qint64(in.tellg());
            if (at >= 0 && size - at >= 50)
                countNote = formatString("The file's facet count (%u) does not fit its length; %lld bytes after "
                                         "those facets were not read",
                                         count, (long long)(size - at));
        }
        return true;
    }

    // True when the file begins with the word "solid".
    static bool beginsWithSolid(std::istream& in)
    {
        in.clear();
        in.seekg(0);
        std::streambuf* buffer = in.rdbuf();
        int c = buffer->sbumpc();
        while (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            c = buffer->sbumpc();
        const char* solid = "solid";
        for (int i = 0; i < 5; i++, c = buffer->sbumpc())
            if (c != solid[i])
                return false;
        return c == EOF || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    }

    SceneReadResult read(SceneAdditions& out)
    {
        std::istream& in = file.stream();
        const qint64 size = file.size();
        bool binary = true;
        unsigned char head[84];
        in.read(reinterpret_cast<char*>(head), 84);
        const bool countFits = in.gcount() == 84 && [&] {
            uint32_t count;
            std::memcpy(&count, head + 80, 4);
            return size - 84 == qint64(count) * 50;
        }();
        if (!countFits && beginsWithSolid(in))
            binary = false;
        bool ok;
        if (binary) {
            ok = readBinary(in, size);
        } else {
            in.clear();
            in.seekg(0);
            ok = readAscii(in);
        }
        if (!ok)
            return SceneReadResult::failure(failure);
        SceneReadResult result;
        result.status = SceneReadStatus::Complete;
        if (endMissing)
            result.markPartial(formatString("The STL file ends without \"endsolid\"; the %i facets read were kept",
                                            shape->faces.count));
        for (Vertex* v : vertices)
            shape->vertices.append(v);
        vertices.clear();
        // Vertices of dropped facets that no kept facet uses go back to the pool.
        for (Vertex* v : shape->vertices)
            v->mark = 0;
        for (Face* f : shape->faces)
            for (FaceCorner& c : f->corners)
                c.vertex->mark = 1;
        shape->vertices.compact([](Vertex* v) {
            if (v->mark == 1)
                return true;
            v->recycle();
            return false;
        });
        if (solids > 1)
            result.addNote(formatString("The file holds %i solids; all %i were read into one shape", solids, solids));
        if (droppedFacets > 0)
            result.addNote(formatString("%i facets with fewer than three distinct corners were left out",
                                        droppedFacets));
        result.noteNonFinite(nonFinite);
        if (cutShort)
            result.markPartial(countNote);
        else
            result.addNote(countNote);
        shape->finishTopology();
        shape->refresh(true, true, -1);
        shape->resetAxes();
        out.objects.append(shape);
        shape = nullptr;
        return result;
    }
};

} // namespace

SceneReadResult loadStlFile(const GrowString& path, SceneManagers& managers, SceneAdditions& additions)
{
    double scale = 1.0, tolerance = 0.0001;
    if (SceneApplicationManager* app = managers.applicationManager) {
        const double s = app->getFloatOption(stlOptionsGroup, "Import Scale Factor");
        scale = s > 0.0 ? s : 1.0;
        tolerance = app->getFloatOption(stlOptionsGroup, "Import Vertex Merge Tolerance");
    }
    SceneInputFile file;
    GrowString reason;
    if (!openSceneFileForReading(path, maxSceneFileBytes, file, &reason))
        return SceneReadResult::failure(reason);
    StlReader reader(file, scale, tolerance);
    return reader.read(additions);
}
