// Immediate-mode drawing of a mesh: the shaded passes (flat, smooth, blended), the
// single-colour passes, wire, points, face normals and the pre-selection highlight.
// Every pass but the highlight draws nothing for a hidden mesh.
#include "Base/InnerShape.h"

#include "Base/Face.h"
#include "Base/Material.h"

#include <GL/gl.h>

namespace {

enum class Shading { Flat, Smooth, Blended };

void beginBatch(GLenum mode)
{
    InnerShape::drawBatchCount++;
    glBegin(mode);
}

void vertexAt(const Vertex* v) { glVertex3f(v->x, v->y, v->z); }

// The three shaded passes: callbacks, shade model, the current material, texturing, then
// the material step and the face drawing per face.
void drawShaded(InnerShape& mesh, Shading shading)
{
    if (mesh.isHidden())
        return;
    if (shading == Shading::Flat)
        Face::setFlatTessCallbacks();
    else
        Face::setSmoothTessCallbacks();
    glShadeModel(shading == Shading::Flat ? GL_FLAT : GL_SMOOTH);
    InnerShape::currentMaterial->applyGL();
    const bool textures = mesh.hasMode(ModeShowTextures);
    if (textures)
        glEnable(GL_TEXTURE_2D);
    for (Face* face : mesh.faces) {
        switch (shading) {
        case Shading::Flat:
            // Hidden faces are not met, so they keep whatever material pointer they have.
            if (face->isHidden())
                continue;
            InnerShape::useFaceMaterial(face);
            face->draw();
            break;
        case Shading::Smooth:
            InnerShape::useFaceMaterial(face);
            face->drawSmooth();
            break;
        case Shading::Blended:
            InnerShape::useFaceMaterial(face);
            face->drawSmoothBlended();
            break;
        }
    }
    if (textures)
        glDisable(GL_TEXTURE_2D);
}

// Every visible edge as a GL_LINES pair, in one batch; nothing without edges.
void drawEdgeLines(const InnerShape& mesh)
{
    if (mesh.edges.count == 0)
        return;
    beginBatch(GL_LINES);
    for (const Edge* edge : mesh.edges) {
        if (edge->isHidden())
            continue;
        vertexAt(edge->end1);
        vertexAt(edge->end2);
    }
    glEnd();
}

// The element's position in its list: at index when the index is inside the list (the
// element must be the one there), by search when the index is negative or past the end
// (a stale index after a deletion). -1 when it is not in the list.
template <class T>
int locate(const PointerArray<T>& list, const Geometry* element, int index)
{
    if (index >= 0 && index < list.count)
        return list.data[index] == element ? index : -1;
    for (int i = 0; i < list.count; i++)
        if (list.data[i] == element)
            return i;
    return -1;
}

void beginHighlightBlend(float alpha)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float* c = InnerShape::color_highlight;
    glColor4f(c[0], c[1], c[2], alpha);
}

// The highlight shows a face whatever its hidden bit says, as it shows vertices and edges;
// Face::draw skips hidden faces, so the bit is lifted for the drawing only.
void drawEvenIfHidden(Face* face)
{
    const bool hidden = face->isHidden();
    face->setHidden(false);
    face->draw();
    face->setHidden(hidden);
}

} // namespace

void InnerShape::drawFlat() { drawShaded(*this, Shading::Flat); }

void InnerShape::drawSmooth() { drawShaded(*this, Shading::Smooth); }

void InnerShape::drawSmoothBlended() { drawShaded(*this, Shading::Blended); }

void InnerShape::drawFacesInColor(const unsigned char* rgb)
{
    if (isHidden())
        return;
    Face::setFlatTessCallbacks();
    glShadeModel(GL_FLAT);
    glColor3ubv(rgb);
    for (Face* face : faces)
        face->draw();
}

void InnerShape::drawFacesInRgba(float r, float g, float b, float a)
{
    if (isHidden())
        return;
    Face::setFlatTessCallbacks();
    glShadeModel(GL_FLAT);
    glColor4f(r, g, b, a);
    for (Face* face : faces)
        face->draw();
}

void InnerShape::drawWire()
{
    if (isHidden())
        return;
    drawEdgeLines(*this);
}

void InnerShape::drawPoints()
{
    if (isHidden() || vertices.count == 0)
        return;
    beginBatch(GL_POINTS);
    for (const Vertex* v : vertices)
        if (!v->isHidden())
            vertexAt(v);
    glEnd();
}

void InnerShape::drawNormals()
{
    if (isHidden())
        return;
    glColor3fv(color_normals);
    beginBatch(GL_LINES);
    for (const Face* face : faces) {
        if (face->isHidden())
            continue;
        Point3D centre;
        setToFaceCenter(centre, face);
        Point3D tip = centre + face->normal * normals_length;
        glVertex3f(centre.x, centre.y, centre.z);
        glVertex3f(tip.x, tip.y, tip.z);
    }
    glEnd();
}

bool InnerShape::drawHighlight(Geometry* element, int index)
{
    if (!element)
        return false;
    const bool mirrored = isSymmetryOn();
    switch (element->geometryType()) {
    case GeometryVertex: {
        int at = locate(vertices, element, index);
        if (at < 0)
            return false;
        const Vertex* v = vertices.data[at];
        glPointSize(sel_point_size);
        glColor3fv(color_highlight);
        beginBatch(GL_POINTS);
        vertexAt(v);
        if (mirrored && v->partner)
            vertexAt(v->partner);
        glEnd();
        return true;
    }
    case GeometryEdge: {
        int at = locate(edges, element, index);
        if (at < 0)
            return false;
        const Edge* e = edges.data[at];
        glLineWidth(sel_line_width);
        beginHighlightBlend(0.6f);
        beginBatch(GL_LINES);
        vertexAt(e->end1);
        vertexAt(e->end2);
        if (mirrored && e->end1->partner && e->end2->partner) {
            vertexAt(e->end1->partner);
            vertexAt(e->end2->partner);
        }
        glEnd();
        glDisable(GL_BLEND);
        return true;
    }
    case GeometryFace: {
        int at = locate(faces, element, index);
        if (at < 0)
            return false;
        Face* f = faces.data[at];
        beginHighlightBlend(face_alpha);
        if (mirrored && f->partner)
            drawEvenIfHidden(f->partner);
        drawEvenIfHidden(f);
        glDisable(GL_BLEND);
        return true;
    }
    default:
        return false;
    }
}
