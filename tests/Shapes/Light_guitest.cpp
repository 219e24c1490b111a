// Lights: settings turned into GL light parameters (read back from GL), and the gizmo.
#include "Shapes/Light.h"

#include "Base/DisplacementRecords.h"

#include "ShapeGL.h"

#include <algorithm>
#include <cmath>

namespace {

// Puts the visibility setting back when a test ends.
struct VisibilityGuard {
    // Read when the guard is made, so the guard has to be declared before the test changes the
    // setting.
    bool saved = Light::globalVisibility;
    // Also runs when a failed ASSERT returns early from the test.
    ~VisibilityGuard() { Light::globalVisibility = saved; }
};

float lightValue(GLenum light, GLenum name)
{
    // The fill value differs from all expected results, so a query that writes nothing fails the
    // check. There is room for four floats because colours and positions write that many.
    GLfloat v[4] = {-7, -7, -7, -7};
    glGetLightfv(light, name, v);
    return v[0];
}

void expectRecord(const float* expected, GLenum light, GLenum name)
{
    GLfloat v[4] = {-7, -7, -7, -7};
    // GL hands back positions in eye coordinates, as transformed when they were set, so a position
    // matches only while the modelview matrix leaves it unchanged.
    glGetLightfv(light, name, v);
    for (int k = 0; k < 4; k++)
        EXPECT_NEAR(expected[k], v[k], 1e-6f) << k;
}

bool allFinite(const std::vector<FeedbackPrimitive>& drawn)
{
    // True for an empty list as well, so a test that needs something drawn has to check that
    // separately.
    for (const auto& p : drawn)
        for (const auto& v : p.points)
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
                return false;
    return true;
}

} // namespace

using LightGL = ShapeGL;

TEST_F(LightGL, SpotCutoffIsKeptWithinWhatGLTakes)
{
    Light light(LightSpot, Point3D(0.0f, 4.0f, 0.0f), nullptr);
    light.spotCutoff = 120.0f;
    light.setPointLight();
    light.setSpotLight();
    // GL accepts cutoffs from 0 to 90, or exactly 180. The 120 does not survive the change to a
    // point light and back, and 45 takes its place.
    EXPECT_EQ(45.0f, light.spotCutoff);

    light.spotCutoff = 95.0f;
    light.setGLLight(GL_LIGHT1);
    // A value too large for a cone is pulled to just under 90, in the light's own field as well as
    // in GL.
    EXPECT_EQ(89.999f, light.spotCutoff);
    EXPECT_NEAR(89.999f, lightValue(GL_LIGHT1, GL_SPOT_CUTOFF), 1e-4f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));

    // NaN compares false with everything, so a plain range check can let it through; GL has to
    // receive 0 instead.
    light.spotCutoff = NAN;
    light.updateGLState();
    EXPECT_EQ(0.0f, lightValue(GL_LIGHT1, GL_SPOT_CUTOFF));
    // Aimed from the light at its target, 2 below.
    GLfloat direction[4] = {0, 0, 0, 0};
    glGetLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, direction);
    // The target offset of (0, -2, 0) is sent at unit length.
    EXPECT_NEAR(-1.0f, direction[1], 1e-6f);
}

TEST_F(LightGL, PointLightSendsNoSpot)
{
    Light light(LightPoint, Point3D(1.0f, 2.0f, 3.0f), nullptr);
    light.spotCutoff = 30.0f;
    light.spotExponent = 5.0f;
    light.setGLLight(GL_LIGHT2);
    light.updateGLState();
    // 180 is GL's value for light in all directions. The 30 and 5 set above belong to a spot and
    // must not reach GL for a point light.
    EXPECT_EQ(180.0f, lightValue(GL_LIGHT2, GL_SPOT_CUTOFF));
    EXPECT_EQ(0.0f, lightValue(GL_LIGHT2, GL_SPOT_EXPONENT));
    const float position[4] = {1.0f, 2.0f, 3.0f, 1.0f};
    expectRecord(position, GL_LIGHT2, GL_POSITION);
    // A point light lists only its pivot; the other types list their target as well.
    EXPECT_EQ(1, light.vertices.count);
    EXPECT_NEAR(0.05f, lightValue(GL_LIGHT2, GL_LINEAR_ATTENUATION), 1e-7f);
    EXPECT_NEAR(0.01f, lightValue(GL_LIGHT2, GL_QUADRATIC_ATTENUATION), 1e-7f);
}

TEST_F(LightGL, DirectionalLightPointsFromItsTarget)
{
    Light light(LightDirectional, Point3D(0.0f, 5.0f, 0.0f), nullptr);
    EXPECT_EQ(3.0f, light.target.y);
    ASSERT_EQ(2, light.vertices.count);
    // The list holds the addresses of the light's own members, not of separately allocated
    // vertices.
    EXPECT_EQ(&light.pivot(), light.vertices.data[0]);
    EXPECT_EQ(&light.target, light.vertices.data[1]);
    light.setGLLight(GL_LIGHT3);
    light.updateGLState();
    // A fourth component of 0 makes GL read this as a direction towards the light: from the target
    // at y = 3 up to 5, at unit length.
    const float position[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    expectRecord(position, GL_LIGHT3, GL_POSITION);
}

TEST_F(LightGL, ColourFillsAllThreeRecords)
{
    const float rgb[3] = {0.2f, 0.4f, 0.6f};
    Light light(LightPoint, Point3D(0.0f, 0.0f, 0.0f), rgb);
    const float expected[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    light.setGLLight(GL_LIGHT4);
    expectRecord(expected, GL_LIGHT4, GL_DIFFUSE);
    expectRecord(expected, GL_LIGHT4, GL_AMBIENT);
    expectRecord(expected, GL_LIGHT4, GL_SPECULAR);

    // Without a colour the records keep their defaults, so setting the diffuse one must leave
    // ambient alone. Using GL_LIGHT4 again also shows that the earlier light's values are
    // overwritten.
    Light plain(LightPoint, Point3D(0.0f, 0.0f, 0.0f), nullptr);
    plain.setDiffuse(0.1f, 0.2f, 0.3f, 0.4f);
    plain.setGLLight(GL_LIGHT4);
    const float diffuse[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    expectRecord(diffuse, GL_LIGHT4, GL_DIFFUSE);
    expectRecord(Light::defaultAmbient, GL_LIGHT4, GL_AMBIENT);

    Light copy(light);
    EXPECT_EQ(0.6f, copy.specular[2]);
    EXPECT_EQ(1, copy.vertices.count);
    // A copied list of addresses would still point into the source light, so the copy has to list
    // its own pivot.
    EXPECT_EQ(&copy.pivot(), copy.vertices.data[0]);
}

TEST_F(LightGL, NothingDrawsOrPicksWhileLightsAreHidden)
{
    VisibilityGuard guard;
    const unsigned char id[3] = {9, 9, 9};
    for (LightType type : {LightPoint, LightSpot, LightDirectional}) {
        Light light(type, Point3D(0.0f, 3.0f, 0.0f), nullptr);
        Light::globalVisibility = true;
        // Drawing while visible comes first: it shows that these calls do produce output, so the
        // empty results below are due to the setting.
        EXPECT_FALSE(feedback([&] { light.drawObjectMode(); }).empty());
        EXPECT_FALSE(feedback([&] { light.drawObjectId(id); }).empty());
        Light::globalVisibility = false;
        EXPECT_TRUE(feedback([&] { light.drawObjectMode(); }).empty());
        EXPECT_TRUE(feedback([&] { light.drawVertexMode(); }).empty());
        EXPECT_TRUE(feedback([&] { light.drawObjectId(id); }).empty());
        EXPECT_TRUE(feedback([&] { light.drawWire(); }).empty());
    }
}

TEST_F(LightGL, SpotConeAtDistanceTen)
{
    Light light(LightSpot, Point3D(0.0f, 0.0f, 0.0f), nullptr);
    light.setTargetOffset(Point3D(0.0f, 0.0f, -10.0f));
    light.spotCutoff = 45.0f;
    float radius = 0.0f, height = 0.0f;
    light.spotConeSize(radius, height);
    // At 45 degrees radius and height are equal: a slant of 8 gives 8 * 0.7071 = 5.657 for each.
    EXPECT_NEAR(5.657f, height, 1e-3f);
    EXPECT_NEAR(5.657f, radius, 1e-3f);
    // Seen along the spot direction the rim is a circle of that radius round the light.
    const auto drawn = feedback([&] { light.drawGizmo(); });
    ASSERT_TRUE(allFinite(drawn));
    float widest = 0.0f;
    for (const auto& p : drawn)
        for (const auto& v : p.points)
            widest = std::max(widest, std::hypot(v.x, v.y));
    EXPECT_NEAR(5.657f, widest, 0.01f);
    EXPECT_GT(countOf(drawn, GL_LINE_TOKEN), 1) << "the cone's edges and the line to the target";
}

TEST_F(LightGL, GizmosStayFinite)
{
    // Aimed straight against the tube's own axis: a half turn about a perpendicular axis.
    Point3D axis;
    float degrees = 0.0f;
    // The cross product of opposite directions is zero and gives no axis to turn about, so one has
    // to be chosen; it must be of unit length and perpendicular to the start direction.
    gizmoTurn(Point3D(0.0f, 1.0f, 0.0f), Point3D(0.0f, -1.0f, 0.0f), axis, degrees);
    EXPECT_EQ(180.0f, degrees);
    EXPECT_NEAR(1.0f, axis.length(), 1e-6f);
    EXPECT_EQ(0.0f, Point3D::dot(axis, Point3D(0.0f, 1.0f, 0.0f)));

    Light directional(LightDirectional, Point3D(0.0f, 0.0f, 0.0f), nullptr);
    directional.setTargetOffset(Point3D(0.0f, 5.0f, 0.0f));
    const auto tube = feedback([&] { directional.drawGizmo(); });
    ASSERT_TRUE(allFinite(tube));
    // The tube turned to stand below the light, away from the target above; only the line
    // to the target rises.
    float lowest = 0.0f;
    for (const auto& p : tube)
        for (const auto& v : p.points) {
            lowest = std::min(lowest, v.y);
            if (v.y > 1e-3f) {
                EXPECT_NEAR(0.0f, v.x, 1e-3f);
            }
        }
    EXPECT_LT(lowest, -0.5f);

    Light spot(LightSpot, Point3D(0.0f, 0.0f, 0.0f), nullptr);
    spot.setTargetOffset(Point3D(0.0f, 4.0f, 0.0f));
    // A cutoff of 0 leaves the cone without a width, so only the line remains.
    spot.spotCutoff = 0.0f;
    auto drawn = feedback([&] { spot.drawGizmo(); });
    EXPECT_TRUE(allFinite(drawn));
    EXPECT_EQ(1, countOf(drawn, GL_LINE_TOKEN)) << "the line to the target, no cone";

    spot.spotCutoff = 45.0f;
    // With the target on the light itself there is no direction to normalise; the gizmo must still
    // give finite points and its one line.
    spot.setTargetOffset(Point3D(0.0f, 0.0f, 0.0f));
    drawn = feedback([&] { spot.drawGizmo(); });
    EXPECT_TRUE(allFinite(drawn));
    EXPECT_EQ(1, countOf(drawn, GL_LINE_TOKEN));
}

TEST_F(LightGL, LightsComeFromTheirPoolAndGiveBackNoVertex)
{
    Light* light = new Light();
    EXPECT_TRUE(light->isPooled());
    EXPECT_EQ(2, light->vertices.count);
    EXPECT_EQ(-2.0f, light->target.y);
    EXPECT_EQ(Light::defaultType, int(light->type));
    EXPECT_EQ(3, light->shapeKind());
    // Counted while the light is in use. Its points are members, so handing it back must leave the
    // vertex pool as it is and add one to the light pool only.
    const int freeVertices = Vertex::vertexPool.freeCount();
    const int freeLights = Light::lightPool.freeCount();
    light->recycle();
    EXPECT_EQ(freeVertices, Vertex::vertexPool.freeCount());
    EXPECT_EQ(freeLights + 1, Light::lightPool.freeCount());
}

// A sculpting tool gives every listed vertex a face list, and a brush may give it an offset;
// a light's vertices are its own members, which no vertex recycle reaches, so handing the
// light back must free both (the leak check sees a face list left behind).
TEST_F(LightGL, HandedBackALightFreesWhatItsPointsWereGiven)
{
    const long long offsetsBefore = DisplacementRecords::alive();
    Light* light = new Light(LightSpot, Point3D(1.0f, 2.0f, 3.0f), nullptr);
    ASSERT_EQ(2, light->vertices.count);
    // Gives each listed vertex a face list with room but no entries, since a light has no faces.
    light->displayLevelMesh()->rebuildVertexFaceLists();
    for (Vertex* v : light->vertices) {
        v->ensureDisplacement();
        EXPECT_EQ(0, v->faces().count);
        EXPECT_GE(v->facesToEdit().room(), 4);
    }
    // One offset record for each of the two points, pivot and target.
    EXPECT_EQ(offsetsBefore + 2, DisplacementRecords::alive());
    light->recycle();
    EXPECT_EQ(offsetsBefore, DisplacementRecords::alive());
}
