#include "Base/ColorPrimitiveBatch.h"

#include "Base/InnerShape.h"
#include "Base/SpareMemory.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <condition_variable>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Points a draw, so the array stays bounded on any mesh (a multiple of 2, 3 and 4, so
// whole primitives fill it).
constexpr int pointsPerDraw = 3 << 16;

// Window positions of vertices already projected, in slots found from the vertex's
// address (pool neighbours get neighbouring slots, so a mesh's pass reads the table in
// order) and checked against the whole address: a shared slot only misses. Faces and edges
// share corners, so reading a corner's position here instead of from the vertex itself
// saves most of the memory a dense picture reads. Each batch, or each picture sharing its
// positions, marks its slots with a stamp in the key's top bits, above any user-space
// address. The table is zeroed memory from the system, so slots never used cost nothing.
struct ProjectedSlot {
    uint64_t key;
    float x, y; // x not a number: a primitive with this point is always drawn
    float depthCoordinate; // with pointSent: the coordinate that alone sets the point's depth
    uint32_t pointSent;    // drawn as a point of the picture's point pass (see PointPass)
};
constexpr size_t projectedSlotCount = size_t(1) << 21;

// The depth set-up of a draw as far as a fragment's depth depends on it: the model-view and
// projection matrices and the depth range.
struct DepthSetUp {
    float values[34];

    void read()
    {
        glGetFloatv(GL_MODELVIEW_MATRIX, values);
        glGetFloatv(GL_PROJECTION_MATRIX, values + 16);
        glGetFloatv(GL_DEPTH_RANGE, values + 32);
    }
    bool operator==(const DepthSetUp& o) const { return std::memcmp(values, o.values, sizeof values) == 0; }
    // The one coordinate (0 x, 1 y, 2 z) that clip z and w take from a vertex, in both steps
    // (eye, then clip), or -1. A vertex's window depth is then one function of that
    // coordinate alone, however the GL orders the sums (a product with a zero adds nothing),
    // so two vertices equal in it get the very same depth: a view along an axis.
    int depthAxis() const
    {
        for (float v : values)
            if (!std::isfinite(v))
                return -1;
        // The projection takes eye z and w only.
        for (int k : {2, 3, 6, 7})
            if (values[16 + k] != 0.0f)
                return -1;
        int axis = -1;
        for (int c = 0; c < 3; c++) {
            if (values[4 * c + 2] == 0.0f && values[4 * c + 3] == 0.0f)
                continue;
            if (axis >= 0)
                return -1;
            axis = c;
        }
        return axis < 0 ? 2 : axis;
    }
};

// The point pass of a picture whose depth only comes nearer: the first point batch that may
// stand for later primitives records its set-up here and marks the slots of the points it
// sends. Each such point of size s covers the pixel centres within about s/2 of it, and
// leaves at each a depth no farther than its own.
struct PointPass {
    bool taken = false;
    int axis = 2;       // the coordinate the depth follows (DepthSetUp::depthAxis)
    float half = 0.0f;  // half the point size, less a pixel for the GL's own rounding
    float bounds[4];    // the scissor box of the pass: left, bottom, right, top
    float window[4];    // the viewport: inside it a point's centre is not clipped away
    DepthSetUp setUp;
};

} // namespace

struct ColorPrimitiveBatch::PositionTable {
    ProjectedSlot* slots = nullptr;
    uint64_t stamp = 0;
    // The picture whose batches share positions: its stamp and its projection.
    int shareDepth = 0;
    bool shareTaken = false;
    uint64_t shareStamp = 0;
    float shareMatrix[20];
    // The picture's depth only comes nearer (SharedPositions): its point pass.
    bool depthOnlyNearer = false;
    PointPass points;

    ~PositionTable() { std::free(slots); }
    // A stamp no slot carries yet (zero when the table cannot be had); wraps by clearing.
    uint64_t takeStamp()
    {
        if (!slots && !(slots = static_cast<ProjectedSlot*>(std::calloc(projectedSlotCount, sizeof(ProjectedSlot)))))
            return 0;
        // Never the stamp of a picture still sharing its positions.
        do {
            if (++stamp == (uint64_t(1) << 16)) {
                stamp = 1;
                std::memset(slots, 0, projectedSlotCount * sizeof(ProjectedSlot));
            }
        } while (shareDepth > 0 && shareTaken && (stamp << 48) == shareStamp);
        return stamp << 48;
    }
    ProjectedSlot& slotFor(const Vertex* v)
    {
        return slots[(reinterpret_cast<uintptr_t>(v) / sizeof(Vertex)) & (projectedSlotCount - 1)];
    }
};

namespace {
thread_local ColorPrimitiveBatch::PositionTable projectedTable;

// After a dense picture the table's touched pages stay resident (up to the whole 48 MB):
// the spare memory frees the drawing thread's table, and the next coloured draw takes a
// zeroed one again. Not while a picture shares its positions.
size_t releaseProjectedTable()
{
    ColorPrimitiveBatch::PositionTable& table = projectedTable;
    if (!table.slots || table.shareDepth > 0)
        return 0;
    std::free(table.slots);
    table.slots = nullptr;
    return projectedSlotCount * sizeof(ProjectedSlot);
}
} // namespace

size_t ColorPrimitiveBatch::projectedTableBytes()
{
    return projectedTable.slots ? projectedSlotCount * sizeof(ProjectedSlot) : 0;
}

long ColorPrimitiveBatch::gatherAsideFrom = 1L << 16;
unsigned long long ColorPrimitiveBatch::sentPoints = 0;

ColorPrimitiveBatch::ColorPrimitiveBatch(unsigned primitive)
    : positions(&projectedTable), mode(primitive), entries(new Entry[pointsPerDraw]), capacity(pointsPerDraw)
{
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);

    GLint polygonModes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, polygonModes);
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    const bool multisampled = sampleBuffers > 0 && glIsEnabled(GL_MULTISAMPLE);
    fillsBetweenSamples = polygonModes[0] == GL_FILL && polygonModes[1] == GL_FILL &&
                          !glIsEnabled(GL_POLYGON_SMOOTH) && !multisampled;
    // A point or line writes pixels only within half its size of where it runs (one more
    // pixel for the GL's own rounding), unless smoothed or sized by distance.
    float size = 0.0f;
    float attenuation[3] = {1.0f, 0.0f, 0.0f};
    glGetFloatv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
    glGetFloatv(GL_POINT_SIZE, &size);
    if (!multisampled && !glIsEnabled(GL_POINT_SMOOTH) && attenuation[0] == 1.0f && attenuation[1] == 0.0f &&
        attenuation[2] == 0.0f && size > 0.0f && size < 1e4f)
        pointReach = 0.5f * size + 1.0f;
    glGetFloatv(GL_LINE_WIDTH, &size);
    if (!multisampled && !glIsEnabled(GL_LINE_SMOOTH) && size > 0.0f && size < 1e4f)
        lineReach = 0.5f * size + 1.0f;
    if (fillsBetweenSamples || pointReach > 0.0f || lineReach > 0.0f) {
        float model[16], projection[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, model);
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        GLint box[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, box);
        for (int c = 0; c < 4; c++)
            for (int r = 0; r < 4; r++) {
                float sum = 0.0f;
                for (int k = 0; k < 4; k++)
                    sum += projection[k * 4 + r] * model[c * 4 + k];
                toClip[c * 4 + r] = sum;
            }
        for (int k = 0; k < 4; k++)
            window[k] = float(box[k]);
        // Nothing is written outside the scissor box; without one, anywhere.
        GLint scissor[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_SCISSOR_BOX, scissor);
        const bool scissored = glIsEnabled(GL_SCISSOR_TEST);
        bounds[0] = scissored ? float(scissor[0]) : -1e7f;
        bounds[1] = scissored ? float(scissor[1]) : -1e7f;
        bounds[2] = scissored ? float(scissor[0] + scissor[2]) : 1e7f;
        bounds[3] = scissored ? float(scissor[1] + scissor[3]) : 1e7f;
        takeStamp();
        takePointRole();
    }
}

void ColorPrimitiveBatch::takePointRole()
{
    PositionTable& table = *positions;
    if (!stamp || !table.depthOnlyNearer || table.shareDepth == 0 || !table.shareTaken || stamp != table.shareStamp ||
        !glIsEnabled(GL_DEPTH_TEST))
        return;
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    DepthSetUp setUp;
    setUp.read();
    const int axis = setUp.depthAxis();
    if (axis < 0)
        return;
    PointPass& pass = table.points;
    if (mode == GL_POINTS) {
        // The point must leave its depth behind: written, and kept by a less(-or-equal)
        // test; a clip plane could cut its square.
        GLboolean writes = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
        GLint planes = 0;
        glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
        for (int k = 0; k < planes; k++)
            if (glIsEnabled(GLenum(GL_CLIP_PLANE0 + k)))
                return;
        // A whole pixel inside the square, whichever way the GL rounds its corners.
        const float half = pointReach - 2.0f;
        if (!writes || (func != GL_LESS && func != GL_LEQUAL) || !(half > 0.0f))
            return;
        if (!pass.taken) {
            pass.taken = true;
            pass.axis = axis;
            pass.half = half;
            std::memcpy(pass.bounds, bounds, sizeof bounds);
            std::memcpy(pass.window, window, sizeof window);
            pass.setUp = setUp;
        } else if (pass.half != half || std::memcmp(pass.bounds, bounds, sizeof bounds) != 0 || !(pass.setUp == setUp)) {
            return;
        }
        notesPoints = true;
        return;
    }
    // Only a strict test fails at equal depth, and a stencil could count the failures.
    if (!pass.taken || func != GL_LESS || glIsEnabled(GL_STENCIL_TEST) || !(pass.setUp == setUp))
        return;
    if (mode == GL_TRIANGLES || mode == GL_QUADS) {
        if (!fillsBetweenSamples)
            return;
        // An offset may push a fill back (never forward) from its corners' depth.
        if (glIsEnabled(GL_POLYGON_OFFSET_FILL)) {
            GLfloat factor = -1.0f, units = -1.0f;
            glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
            glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
            if (!(factor >= 0.0f && units >= 0.0f && std::isfinite(factor) && std::isfinite(units)))
                return;
        }
    } else if (mode != GL_LINES || !(lineReach > 0.0f)) {
        return;
    }
    hidesUnderPoints = true;
}

void ColorPrimitiveBatch::notePointSent(const Vertex* v)
{
    ProjectedSlot& slot = positions->slotFor(v);
    if (slot.key != (uint64_t(reinterpret_cast<uintptr_t>(v)) | stamp) || slot.x != slot.x)
        return;
    // A centre at the viewport's edge may be clipped away with its whole square.
    const float* w = positions->points.window;
    const float edge = 0.05f;
    if (slot.x > w[0] + edge && slot.x < w[0] + w[2] - edge && slot.y > w[1] + edge && slot.y < w[1] + w[3] - edge) {
        const float coordinates[3] = {v->x, v->y, v->z};
        slot.depthCoordinate = coordinates[positions->points.axis];
        slot.pointSent = 1;
    }
}

bool ColorPrimitiveBatch::hiddenUnderPoints(const float* box, const float* cornerX, const float* cornerY,
                                            int count) const
{
    // Every pixel the primitive may write lies inside the point pass's scissor box and the
    // square of one corner's point: that point left there a depth no farther than the
    // corner's, which is the primitive's depth all over.
    const PointPass& pass = positions->points;
    if (box[0] < pass.bounds[0] || box[2] > pass.bounds[2] || box[1] < pass.bounds[1] || box[3] > pass.bounds[3])
        return false;
    for (int k = 0; k < count; k++)
        if (box[0] >= cornerX[k] - pass.half && box[2] <= cornerX[k] + pass.half && box[1] >= cornerY[k] - pass.half &&
            box[3] <= cornerY[k] + pass.half)
            return true;
    return false;
}

void ColorPrimitiveBatch::takeStamp()
{
    static const bool registered = (releaseWithSpareMemory(releaseProjectedTable), true);
    (void)registered;
    PositionTable& table = projectedTable;
    float matrix[20];
    std::memcpy(matrix, toClip, sizeof toClip);
    std::memcpy(matrix + 16, window, sizeof window);
    if (table.shareDepth > 0 && table.shareTaken && std::memcmp(matrix, table.shareMatrix, sizeof matrix) == 0) {
        stamp = table.shareStamp;
        return;
    }
    stamp = table.takeStamp();
    if (table.shareDepth > 0 && !table.shareTaken && stamp) {
        table.shareTaken = true;
        table.shareStamp = stamp;
        std::memcpy(table.shareMatrix, matrix, sizeof matrix);
    }
}

ColorPrimitiveBatch::SharedPositions::SharedPositions(bool depthOnlyNearer)
{
    if (projectedTable.shareDepth++ == 0) {
        projectedTable.shareTaken = false;
        projectedTable.depthOnlyNearer = depthOnlyNearer;
        projectedTable.points = PointPass();
    }
}

ColorPrimitiveBatch::SharedPositions::~SharedPositions() { projectedTable.shareDepth--; }

bool ColorPrimitiveBatch::project(const Vertex* v, float* wx, float* wy) const
{
    const float* m = toClip;
    const float x = v->x, y = v->y, z = v->z;
    const float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
    const float cz = m[2] * x + m[6] * y + m[10] * z + m[14];
    const float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
    // A corner near or beyond the eye or the depth planes: clipping reshapes the
    // primitive, so it is always drawn (as is one with a corner that is not a number).
    if (!(cw > 1e-6f) || !(cz >= -cw && cz <= cw))
        return false;
    const float inverse = 1.0f / cw;
    *wx = window[0] + (cx * inverse + 1.0f) * 0.5f * window[2];
    *wy = window[1] + (cy * inverse + 1.0f) * 0.5f * window[3];
    return std::fabs(*wx) < 1e7f && std::fabs(*wy) < 1e7f;
}

bool ColorPrimitiveBatch::writesNoPixel(const Vertex* const* points, int count)
{
    // Filled faces: an eighth of a pixel, as the GL snaps window positions to a 256th.
    const bool filled = mode == GL_TRIANGLES || mode == GL_QUADS;
    const float margin = filled ? 0.125f : mode == GL_POINTS ? pointReach : mode == GL_LINES ? lineReach : -1.0f;
    if (filled ? !fillsBetweenSamples : margin <= 0.0f)
        return false;
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    // Corners, all under noted points of one depth, while they may hide the primitive.
    const int mostCorners = 4;
    bool underPoints = hidesUnderPoints && count <= mostCorners;
    float cornerX[mostCorners], cornerY[mostCorners];
    float depth = 0.0f;
    for (int k = 0; k < count; k++) {
        const Vertex* v = points[k];
        float wx, wy;
        if (!stamp) {
            if (!project(v, &wx, &wy))
                return false;
        } else {
            ProjectedSlot& slot = positions->slotFor(v);
            const uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(v)) | stamp;
            if (slot.key != key) {
                const bool placed = project(v, &wx, &wy);
                slot.key = key;
                slot.x = placed ? wx : std::nanf("");
                slot.y = wy;
                slot.pointSent = 0;
            }
            wx = slot.x;
            wy = slot.y;
            if (wx != wx)
                return false;
            if (underPoints) {
                underPoints = slot.pointSent && (k == 0 || slot.depthCoordinate == depth);
                depth = slot.depthCoordinate;
                cornerX[k] = wx;
                cornerY[k] = wy;
            }
        }
        if (k == 0) {
            minX = maxX = wx;
            minY = maxY = wy;
        } else {
            // Plain comparisons: every value is a number by now.
            minX = wx < minX ? wx : minX;
            maxX = wx > maxX ? wx : maxX;
            minY = wy < minY ? wy : minY;
            maxY = wy > maxY ? wy : maxY;
        }
    }
    // Only pixels inside the scissor box, whose centres lie at whole numbers and a half.
    minX = minX - margin > bounds[0] ? minX - margin : bounds[0];
    maxX = maxX + margin < bounds[2] ? maxX + margin : bounds[2];
    minY = minY - margin > bounds[1] ? minY - margin : bounds[1];
    maxY = maxY + margin < bounds[3] ? maxY + margin : bounds[3];
    if (!filled && (maxX < minX || maxY < minY))
        return true;
    if (filled) {
        const bool noColumn = std::floor(maxX - 0.5f) < std::ceil(minX - 0.5f);
        const bool noRow = std::floor(maxY - 0.5f) < std::ceil(minY - 0.5f);
        if (noColumn || noRow)
            return true;
    }
    const float box[4] = {minX, minY, maxX, maxY};
    return underPoints && hiddenUnderPoints(box, cornerX, cornerY, count);
}

// What the gathering thread hands to the drawing thread, in order: full arrays to draw and
// calls to make there. Three arrays go round: one filling, one drawing, one waiting.
struct ColorPrimitiveBatch::Pipe {
    struct Item {
        Entry* entries = nullptr;
        int used = 0;
        unsigned mode = 0;
        std::function<void()> call;
    };
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Item> ready;
    std::vector<Entry*> spare;
    bool finished = false;
    std::exception_ptr failure;
};

ColorPrimitiveBatch::~ColorPrimitiveBatch()
{
    send();
    glPopClientAttrib();
    delete[] entries;
}

void ColorPrimitiveBatch::drawArray(const Entry* array, int count, unsigned primitive)
{
    InnerShape::drawBatchCount++;
    sentPoints += (unsigned long long)count;
    glVertexPointer(3, GL_FLOAT, GLsizei(sizeof(Entry)), &array[0].x);
    // All four bytes, the fourth always 255 (what three would give): a whole 32-bit colour
    // is the GL's native layout, which it fetches without repacking each point.
    glColorPointer(4, GL_UNSIGNED_BYTE, GLsizei(sizeof(Entry)), array[0].rgb);
    glDrawArrays(GLenum(primitive), 0, GLsizei(count));
}

void ColorPrimitiveBatch::send()
{
    if (used == 0)
        return;
    if (!pipe) {
        drawArray(entries, used, mode);
        used = 0;
        return;
    }
    // On the gathering thread: hand the array over and go on in a spare one.
    std::unique_lock<std::mutex> hold(pipe->lock);
    Pipe::Item item;
    item.entries = entries;
    item.used = used;
    item.mode = mode;
    pipe->ready.push_back(std::move(item));
    pipe->changed.notify_all();
    pipe->changed.wait(hold, [this] { return !pipe->spare.empty(); });
    entries = pipe->spare.back();
    pipe->spare.pop_back();
    used = 0;
}

void ColorPrimitiveBatch::onDrawingThread(const std::function<void()>& call)
{
    if (!pipe) {
        send();
        call();
        return;
    }
    send();
    std::lock_guard<std::mutex> hold(pipe->lock);
    Pipe::Item item;
    item.call = call;
    pipe->ready.push_back(std::move(item));
    pipe->changed.notify_all();
}

void ColorPrimitiveBatch::draw(unsigned primitive, long elements, const std::function<void(ColorPrimitiveBatch&)>& fill)
{
    ColorPrimitiveBatch batch(primitive);
    // A small mesh is gathered here: a thread costs more than it saves.
    if (elements < gatherAsideFrom) {
        fill(batch);
        return;
    }
    Pipe pipe;
    std::vector<std::unique_ptr<Entry[]>> arrays;
    for (int k = 0; k < 2; k++) {
        arrays.emplace_back(new Entry[pointsPerDraw]);
        pipe.spare.push_back(arrays.back().get());
    }
    Entry* const own = batch.entries;
    batch.pipe = &pipe;
    std::thread gatherer;
    try {
        gatherer = std::thread([&] {
            try {
                fill(batch);
                batch.send();
            } catch (...) {
                std::lock_guard<std::mutex> hold(pipe.lock);
                pipe.failure = std::current_exception();
            }
            std::lock_guard<std::mutex> hold(pipe.lock);
            pipe.finished = true;
            pipe.changed.notify_all();
        });
    } catch (const std::system_error&) {
        // No thread to be had: gather here after all.
        batch.pipe = nullptr;
        fill(batch);
        return;
    }
    std::unique_lock<std::mutex> hold(pipe.lock);
    for (;;) {
        pipe.changed.wait(hold, [&] { return pipe.finished || !pipe.ready.empty(); });
        if (pipe.ready.empty())
            break;
        Pipe::Item item = std::move(pipe.ready.front());
        pipe.ready.pop_front();
        hold.unlock();
        if (item.entries) {
            drawArray(item.entries, item.used, item.mode);
        } else {
            try {
                item.call();
            } catch (...) {
                // The gatherer still waits for arrays: keep the round going, fail after.
                std::lock_guard<std::mutex> note(pipe.lock);
                if (!pipe.failure)
                    pipe.failure = std::current_exception();
            }
        }
        hold.lock();
        if (item.entries) {
            pipe.spare.push_back(item.entries);
            pipe.changed.notify_all();
        }
    }
    hold.unlock();
    gatherer.join();
    batch.pipe = nullptr;
    // The batch ends holding one of the round's arrays and frees that one; the rest go here.
    for (auto& array : arrays)
        if (array.get() == batch.entries)
            array.release();
    if (own != batch.entries)
        delete[] own;
    if (pipe.failure)
        std::rethrow_exception(pipe.failure);
}
