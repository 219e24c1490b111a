#pragma once
// Reading back what a GL draw produced: the colour buffer as RGBA bytes, and the primitives
// a draw sends in feedback mode, in window coordinates.
#include <GL/gl.h>

#include <cstddef>
#include <vector>

struct FeedbackVertex {
    float x, y, z;
};

struct FeedbackPrimitive {
    GLfloat token;
    std::vector<FeedbackVertex> points;
};

// The bottom-left width x height pixels of the bound colour buffer, rows bottom up.
inline std::vector<unsigned char> readRgbaPixels(int width, int height)
{
    glFinish();
    std::vector<unsigned char> p(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

// A blue square over the bottom-left width x height at depth 1 (in front of everything),
// after clearing to black; then lighting and depth test on, as the scene drawing leaves them
// for the overlays.
inline void drawBlueFrontSquare(int width, int height)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glColor3f(0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(0, 0, 1);
    glVertex3f(float(width), 0, 1);
    glVertex3f(float(width), float(height), 1);
    glVertex3f(0, float(height), 1);
    glEnd();
    glEnable(GL_LIGHTING);
}

// Runs draw in GL_3D feedback mode. Points, lines (a line reset keeps its own token) and
// polygons come back with their window x, y and depth; pass-through markers are skipped.
template <class Draw>
std::vector<FeedbackPrimitive> feedbackPrimitives(Draw draw, size_t bufferSize)
{
    std::vector<GLfloat> buffer(bufferSize);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    GLint n = glRenderMode(GL_RENDER);
    std::vector<FeedbackPrimitive> out;
    for (GLint i = 0; i < n;) {
        GLfloat token = buffer[size_t(i++)];
        int count = 0;
        if (token == GL_POINT_TOKEN)
            count = 1;
        else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
            count = 2;
        else if (token == GL_POLYGON_TOKEN)
            count = int(buffer[size_t(i++)]);
        else if (token == GL_PASS_THROUGH_TOKEN) {
            i++;
            continue;
        }
        FeedbackPrimitive p{token, {}};
        for (int k = 0; k < count; k++, i += 3)
            p.points.push_back(FeedbackVertex{buffer[size_t(i)], buffer[size_t(i + 1)], buffer[size_t(i + 2)]});
        out.push_back(p);
    }
    return out;
}
