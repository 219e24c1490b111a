/*
 * Redirects OpenGL drawing to the front buffer for one overlay and back afterwards. Each begin
 * that succeeds pushes the projection and modelview matrices, which its matching end pops.
 */
#include "Tools/FrontBufferOverlay.h"

#include "Managers/Viewport.h"

#include <GL/gl.h>

bool FrontBufferOverlay::beginWindowPixels(int width, int height)
{
    if (!drawsIntoFrontBuffer) {
        repaintRequested = true;
        return false;
    }
    glDrawBuffer(GL_FRONT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The matrix stacks do not hold the viewport, so this one stays in force after
    // endWindowPixels.
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0.0, double(width), 0.0, double(height), -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    return true;
}

void FrontBufferOverlay::endWindowPixels()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDrawBuffer(GL_BACK);
}

bool FrontBufferOverlay::beginScene(Viewport* viewport)
{
    if (!drawsIntoFrontBuffer || !viewport) {
        repaintRequested = true;
        return false;
    }
    glDrawBuffer(GL_FRONT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    viewport->apply();
    return true;
}

void FrontBufferOverlay::endScene()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDrawBuffer(GL_BACK);
    // No buffer swap follows to push the commands out, so they are flushed here.
    glFlush();
}
