// Drawing and picking an instance: the master's display level under the instance
// transform, with the master's hidden and show-textures bits lent for the draw.
#include "Shapes/ShapeInstance.h"

#include <GL/gl.h>

namespace {

// Draws an instance by running the master's own drawing routines under a pushed GL matrix that
// holds the instance transform. For shading and for picking, the master is first made visible
// through a scoped object, then the matrices are refreshed and the display level is drawn. Normals
// are drawn without a matrix of their own and rely on the one drawInstance has set. The master is
// shared, so its borrowed state has to be back in place when a draw ends.
constexpr uint16_t shadingBits = uint16_t(31 << 5);

// Clears the master's hidden bit (and, when asked, gives it the instance's show-textures
// bit) for one draw; the destructor puts both back.
class LentMasterState {
public:
    // The old bits are read in the initialiser list, before the body changes them.
    LentMasterState(Shape& master, const ShapeInstance* texturesFrom)
        : shape(master), wasHidden(master.isHidden()), hadTextures(master.hasMode(ModeShowTextures))
    {
        shape.setHidden(false);
        if (texturesFrom)
            shape.setMode(ModeShowTextures, texturesFrom->hasMode(ModeShowTextures));
    }
    ~LentMasterState()
    {
        shape.setHidden(wasHidden);
        shape.setMode(ModeShowTextures, hadTextures);
    }
    // A copy's destructor would put the master's state back while the original is still lending
    // it.
    LentMasterState(const LentMasterState&) = delete;
    LentMasterState& operator=(const LentMasterState&) = delete;

private:
    Shape& shape;
    bool wasHidden;
    bool hadTextures;
};

// The faces of the master's display level in flat or smooth shading.
void drawShadedFaces(Shape& master, InnerShape& shown, bool smooth)
{
    if (master.displayLevel() == 0) {
        if (smooth)
            master.drawSmooth();
        else
            master.drawFlat();
    } else if (shown.isSubdividedQuadMesh()) {
        if (smooth)
            shown.drawQuadsSmooth(false);
        else
            shown.drawQuadsFlat(false);
    } else if (smooth) {
        shown.drawSmooth();
    } else {
        shown.drawFlat();
    }
}

} // namespace

void ShapeInstance::drawInstance()
{
    if (isHidden() || !master)
        return;
    Shape& m = *master;
    // This has to come before refreshTransform, which notices a move only by comparing these
    // points with the cached ones.
    if (mirrorInstance) {
        // A live mirror follows wherever its master has moved since the last draw.
        pivotPoint = m.pivotPoint;
        axisXPoint = m.axisXPoint;
        axisYPoint = m.axisYPoint;
        axisZPoint = m.axisZPoint;
        modeFlags = uint16_t((modeFlags & ~shadingBits) | (m.modeFlags & shadingBits));
    }
    LentMasterState lent(m, this);

    refreshTransform(false);
    glPushMatrix();
    applyTransform();
    const bool scaled = isScaled();
    const bool mirrored = isMirrored();
    // Scaling changes the length of normals, and lighting would come out too bright or too dark
    // without renormalising.
    if (scaled)
        glEnable(GL_NORMALIZE);
    // Mirroring reverses the winding on screen, so front faces now run clockwise.
    if (mirrored)
        glFrontFace(GL_CW);

    const bool selected = isSelected();
    const bool wire = hasMode(ModeShowWire);
    // Pushes the fill back in depth so that lines lying on the same faces are not broken up by it.
    // The selection lines follow the master's own edges, which match the filled faces only at
    // level 0.
    if ((m.displayLevel() == 0 && selected) || wire) {
        glPolygonOffset(0.75f, 1.0f);
        glEnable(GL_POLYGON_OFFSET_FILL);
    }

    InnerShape& shown = *m.displayLevelMesh();
    const int mode = shadingMode();
    switch (mode) {
    case ShadingFlat:
        drawShadedFaces(m, shown, false);
        break;
    case ShadingSmooth:
        drawShadedFaces(m, shown, true);
        break;
    case ShadingFast:
        m.drawFastSmooth();
        break;
    case ShadingGhosted:
        // The stipple drops pixels by the current pattern, so faces look see-through without
        // blending or sorting.
        glEnable(GL_POLYGON_STIPPLE);
        drawShadedFaces(m, shown, true);
        glDisable(GL_POLYGON_STIPPLE);
        break;
    // Wireframe fills nothing; its lines come from the wire pass below.
    default:
        break;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Lines take the plain glColor only while lighting is off.
    glDisable(GL_LIGHTING);

    if (selected) {
        glLineWidth(sel_line_width);
        glColor4f(color_selInstance[0], color_selInstance[1], color_selInstance[2], 1.0f);
        m.drawWire();
        if (m.faces.count == 0)
            m.drawPoints();
    }
    const bool noFaces = m.faces.count == 0;
    // At level 0 a selected master's edges are already drawn in the selection colour, so this pass
    // is skipped; above level 0 both sets show. A master without faces gets its lines in every
    // shading mode, or it would be invisible.
    if ((mode == ShadingWireframe || wire || noFaces) && (m.displayLevel() > 0 || !selected)) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(color_shape[0], color_shape[1], color_shape[2], edge_alpha);
        glLineWidth(line_width);
        m.drawDisplayWire();
        glDisable(GL_BLEND);
        if (m.edges.count == 0)
            shown.drawPoints();
    }
    // The nested lending there saves an already visible master and leaves it visible; the outer
    // one restores the real state.
    if (hasMode(ModeShowNormals))
        drawNormals();

    if (scaled)
        glDisable(GL_NORMALIZE);
    if (mirrored)
        glFrontFace(GL_CCW);
    // Popping the matrix restores no enables, so lighting ends up on whatever it was at entry.
    glEnable(GL_LIGHTING);
    glPopMatrix();
}

void ShapeInstance::drawNormals()
{
    if (isHidden() || !master)
        return;
    refreshTransform(false);
    LentMasterState lent(*master, nullptr);
    master->drawNormals();
}

void ShapeInstance::drawWireId(const unsigned char* rgb)
{
    if (isHidden() || !master)
        return;
    LentMasterState lent(*master, nullptr);
    refreshTransform(false);
    glPushMatrix();
    applyTransform();
    master->displayLevelMesh()->drawWireId(rgb);
    glPopMatrix();
}

void ShapeInstance::drawObjectId(const unsigned char* rgb)
{
    if (isHidden() || !master)
        return;
    LentMasterState lent(*master, nullptr);
    refreshTransform(false);
    glPushMatrix();
    applyTransform();
    InnerShape& shown = *master->displayLevelMesh();
    // The same split as in drawShadedFaces, so the pickable surface matches the shaded one.
    if (shown.isSubdividedQuadMesh())
        shown.drawQuadsInColor(rgb);
    else
        shown.drawFacesInColor(rgb);
    glPopMatrix();
}
