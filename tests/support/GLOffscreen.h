#pragma once
// GL tests draw into an offscreen colour and depth buffer inside the widget's context:
// what is read back then does not depend on whether the X server has mapped or
// exposed the window yet, which under a loaded Xvfb it may not have.
#include <QGLFramebufferObject>
#include <QGLWidget>

#include <memory>

class GLOffscreen {
public:
    GLOffscreen(QGLWidget& widget, int width, int height)
    {
        widget.resize(width, height);
        widget.show();
        widget.makeCurrent();
        if (!widget.context()->isValid())
            return;
        buffer.reset(new QGLFramebufferObject(width, height, QGLFramebufferObject::CombinedDepthStencil));
        if (buffer->isValid() && buffer->bind())
            glViewport(0, 0, width, height);
        else
            buffer.reset();
    }
    ~GLOffscreen()
    {
        if (buffer)
            buffer->release();
    }
    bool isValid() const { return buffer != nullptr; }

private:
    std::unique_ptr<QGLFramebufferObject> buffer;
};
