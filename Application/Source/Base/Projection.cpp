#include "Base/Projection.h"

#include <GL/gl.h>
#include <GL/glu.h>

ViewMatrices ViewMatrices::current()
{
    ViewMatrices view;
    glGetDoublev(GL_MODELVIEW_MATRIX, view.modelview.m);
    glGetDoublev(GL_PROJECTION_MATRIX, view.projection.m);
    glGetIntegerv(GL_VIEWPORT, view.viewport);
    return view;
}

Point3D projectToWindow(const Point3D& point, const ViewMatrices& view, bool* ok)
{
    GLdouble wx = 0.0, wy = 0.0, wz = 0.0;
    bool done = gluProject(point.x, point.y, point.z, view.modelview.m, view.projection.m, view.viewport, &wx,
                           &wy, &wz) == GL_TRUE;
    if (ok)
        *ok = done;
    if (!done)
        return Point3D(0.0f, 0.0f, 0.0f);
    return Point3D(float(wx), float(wy), float(wz));
}

Point3D unprojectFromWindow(const Point3D& window, const ViewMatrices& view, bool* ok)
{
    GLdouble ox = 0.0, oy = 0.0, oz = 0.0;
    bool done = gluUnProject(window.x, window.y, window.z, view.modelview.m, view.projection.m, view.viewport,
                             &ox, &oy, &oz) == GL_TRUE;
    if (ok)
        *ok = done;
    if (!done)
        return Point3D(0.0f, 0.0f, 0.0f);
    return Point3D(float(ox), float(oy), float(oz));
}

Point3D projectToWindow(const Point3D& point, bool* ok)
{
    return projectToWindow(point, ViewMatrices::current(), ok);
}

Point3D unprojectFromWindow(const Point3D& window, bool* ok)
{
    return unprojectFromWindow(window, ViewMatrices::current(), ok);
}
