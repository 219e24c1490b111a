#pragma once
// The ring primitives: a torus swept from a circular cross-section, a regular polygon in
// the ground plane (a loop of edges, one face, or a fan of triangles), and an open chain
// of edges along an arc that may climb and change radius (arcs, helices, spirals).

#include "Shapes/Shape.h"

class Torus : public Shape {
public:
    // "Torus" about the y axis, centred at the origin (its pivot stays there). The tube
    // radius is |outer - inner| / 2 and its centre line lies at inner + that radius.
    // Vertices column by column, each column in cross-section order; one quad per column
    // and cross-section step. Both counts start at 2.
    Torus(int radialSections, int circumferenceSections, float innerRadius, float outerRadius);
    ~Torus() override;
};

class Circle : public Shape {
public:
    // Vertex k at (r cos(k e), 0, -r sin(k e)), e = 360 / sections (at least 3). Without fill
    // a closed loop of edges ("Line Segment"); with fill one face facing +y, or with spokes
    // too a fan of triangles to a centre vertex that comes last ("Polygon").
    Circle(int sections, bool fill, bool spokes, float radius);
    ~Circle() override;
};

class ArcSpiral : public Shape {
public:
    // "Line Segment": sections + 1 vertices on the line from (radius, 0, 0) to
    // (innerRadius, height, 0), vertex k then turned by k x degrees / sections about +y, and
    // an edge between each two neighbours. A full turn is not closed by an edge.
    ArcSpiral(int sections, float radius, float innerRadius, float height, float degrees);
    ~ArcSpiral() override;
};
