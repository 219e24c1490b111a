// The fast paths for subdivision levels whose faces are all quads: a whole level in one
// batch, split only where the material changes, bypassing the tessellator; and
// the imperfect draw of a quarter of the faces while the view moves.
#include "Base/InnerShape.h"

#include "Base/Face.h"
#include "Base/QuadTriangles.h"
#include "Base/Material.h"

#include <GL/gl.h>

namespace {

enum class QuadShading { Flat, Smooth, Blended };

// One batch of quads that is opened when the first quad comes and closed around a change
// of material: binding a texture is not allowed between glBegin and glEnd. The level's own
// quads go as their two triangles (quadTriangleCorners), split as every other pass splits
// them; the imperfect draw's group quads as GL_QUADS, as its packed arrays draw them.
class QuadBatch {
public:
    explicit QuadBatch(GLenum mode) : mode(mode) {}
    ~QuadBatch() { close(); }

    void open()
    {
        if (isOpen)
            return;
        InnerShape::drawBatchCount++;
        glBegin(mode);
        isOpen = true;
    }
    void close()
    {
        if (!isOpen)
            return;
        glEnd();
        isOpen = false;
    }
    // The material step of the shaded passes, closing the batch when the material changes.
    void useMaterial(Face* face)
    {
        Material* material = face->material ? face->material : Face::defaultMaterial;
        if (material != InnerShape::currentMaterial)
            close();
        InnerShape::useFaceMaterial(face);
    }

private:
    GLenum mode;
    bool isOpen = false;
};

void cornerAt(const FaceCorner& c)
{
    glTexCoord2f(c.u, c.v);
    glVertex3f(c.vertex->x, c.vertex->y, c.vertex->z);
}

void smoothCornerAt(const FaceCorner& c)
{
    glTexCoord2f(c.u, c.v);
    const FloatTriple& n = c.vertex->normal;
    glNormal3f(n.x, n.y, n.z);
    glVertex3f(c.vertex->x, c.vertex->y, c.vertex->z);
}

// Shade model, texturing and the current material, as every shaded pass starts.
bool beginShadedQuads(const InnerShape& mesh, bool smooth)
{
    glShadeModel(smooth ? GL_SMOOTH : GL_FLAT);
    const bool textures = mesh.hasMode(ModeShowTextures);
    if (textures)
        glEnable(GL_TEXTURE_2D);
    InnerShape::currentMaterial->applyGL();
    return textures;
}

void drawAllQuads(InnerShape& mesh, QuadShading shading)
{
    if (mesh.isHidden() || mesh.faces.count == 0)
        return;
    const bool textures = beginShadedQuads(mesh, shading != QuadShading::Flat);
    QuadBatch batch(GL_TRIANGLES);
    for (Face* face : mesh.faces) {
        batch.useMaterial(face);
        if (face->isHidden() || face->corners.count < 4)
            continue;
        batch.open();
        const FaceCorner* c = face->corners.data;
        switch (shading) {
        case QuadShading::Flat:
            glNormal3f(face->normal.x, face->normal.y, face->normal.z);
            for (int k : quadTriangleCorners)
                cornerAt(c[k]);
            break;
        case QuadShading::Smooth:
            for (int k : quadTriangleCorners)
                smoothCornerAt(c[k]);
            break;
        case QuadShading::Blended:
            for (int k : quadTriangleCorners)
                face->sendBlendedCorner(k);
            break;
        }
    }
    batch.close();
    if (textures)
        glDisable(GL_TEXTURE_2D);
}

// One quad per whole group of four faces, through corner 2 of each.
void drawQuadGroups(InnerShape& mesh, bool smooth)
{
    if (mesh.isHidden())
        return;
    const bool textures = beginShadedQuads(mesh, smooth);
    QuadBatch batch(GL_QUADS);
    Face* const* f = mesh.faces.data;
    for (int i = 0; i + 4 <= mesh.faces.count; i += 4) {
        Face* first = f[i];
        batch.useMaterial(first);
        if (first->isHidden())
            continue;
        if (f[i]->corners.count < 3 || f[i + 1]->corners.count < 3 || f[i + 2]->corners.count < 3
            || f[i + 3]->corners.count < 3)
            continue;
        batch.open();
        if (!smooth)
            glNormal3f(first->normal.x, first->normal.y, first->normal.z);
        for (int k = 0; k < 4; k++) {
            const FaceCorner& c = f[i + k]->corners.data[2];
            if (smooth)
                smoothCornerAt(c);
            else
                cornerAt(c);
        }
    }
    batch.close();
    if (textures)
        glDisable(GL_TEXTURE_2D);
}

} // namespace

void InnerShape::drawQuadsSmooth(bool grouped)
{
    if (grouped)
        drawQuadGroupsSmooth();
    else
        drawAllQuads(*this, QuadShading::Smooth);
}

void InnerShape::drawQuadsFlat(bool grouped)
{
    if (grouped)
        drawQuadGroupsFlat();
    else
        drawAllQuads(*this, QuadShading::Flat);
}

void InnerShape::drawQuadsSmoothBlended() { drawAllQuads(*this, QuadShading::Blended); }

void InnerShape::drawQuadGroupsSmooth() { drawQuadGroups(*this, true); }

void InnerShape::drawQuadGroupsFlat() { drawQuadGroups(*this, false); }
