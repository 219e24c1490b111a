// Packing the imperfect draw of an all-quad level into client vertex arrays, drawing from
// them, and the mesh's side of keeping them: made at the first packed draw, dropped at any
// change.
#include "Base/QuadGroupArrays.h"

#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Material.h"

#include <GL/gl.h>

void QuadGroupArrays::build(InnerShape& mesh, bool smooth)
{
    corners.clear();
    runs.clear();
    lastMaterial = nullptr;
    packedSmooth = smooth;
    faceData = mesh.faces.data;
    faceCount = mesh.faces.count;
    vertexCount = mesh.vertices.count;
    changeCount = mesh.changeCount();

    // The same walk as the plain grouped draw: the first face decides material and
    // visibility, a group needs three corners on each of its faces.
    Face* const* f = mesh.faces.data;
    corners.reserve(size_t(mesh.faces.count)); // four corners a group of four; trimmed below
    for (int i = 0; i + 4 <= mesh.faces.count; i += 4) {
        Face* first = f[i];
        if (!first->material)
            first->material = Face::defaultMaterial;
        lastMaterial = first->material;
        if (first->isHidden())
            continue;
        if (f[i]->corners.count < 3 || f[i + 1]->corners.count < 3 || f[i + 2]->corners.count < 3
            || f[i + 3]->corners.count < 3)
            continue;
        if (runs.empty() || runs.back().material != first->material)
            runs.push_back(Run{first->material, int32_t(corners.size()), 0});
        for (int k = 0; k < 4; k++) {
            const FaceCorner& c = f[i + k]->corners.data[2];
            const Vertex* v = c.vertex;
            if (smooth)
                corners.push_back(Corner{c.u, c.v, v->normal.x, v->normal.y, v->normal.z, v->x, v->y, v->z});
            else
                corners.push_back(
                    Corner{c.u, c.v, first->normal.x, first->normal.y, first->normal.z, v->x, v->y, v->z});
        }
        runs.back().count += 4;
    }
    corners.shrink_to_fit();
    runs.shrink_to_fit();
}

bool QuadGroupArrays::matches(const InnerShape& mesh, bool smooth) const
{
    return packedSmooth == smooth && faceData == mesh.faces.data && faceCount == mesh.faces.count
           && vertexCount == mesh.vertices.count && changeCount == mesh.changeCount();
}

void QuadGroupArrays::draw(const InnerShape& mesh) const
{
    glShadeModel(packedSmooth ? GL_SMOOTH : GL_FLAT);
    const bool textures = mesh.hasMode(ModeShowTextures);
    if (textures)
        glEnable(GL_TEXTURE_2D);
    InnerShape::currentMaterial->applyGL();
    if (!runs.empty()) {
        const GLsizei stride = GLsizei(sizeof(Corner));
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, &corners.data()->u);
        glNormalPointer(GL_FLOAT, stride, &corners.data()->nx);
        glVertexPointer(3, GL_FLOAT, stride, &corners.data()->x);
        for (const Run& run : runs) {
            if (run.material != InnerShape::currentMaterial) {
                InnerShape::currentMaterial = run.material;
                run.material->applyGL();
            }
            InnerShape::drawBatchCount++;
            glDrawArrays(GL_QUADS, run.first, run.count);
        }
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        // What the last glTexCoord and glNormal of the plain draw leave current.
        const Corner& last = corners.back();
        glTexCoord2f(last.u, last.v);
        glNormal3f(last.nx, last.ny, last.nz);
    }
    // Hidden groups after the last drawn one still ran the material step.
    if (lastMaterial && lastMaterial != InnerShape::currentMaterial) {
        InnerShape::currentMaterial = lastMaterial;
        lastMaterial->applyGL();
    }
    if (textures)
        glDisable(GL_TEXTURE_2D);
}

size_t QuadGroupArrays::byteSize() const
{
    return corners.capacity() * sizeof(Corner) + runs.capacity() * sizeof(Run);
}

void InnerShape::drawQuadGroupsPacked(bool smooth)
{
    if (isHidden())
        return;
    if (!quadGroupArrays)
        quadGroupArrays = new QuadGroupArrays;
    if (!quadGroupArrays->matches(*this, smooth))
        quadGroupArrays->build(*this, smooth);
    quadGroupArrays->draw(*this);
}

void InnerShape::dropQuadGroupArrays()
{
    delete quadGroupArrays;
    quadGroupArrays = nullptr;
}
