// Rendering the colour-id picture into the widget's own back buffer: elements and shapes
// round-trip in every mode, hidden elements stay hidden, ghosted objects neither hide nor
// offer faces, excluded faces hide without being picked, and the screen and scissor state
// come back exactly.
#include "Managers/SelectionBuffer.h"

#include "Base/ColorPrimitiveBatch.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/SpareMemory.h"
#include "Managers/Camera.h"
#include "Managers/ElementIdBatches.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "support/MeshFixtures.h"
#include "support/SceneFixtures.h"

#include <GL/glu.h>
#include <QGLWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

const int W = 640, H = 480;

Point3D faceCentroid(const Face* face)
{
    Point3D sum(0, 0, 0);
    for (int k = 0; k < face->corners.count; k++)
        sum = sum + *face->corners.data[k].vertex;
    return sum * (1.0f / float(face->corners.count));
}

Point3D faceNormal(const Face* face)
{
    const Point3D& a = *face->corners.data[0].vertex;
    const Point3D& b = *face->corners.data[1].vertex;
    const Point3D& c = *face->corners.data[2].vertex;
    return Point3D::cross(b - a, c - a).normalized();
}

class RenderedPicture : public ::testing::Test {
protected:
    QGLWidget widget;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<Viewport> vp;
    SelectionBuffer buffer{500, 300};
    InnerShape cubes[3];
    GrowArray<InnerShape*> shapes;
    GrowArray<InnerShape*> none;

    void SetUp() override
    {
        widget.resize(W, H);
        widget.show();
        widget.makeCurrent();
        ASSERT_TRUE(widget.context()->isValid());
        glDrawBuffer(GL_BACK);
        // Three cubes side by side across the perspective view, none hiding another.
        lookFrom(Point3D(6, 5, 8), Point3D(0, 0, 0), 1, 20);
        for (int k = 0; k < 3; k++) {
            float t = 2.5f * float(k - 1);
            buildCube(cubes[k], Point3D(0.8f * t, 0, -0.6f * t), 0.5f);
            shapes.append(&cubes[k]);
        }
    }

    void lookFrom(const Point3D& eye, const Point3D& target, int projection, double sizeValue)
    {
        camera.reset(new Camera(Vertex(eye), Vertex(target), Vertex(0, 1, 0), projection, false, sizeValue, sizeValue,
                                nullptr, GrowString("View"), 7));
        vp.reset(new Viewport(camera.get(), 0, 100, 0, 100));
        vp->resize(W, H);
    }

    void pixelOf(const Point3D& p, int* x, int* y) const
    {
        Point3D s = vp->worldToScreen(p);
        *x = int(s.x);
        *y = int(s.y);
    }
    bool facesEye(const Face* face) const
    {
        return Point3D::dot(faceNormal(face), camera->eyePoint() - faceCentroid(face)) > 0.0f;
    }
    Face* faceToward(InnerShape& cube, const Point3D& direction) const
    {
        for (Face* face : cube.faces)
            if (Point3D::dot(faceNormal(face), direction) > 0.9f)
                return face;
        return nullptr;
    }
};

// Element kinds of an id picture: 0 vertices, 1 edges, 2 faces.
int countOfKind(const InnerShape* mesh, int kind)
{
    return kind == 0 ? mesh->vertices.count : kind == 1 ? mesh->edges.count : mesh->faces.count;
}

// The mesh's elements of the kind in batches, as the picking picture draws them.
void drawIdsBatched(InnerShape* mesh, int kind, const unsigned char* rgb)
{
    if (kind == 0)
        drawVertexIdBatch(mesh, rgb);
    else if (kind == 1)
        drawEdgeIdBatch(mesh, rgb);
    else
        mesh->drawFaceIds(rgb);
}

// The same elements drawn one at a time: the picture the batches must match.
void drawIdsOneByOne(InnerShape* mesh, int kind, const unsigned char* rgb)
{
    for (int i = 0; i < countOfKind(mesh, kind); i++) {
        if (kind == 0)
            mesh->drawVertexId(i, rgb + 3 * i);
        else if (kind == 1)
            mesh->drawEdgeId(i, rgb + 3 * i);
        else
            mesh->drawFaceId(i, rgb + 3 * i);
    }
}

} // namespace

TEST_F(RenderedPicture, FacesRoundTripAndBackFacesAreHidden)
{
    ASSERT_TRUE(buffer.render(shapes, none, SelectionBuffer::Faces, vp.get()));
    EXPECT_EQ(buffer.pickMode, 2);
    ASSERT_EQ(buffer.idRanges.count, 4);
    EXPECT_EQ(buffer.idRanges[3].endId, 19);
    int seen = 0;
    for (InnerShape& cube : cubes)
        for (Face* face : cube.faces) {
            int x, y;
            pixelOf(faceCentroid(face), &x, &y);
            Geometry* element = nullptr;
            InnerShape* shape = nullptr;
            int id = buffer.pickAt(x, y, &element, &shape);
            if (facesEye(face)) {
                EXPECT_EQ(element, face);
                EXPECT_EQ(shape, &cube);
                EXPECT_EQ(id, buffer.idRanges[&cube - cubes].endId + face->index);
                seen++;
            } else {
                EXPECT_NE(element, face);
            }
        }
    EXPECT_EQ(seen, 9);
}

// The projected positions a picture kept go back with the spare memory (a dense picture
// leaves up to 32 MB of them); the next picture takes a fresh table and is the same.
TEST_F(RenderedPicture, TheKeptPositionsGoBackWithTheSpareMemory)
{
    auto picks = [&] {
        std::vector<int> ids;
        for (InnerShape& cube : cubes)
            for (Face* face : cube.faces) {
                int x, y;
                pixelOf(faceCentroid(face), &x, &y);
                Geometry* element = nullptr;
                InnerShape* shape = nullptr;
                ids.push_back(buffer.pickAt(x, y, &element, &shape));
            }
        return ids;
    };
    ASSERT_TRUE(buffer.render(shapes, none, SelectionBuffer::Faces, vp.get()));
    ASSERT_GT(ColorPrimitiveBatch::projectedTableBytes(), 0u);
    const std::vector<int> first = picks();
    releaseSpareMemory();
    EXPECT_EQ(ColorPrimitiveBatch::projectedTableBytes(), 0u);
    ASSERT_TRUE(buffer.render(shapes, none, SelectionBuffer::Faces, vp.get()));
    EXPECT_GT(ColorPrimitiveBatch::projectedTableBytes(), 0u);
    EXPECT_EQ(picks(), first);
}

TEST_F(RenderedPicture, VerticesRoundTripAndTheFarCornerIsHidden)
{
    ASSERT_TRUE(buffer.render(shapes, none, SelectionBuffer::Vertices, vp.get()));
    for (InnerShape& cube : cubes) {
        const Point3D centre = cube.vertices[0]->plus(*cube.vertices[7]) * 0.5f;
        for (Vertex* v : cube.vertices) {
            bool farCorner = v->x < centre.x && v->y < centre.y && v->z < centre.z;
            int x, y;
            pixelOf(*v, &x, &y);
            Geometry* element = nullptr;
            InnerShape* shape = nullptr;
            buffer.pickNear(x, y, 2, &element, &shape, 0);
            if (farCorner) {
                EXPECT_NE(element, v);
            } else {
                EXPECT_EQ(element, v);
                EXPECT_EQ(shape, &cube);
            }
        }
    }
}

TEST_F(RenderedPicture, EdgesRoundTrip)
{
    ASSERT_TRUE(buffer.render(shapes, none, SelectionBuffer::Edges, vp.get()));
    int seen = 0;
    for (InnerShape& cube : cubes)
        for (Edge* edge : cube.edges) {
            bool visible = facesEye(edge->faces[0]) || facesEye(edge->faces[1]);
            int x, y;
            pixelOf((*edge->end1 + *edge->end2) * 0.5f, &x, &y);
            Geometry* element = nullptr;
            InnerShape* shape = nullptr;
            buffer.pickNear(x, y, 2, &element, &shape, 0);
            if (visible) {
                EXPECT_EQ(element, edge);
                EXPECT_EQ(shape, &cube);
                seen++;
            } else {
                EXPECT_NE(element, edge);
            }
        }
    EXPECT_EQ(seen, 27);
}

TEST_F(RenderedPicture, MultiModeOffersAllThreeKinds)
{
    ASSERT_TRUE(buffer.render(shapes, none, SelectionBuffer::Multi, vp.get()));
    EXPECT_EQ(buffer.vertexIdFirst, 1);
    EXPECT_EQ(buffer.vertexIdLast, 24);
    EXPECT_EQ(buffer.faceIdFirst, 25);
    EXPECT_EQ(buffer.faceIdLast, 42);
    EXPECT_EQ(buffer.edgeIdFirst, 43);
    EXPECT_EQ(buffer.edgeIdLast, 78);
    for (InnerShape& cube : cubes) {
        Geometry* element = nullptr;
        InnerShape* shape = nullptr;
        Face* top = faceToward(cube, Point3D(0, 1, 0));
        int x, y;
        pixelOf(faceCentroid(top), &x, &y);
        buffer.pickAt(x, y, &element, &shape);
        EXPECT_EQ(element, top);
        EXPECT_EQ(shape, &cube);

        Vertex* corner = cube.vertices[7]; // the corner nearest the eye
        pixelOf(*corner, &x, &y);
        buffer.pickNear(x, y, 2, &element, &shape, 3);
        EXPECT_EQ(element, corner);

        Edge* edge = nullptr;
        for (Edge* e : cube.edges)
            if (facesEye(e->faces[0]) && facesEye(e->faces[1]))
                edge = e;
        ASSERT_NE(edge, nullptr);
        pixelOf((*edge->end1 + *edge->end2) * 0.5f, &x, &y);
        buffer.pickNear(x, y, 2, &element, &shape, 0);
        EXPECT_EQ(element, edge);
        EXPECT_EQ(shape, &cube);
    }
}

TEST_F(RenderedPicture, ObjectsCarryTheirOrderAsId)
{
    ASSERT_TRUE(buffer.render(shapes, none, SelectionBuffer::Objects, vp.get()));
    for (int j = 0; j < 3; j++) {
        int x, y;
        pixelOf(faceCentroid(faceToward(cubes[j], Point3D(0, 0, 1))), &x, &y);
        Geometry* element = nullptr;
        InnerShape* shape = nullptr;
        EXPECT_EQ(buffer.pickAt(x, y, &element, &shape), j + 1);
        EXPECT_EQ(element, &cubes[j]);
        EXPECT_EQ(shape, &cubes[j]);
        EXPECT_EQ(buffer.idRanges[j + 1].endId, j + 2);
    }
}

TEST_F(RenderedPicture, GhostedObjectsNeitherHideNorOfferFaces)
{
    // From the front: the pick cube at the origin, a second cube in front of it.
    lookFrom(Point3D(0, 0, 200), Point3D(0, 0, 0), 0, 5);
    InnerShape back, front;
    buildCube(back, Point3D(0, 0, 0), 0.5f);
    buildCube(front, Point3D(0, 0, 2), 0.5f);
    Face* backFront = faceToward(back, Point3D(0, 0, 1));
    int x, y;
    pixelOf(Point3D(0.1f, 0.1f, 0.5f), &x, &y);
    GrowArray<InnerShape*> pick, occluders;
    pick.append(&back);
    occluders.append(&front);
    Geometry* element = nullptr;
    InnerShape* shape = nullptr;

    buffer.render(pick, occluders, SelectionBuffer::Faces, vp.get());
    EXPECT_EQ(buffer.pickAt(x, y, &element, &shape), 0);
    front.setShadingMode(3);
    buffer.render(pick, occluders, SelectionBuffer::Faces, vp.get());
    buffer.pickAt(x, y, &element, &shape);
    EXPECT_EQ(element, backFront);

    // Among the pick shapes in multi mode: its faces are not offered, its vertices are.
    pick.append(&front);
    buffer.render(pick, none, SelectionBuffer::Multi, vp.get());
    buffer.pickAt(x, y, &element, &shape);
    EXPECT_EQ(element, backFront);
    EXPECT_EQ(shape, &back);
    pixelOf(Point3D(0.5f, 0.5f, 2.5f), &x, &y);
    buffer.pickNear(x, y, 3, &element, &shape, 3);
    EXPECT_EQ(shape, &front);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->geometryType(), int(GeometryVertex));

    // Objects: the ghost's wire is pickable, its surface is not.
    front.setShadingMode(4);
    buffer.render(pick, none, SelectionBuffer::Objects, vp.get());
    pixelOf(Point3D(0.1f, 0.1f, 0.5f), &x, &y);
    buffer.pickAt(x, y, &element, &shape);
    EXPECT_EQ(shape, &back);
    pixelOf(Point3D(0.0f, 0.5f, 2.5f), &x, &y);
    buffer.pickNear(x, y, 3, &element, &shape, 0);
    EXPECT_EQ(shape, &front);
}

TEST_F(RenderedPicture, ExcludedFacesHideWithoutBeingPicked)
{
    lookFrom(Point3D(0, 0, 200), Point3D(0, 0, 0), 0, 5);
    InnerShape cube;
    buildCube(cube, Point3D(0, 0, 0), 0.5f);
    GrowArray<InnerShape*> pick;
    pick.append(&cube);
    GrowArray<Face*> excluded;
    excluded.append(faceToward(cube, Point3D(0, 0, 1)));
    int x, y;
    pixelOf(Point3D(0.1f, 0.1f, 0.5f), &x, &y);
    Geometry* element = nullptr;
    InnerShape* shape = nullptr;
    // Depth test left at GL_LEQUAL by an earlier vertex render must not let ids through.
    buffer.render(pick, none, SelectionBuffer::Vertices, vp.get(), &excluded);
    buffer.render(pick, none, SelectionBuffer::Faces, vp.get(), &excluded);
    EXPECT_EQ(buffer.pickAt(x, y, &element, &shape), 0);
    buffer.render(pick, none, SelectionBuffer::Faces, vp.get());
    EXPECT_NE(buffer.pickAt(x, y, &element, &shape), 0);
}

TEST_F(RenderedPicture, IdColoursCountFromOne)
{
    InnerShape grid;
    buildGrid(grid, 20, 20);
    lookFrom(Point3D(10, 10, 100), Point3D(10, 10, 0), 0, 11);
    GrowArray<InnerShape*> pick;
    pick.append(&grid);
    ASSERT_TRUE(buffer.render(pick, none, SelectionBuffer::Faces, vp.get()));
    struct Case {
        int face;
        unsigned char rgb[3];
    } cases[] = {{0, {1, 0, 0}}, {256, {1, 1, 0}}, {399, {144, 1, 0}}};
    for (const Case& c : cases) {
        int x, y;
        pixelOf(faceCentroid(grid.faces[c.face]), &x, &y);
        const unsigned char* cell = buffer.cellAt(x, y);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell[0], c.rgb[0]) << c.face;
        EXPECT_EQ(cell[1], c.rgb[1]) << c.face;
        EXPECT_EQ(cell[2], c.rgb[2]) << c.face;
    }
    // Reduced: the picture is half the size and still stands for the whole view.
    buffer.setReduced(true);
    ASSERT_TRUE(buffer.render(pick, none, SelectionBuffer::Faces, vp.get()));
    EXPECT_EQ(buffer.rowLength, 250);
    EXPECT_EQ(buffer.rowCount, 150);
    int x, y;
    pixelOf(faceCentroid(grid.faces[256]), &x, &y);
    Geometry* element = nullptr;
    InnerShape* shape = nullptr;
    buffer.pickAt(x, y, &element, &shape);
    EXPECT_EQ(element, grid.faces[256]);
}

TEST_F(RenderedPicture, ScreenAndScissorComeBackExactly)
{
    // A pattern over the whole back buffer.
    std::vector<unsigned char> pattern(W * H * 4);
    for (size_t k = 0; k < pattern.size(); k++)
        pattern[k] = (k % 4 == 3) ? 255 : (unsigned char)((k * 2654435761u) >> 13);
    glViewport(0, 0, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, W, 0, H);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glRasterPos2i(0, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDrawPixels(W, H, GL_RGBA, GL_UNSIGNED_BYTE, pattern.data());
    std::vector<unsigned char> before(W * H * 4), after(W * H * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, before.data());

    for (bool scissorOn : {true, false}) {
        glScissor(5, 6, 70, 80);
        if (scissorOn)
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
        for (int mode = 0; mode <= 4; mode++)
            buffer.render(shapes, none, mode, vp.get());
        glDisable(GL_SCISSOR_TEST);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, after.data());
        EXPECT_TRUE(before == after) << "scissor " << scissorOn;
        if (scissorOn)
            glEnable(GL_SCISSOR_TEST);
        EXPECT_EQ(bool(glIsEnabled(GL_SCISSOR_TEST)), scissorOn);
        GLint box[4];
        glGetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_EQ(box[0], 5);
        EXPECT_EQ(box[1], 6);
        EXPECT_EQ(box[2], 70);
        EXPECT_EQ(box[3], 80);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

namespace {

// The colour of every element from its list position, as the picture would carry ids.
std::vector<unsigned char> colorsFor(int count, int salt)
{
    std::vector<unsigned char> rgb(size_t(3 * count));
    for (int i = 0; i < count; i++)
        SelectionBuffer::idColor(1 + i * 7 + salt, rgb.data() + 3 * i);
    return rgb;
}

// The state the selection buffer draws ids in, looking through the viewport.
void setIdDrawState(const Viewport& view)
{
    Face::setFlatTessCallbacks();
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_FLAT);
    glPointSize(6.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    view.applyAt(0, 0, W, H);
}

// Pixels whose colour differs between two pictures.
int differingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    int differing = 0;
    for (size_t p = 0; p + 3 < a.size() && p + 3 < b.size(); p += 4)
        if (a[p] != b[p] || a[p + 1] != b[p + 1] || a[p + 2] != b[p + 2])
            differing++;
    return differing;
}

// The back buffer's values of one kind, perPixel of them a pixel, once drawing has ended.
template <class T>
std::vector<T> readBack(GLenum format, GLenum type, int perPixel)
{
    std::vector<T> values(size_t(W * H * perPixel));
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, W, H, format, type, values.data());
    return values;
}

std::vector<unsigned char> backBufferPixels() { return readBack<unsigned char>(GL_RGBA, GL_UNSIGNED_BYTE, 4); }

} // namespace

// The element kinds are drawn a shape at a time in one batch; the picture is the picture of
// one draw per element: the same pixels in the same colours, hidden elements left out,
// the display level's children for a subdivided shape, quads, triangles and a polygon.
TEST_F(RenderedPicture, OneBatchAShapeDrawsWhatOneDrawAnElementDraws)
{
    Shape* grid = makeGridShape(4, 3);
    for (Vertex* v : grid->vertices)
        v->set(Point3D(v->x - 2.0f, v->y - 1.5f, 0.3f * std::sin(v->x + 2.0f * v->y)));
    grid->refresh(true, true, -1);
    Shape* smooth = makeGridShape(3, 3);
    for (Vertex* v : smooth->vertices)
        v->set(Point3D(v->x - 1.5f, v->y - 1.5f, -1.0f + 0.2f * v->x));
    smooth->refresh(true, true, -1);
    smooth->setDisplayLevel(1);
    grid->vertices[6]->setHidden(true);
    grid->edges[4]->setHidden(true);
    grid->faces[5]->setHidden(true);
    InnerShape mixed;
    Vertex* a = addVertex(mixed, 1.0f, 1.0f, 0.5f);
    Vertex* b = addVertex(mixed, 2.0f, 1.0f, 0.5f);
    Vertex* c = addVertex(mixed, 2.5f, 2.0f, 0.5f);
    Vertex* d = addVertex(mixed, 1.5f, 2.6f, 0.5f);
    Vertex* e = addVertex(mixed, 0.8f, 2.0f, 0.5f);
    addFace(mixed, {a, b, e});
    addFace(mixed, {b, c, d, e});
    addFace(mixed, {a, b, c, d, e});
    addFace(mixed, {b, c, e});
    mixed.rebuildEdges(false);
    mixed.refresh(true, true, -1);

    lookFrom(Point3D(0, 0, 8), Point3D(0, 0, 0), 1, 20);
    setIdDrawState(*vp);

    InnerShape* meshes[] = {grid, smooth, &mixed};
    // Gathered on this thread, then on a thread of its own, as a dense mesh is.
    const long usualAside = ColorPrimitiveBatch::gatherAsideFrom;
    for (long aside : {usualAside, 0L}) {
        ColorPrimitiveBatch::gatherAsideFrom = aside;
        for (int kind = 0; kind < 3; kind++) {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            const unsigned batchesBefore = InnerShape::drawBatchCount;
            for (int m = 0; m < 3; m++)
                drawIdsBatched(meshes[m], kind, colorsFor(countOfKind(meshes[m], kind), 100 * m).data());
            const unsigned batches = InnerShape::drawBatchCount - batchesBefore;
            const std::vector<unsigned char> batched = backBufferPixels();

            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            for (int m = 0; m < 3; m++)
                drawIdsOneByOne(meshes[m], kind, colorsFor(countOfKind(meshes[m], kind), 100 * m).data());
            const std::vector<unsigned char> single = backBufferPixels();

            int differing = 0, drawn = 0;
            for (size_t p = 0; p < single.size(); p += 4) {
                const bool lit = single[p] || single[p + 1] || single[p + 2];
                drawn += lit ? 1 : 0;
                for (size_t k = 0; k < 3; k++)
                    if (batched[p + k] != single[p + k]) {
                        differing++;
                        break;
                    }
            }
            EXPECT_GT(drawn, 100) << "kind " << kind;
            EXPECT_EQ(differing, 0) << "kind " << kind << " aside from " << aside;
            // A batch a shape for points and lines; the faces' polygon has one of its own.
            if (kind < 2) {
                EXPECT_EQ(batches, 3u) << "kind " << kind;
            }
        }
    }
    ColorPrimitiveBatch::gatherAsideFrom = usualAside;
    grid->recycle();
    smooth->recycle();
}

// A shape whose faces (and edges) hold more points than one draw takes: the batch is sent
// in parts, every primitive whole in one part, and the picture is still the one-draw-an-
// element picture.
TEST_F(RenderedPicture, BatchesLargerThanOneDrawKeepEveryPrimitiveWhole)
{
    // 250 x 200 quads: 200,000 face points and 200,900 edge points.
    Shape* grid = makeGridShape(250, 200);
    for (Vertex* v : grid->vertices)
        v->set(Point3D(0.03f * v->x - 3.75f, 0.03f * v->y - 3.0f, 0.1f * std::sin(0.1f * v->x)));
    grid->refresh(true, true, -1);
    lookFrom(Point3D(0, 0, 8), Point3D(0, 0, 0), 1, 20);
    setIdDrawState(*vp);

    const long usualAside = ColorPrimitiveBatch::gatherAsideFrom;
    for (long aside : {usualAside, 0L}) {
        ColorPrimitiveBatch::gatherAsideFrom = aside;
        for (int kind = 1; kind < 3; kind++) {
            const std::vector<unsigned char> rgb = colorsFor(countOfKind(grid, kind), 0);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            const unsigned batchesBefore = InnerShape::drawBatchCount;
            drawIdsBatched(grid, kind, rgb.data());
            EXPECT_EQ(InnerShape::drawBatchCount - batchesBefore, 2u) << "kind " << kind;
            const std::vector<unsigned char> batched = backBufferPixels();
            const std::vector<unsigned char> blank(batched.size(), 0);
            EXPECT_GT(differingPixels(batched, blank), 10000) << "kind " << kind;

            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            drawIdsOneByOne(grid, kind, rgb.data());
            EXPECT_EQ(differingPixels(batched, backBufferPixels()), 0) << "kind " << kind;
        }
    }
    ColorPrimitiveBatch::gatherAsideFrom = usualAside;
    grid->recycle();
}

// Faces smaller than a pixel, slanted and at varying depth, partly outside the scissor box:
// the batch leaves out those that cover no pixel centre, and the picture is still the
// one-face-at-a-time picture. Outlined faces write pixels without covering a centre, so in
// line mode every face is sent.
TEST_F(RenderedPicture, FacesCoveringNoPixelCentreAreLeftOutWithoutChangingThePicture)
{
    // 250 x 200 quads: 200,000 points, two draws when every face is sent.
    Shape* grid = makeGridShape(250, 200);
    const float c = std::cos(0.4f), s = std::sin(0.4f);
    for (Vertex* v : grid->vertices) {
        const float a = 0.011f * v->x - 1.4f, b = 0.011f * v->y - 1.1f;
        v->set(Point3D(c * a - s * b, s * a + c * b, 0.6f * std::sin(0.05f * v->x) - 0.02f * v->y));
    }
    grid->refresh(true, true, -1);
    lookFrom(Point3D(0.3f, -0.5f, 8), Point3D(0, 0, 0), 1, 20);
    const std::vector<unsigned char> rgb = colorsFor(grid->faces.count, 0);

    struct Case {
        bool scissor;
        bool outlined;
        int draws; // batched draws expected; 0 for no check
    };
    const Case cases[] = {{false, false, 0}, {true, false, 1}, {true, true, 2}};
    for (const Case& k : cases) {
        setIdDrawState(*vp);
        if (k.scissor) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(W / 2 + 7, 31, W / 2 - 60, H / 2);
        }
        if (k.outlined)
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const unsigned batchesBefore = InnerShape::drawBatchCount;
        grid->drawFaceIds(rgb.data());
        const unsigned draws = InnerShape::drawBatchCount - batchesBefore;
        const std::vector<unsigned char> batched = backBufferPixels();

        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int i = 0; i < grid->faces.count; i++)
            grid->drawFaceId(i, rgb.data() + 3 * i);
        const std::vector<unsigned char> single = backBufferPixels();
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glDisable(GL_SCISSOR_TEST);

        const std::vector<unsigned char> blank(batched.size(), 0);
        EXPECT_GT(differingPixels(batched, blank), 5000) << k.scissor << k.outlined;
        EXPECT_EQ(differingPixels(batched, single), 0) << k.scissor << k.outlined;
        if (k.draws > 0) {
            EXPECT_EQ(draws, unsigned(k.draws)) << k.scissor << k.outlined;
        }
    }
    grid->recycle();
}

// Wide points and lines beyond the scissor box are left out: the picture inside it, with
// points and lines reaching in across its edges, is the one-element-at-a-time picture.
TEST_F(RenderedPicture, PointsAndLinesBeyondTheScissorBoxLeaveThePictureAsItWas)
{
    Shape* grid = makeGridShape(60, 45);
    for (Vertex* v : grid->vertices)
        v->set(Point3D(0.1f * v->x - 3.0f, 0.1f * v->y - 2.25f, 0.2f * std::sin(0.3f * v->x)));
    grid->refresh(true, true, -1);
    lookFrom(Point3D(0, 0, 8), Point3D(0, 0, 0), 1, 20);
    for (int kind = 0; kind < 2; kind++) {
        const std::vector<unsigned char> rgb = colorsFor(countOfKind(grid, kind), 0);
        setIdDrawState(*vp);
        glLineWidth(3.0f);
        glEnable(GL_SCISSOR_TEST);
        glScissor(W / 3 + 3, H / 3 + 2, W / 4, H / 4);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawIdsBatched(grid, kind, rgb.data());
        const std::vector<unsigned char> batched = backBufferPixels();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawIdsOneByOne(grid, kind, rgb.data());
        const std::vector<unsigned char> single = backBufferPixels();
        glDisable(GL_SCISSOR_TEST);
        glLineWidth(1.0f);
        const std::vector<unsigned char> blank(batched.size(), 0);
        EXPECT_GT(differingPixels(batched, blank), 1000) << "kind " << kind;
        EXPECT_EQ(differingPixels(batched, single), 0) << "kind " << kind;
    }
    grid->recycle();
}

// The batches of one picture share the window positions they compute. A batch drawn in
// another projection inside the same picture, and a later picture after the vertices
// moved, must still draw what batches keeping positions of their own draw.
TEST_F(RenderedPicture, BatchesSharingPositionsDrawWhatBatchesOfTheirOwnDraw)
{
    // Sub-pixel faces, so that the faces left out depend on the positions; the copy in
    // another projection lies beside them.
    Shape* grid = makeGridShape(250, 200);
    for (Vertex* v : grid->vertices)
        v->set(Point3D(0.003f * v->x - 0.8f, 0.003f * v->y - 0.3f, 0.05f * std::sin(0.05f * v->x)));
    grid->refresh(true, true, -1);
    lookFrom(Point3D(0.3f, -0.5f, 8), Point3D(0, 0, 0), 1, 20);
    const std::vector<unsigned char> vertexRgb = colorsFor(grid->vertices.count, 0);
    const std::vector<unsigned char> faceRgb = colorsFor(grid->faces.count, 3);
    const std::vector<unsigned char> edgeRgb = colorsFor(grid->edges.count, 5);

    auto picture = [&](bool shared, bool withCopy) {
        setIdDrawState(*vp);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        std::unique_ptr<ColorPrimitiveBatch::SharedPositions> share;
        if (shared)
            share.reset(new ColorPrimitiveBatch::SharedPositions);
        // Points and edges a little further back, so that the faces drawn after them show.
        glDepthRange(0.01, 1.0);
        drawVertexIdBatch(grid, vertexRgb.data());
        drawEdgeIdBatch(grid, edgeRgb.data());
        glDepthRange(0.0, 1.0);
        if (withCopy) {
            glPushMatrix();
            glTranslatef(0.8371f, 0.0021f, 0.0f);
            grid->drawFaceIds(faceRgb.data());
            glPopMatrix();
        }
        grid->drawFaceIds(faceRgb.data());
        return backBufferPixels();
    };
    const std::vector<unsigned char> withCopy = picture(true, true);
    EXPECT_GT(differingPixels(withCopy, std::vector<unsigned char>(withCopy.size(), 0)), 3000);
    EXPECT_EQ(differingPixels(withCopy, picture(false, true)), 0);

    // The next shared picture straight after another: nothing of the last may be taken.
    const std::vector<unsigned char> before = picture(true, false);
    for (Vertex* v : grid->vertices)
        v->set(Point3D(v->x * 1.01f + 0.0047f, v->y * 0.99f - 0.0039f, v->z));
    const std::vector<unsigned char> after = picture(true, false);
    EXPECT_GT(differingPixels(after, before), 1000);
    EXPECT_EQ(differingPixels(after, picture(false, false)), 0);
    grid->recycle();
}

namespace {

std::vector<unsigned> backBufferDepths() { return readBack<unsigned>(GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 1); }

} // namespace

// A line or face at the depth of its corners' points, under their squares, fails the strict
// test all over. In a view along an axis the picture's edges and faces lying under its
// points are left out, and the colours and depths are those drawn with everything sent. A
// slanted view, a depth range moved between the passes, or a picture that does not promise
// that its depth only comes nearer, sends everything.
TEST_F(RenderedPicture, WhatLiesUnderThePointsAtItsDepthIsLeftOutWithoutChangingThePicture)
{
    // A flat grid finer than a pixel, a flat coarse one behind it and partly beside it, and
    // a wavy one whose corners differ in depth.
    Shape* fine = makeGridShape(150, 100);
    for (Vertex* v : fine->vertices)
        v->set(Point3D(0.0025f * v->x - 0.9f, 0.0025f * v->y - 0.1f, 0.0f));
    Shape* coarse = makeGridShape(12, 8);
    for (Vertex* v : coarse->vertices)
        v->set(Point3D(0.15f * v->x - 1.2f, 0.15f * v->y - 0.9f, -0.5f));
    Shape* wavy = makeGridShape(60, 40);
    for (Vertex* v : wavy->vertices)
        v->set(Point3D(0.01f * v->x + 0.3f, 0.01f * v->y - 0.6f, 0.05f * std::sin(0.5f * v->x)));
    // Lone triangles smaller than a pixel whose corners differ in depth: their slanted edges
    // lie under their points' squares but not at one depth, so they are sent.
    InnerShape steep;
    for (int i = 0; i < 12; i++)
        for (int j = 0; j < 9; j++) {
            const float x = 0.2f * float(i) - 1.1f, y = 0.2f * float(j) - 0.9f;
            Vertex* a = addVertex(steep, x, y, 0.2f);
            Vertex* b = addVertex(steep, x + 0.0015f, y + 0.0004f, -0.4f);
            Vertex* c = addVertex(steep, x + 0.0004f, y + 0.0015f, -0.4f);
            addFace(steep, {a, b, c});
        }
    steep.rebuildEdges(false);
    InnerShape* meshes[] = {fine, coarse, wavy, &steep};
    for (InnerShape* mesh : meshes)
        mesh->refresh(true, true, -1);

    struct Case {
        Point3D eye;
        int projection;
        double size;
        bool moveDepthRange; // the faces and lines drawn in another depth range than the points
        bool leavesOut;      // something is expected to be left out
    };
    const Case cases[] = {
        {Point3D(0, 0, 8), 1, 20, false, true},
        {Point3D(0, 0, 8), 0, 1.5, false, true},
        {Point3D(0.3f, -0.5f, 8), 1, 20, false, false},
        {Point3D(0, 0, 8), 1, 20, true, false},
    };
    for (const Case& c : cases) {
        lookFrom(c.eye, Point3D(0, 0, 0), c.projection, c.size);
        auto picture = [&](bool promise, unsigned long long* sent) {
            setIdDrawState(*vp);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            const unsigned long long before = ColorPrimitiveBatch::sentPoints;
            {
                const ColorPrimitiveBatch::SharedPositions share(promise);
                for (int m = 0; m < 4; m++)
                    drawVertexIdBatch(meshes[m], colorsFor(meshes[m]->vertices.count, 100 * m).data());
                if (c.moveDepthRange)
                    glDepthRange(0.0, 0.999);
                glEnable(GL_POLYGON_OFFSET_FILL);
                glPolygonOffset(InnerShape::polyOffsetA, InnerShape::polyOffsetB);
                for (int m = 0; m < 4; m++)
                    meshes[m]->drawFaceIds(colorsFor(meshes[m]->faces.count, 100 * m + 30).data());
                glDisable(GL_POLYGON_OFFSET_FILL);
                for (int m = 0; m < 4; m++)
                    drawEdgeIdBatch(meshes[m], colorsFor(meshes[m]->edges.count, 100 * m + 60).data());
                glDepthRange(0.0, 1.0);
            }
            *sent = ColorPrimitiveBatch::sentPoints - before;
            return std::make_pair(backBufferPixels(), backBufferDepths());
        };
        unsigned long long sentAll = 0, sentPromised = 0;
        const auto all = picture(false, &sentAll);
        const auto promised = picture(true, &sentPromised);
        EXPECT_GT(differingPixels(all.first, std::vector<unsigned char>(all.first.size(), 0)), 5000) << c.eye.x;
        EXPECT_EQ(differingPixels(promised.first, all.first), 0) << c.eye.x << " " << c.projection;
        EXPECT_TRUE(promised.second == all.second) << c.eye.x << " " << c.projection;
        if (c.leavesOut) {
            // At least the fine grid's edges, each two points, are left out.
            EXPECT_LT(sentPromised + 2 * (unsigned long long)fine->edges.count, sentAll) << c.projection;
        } else {
            EXPECT_EQ(sentPromised, sentAll) << c.eye.x << " " << c.moveDepthRange;
        }
    }
    fine->recycle();
    coarse->recycle();
    wavy->recycle();
}
