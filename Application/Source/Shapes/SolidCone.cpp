// The cached cone drawer of the light gizmo and the manipulator handles.
#include "Shapes/SolidCone.h"

#include <GL/gl.h>

#include <cmath>
#include <initializer_list>

// Draws the side of a cone through client-side vertex arrays. A unit cone and its quad indices are
// built on the first call that passes the size check and kept per instantiation; each call then
// scales the points into local arrays, derives normals and issues one draw.
template <int Sides, int Rings>
void drawGLSolidCone(float radius, float height)
{
    static_assert(Rings == 1, "the cone is drawn as one band");
    // Zero must be refused because the normals divide by both values; NaN passes the comparisons
    // with zero, so isfinite has to catch it.
    if (!(radius != 0.0f && height != 0.0f && std::isfinite(radius) && std::isfinite(height)))
        return;

    // Sides copies of the tip, then the unit rim circle; one quad per generator, from two
    // tip copies to two rim points.
    static float points[6 * Sides];
    static unsigned short indices[4 * Sides];
    static bool built = false;
    if (!built) {
        for (int k = 0; k < Sides; k++) {
            points[3 * k] = 0.0f;
            points[3 * k + 1] = 0.0f;
            points[3 * k + 2] = 1.0f;
            const float angle = float(k) * (2.0f * float(M_PI) / float(Sides));
            points[3 * (Sides + k)] = std::cos(angle);
            points[3 * (Sides + k) + 1] = std::sin(angle);
            points[3 * (Sides + k) + 2] = 0.0f;
        }
        for (int i = 0; i < Sides; i++) {
            // The modulo closes the band: with 8 sides, i = 7 gives the quad 7, 0, 8, 15.
            const int next = (i + 1) % Sides;
            indices[4 * i] = (unsigned short)i;
            indices[4 * i + 1] = (unsigned short)next;
            indices[4 * i + 2] = (unsigned short)(Sides + next);
            indices[4 * i + 3] = (unsigned short)(Sides + i);
        }
        built = true;
    }

    float vertices[6 * Sides];
    float normals[6 * Sides];
    for (int k = 0; k < 2 * Sides; k++) {
        vertices[3 * k] = points[3 * k] * radius;
        vertices[3 * k + 1] = points[3 * k + 1] * radius;
        vertices[3 * k + 2] = points[3 * k + 2] * height;
    }
    for (int i = 0; i < Sides; i++) {
        const float cx = points[3 * (Sides + i)], cy = points[3 * (Sides + i) + 1];
        // A tip copy shares its rim point's normal, which a single shared tip vertex could not do.
        for (int k : {i, Sides + i}) {
            normals[3 * k] = -cx * height / radius;
            normals[3 * k + 1] = -cy * height / radius;
            normals[3 * k + 2] = -radius / height;
        }
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glNormalPointer(GL_FLOAT, 0, normals);
    // OpenGL reads the local arrays during this call, so they need not outlive the function.
    glDrawElements(GL_QUADS, 4 * Sides, GL_UNSIGNED_SHORT, indices);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

// The template body is visible only here, so another Sides value needs its own instantiation.
template void drawGLSolidCone<8, 1>(float radius, float height);
