#pragma once
// A GL window and context for the drawing benchmarks: 8 bits a channel, a 24-bit depth
// buffer, double buffered, on the application the benchmark main made. ok stays false
// when there is no display.

#include <QCoreApplication>
#include <QEventLoop>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWindow>

#include <cstdlib>
#include <memory>

struct BenchGLWindow {
    std::unique_ptr<QWindow> window;
    std::unique_ptr<QOpenGLContext> context;
    bool ok = false;

    // shown: the window is mapped and exposed first, so that every swap is a real one.
    BenchGLWindow(int width, int height, bool shown)
    {
        if (!std::getenv("DISPLAY") || !QCoreApplication::instance())
            return;
        QSurfaceFormat format;
        format.setDepthBufferSize(24);
        format.setRedBufferSize(8);
        format.setGreenBufferSize(8);
        format.setBlueBufferSize(8);
        format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
        window.reset(new QWindow);
        window->setSurfaceType(QSurface::OpenGLSurface);
        window->setFormat(format);
        window->resize(width, height);
        window->create();
        if (shown) {
            window->show();
            for (int i = 0; i < 100 && !window->isExposed(); i++)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        context.reset(new QOpenGLContext);
        context->setFormat(format);
        ok = context->create() && context->makeCurrent(window.get());
    }
};
