// Rendering the colour-id picture: the screen corner underneath is saved, the candidates
// are drawn in their id colours (occluders and pick surfaces in black where they only
// hide), the picture is read back and the saved pixels are put back before the frame is
// shown.
#include "Managers/SelectionBuffer.h"

#include "Base/ColorPrimitiveBatch.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Managers/ElementIdBatches.h"
#include "Managers/Viewport.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>
#include <vector>

namespace {

const unsigned char black[3] = {0, 0, 0};

// Excluded faces first, then every occluder that hides (ghosted and wireframe shapes do
// not), all with id 0.
void drawOccluders(const GrowArray<InnerShape*>& occluders, const GrowArray<Face*>* excludedFaces)
{
    if (excludedFaces)
        for (Face* face : *excludedFaces)
            face->drawInColor(black);
    for (InnerShape* shape : occluders)
        if (!shape->isGhostOrWireframe())
            shape->drawObjectId(black);
}

// The pick shapes' own surfaces in black, pushed back so that their vertices and edges
// win the depth test while the surfaces still hide the far side.
void drawPickSurfacesBehind(const GrowArray<InnerShape*>& shapes)
{
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(InnerShape::polyOffsetA, InnerShape::polyOffsetB);
    for (InnerShape* shape : shapes)
        if (!shape->isGhostOrWireframe())
            shape->drawObjectId(black);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

enum class ElementKind { Vertex, Edge, Face };

int elementCount(const InnerShape* shape, ElementKind kind)
{
    switch (kind) {
    case ElementKind::Vertex:
        return shape->vertices.count;
    case ElementKind::Edge:
        return shape->edges.count;
    case ElementKind::Face:
        return shape->faces.count;
    }
    return 0;
}

// One block of ranges: the elements of each shape numbered on from the counter (shapes
// that skip is told to leave out get an empty range).
void drawIdBlock(const GrowArray<InnerShape*>& shapes, ElementKind kind, PickIdCounter& counter,
                 GrowArray<IdRange>& ranges, bool skipGhosted)
{
    // A shape's elements are drawn in one pass, from one colour an element: a GL batch per
    // element costs the GL far more than the element itself on a dense mesh.
    std::vector<unsigned char> colors;
    for (InnerShape* shape : shapes) {
        const int count = skipGhosted && shape->isGhostOrWireframe() ? 0 : elementCount(shape, kind);
        int granted = 0;
        const int first = counter.takeBlock(count, &granted);
        colors.resize(size_t(3) * size_t(count));
        for (int i = 0; i < count; i++)
            SelectionBuffer::idColor(i < granted ? first + i : 0, colors.data() + 3 * i);
        if (count > 0) {
            switch (kind) {
            case ElementKind::Vertex:
                drawVertexIdBatch(shape, colors.data());
                break;
            case ElementKind::Edge:
                drawEdgeIdBatch(shape, colors.data());
                break;
            case ElementKind::Face:
                shape->drawFaceIds(colors.data());
                break;
            }
        }
        IdRange range;
        range.shape = shape;
        range.endId = first + granted;
        ranges.append(range);
    }
}

} // namespace

SelectionBuffer::SelectionBuffer(int w, int h) : width(w > 0 ? w : 0), height(h > 0 ? h : 0)
{
    idPixels = new unsigned char[size_t(width * 4 + 48) * size_t(height + 12)]();
    savedPixels = new unsigned char[size_t(width + 12) * size_t(height + 12) * 4]();
    byteSize = width * 4 * height;
}

SelectionBuffer::~SelectionBuffer()
{
    delete[] idPixels;
    delete[] savedPixels;
}

bool SelectionBuffer::render(const GrowArray<InnerShape*>& shapes, const GrowArray<InnerShape*>& occluders,
                             int mode, const Viewport* viewport, const GrowArray<Face*>* excludedFaces)
{
    if (!viewport)
        return false;
    stale = false;
    const int b = pictureWidth();
    const int c = pictureHeight();

    GLint savedViewport[4];
    GLint savedScissor[4];
    glGetIntegerv(GL_VIEWPORT, savedViewport);
    glGetIntegerv(GL_SCISSOR_BOX, savedScissor);
    const bool scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);

    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, b, c);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    // A texture would tint the id colours.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    // A vertex render leaves GL_LEQUAL; the other modes need the strict test, or an id
    // drawn at the depth of an excluded face would overwrite it.
    glDepthFunc(GL_LESS);
    // Faces that are not triangles or plain quads go through the shared tessellator.
    Face::setFlatTessCallbacks();
    glShadeModel(GL_FLAT);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    viewport->applyAt(0, 0, b, c);

    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, b, c, GL_RGBA, GL_UNSIGNED_BYTE, savedPixels);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLineWidth(3.0f);
    glPointSize(3.0f);

    idRanges.clear();
    IdRange none;
    none.endId = 1;
    idRanges.append(none);
    vertexIdFirst = edgeIdFirst = faceIdFirst = 0;
    vertexIdLast = edgeIdLast = faceIdLast = -1;
    PickIdCounter counter;
    // Nothing moves while the picture is drawn: its batches project each vertex once. The
    // depth is cleared above and every pass below tests less (or equal): no depth value
    // moves away, so what lies under the points at their depth need not be drawn.
    const ColorPrimitiveBatch::SharedPositions sharedPositions(true);

    drawOccluders(occluders, excludedFaces);
    switch (mode) {
    case Vertices:
        drawPickSurfacesBehind(shapes);
        glDepthFunc(GL_LEQUAL);
        drawIdBlock(shapes, ElementKind::Vertex, counter, idRanges, false);
        break;
    case Edges:
        drawPickSurfacesBehind(shapes);
        drawIdBlock(shapes, ElementKind::Edge, counter, idRanges, false);
        break;
    case Faces:
        drawIdBlock(shapes, ElementKind::Face, counter, idRanges, false);
        break;
    case Multi:
        glLineWidth(1.0f);
        glPointSize(6.0f);
        vertexIdFirst = counter.next;
        drawIdBlock(shapes, ElementKind::Vertex, counter, idRanges, false);
        vertexIdLast = counter.next - 1;
        faceIdFirst = counter.next;
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(InnerShape::polyOffsetA, InnerShape::polyOffsetB);
        drawIdBlock(shapes, ElementKind::Face, counter, idRanges, true);
        glDisable(GL_POLYGON_OFFSET_FILL);
        faceIdLast = counter.next - 1;
        edgeIdFirst = counter.next;
        drawIdBlock(shapes, ElementKind::Edge, counter, idRanges, false);
        edgeIdLast = counter.next - 1;
        break;
    case Objects: {
        unsigned char rgb[3];
        for (InnerShape* shape : shapes) {
            int granted = 0;
            const int id = counter.takeBlock(1, &granted);
            idColor(granted ? id : 0, rgb);
            if (!shape->isGhostOrWireframe())
                shape->drawObjectId(rgb);
            shape->drawWireId(rgb);
            IdRange range;
            range.shape = shape;
            range.endId = id + granted;
            idRanges.append(range);
        }
        break;
    }
    default:
        break;
    }

    readBack(viewport, b, c);

    // Put the saved screen pixels back.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, b, c);
    glMatrixMode(GL_PROJECTION);
    gluOrtho2D(0, b, 0, c);
    glMatrixMode(GL_MODELVIEW);
    glRasterPos2i(0, 0);
    glDisable(GL_DEPTH_TEST);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDrawPixels(b, c, GL_RGBA, GL_UNSIGNED_BYTE, savedPixels);
    glEnable(GL_DEPTH_TEST);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glScissor(savedScissor[0], savedScissor[1], savedScissor[2], savedScissor[3]);
    if (!scissorWasOn)
        glDisable(GL_SCISSOR_TEST);
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    glFlush();
    pickMode = mode;
    renderedView = viewOf(viewport);
    return !counter.ranOut;
}

void SelectionBuffer::readBack(const Viewport* viewport, int pictureW, int pictureH)
{
    // Never more than the arrays hold.
    const int b = pictureW < 0 ? 0 : pictureW > width ? width : pictureW;
    const int c = pictureH < 0 ? 0 : pictureH > height ? height : pictureH;
    readRect[0] = 0;
    readRect[1] = 0;
    readRect[2] = b;
    readRect[3] = c;
    int x0, y0, x1, y1;
    viewport->getPixelBounds(&x0, &y0, &x1, &y1);
    viewRect[0] = x0 < x1 ? x0 : x1;
    viewRect[2] = x0 < x1 ? x1 : x0;
    viewRect[1] = y0 < y1 ? y0 : y1;
    viewRect[3] = y0 < y1 ? y1 : y0;
    rowLength = std::abs(readRect[2] - readRect[0]);
    rowCount = std::abs(readRect[3] - readRect[1]);
    const int viewW = viewRect[2] - viewRect[0];
    const int viewH = viewRect[3] - viewRect[1];
    // A view of zero size (a window before its first resize) stands for no picture.
    scaleX = viewW > 0 ? float(rowLength) / float(viewW) : 0.0f;
    scaleY = viewH > 0 ? float(rowCount) / float(viewH) : 0.0f;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(readRect[0], readRect[1], rowLength, rowCount, GL_RGBA, GL_UNSIGNED_BYTE, idPixels);
}
