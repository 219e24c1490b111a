#include "Base/ColorPrimitiveBatch.h"

#include "Base/InnerShape.h"

#include <GL/gl.h>

namespace {

// Points a draw, so the array stays bounded on any mesh (a multiple of 2, 3 and 4, so
// whole primitives fill it).
constexpr int pointsPerDraw = 3 << 16;

} // namespace

ColorPrimitiveBatch::ColorPrimitiveBatch(unsigned primitive)
    : mode(primitive), entries(new Entry[pointsPerDraw]), capacity(pointsPerDraw)
{
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

ColorPrimitiveBatch::~ColorPrimitiveBatch()
{
    send();
    glPopClientAttrib();
    delete[] entries;
}

void ColorPrimitiveBatch::send()
{
    if (used == 0)
        return;
    InnerShape::drawBatchCount++;
    glVertexPointer(3, GL_FLOAT, GLsizei(sizeof(Entry)), &entries[0].x);
    glColorPointer(3, GL_UNSIGNED_BYTE, GLsizei(sizeof(Entry)), entries[0].rgb);
    glDrawArrays(GLenum(mode), 0, GLsizei(used));
    used = 0;
}
