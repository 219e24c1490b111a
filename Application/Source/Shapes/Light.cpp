// The light object: construction, its settings, and the GL light it drives.
#include "Shapes/Light.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

// Sets up light objects, changes their settings and passes them to one fixed-function OpenGL
// light. The constructors choose the colours, then share initLight for the remaining defaults and
// the vertex list. Setters only store values; updateGLState turns position and target into the GL
// position and spot direction, and sendGLParameters uploads the result. After moving the light or
// its target, or switching its type, updateGLState must therefore run before GL sees the change.
// The vertex list points at members of the light itself, so both ways of disposing of a light
// empty it first.
GeometryPool<Light> Light::lightPool;
TARN_POOLED_NEW_IMPL(Light, Light::lightPool)

bool Light::globalVisibility = true;
int Light::defaultType = LightDirectional;
float Light::defaultDiffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
float Light::defaultAmbient[4] = {0.7f, 0.7f, 0.7f, 1.0f};
float Light::defaultSpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// GL divides a positional light's intensity by constant + linear * d + quadratic * d * d. With
// these three defaults, distance 10 gives 0 + 0.5 + 1 = 1.5, so about two thirds of the light
// arrives.
float Light::defaultConstantAttenuation = 0.0f;
float Light::defaultLinearAttenuation = 0.05f;
float Light::defaultQuadraticAttenuation = 0.01f;
float Light::defaultSpotCutoff = 45.0f;
float Light::defaultSpotExponent = 0.5f;
unsigned char Light::color_light_shape[4] = {200, 190, 100, 0};

namespace {

// The widest cone a GL spot light takes below 90 degrees.
constexpr float widestSpotCutoff = 89.999f;

// A nonzero offset keeps the light and its target apart, so the direction between them can be
// normalized.
const Point3D belowLight(0.0f, -2.0f, 0.0f);

// x when it is a number of at least 0, else 0.
float nonNegative(float x) { return x >= 0.0f ? x : 0.0f; }

} // namespace

void Light::listVertices(bool withTarget)
{
    // The list holds the embedded pivot and target, never pool vertices: started anew.
    vertices.clear();
    vertices.append(&pivotPoint);
    if (withTarget)
        vertices.append(&target);
}

// Leaves colours, pivot and target to the calling constructor. bothVertices lists the target even
// for a point light, which otherwise lists its pivot alone.
void Light::initLight(LightType lightType, bool bothVertices)
{
    // Stored first, because the w component and the vertex list below are chosen from it.
    type = lightType;
    constantAttenuation = defaultConstantAttenuation;
    linearAttenuation = defaultLinearAttenuation;
    quadraticAttenuation = defaultQuadraticAttenuation;
    spotCutoff = defaultSpotCutoff;
    spotExponent = defaultSpotExponent;
    glPosition[0] = glPosition[1] = glPosition[2] = 0.0f;
    glPosition[3] = type == LightDirectional ? 0.0f : 1.0f;
    glLight = GL_LIGHT0;
    listVertices(bothVertices || type != LightPoint);
    name = "Light";
}

Light::Light(LightType lightType, const Point3D& position, const float* rgb) : Shape()
{
    pivotPoint.set(position);
    if (rgb) {
        const float colour[4] = {rgb[0], rgb[1], rgb[2], 1.0f};
        copyColour(diffuse, colour);
        copyColour(ambient, colour);
        copyColour(specular, colour);
    } else {
        copyColour(diffuse, defaultDiffuse);
        copyColour(ambient, defaultAmbient);
        copyColour(specular, defaultSpecular);
    }
    initLight(lightType, false);
    // Needs the pivot set above: a light at (1, 5, 0) gets its target at (1, 3, 0).
    target.set(pivotPoint + belowLight);
}

Light::Light() : Shape()
{
    copyColour(diffuse, defaultDiffuse);
    copyColour(ambient, defaultAmbient);
    copyColour(specular, defaultSpecular);
    initLight(LightType(defaultType), true);
    target.set(pivotPoint + belowLight);
}

// The base starts as a fresh Shape, and the vertex list is rebuilt to point at this light's own
// members rather than the other's. The GL light is not taken over: the copy starts at GL_LIGHT0
// until setGLLight assigns one.
Light::Light(const Light& other) : Shape()
{
    type = other.type;
    spotExponent = other.spotExponent;
    spotCutoff = other.spotCutoff;
    constantAttenuation = other.constantAttenuation;
    linearAttenuation = other.linearAttenuation;
    quadraticAttenuation = other.quadraticAttenuation;
    target = other.target;
    copyColour(diffuse, other.diffuse);
    copyColour(ambient, other.ambient);
    copyColour(specular, other.specular);
    copyColour(glPosition, other.glPosition);
    name = other.name;
    setAxes(other.pivot(), other.axisY(), other.axisZ());
    glLight = GL_LIGHT0;
    listVertices(type != LightPoint);
}

Light::~Light()
{
    // The listed vertices are members, not pool vertices: the shape must not recycle them.
    vertices.clear();
}

void Light::recycle()
{
    // Must come before the mesh is freed, so that the embedded pivot and target are no longer
    // listed by then.
    vertices.clear();
    freeMeshAndLevels();
    // The target is a member too: a light handed back to the pool runs no destructor.
    target.releaseRecords();
    lightPool.giveBack(this);
}

void Light::setDiffuse(const float* rgba) { copyColour(diffuse, rgba); }
void Light::setDiffuse(float r, float g, float b, float a)
{
    const float c[4] = {r, g, b, a};
    copyColour(diffuse, c);
}
void Light::setAmbient(const float* rgba) { copyColour(ambient, rgba); }
void Light::setAmbient(float r, float g, float b, float a)
{
    const float c[4] = {r, g, b, a};
    copyColour(ambient, c);
}
void Light::setSpecular(const float* rgba) { copyColour(specular, rgba); }
void Light::setSpecular(float r, float g, float b, float a)
{
    const float c[4] = {r, g, b, a};
    copyColour(specular, c);
}

void Light::setPosition(const Point3D& p) { pivotPoint.set(p); }

void Light::setTargetOffset(const Point3D& offset) { target.set(pivotPoint + offset); }

// The target keeps its place but leaves the vertex list; switching to another type later lists it
// again and resets it.
void Light::setPointLight()
{
    type = LightPoint;
    glPosition[3] = 1.0f;
    listVertices(false);
}

void Light::setSpotLight()
{
    type = LightSpot;
    glPosition[3] = 1.0f;
    listVertices(true);
    // A cutoff of 120 becomes 45, while 89.5 stays. NaN fails this comparison and is left for
    // updateGLState to replace.
    if (spotCutoff > widestSpotCutoff)
        spotCutoff = 45.0f;
    target.set(pivotPoint + belowLight);
}

void Light::setDirectionalLight()
{
    type = LightDirectional;
    glPosition[3] = 0.0f;
    listVertices(true);
    target.set(pivotPoint + belowLight);
}

// Sends the position and direction as last computed; it does not derive them from the pivot and
// target.
void Light::setGLLight(int light)
{
    glLight = light;
    glEnable(GLenum(light));
    sendGLParameters();
}

void Light::enable() { glEnable(GLenum(glLight)); }

void Light::updateGLState()
{
    // Points from the target to the light. With the light at (0, 3, 0) and the target at (0, 1,
    // 0), d is (0, 1, 0): a directional light sends it as its position, since GL expects the
    // direction towards the source, while a spot light shines along -d.
    const Point3D d = Point3D::normalized(pivotPoint - target);
    spotDirection = d;
    if (type == LightSpot) {
        spotDirection = -d;
        if (std::isnan(spotCutoff))
            spotCutoff = 0.0f;
        glPosition[0] = pivotPoint.x;
        glPosition[1] = pivotPoint.y;
        glPosition[2] = pivotPoint.z;
    } else if (type == LightDirectional) {
        glPosition[0] = d.x;
        glPosition[1] = d.y;
        glPosition[2] = d.z;
    } else {
        glPosition[0] = pivotPoint.x;
        glPosition[1] = pivotPoint.y;
        glPosition[2] = pivotPoint.z;
    }
    sendGLParameters();
}

// GL transforms the position and spot direction by the modelview matrix current at this call, so
// the matrix must be the intended one beforehand.
void Light::sendGLParameters()
{
    const GLenum light = GLenum(glLight);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_SPECULAR, specular);
    glLightfv(light, GL_POSITION, glPosition);
    const float direction[3] = {spotDirection.x, spotDirection.y, spotDirection.z};
    glLightfv(light, GL_SPOT_DIRECTION, direction);
    if (type == LightSpot) {
        // GL refuses a cutoff outside 0..90 and would keep the light's previous one.
        if (spotCutoff > widestSpotCutoff)
            spotCutoff = widestSpotCutoff;
        // Written as a negated test so that NaN ends up as 0 along with negative values.
        if (!(spotCutoff >= 0.0f))
            spotCutoff = 0.0f;
        glLightf(light, GL_SPOT_CUTOFF, spotCutoff);
        // GL accepts exponents from 0 to 128: 200 is sent as 128, and -1 or NaN as 0. The stored
        // value stays as it was.
        glLightf(light, GL_SPOT_EXPONENT, std::min(nonNegative(spotExponent), 128.0f));
    } else {
        // 180 is GL's special value for a light without a cone; it also clears what a spot light
        // may have left in this GL light.
        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
        glLightf(light, GL_SPOT_EXPONENT, 0.0f);
    }
    // Negative factors are refused by GL in the same way.
    glLightf(light, GL_CONSTANT_ATTENUATION, nonNegative(constantAttenuation));
    glLightf(light, GL_LINEAR_ATTENUATION, nonNegative(linearAttenuation));
    glLightf(light, GL_QUADRATIC_ATTENUATION, nonNegative(quadraticAttenuation));
}
