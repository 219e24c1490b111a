// Picking a shape's cage elements at its display level: colour-id draws (each element in
// the RGB bytes of its id), GL selection-mode names, the object pass and the
// pre-selection highlight. The children of one cage element are drawn from their
// contiguous run in the level's lists, never found by searching.
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"

#include "Base/ColorPrimitiveBatch.h"
#include "Base/Face.h"
#include "Base/QuadTriangles.h"

#include <GL/gl.h>

namespace {

// Opens a GL batch and counts it in drawBatchCount. The caller sets names, point size and line
// width beforehand, because GL rejects those calls between glBegin and glEnd, and closes the batch
// with glEnd itself.
void beginBatch(GLenum mode)
{
    InnerShape::drawBatchCount++;
    glBegin(mode);
}

void vertexAt(const Vertex* v) { glVertex3f(v->x, v->y, v->z); }

void segment(const Edge* e)
{
    vertexAt(e->end1);
    vertexAt(e->end2);
}

// Finds an element's position in a list by pointer identity, or gives -1. Callers treat -1 as "not
// an element of this shape" and draw nothing.
template <class T>
int locate(const PointerArray<T>& list, const Geometry* element, int index)
{
    // A non-negative index is checked, not searched for: with 10 entries, index 12 gives -1, and
    // so does index 3 when slot 3 holds another element, even if the element sits elsewhere in the
    // list. Only a negative index leads to the linear search.
    if (index >= 0)
        return index < list.count && list.data[index] == element ? index : -1;
    for (int i = 0; i < list.count; i++)
        if (list.data[i] == element)
            return i;
    return -1;
}

// An unsubdivided shape has nothing but its cage to show, so the showCages switch matters only
// while a subdivision level is displayed.
bool cageShown(const Shape& shape) { return !shape.isSubdividedForDisplay() || InnerShape::showCages; }

// The highlight shows the cage element itself only where the cage is on screen.
bool cageHighlighted(const Shape& shape) { return cageShown(shape) || InnerShape::showCageSelection; }

// Leaves GL_BLEND enabled, so whoever calls this has to disable it once the highlight is drawn.
void highlightBlend(float alpha)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float* c = InnerShape::color_highlight;
    glColor4f(c[0], c[1], c[2], alpha);
}

// The segment joining the partners of an edge's ends, when both have one.
void mirroredSegment(const Edge* e)
{
    // Both ends or neither: GL_LINES pairs vertices in the order they arrive, so a lone vertex
    // here would shift the pairing of every later segment in the batch.
    if (e->end1->partner && e->end2->partner) {
        vertexAt(e->end1->partner);
        vertexAt(e->end2->partner);
    }
}

// The four corner vertices of each of a cage face's display-level children, in order.
template <class Visit>
void forEachDisplayChildQuad(const SubdivisionLevels& levels, int index, Visit visit)
{
    // The count starts at 0, so a face for which no children are reported is simply not visited.
    // Each visit gets the same quad array refilled, so a visitor must use the pointers during the
    // call and not keep the array.
    int n = 0;
    Face** children = levels.childFacesByIndex(index, levels.displayLevel, &n);
    const Vertex* quad[4];
    for (int k = 0; k < n; k++) {
        const Face* child = children[k];
        if (child->corners.count < 4)
            continue;
        for (int c = 0; c < 4; c++)
            quad[c] = child->corners.data[c].vertex;
        visit(quad);
    }
}

// The triangles of a cage face's display-level children, inside an open GL_TRIANGLES batch.
void sendDisplayChildQuads(const SubdivisionLevels& levels, int index)
{
    forEachDisplayChildQuad(levels, index, [](const Vertex* const* quad) {
        for (int c : quadTriangleCorners)
            vertexAt(quad[c]);
    });
}

} // namespace

// ---- Colour-id picking ----

void Shape::drawFaceId(int index, const unsigned char* rgb)
{
    // The range test has to come before faces.data[index] is read. Out-of-range indices and hidden
    // shapes or faces draw nothing, so their id never reaches the picture.
    if (isHidden() || index < 0 || index >= faces.count || faces.data[index]->isHidden())
        return;
    if (!isSubdividedForDisplay()) {
        faces.data[index]->drawInColor(rgb);
        return;
    }
    int n = 0;
    levels.childFacesByIndex(index, levels.displayLevel, &n);
    if (n == 0)
        return;
    glColor3ubv(rgb);
    beginBatch(GL_TRIANGLES);
    sendDisplayChildQuads(levels, index);
    glEnd();
}

// At the display level every child is a quad: one array for the whole shape, where a batch
// a face costs the GL far more than the vertices themselves on a dense level.
void Shape::drawFaceIds(const unsigned char* rgbPerFace)
{
    // rgbPerFace holds three bytes for each cage face, hidden ones included, so the offset is
    // always 3 * i: face 5 reads bytes 15 to 17. Skipping a hidden face therefore does not shift
    // the colours of those after it.
    if (isHidden())
        return;
    if (!isSubdividedForDisplay()) {
        InnerShape::drawFaceIds(rgbPerFace);
        return;
    }
    ColorPrimitiveBatch::draw(GL_TRIANGLES, levels.displayedCount(faces.count), [&](ColorPrimitiveBatch& batch) {
        for (int i = 0; i < faces.count; i++) {
            if (faces.data[i]->isHidden())
                continue;
            const unsigned char* rgb = rgbPerFace + 3 * i;
            forEachDisplayChildQuad(levels, i, [&](const Vertex* const* quad) {
                const Vertex* triangle[3];
                // quadTriangleCorners is read in threes: t = 0 takes entries 0 to 2 for the first
                // triangle, t = 3 takes entries 3 to 5 for the second. Both get the cage face's
                // colour, so a hit on any child resolves to the cage face.
                for (int t = 0; t < 6; t += 3) {
                    for (int k = 0; k < 3; k++)
                        triangle[k] = quad[quadTriangleCorners[t + k]];
                    batch.add(triangle, 3, rgb);
                }
            });
        }
    });
}

void Shape::drawEdgeId(int index, const unsigned char* rgb)
{
    if (isHidden() || index < 0 || index >= edges.count || edges.data[index]->isHidden())
        return;
    glColor3ubv(rgb);
    if (!isSubdividedForDisplay()) {
        beginBatch(GL_LINES);
        segment(edges.data[index]);
        glEnd();
        return;
    }
    // All the children of the edge share the one colour set above, so a hit anywhere along the
    // subdivided line gives the cage edge's id.
    int n = 0;
    Edge** children = levels.childEdgesByIndex(index, levels.displayLevel, &n);
    if (n == 0)
        return;
    beginBatch(GL_LINES);
    for (int k = 0; k < n; k++)
        segment(children[k]);
    glEnd();
}

void Shape::drawVertexId(int index, const unsigned char* rgb)
{
    if (isHidden() || index < 0 || index >= vertices.count || vertices.data[index]->isHidden())
        return;
    // The point goes where the vertex lies at the display level, which can differ from its cage
    // position once the surface is smoothed. Without a counterpart there, nothing is drawn.
    const Vertex* at = levels.vertexAtDisplayLevel(index);
    if (!at)
        return;
    glColor3ubv(rgb);
    beginBatch(GL_POINTS);
    vertexAt(at);
    glEnd();
}

void Shape::drawObjectId(const unsigned char* rgb)
{
    if (isHidden())
        return;
    InnerShape* mesh = displayLevelMesh();
    if (isSubdividedForDisplay() && mesh->isSubdividedQuadMesh())
        mesh->drawQuadsInColor(rgb);
    else
        mesh->drawFacesInColor(rgb);
    // Clicking the mirrored copy picks the shape itself.
    if (instanceMirror)
        instanceMirror->drawObjectId(rgb);
}

// Every edge gets the same colour, so the result identifies the shape's wire as a whole and not a
// single edge. That is also why one batch is enough for all of them.
void Shape::drawWireId(const unsigned char* rgb)
{
    if (isHidden())
        return;
    if (!isSubdividedForDisplay()) {
        InnerShape::drawWireId(rgb);
        return;
    }
    glColor3ubv(rgb);
    if (edges.count == 0)
        return;
    beginBatch(GL_LINES);
    for (int i = 0; i < edges.count; i++) {
        int n = 0;
        Edge** children = levels.childEdgesByIndex(i, levels.displayLevel, &n);
        for (int k = 0; k < n; k++)
            if (!children[k]->isHidden())
                segment(children[k]);
    }
    glEnd();
}

// ---- Selection-mode picking ----

void Shape::drawVertexNames()
{
    if (isHidden())
        return;
    const bool subdivided = isSubdividedForDisplay();
    for (int i = 0; i < vertices.count; i++) {
        const Vertex* cage = vertices.data[i];
        const Vertex* level = levels.vertexAtDisplayLevel(i);
        glLoadName(i);
        beginBatch(GL_POINTS);
        // With both cage and level wire on screen, two points go out under the same name, so
        // clicking either one picks vertex i. Otherwise just one is sent: the cage point where the
        // cage is shown, else the level's.
        if (subdivided && showCages && hasMode(ModeShowWire)) {
            vertexAt(cage);
            if (level)
                vertexAt(level);
        } else if (cageShown(*this)) {
            vertexAt(cage);
        } else if (level) {
            vertexAt(level);
        }
        glEnd();
    }
}

void Shape::drawEdgeNames()
{
    if (isHidden())
        return;
    const bool subdivided = isSubdividedForDisplay();
    // On a subdivided shape, hidden cages leave only the level's edges to pick; shown cages with
    // wire mode offer both; shown cages without wire mode offer only the cage edges.
    const bool levelShown = subdivided && (!showCages || hasMode(ModeShowWire));
    for (int i = 0; i < edges.count; i++) {
        const Edge* edge = edges.data[i];
        glLoadName(i);
        if (cageShown(*this) && !edge->isHidden()) {
            beginBatch(GL_LINES);
            segment(edge);
            glEnd();
        }
        if (!levelShown)
            continue;
        int n = 0;
        Edge** children = levels.childEdgesByIndex(i, levels.displayLevel, &n);
        for (int k = 0; k < n; k++) {
            if (children[k]->isHidden())
                continue;
            beginBatch(GL_LINES);
            segment(children[k]);
            glEnd();
        }
    }
}

void Shape::drawFaceNames(bool centresOnly)
{
    if (isHidden())
        return;
    // Centres are taken from the cage faces even when a subdivided level is displayed, one point
    // per visible face under that face's index.
    if (centresOnly) {
        for (int i = 0; i < faces.count; i++) {
            const Face* face = faces.data[i];
            if (face->isHidden())
                continue;
            Point3D centre;
            setToFaceCenter(centre, face);
            glLoadName(i);
            beginBatch(GL_POINTS);
            glVertex3f(centre.x, centre.y, centre.z);
            glEnd();
        }
        return;
    }
    if (cageShown(*this)) {
        for (int i = 0; i < faces.count; i++) {
            if (faces.data[i]->isHidden())
                continue;
            glLoadName(i);
            faces.data[i]->draw();
        }
        return;
    }
    InnerShape* mesh = displayLevelMesh();
    for (int i = 0; i < faces.count; i++) {
        int n = 0;
        Face** children = levels.childFacesByIndex(i, levels.displayLevel, &n);
        // The name is loaded once per cage face and stays current while its children are drawn, so
        // all of them report index i.
        glLoadName(i);
        // A single child is drawn as the level mesh's face of the same index; the bound check
        // keeps that lookup inside the mesh's list.
        if (n == 1 && i < mesh->faces.count) {
            mesh->faces.data[i]->draw();
            continue;
        }
        for (int k = 0; k < n; k++)
            children[k]->drawPolygon();
    }
}

void Shape::drawCage()
{
    if (isHidden())
        return;
    // The two blocks are not alternatives: a subdivided shape with showCages on draws its cage
    // wire and points as well as the level's lines and points. The filled surface comes last, and
    // only outside wireframe shading.
    if (cageShown(*this)) {
        InnerShape::drawWire();
        InnerShape::drawPoints();
    }
    if (isSubdividedForDisplay()) {
        drawIsoLinesPlain();
        drawLevelPoints();
    }
    if (effectiveShadingMode() != ShadingWireframe && faces.count > 0) {
        const unsigned char white[4] = {1, 1, 1, 1};
        drawObjectId(white);
    }
}

// ---- Pre-selection highlight ----

bool Shape::drawHighlight(Geometry* element, int index)
{
    // Returns true once the element is found in this shape's own lists, and false for null,
    // foreign elements and unhandled geometry types. A negative index makes locate search for the
    // element.
    if (!element)
        return false;
    const bool subdivided = isSubdividedForDisplay();
    const bool mirrored = isSymmetryOn();
    const bool cage = cageHighlighted(*this);
    const int level = levels.displayLevel;
    switch (element->geometryType()) {
    case GeometryVertex: {
        const int at = locate(vertices, element, index);
        if (at < 0)
            return false;
        const Vertex* v = vertices.data[at];
        glPointSize(sel_point_size);
        glColor3fv(color_highlight);
        beginBatch(GL_POINTS);
        // Level and cage positions go into one batch, so a subdivided shape can light up two
        // points for one vertex, or four with symmetry on and partners on both.
        if (subdivided) {
            if (const Vertex* lv = levels.vertexAtDisplayLevel(at)) {
                vertexAt(lv);
                if (mirrored && lv->partner)
                    vertexAt(lv->partner);
            }
        }
        if (cage) {
            vertexAt(v);
            if (mirrored && v->partner)
                vertexAt(v->partner);
        }
        glEnd();
        return true;
    }
    case GeometryEdge: {
        const int at = locate(edges, element, index);
        if (at < 0)
            return false;
        glLineWidth(sel_line_width);
        // An alpha of 0.6 mixes 60% highlight colour with 40% of what is already in the picture,
        // so the edge underneath still shows through.
        highlightBlend(0.6f);
        beginBatch(GL_LINES);
        if (subdivided) {
            int n = 0;
            Edge** children = levels.childEdgesByIndex(at, level, &n);
            for (int k = 0; k < n; k++) {
                segment(children[k]);
                if (mirrored)
                    mirroredSegment(children[k]);
            }
        }
        if (cage) {
            segment(edges.data[at]);
            if (mirrored)
                mirroredSegment(edges.data[at]);
        }
        glEnd();
        glDisable(GL_BLEND);
        return true;
    }
    case GeometryFace: {
        const int at = locate(faces, element, index);
        if (at < 0)
            return false;
        highlightBlend(face_alpha);
        // The tint lies exactly on the faces it tints: pulled a little towards the viewer,
        // it is not lost in speckles where the rasteriser puts the two at the same depth.
        glDepthFunc(GL_LEQUAL);
        // The first value scales with the polygon's depth slope, the second is a constant step. A
        // face seen head-on has slope 0, so only the -2 units move it forward; a steeply tilted
        // one is pulled further.
        glPolygonOffset(-1.0f, -2.0f);
        glEnable(GL_POLYGON_OFFSET_FILL);
        if (subdivided) {
            int n = 0;
            Face** children = levels.childFacesByIndex(at, level, &n);
            for (int k = 0; k < n; k++) {
                // The partner is looked up on the child itself, so the mirrored tint follows the
                // subdivided surface and children without a partner are tinted on one side only.
                if (mirrored && children[k]->partner)
                    children[k]->partner->draw();
                children[k]->draw();
            }
        }
        if (cage) {
            const Face* f = faces.data[at];
            if (mirrored && f->partner)
                f->partner->draw();
            f->draw();
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_BLEND);
        return true;
    }
    default:
        return false;
    }
}
