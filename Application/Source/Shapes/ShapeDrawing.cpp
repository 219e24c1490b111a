// Drawing a shape in the six selection modes: one common frame (hidden test, face pass by
// shading mode, polygon offset, lighting) around each mode's overlays, normals and wire,
// and the cage and level pieces the overlays are made of. A subdivided shape normally
// shows only its display level; showCages adds the whole cage, showCageSelection only the
// selected cage elements.
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"

#include "Base/Face.h"
#include "Base/Material.h"
#include "Shapes/TextureLayoutSettings.h"

#include <GL/gl.h>

namespace {

void beginBatch(GLenum mode)
{
    InnerShape::drawBatchCount++;
    glBegin(mode);
}

void vertexAt(const Vertex* v) { glVertex3f(v->x, v->y, v->z); }

void colour(const float* c, float alpha) { glColor4f(c[0], c[1], c[2], alpha); }

void blendOn()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// (selected, crease) of an edge as one run state: bit 0 selected, bit 1 crease.
int edgeState(const Edge* e) { return (e->isSelected() ? 1 : 0) | (e->isCreased() ? 2 : 0); }

// Sets colour, width and blending for a run of edges in one state. The unselected
// non-crease colour differs between the cage edges and the iso lines.
void applyEdgeState(int state, const float* plainColour, bool blendWasOn)
{
    const float alpha = InnerShape::edge_alpha;
    if (state & 1) {
        colour((state & 2) ? InnerShape::color_selCreaseEdge : InnerShape::color_selEdge, alpha);
        glLineWidth(InnerShape::sel_line_width);
        glDisable(GL_BLEND);
    } else {
        colour((state & 2) ? InnerShape::color_creaseEdge : plainColour, alpha);
        glLineWidth(InnerShape::line_width);
        if (blendWasOn)
            glEnable(GL_BLEND);
    }
}

// The child edges of cage edge i at the display level.
Edge** displayChildEdges(const Shape& shape, int i, int* count)
{
    return shape.levels.childEdgesByIndex(i, shape.levels.displayLevel, count);
}

// Draws the visible cage edges (only the selected ones when asked) in runs of equal state,
// each edge through emit, switching state only where the run changes.
template <class Emit>
void drawEdgeRuns(Shape& shape, bool onlySelected, const float* plainColour, Emit emit)
{
    const bool blendWasOn = glIsEnabled(GL_BLEND);
    colour(InnerShape::color_edge, InnerShape::edge_alpha);
    glLineWidth(InnerShape::line_width);
    int state = 0;
    bool open = false;
    for (int i = 0; i < shape.edges.count; i++) {
        Edge* e = shape.edges.data[i];
        if (e->isHidden() || (onlySelected && !e->isSelected()))
            continue;
        const int s = edgeState(e);
        if (s != state || !open) {
            if (open)
                glEnd();
            applyEdgeState(s, plainColour, blendWasOn);
            state = s;
            beginBatch(GL_LINES);
            open = true;
        }
        emit(i, e);
    }
    if (open)
        glEnd();
    if (blendWasOn)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

// Draws the visible cage vertices (only the selected ones when asked) at the positions
// position gives, switching to the selected colour and size for runs of selected ones.
template <class Position>
void drawVertexRuns(Shape& shape, bool onlySelected, bool selectedLarger, Position position)
{
    colour(InnerShape::color_vertex, 1.0f);
    glPointSize(InnerShape::point_size);
    bool selectedRun = false;
    bool open = false;
    for (int i = 0; i < shape.vertices.count; i++) {
        Vertex* v = shape.vertices.data[i];
        if (v->isHidden() || (onlySelected && !v->isSelected()))
            continue;
        const Vertex* at = position(i, v);
        if (!at)
            continue;
        if (!open || v->isSelected() != selectedRun) {
            if (open)
                glEnd();
            selectedRun = v->isSelected();
            colour(selectedRun ? InnerShape::color_selVertex : InnerShape::color_vertex, 1.0f);
            glPointSize(selectedRun && selectedLarger ? InnerShape::sel_point_size : InnerShape::point_size);
            beginBatch(GL_POINTS);
            open = true;
        }
        vertexAt(at);
    }
    if (open)
        glEnd();
}

} // namespace

// ---- The common frame ----

namespace {

enum class SelectionMode { Vertex, Edge, Face, Uv, Object, Multi };

// Display meshes of at least this many faces are flushed after their imperfect face pass.
const int flushAfterFaces = 10000;

void drawFacePass(Shape& shape, InnerShape* mesh, int m)
{
    const bool quadLevel = shape.isSubdividedForDisplay() && mesh->isSubdividedQuadMesh();
    // While the view moves nothing edits the level, so its imperfect draw is packed once
    // and sent from arrays at every step; the shape drops them when anything changes.
    const bool packed = quadLevel && shape.drawImperfect;
    switch (m) {
    case ShadingFlat:
        if (packed)
            mesh->drawQuadGroupsPacked(false);
        else if (quadLevel)
            mesh->drawQuadsFlat(shape.drawImperfect);
        else
            mesh->drawFlat();
        break;
    case ShadingSmooth:
    case ShadingGhosted:
        if (m == ShadingGhosted)
            glEnable(GL_POLYGON_STIPPLE);
        if (packed)
            mesh->drawQuadGroupsPacked(true);
        else if (quadLevel)
            mesh->drawQuadsSmooth(shape.drawImperfect);
        else
            mesh->drawSmooth();
        if (m == ShadingGhosted)
            glDisable(GL_POLYGON_STIPPLE);
        break;
    case ShadingFast:
        shape.drawFastSmooth();
        break;
    default:
        break; // wireframe: no faces
    }
}

void drawNormalsIfShown(Shape& shape, InnerShape* mesh)
{
    if (shape.hasMode(ModeShowNormals))
        mesh->drawNormals();
}

bool wireShown(const Shape& shape, int m) { return m == ShadingWireframe || shape.hasMode(ModeShowWire); }

bool cageShown(const Shape& shape) { return !shape.isSubdividedForDisplay() || InnerShape::showCages; }

void vertexOverlays(Shape& shape, InnerShape* mesh, int m)
{
    const bool selected = shape.isSelected();
    if (selected) {
        if (cageShown(shape)) {
            blendOn();
            colour(InnerShape::color_vertexEdge, InnerShape::edge_alpha);
            shape.InnerShape::drawWire();
            glDisable(GL_BLEND);
        }
        shape.drawCageVertices();
        if (shape.isSubdividedForDisplay() && (!InnerShape::showCages || shape.hasMode(ModeShowWire)))
            shape.drawLevelVertices();
    }
    drawNormalsIfShown(shape, mesh);
    if (!wireShown(shape, m))
        return;
    blendOn();
    if (selected) {
        if (shape.isSubdividedForDisplay()) {
            colour(InnerShape::color_vertexEdge, InnerShape::edge_alpha);
            shape.drawLevelWire();
        }
    } else {
        colour(InnerShape::color_shape, InnerShape::edge_alpha);
        shape.drawDisplayWire();
    }
    glDisable(GL_BLEND);
}

void edgeOverlays(Shape& shape, InnerShape* mesh, int m)
{
    const bool selected = shape.isSelected();
    blendOn();
    if (selected) {
        shape.drawCageEdges();
        if (shape.isSubdividedForDisplay() && (!InnerShape::showCages || shape.hasMode(ModeShowWire)))
            shape.drawIsoLines();
    }
    if (!selected && wireShown(shape, m)) {
        colour(InnerShape::color_shape, InnerShape::edge_alpha);
        shape.drawDisplayWire();
    }
    glDisable(GL_BLEND);
    drawNormalsIfShown(shape, mesh);
}

// A selected shape at level 0 already shows its cage wire, so it gets no second one.
bool secondWireAllowed(const Shape& shape) { return !(shape.isSelected() && !shape.isSubdividedForDisplay()); }

void faceOverlays(Shape& shape, InnerShape* mesh, int m)
{
    if (shape.isSelected()) {
        blendOn();
        if (cageShown(shape)) {
            colour(InnerShape::color_face, InnerShape::edge_alpha);
            shape.InnerShape::drawWire();
        }
        if (m == ShadingGhosted)
            glDepthFunc(GL_ALWAYS);
        shape.drawSelectedCageFaces();
        shape.drawSelectedLevelFaces();
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        colour(InnerShape::color_faceCenter, 1.0f);
    }
    drawNormalsIfShown(shape, mesh);
    if (wireShown(shape, m) && secondWireAllowed(shape)) {
        blendOn();
        colour(shape.isSelected() ? InnerShape::color_face : InnerShape::color_shape, InnerShape::edge_alpha);
        shape.drawDisplayWire();
        glDisable(GL_BLEND);
    }
}

void uvOverlays(Shape& shape, InnerShape* mesh, int m)
{
    if (shape.isSelected()) {
        colour(InnerShape::color_texture, 1.0f);
        shape.InnerShape::drawWire();
        glEnable(GL_POLYGON_STIPPLE);
        const bool depthWasOn = glIsEnabled(GL_DEPTH_TEST);
        if (m == ShadingGhosted)
            glDisable(GL_DEPTH_TEST);
        shape.drawSelectedFacesUv();
        if (m == ShadingGhosted && depthWasOn)
            glEnable(GL_DEPTH_TEST);
        glDisable(GL_POLYGON_STIPPLE);
        colour(InnerShape::color_textureCenter, 1.0f);
        if (InnerShape::showFaceCenters && shape.faces.count > 0) {
            beginBatch(GL_POINTS);
            for (const Face* face : shape.faces) {
                if (face->isHidden())
                    continue;
                Point3D centre;
                setToFaceCenter(centre, face);
                glVertex3f(centre.x, centre.y, centre.z);
            }
            glEnd();
        }
    }
    drawNormalsIfShown(shape, mesh);
    if (wireShown(shape, m) && secondWireAllowed(shape)) {
        colour(InnerShape::color_shape, 1.0f);
        shape.drawDisplayWire();
    }
}

void objectOverlays(Shape& shape, InnerShape* mesh, int m)
{
    drawNormalsIfShown(shape, mesh);
    blendOn();
    if (shape.isSelected()) {
        colour(InnerShape::color_selShape, 1.0f);
        glLineWidth(InnerShape::sel_line_width);
        glPointSize(1.0f + InnerShape::sel_line_width);
        shape.drawDisplayWire();
        if (shape.isSubdividedForDisplay())
            shape.drawLevelPoints();
        else
            shape.drawPoints();
        glPointSize(InnerShape::point_size);
    } else if (wireShown(shape, m) || shape.faces.count == 0) {
        colour(InnerShape::color_shape, InnerShape::edge_alpha);
        shape.drawDisplayWire();
        if (shape.edges.count == 0)
            mesh->drawPoints();
    }
    glDisable(GL_BLEND);
}

void multiOverlays(Shape& shape, InnerShape* mesh, int m)
{
    glDisable(GL_LIGHTING);
    drawNormalsIfShown(shape, mesh);
    glEnable(GL_LIGHTING);
    if (!wireShown(shape, m))
        return;
    blendOn();
    glDisable(GL_LIGHTING);
    colour(shape.isSelected() ? InnerShape::color_multiEdge : InnerShape::color_shape, InnerShape::edge_alpha);
    shape.drawDisplayWire();
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
}

using Overlays = void (*)(Shape&, InnerShape*, int);

struct ModeDraw {
    Overlays overlays;
    bool wireForLineObjects; // step 3 of the frame: a faceless display level drawn as its wire
    bool keepsLighting;      // lighting stays on after the face pass (switched by the overlays)
    const float* lineObjectColour;
};

const ModeDraw modeDraws[] = {
    {vertexOverlays, true, false, InnerShape::color_shape},
    {edgeOverlays, true, false, InnerShape::color_shape},
    {faceOverlays, true, false, InnerShape::color_shape},
    {uvOverlays, true, false, InnerShape::color_shape},
    {objectOverlays, false, false, InnerShape::color_shape},
    {multiOverlays, true, true, InnerShape::color_multiEdge},
};

void drawInMode(Shape& shape, SelectionMode mode)
{
    if (shape.isHidden())
        return;
    const ModeDraw& draw = modeDraws[static_cast<int>(mode)];
    glLineWidth(InnerShape::line_width);
    glDepthFunc(GL_LEQUAL);
    const int m = shape.effectiveShadingMode();
    InnerShape* mesh = shape.displayLevelMesh();
    if (draw.wireForLineObjects && mesh->faces.count == 0) {
        glDisable(GL_LIGHTING);
        colour(draw.lineObjectColour, 1.0f);
        mesh->drawWire();
        glEnable(GL_LIGHTING);
    }
    if (shape.isSelected() || shape.hasMode(ModeShowWire) || InnerShape::alwaysOffsetGL) {
        glPolygonOffset(InnerShape::polyOffsetA, InnerShape::polyOffsetB);
        glEnable(GL_POLYGON_OFFSET_FILL);
    }
    drawFacePass(shape, mesh, m);
    // While the view moves, a heavy face pass goes to the rasteriser at once: a software GL
    // then fills it while the overlays are being set up, instead of after the whole frame.
    // (Measured on the still frame, whose face pass dominates, it gains nothing.)
    if (shape.drawImperfect && m != ShadingWireframe && mesh->faces.count >= flushAfterFaces)
        glFlush();
    glDisable(GL_POLYGON_OFFSET_FILL);
    if (!draw.keepsLighting)
        glDisable(GL_LIGHTING);
    draw.overlays(shape, mesh, m);
    glEnable(GL_LIGHTING);
    // The mirror instance repeats the same mode draw, so the mirrored half always matches.
    static void (Shape::*const sameDraw[])() = {&Shape::drawVertexMode, &Shape::drawEdgeMode,
                                                &Shape::drawFaceMode,   &Shape::drawUvMode,
                                                &Shape::drawObjectMode, &Shape::drawMultiMode};
    if (shape.instanceMirror)
        (static_cast<Shape*>(shape.instanceMirror)->*sameDraw[static_cast<int>(mode)])();
}

} // namespace

void Shape::drawVertexMode() { drawInMode(*this, SelectionMode::Vertex); }
void Shape::drawEdgeMode() { drawInMode(*this, SelectionMode::Edge); }
void Shape::drawFaceMode() { drawInMode(*this, SelectionMode::Face); }
void Shape::drawUvMode() { drawInMode(*this, SelectionMode::Uv); }
void Shape::drawObjectMode() { drawInMode(*this, SelectionMode::Object); }
void Shape::drawMultiMode() { drawInMode(*this, SelectionMode::Multi); }

void Shape::drawDisplayWire()
{
    if (isSubdividedForDisplay())
        drawLevelWire();
    else
        InnerShape::drawWire();
}

// ---- Cage and level pieces ----

void Shape::drawCageEdges()
{
    if (isHidden() || edges.count == 0)
        return;
    if (cageShown(*this)) {
        drawEdgeRuns(*this, false, color_edge, [](int, const Edge* e) {
            vertexAt(e->end1);
            vertexAt(e->end2);
        });
    } else if (showCageSelection) {
        drawEdgeRuns(*this, true, color_edge, [](int, const Edge* e) {
            vertexAt(e->end1);
            vertexAt(e->end2);
        });
    }
}

void Shape::drawIsoLines()
{
    if (isHidden() || !isSubdividedForDisplay() || edges.count == 0)
        return;
    drawEdgeRuns(*this, false, showCages ? color_shape : color_edge, [this](int i, const Edge*) {
        int n = 0;
        Edge** children = displayChildEdges(*this, i, &n);
        for (int k = 0; k < n; k++) {
            vertexAt(children[k]->end1);
            vertexAt(children[k]->end2);
        }
    });
}

void Shape::drawLevelWire()
{
    if (isHidden() || !isSubdividedForDisplay() || edges.count == 0)
        return;
    if (drawImperfect) {
        drawLevelWirePacked();
        return;
    }
    beginBatch(GL_LINES);
    for (int i = 0; i < edges.count; i++) {
        int n = 0;
        Edge** children = displayChildEdges(*this, i, &n);
        for (int k = 0; k < n; k++) {
            if (children[k]->isHidden())
                continue;
            vertexAt(children[k]->end1);
            vertexAt(children[k]->end2);
        }
    }
    glEnd();
}

void Shape::drawIsoLinesPlain()
{
    if (isHidden() || !isSubdividedForDisplay() || edges.count == 0)
        return;
    glLineWidth(line_width);
    beginBatch(GL_LINES);
    for (int i = 0; i < edges.count; i++) {
        if (edges.data[i]->isHidden())
            continue;
        int n = 0;
        Edge** children = displayChildEdges(*this, i, &n);
        for (int k = 0; k < n; k++) {
            vertexAt(children[k]->end1);
            vertexAt(children[k]->end2);
        }
    }
    glEnd();
}

void Shape::drawCageVertices()
{
    if (isHidden() || vertices.count == 0)
        return;
    auto self = [](int, const Vertex* v) { return v; };
    if (cageShown(*this))
        drawVertexRuns(*this, false, true, self);
    else if (showCageSelection)
        drawVertexRuns(*this, true, false, self);
}

void Shape::drawLevelVertices()
{
    if (isHidden() || vertices.count == 0)
        return;
    drawVertexRuns(*this, false, true, [this](int i, const Vertex*) -> const Vertex* {
        return levels.vertexAtDisplayLevel(i);
    });
}

void Shape::drawLevelPoints()
{
    if (isHidden() || vertices.count == 0)
        return;
    beginBatch(GL_POINTS);
    for (int i = 0; i < vertices.count; i++) {
        if (vertices.data[i]->isHidden())
            continue;
        if (const Vertex* v = levels.vertexAtDisplayLevel(i))
            vertexAt(v);
    }
    glEnd();
}

void Shape::drawSelectedCageFaces()
{
    if (isHidden() || faces.count == 0)
        return;
    if (isSubdividedForDisplay() && !showCageSelection && !showCages)
        return;
    colour(color_selFace, face_alpha);
    for (const Face* face : faces)
        if (face->isSelected())
            face->draw();
}

void Shape::drawSelectedLevelFaces()
{
    if (isHidden() || !isSubdividedForDisplay() || faces.count == 0)
        return;
    colour(color_selFace, face_alpha);
    for (int i = 0; i < faces.count; i++) {
        const Face* face = faces.data[i];
        if (!face->isSelected() || face->isHidden())
            continue;
        int n = 0;
        Face** children = levels.childFacesByIndex(i, levels.displayLevel, &n);
        for (int k = 0; k < n; k++)
            children[k]->draw();
    }
}

void Shape::drawSelectedFacesUv()
{
    if (isHidden() || faces.count == 0)
        return;
    colour(color_selTexture, 1.0f);
    for (const Face* face : faces)
        if (face->isSelected())
            face->draw();
}

void Shape::drawTextureSeams(bool skipSelected)
{
    // The shape's seam bit is bit 3 of its second flag byte, as on edges.
    if (isHidden() || !(flags2 & EdgeSeam) || isSubdividedForDisplay() || edges.count == 0)
        return;
    glLineWidth(line_width);
    glDisable(GL_LIGHTING);
    colour(TextureLayoutSettings::color_texSeam, TextureLayoutSettings::color_texSeam[3]);
    beginBatch(GL_LINES);
    for (const Edge* e : edges) {
        if (!e->isSeam() || (skipSelected && e->isSelected()))
            continue;
        vertexAt(e->end1);
        vertexAt(e->end2);
    }
    glEnd();
    glEnable(GL_LIGHTING);
}

void Shape::drawSoftSelection(int stamp)
{
    if (isHidden() || vertices.count == 0)
        return;
    beginBatch(GL_POINTS);
    for (int i = 0; i < vertices.count; i++) {
        const Vertex* v = vertices.data[i];
        if (v->isHidden() || v->mark != stamp)
            continue;
        const Vertex* at = levels.vertexAtDisplayLevel(i);
        if (!at)
            continue;
        const float w = v->weight;
        float rgb[3];
        for (int c = 0; c < 3; c++)
            rgb[c] = w * color_softselNear[c] + (1.0f - w) * color_softselFar[c];
        glColor3fv(rgb);
        vertexAt(at);
    }
    glEnd();
}

// ---- The fast smooth path ----

void Shape::drawFastSmooth()
{
    InnerShape* mesh = displayLevelMesh();
    if (isHidden() || mesh->faces.count == 0)
        return;
    Face::defaultMaterial->applyGL();
    currentMaterial = Face::defaultMaterial;
    glShadeModel(GL_SMOOTH);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, fastPositions.data);
    glNormalPointer(GL_FLOAT, 0, fastNormals.data);
    // Arrays that do not describe the current level lists would send GL reading past
    // their ends; such a level goes through the faces instead until they are rebuilt.
    if (isSubdividedForDisplay() && mesh->isSubdividedQuadMesh() && fastQuadIndices.count > 0 &&
        fastDrawArraysMatchDisplayLevel()) {
        glDrawElements(GL_TRIANGLES, fastQuadIndices.count, GL_UNSIGNED_INT, fastQuadIndices.data);
    } else {
        Face::setSmoothTessCallbacks();
        for (const Face* face : mesh->faces)
            face->drawSmooth();
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
