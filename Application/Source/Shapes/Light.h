#pragma once
// A light of the scene: a shape whose pivot is the light's position and, for spot and
// directional lights, an embedded target vertex it aims at. It keeps the colours,
// attenuation and spot settings of one OpenGL light, sends them to that light, and draws
// itself as a wireframe gizmo (a star, a cone or a short open tube, with a line to the
// target). Position and target sit in the vertex list, so they are picked and moved like
// any vertices.

#include "Shapes/Shape.h"

enum LightType : int {
    LightPoint = 0,
    LightSpot = 1,
    LightDirectional = 2,
};

class Light : public Shape {
public:
    TARN_POOLED_CLASS(Light)
    static GeometryPool<Light> lightPool;

    // ---- Settings (bound to preferences) ----

    static bool globalVisibility;             // "Show Lights"
    static int defaultType;                   // "Type": "Point", "Spot", "Directional"
    static float defaultDiffuse[4];           // "Diffuse Color"
    static float defaultAmbient[4];           // "Ambient Color"
    static float defaultSpecular[4];          // "Specular Color"
    static float defaultConstantAttenuation;  // "Constant Falloff"
    static float defaultLinearAttenuation;    // "Linear Falloff"
    static float defaultQuadraticAttenuation; // "Quadratic Falloff"
    static float defaultSpotCutoff;           // "Spot Cutoff"
    static float defaultSpotExponent;         // "Spot Exponent"
    static unsigned char color_light_shape[4]; // gizmo colour (the first three bytes)

    // ---- Members ----

    float diffuse[4];
    float ambient[4];
    float specular[4];
    // Sent as GL_POSITION: w 1 for point and spot lights, 0 for directional ones.
    float glPosition[4];
    float spotExponent;
    // Degrees.
    float spotCutoff;
    float constantAttenuation;
    float linearAttenuation;
    float quadraticAttenuation;
    // The point a spot or directional light aims at.
    Vertex target;
    LightType type;
    // The GL light (GL_LIGHT0 + n) this light drives; set by setGLLight.
    int glLight;
    Point3D spotDirection;

    // A light of the type at position; rgb (three floats) sets all three colours, null
    // takes the defaults. The target starts 2 below the light.
    Light(LightType lightType, const Point3D& position, const float* rgb);
    // A light of defaultType at the origin.
    Light();
    Light(const Light& other);
    Light& operator=(const Light&) = delete;
    ~Light() override;

    // ---- Overrides ----

    void recycle() override;
    int shapeKind() const override { return 3; }
    // The (absent) edges, then the gizmo.
    void drawWire() override;
    void drawNormals() override {}
    void drawObjectId(const unsigned char* rgb) override;
    bool isEditable() const override { return false; }

    // The selection-mode draws: the gizmo in the light's colour; selected in vertex mode,
    // the gizmo and the position and target points.
    void drawObjectMode();
    void drawVertexMode();
    void drawEdgeMode() { drawObjectMode(); }
    void drawFaceMode() { drawObjectMode(); }
    void drawUvMode() { drawObjectMode(); }
    void drawMultiMode() { drawObjectMode(); }

    // ---- Settings of the light ----

    // Store the colour only.
    void setDiffuse(const float* rgba);
    void setDiffuse(float r, float g, float b, float a);
    void setAmbient(const float* rgba);
    void setAmbient(float r, float g, float b, float a);
    void setSpecular(const float* rgba);
    void setSpecular(float r, float g, float b, float a);
    // Moves the light; the target stays.
    void setPosition(const Point3D& p);
    // Target = position + offset.
    void setTargetOffset(const Point3D& offset);
    void setPointLight();
    // A cutoff above 89.999 becomes 45; the target goes 2 below the light.
    void setSpotLight();
    // The target goes 2 below the light.
    void setDirectionalLight();

    // ---- GL ----

    void setGLLight(int light);
    // Position and spot direction from position and target, then sendGLParameters.
    void updateGLState();
    void sendGLParameters();
    void enable();

    // ---- Gizmo ----

    void drawGizmo();
    // The spot cone of the gizmo: its height along the spot direction and its rim radius
    // (sides 0.8 of the distance to the target long).
    void spotConeSize(float& radius, float& height) const;

private:
    void initLight(LightType lightType, bool bothVertices);
    void listVertices(bool withTarget);
    void copyColour(float* to, const float* from) { for (int k = 0; k < 4; k++) to[k] = from[k]; }
};

// The axis and angle (degrees, for glRotate) that turn direction from onto the unit
// direction to. Opposite directions turn half way about an axis perpendicular to from;
// equal directions (or a zero to) give angle 0.
void gizmoTurn(const Point3D& from, const Point3D& to, Point3D& axis, float& degrees);
