#pragma once
// A GL context for the shape drawing tests: an offscreen buffer with an orthographic view
// of x, y in -10..10, and the feedback buffer to read back what a draw produced.
#include "Base/Face.h"
#include "support/GLOffscreen.h"
#include "support/GLReadBack.h"

#include <QGLWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

class ShapeGL : public ::testing::Test {
protected:
    static constexpr int viewSize = 64;

    void SetUp() override
    {
        widget.reset(new QGLWidget);
        offscreen.reset(new GLOffscreen(*widget, viewSize, viewSize));
        ASSERT_TRUE(offscreen->isValid());
        Face::createTessellator();
        glViewport(0, 0, viewSize, viewSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-10, 10, -10, 10, -20, 20);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Window coordinates back to the view's x, y and z (depth 0..1 spans z 20..-20).
    static FeedbackVertex toView(const FeedbackVertex& w)
    {
        return FeedbackVertex{w.x / viewSize * 20.0f - 10.0f, w.y / viewSize * 20.0f - 10.0f, 20.0f * (1.0f - 2.0f * w.z)};
    }

    template <class Draw>
    static std::vector<FeedbackPrimitive> feedback(Draw draw)
    {
        std::vector<FeedbackPrimitive> out = feedbackPrimitives(draw, 1 << 16);
        for (FeedbackPrimitive& p : out)
            for (FeedbackVertex& v : p.points)
                v = toView(v);
        return out;
    }

    static int countOf(const std::vector<FeedbackPrimitive>& list, GLfloat token)
    {
        int n = 0;
        for (const auto& p : list)
            n += p.token == token || (token == GL_LINE_TOKEN && p.token == GL_LINE_RESET_TOKEN);
        return n;
    }

    std::unique_ptr<QGLWidget> widget;
    std::unique_ptr<GLOffscreen> offscreen;
};
