// What lies under the pointer: colour-id lookups in the display manager's picking buffer
// (visible elements only; a scene change or a change of the selection alone leaves it to be
// rendered at the next pick) and GL selection-mode picks by names, which also report what
// is hidden behind other faces.

#include "Managers/SceneDisplayManager.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Managers/Camera.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/SelectionBuffer.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>

namespace {

const int uv2DViewKind = 8;

GrowArray<InnerShape*> asInnerShapes(const GrowArray<Shape*>& shapes)
{
    GrowArray<InnerShape*> out;
    out.reserve(shapes.count);
    for (Shape* shape : shapes)
        out.append(shape);
    return out;
}

bool showsUV2D(const Viewport* vp) { return vp && vp->camera && vp->camera->viewKind == uv2DViewKind; }

// The picture of what the current mode can pick in the current view: every visible object
// in object mode, the selected objects' elements (the others hiding them) in the component
// modes.
void renderScenePicture(SceneDisplayManager& display)
{
    // Back faces take part in picking.
    glDisable(GL_CULL_FACE);
    Viewport* vp = display.currentViewport();
    SceneManagers* managers = display.managers;
    if (!vp || !managers || !managers->objectManager || !managers->selectionManager)
        return;
    GrowArray<Shape*> objects = managers->objectManager->collectObjects(false, true);
    const GrowArray<Shape*>& selected = managers->selectionManager->selectedObjects;
    const bool uv2D = showsUV2D(vp);
    if (uv2D)
        SceneDisplayManager::setWireframeShading(objects);
    const int kind = managers->selectionManager->selectionMode;
    if (kind == SelectionBuffer::Objects) {
        display.renderPickBuffer(objects, GrowArray<Shape*>(), kind, vp);
    } else if (kind >= SelectionBuffer::Vertices && kind <= SelectionBuffer::Multi) {
        for (Shape* object : objects)
            object->tag = 0;
        for (Shape* object : selected)
            object->tag = 1;
        GrowArray<Shape*> occluders;
        for (Shape* object : objects)
            if (object->tag == 0)
                occluders.append(object);
        display.renderPickBuffer(selected, occluders, kind, vp);
    }
    if (uv2D)
        SceneDisplayManager::restorePreviousShading(objects);
}

// A picture marked stale, or drawn through a camera or viewport that has changed since, is
// rendered before a pick. While a tool keeps a picture of its own in the buffer, a changed
// view has the tools render theirs again, and only the stale mark brings the scene's back.
// The picks are const to their callers; the render changes only the pictures they read.
void renderIfStale(const SceneDisplayManager* display)
{
    const SelectionBuffer* buffer = display->pickBuffer;
    if (!buffer)
        return;
    bool render = buffer->stale;
    if (!render && !buffer->showsView(display->currentViewport())) {
        SceneManagers* managers = display->managers;
        SceneToolManager* tools = managers ? managers->toolManager : nullptr;
        if (tools && tools->suspendsPickRefresh())
            tools->refreshToolPictures();
        else
            render = true;
    }
    if (render)
        renderScenePicture(*const_cast<SceneDisplayManager*>(display));
}

} // namespace

void SceneDisplayManager::handleSceneChange()
{
    glDisable(GL_CULL_FACE);
    // Rendered at the next pick rather than now: a command may change the scene several
    // times (a mode change, then the edit), and a render over a dense scene costs as much as
    // the edit itself. Every pick goes through renderIfStale, so what it finds is the same.
    if (pickBuffer)
        pickBuffer->stale = true;
}

void SceneDisplayManager::renderPickBuffer(const GrowArray<Shape*>& shapes, const GrowArray<Shape*>& occluders,
                                           int kind, Viewport* viewport)
{
    if (!viewport)
        viewport = currentViewport();
    pickBuffer->render(asInnerShapes(shapes), asInnerShapes(occluders), kind, viewport);
}

int SceneDisplayManager::pickAt(int x, int y, Geometry** element, InnerShape** shape) const
{
    renderIfStale(this);
    return pickBuffer->pickAt(x, y, element, shape);
}

int SceneDisplayManager::pickNear(int x, int y, int radius, Geometry** element, InnerShape** shape,
                                  int preferenceRadius) const
{
    renderIfStale(this);
    return pickBuffer->pickNear(x, y, radius, element, shape, preferenceRadius);
}

void SceneDisplayManager::pickInRectangle(int x0, int y0, int x1, int y1, GrowArray<Geometry*>& elements,
                                          GrowArray<InnerShape*>& shapes) const
{
    renderIfStale(this);
    pickBuffer->pickInRectangle(x0, y0, x1, y1, elements, shapes);
}

void SceneDisplayManager::setPickBufferScaled(bool reduced) { pickBuffer->setReduced(reduced); }

void SceneDisplayManager::pickElements(int x0, int y0, int x1, int y1, GrowArray<Geometry*>& out, bool through,
                                       bool rerender)
{
    if (through) {
        if (managers && managers->selectionManager)
            pickElementsByName(x0, y0, x1, y1, out, managers->selectionManager->selectionMode);
        return;
    }
    if (rerender)
        renderScenePicture(*this);
    else
        renderIfStale(this);
    if (x0 != x1 || y0 != y1) {
        pickBuffer->pickPairsInRectangle(x0, y0, x1, y1, out);
        return;
    }
    Geometry* element = nullptr;
    InnerShape* shape = nullptr;
    pickBuffer->pickAt(x0, y0, &element, &shape);
    if (element && shape) {
        out.append(element);
        out.append(shape);
    }
}

void SceneDisplayManager::pickElementsByName(int x0, int y0, int x1, int y1, GrowArray<Geometry*>& out, int kind)
{
    Viewport* vp = currentViewport();
    if (!vp || !managers || !managers->objectManager)
        return;
    SceneObjectManager* objectManager = managers->objectManager;
    GrowArray<Shape*> named;
    if (kind == SelectionBuffer::Objects)
        named = objectManager->collectObjects(false, true);
    else if (managers->selectionManager)
        named = managers->selectionManager->selectedObjects;

    // Sized for every record the names can produce, so a large box does not overflow; should
    // GL still report an overflow, the buffer grows and the pick runs again, up to a cap.
    long long needed = std::min(selectBufferSizeNeeded(kind, named), maxGLSelectBufferSize);
    long long hits = -1;
    for (;;) {
        if (needed > glSelectBufferSize) {
            delete[] glSelectBuffer;
            glSelectBuffer = new unsigned int[size_t(needed)]();
            glSelectBufferSize = int(needed);
        }
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();

        ::glSelectBuffer(glSelectBufferSize, glSelectBuffer);
        glRenderMode(GL_SELECT);
        glInitNames();
        glPushName(0);

        int vx0, vy0, vx1, vy1;
        vp->getPixelBounds(&vx0, &vy0, &vx1, &vy1);
        GLint region[4] = {std::min(vx0, vx1), std::min(vy0, vy1), std::abs(vx1 - vx0), std::abs(vy1 - vy0)};
        // In 64 bits: a box may reach the ends of the int range.
        const long long width = std::llabs((long long)x1 - x0), height = std::llabs((long long)y1 - y0);
        gluPickMatrix(GLdouble(((long long)x0 + x1) / 2), GLdouble(((long long)y0 + y1) / 2), GLdouble(width ? width : 1),
                      GLdouble(height ? height : 1), region);
        vp->apply();

        const bool uv2D = showsUV2D(vp);
        if (uv2D)
            setWireframeShading(objectManager->collectObjects(false, true));
        drawPickNames(kind, named);
        if (uv2D)
            restorePreviousShading(objectManager->collectObjects(false, true));

        glPopName();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        hits = glRenderMode(GL_RENDER);
        if (hits >= 0 || glSelectBufferSize >= maxGLSelectBufferSize)
            break;
        needed = std::min(2LL * glSelectBufferSize, maxGLSelectBufferSize);
    }
    collectNameHits(hits, glSelectBuffer, glSelectBufferSize, named, out);
}

void SceneDisplayManager::drawPickNames(int kind, const GrowArray<Shape*>& shapes)
{
    glDisable(GL_CULL_FACE);
    if (kind < SelectionBuffer::Vertices || kind > SelectionBuffer::Objects || kind == SelectionBuffer::Multi)
        return;
    glLoadName(GLuint(kind));
    glPushName(0);
    for (int i = 0; i < shapes.count; i++) {
        Shape* shape = shapes.data[i];
        glLoadName(GLuint(i));
        glPushName(0);
        switch (kind) {
        case SelectionBuffer::Vertices:
            shape->drawVertexNames();
            break;
        case SelectionBuffer::Edges:
            shape->drawEdgeNames();
            break;
        case SelectionBuffer::Faces:
            shape->drawFaceNames(false);
            break;
        default:
            shape->drawCage();
            break;
        }
        glPopName();
    }
    glPopName();
}

long long SceneDisplayManager::selectBufferSizeNeeded(int kind, const GrowArray<Shape*>& shapes)
{
    // A record is written whenever a name changes after a hit: at most once per element
    // name and once per shape name, each record being count, two depths and three names.
    long long names = 0;
    for (Shape* shape : shapes) {
        names += 1;
        if (kind == SelectionBuffer::Vertices)
            names += shape->vertices.count;
        else if (kind == SelectionBuffer::Edges)
            names += shape->edges.count;
        else if (kind == SelectionBuffer::Faces)
            names += shape->faces.count;
    }
    return 6 * names + glSelectBufferSlack;
}

void SceneDisplayManager::collectNameHits(long long hitCount, const unsigned int* buffer, long long bufferSize,
                                          const GrowArray<Shape*>& shapes, GrowArray<Geometry*>& out)
{
    if (!buffer || bufferSize <= 0)
        return;
    // A negative count means GL ran out of room: the complete records that fit still count.
    const long long records = hitCount < 0 ? bufferSize : hitCount;
    long long at = 0;
    for (long long r = 0; r < records && at + 3 <= bufferSize; r++) {
        const long long count = buffer[at];
        const long long namesAt = at + 3;
        if (count > bufferSize - namesAt)
            break;
        at = namesAt + count;
        if (count != 3)
            continue;
        const unsigned int kind = buffer[namesAt];
        const unsigned int i = buffer[namesAt + 1];
        const unsigned int e = buffer[namesAt + 2];
        if (i >= unsigned(shapes.count))
            continue;
        Shape* shape = shapes.data[i];
        switch (kind) {
        case SelectionBuffer::Vertices:
            if (e < unsigned(shape->vertices.count))
                out.append(shape->vertices.data[e]);
            break;
        case SelectionBuffer::Edges:
            if (e < unsigned(shape->edges.count))
                out.append(shape->edges.data[e]);
            break;
        case SelectionBuffer::Faces:
            if (e < unsigned(shape->faces.count))
                out.append(shape->faces.data[e]);
            break;
        case SelectionBuffer::Objects:
            out.append(shape);
            break;
        default:
            break;
        }
    }
}
