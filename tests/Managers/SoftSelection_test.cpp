// Soft selection through the dispatcher on all six managers and the preference tree's own
// group 161: the weights, the commands 160, 100052, 224-227 and 274, the weights the frame
// moves by, and settings a preference file may hold.
#include "Base/Face.h"
#include "Base/Group.h"
#include "Base/Vertex.h"
#include "Managers/SoftSelectionDistance.h"
#include "Shapes/Shape.h"
#include "Tools/ShapeAdjuster.h"

#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"
#include "support/SceneFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <limits>
#include <set>
#include <vector>

namespace {

// Drives soft selection end to end and checks which vertices get a weight, how large it is, and
// what moves. A test writes the options of group 161, sets selected bits and announces the change.
// The announcement fills the hard and soft vertex lists, the vertex weights and the shape
// adjuster's moving points, which the assertions then read. Options are plain stored values, so a
// new one shows in the weights only after a later announcement or a command that recomputes them.
// The last test runs two scenes side by side, to compare tables kept between runs with tables
// built again for each run.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

class SoftSelection : public ::testing::Test {
protected:
    // Declared before sel, which is bound to a member of it; members are initialised in the order
    // of their declaration.
    DispatchScene scene;
    SceneSelectionManager& sel = scene.selection;

    void SetUp() override
    {
        // The option accessors below dereference the pointers they look up, so the preference tree
        // has to exist before a test touches an option.
        scene.application.buildPreferences();
        scene.window.onSend = [this](int id, const char* text) { scene.commands.commandDispatch(id, text, 0, 0, 0); };
    }
    void TearDown() override
    {
        // The callback captures the fixture and feeds the dispatcher. It is taken off first, so
        // that nothing sent during the reset comes back as a command.
        scene.window.onSend = nullptr;
        scene.reset();
        freePreferenceTree(scene.application);
    }

    void run(int id) { scene.commands.commandDispatch(id, "", 0, 0, 0); }
    // This and the next three return references into the preference tree. Assigning through them
    // stores the value and runs no command, so the weights stay as they were until something
    // recomputes them.
    bool& enabled() { return *scene.application.getBoolOptionPointer(161, "Enabled"); }
    float& radius() { return *scene.application.getFloatOptionPointer(161, "Radius"); }
    float& falloff() { return *scene.application.getFloatOptionPointer(161, "Falloff"); }
    int& type() { return *scene.application.getIntOptionPointer(161, "Type"); }

    // A cols x rows grid of unit quads in the scene, in vertex mode.
    Shape* grid(int cols, int rows)
    {
        // A grid of cols x rows quads has cols + 1 vertices in a row, numbered row by row. In a 10
        // x 10 grid vertex 5 * 11 + 5 is the centre, and index + 1 is the vertex one unit along
        // the row.
        Shape* g = makeGridShape(cols, rows);
        scene.objects.addShape(g);
        sel.setSelectionMode(0);
        return g;
    }
    // Only adds to the bits already set: a caller that wants these vertices alone has to clear the
    // earlier ones first. The single announcement after the loop lets the manager see the whole
    // set at once.
    void selectVertices(std::initializer_list<Vertex*> vertices)
    {
        for (Vertex* v : vertices)
            v->setSelected(true);
        sel.notifySelectionChanged(true);
    }
    // The options are stored before the command, so the run that 160 starts already reads them.
    // 160 is a toggle, hence the test before it: sent while soft selection is on, it would switch
    // it off. If it was on already, the new options wait for the next announcement.
    void switchOn(int softType, float r, float f)
    {
        type() = softType;
        radius() = r;
        falloff() = f;
        if (!sel.softSelectionEnabled)
            run(160);
        ASSERT_TRUE(sel.softSelectionEnabled);
    }
    // Looks for the very vertex by pointer. The weight can't answer this, since a vertex the frame
    // leaves alone may hold 1.0 as well.
    bool isMoving(Vertex* v) const
    {
        for (Vertex* p : scene.tools.shapeAdjuster->movingPoints)
            if (p == v)
                return true;
        return false;
    }
};

} // namespace

TEST_F(SoftSelection, TheWeightsOfTheEdgeCases)
{
    struct Case {
        const char* what;
        int type;
        float radius, falloff;
        // Grid offsets from the seed and the weight each should get; -1 not weighted.
        std::vector<std::pair<int, float>> expected;
    };
    // The falloff curve is a table in steps of 1/300, and its first entry on the straight line is
    // 299/300, about 0.9967, not 1.
    const float atSeed = 1.0f - 1.0f / 300.0f; // the straight line's value at distance 0
    // With falloff 0 the weight drops in a straight line: at radius 2 a vertex 1 away gets 1 - 1/2
    // = 0.5. One exactly 2 away is outside, so the radius itself is excluded.
    const Case cases[] = {
        {"spherical, radius 2, falloff 0", 0, 2.0f, 0.0f, {{0, atSeed}, {1, 0.5f}, {2, -1}, {3, -1}}},
        {"surface, radius 2, falloff 0", 1, 2.0f, 0.0f, {{0, atSeed}, {1, 0.5f}, {2, -1}}},
        {"radius 0 weighs nothing, the seed keeps 1", 0, 0.0f, 1.0f, {{0, 1.0f}, {1, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shape* g = grid(10, 10);
        switchOn(c.type, c.radius, c.falloff);
        Vertex* seed = g->vertices[5 * 11 + 5];
        selectVertices({seed});
        for (const auto& [offset, weight] : c.expected) {
            Vertex* v = g->vertices[5 * 11 + 5 + offset];
            if (weight < 0.0f) {
                // Never weighted, so never written: a fresh grid's 1.0.
                EXPECT_EQ(v->weight, 1.0f) << offset;
                // A weight of 1.0 alone would also fit a vertex that moves fully, so its absence
                // from the soft list and from the moving points is checked too.
                EXPECT_FALSE(sel.softSelectedVertices.contains(v)) << offset;
                EXPECT_FALSE(isMoving(v)) << offset;
            } else {
                // The tolerance is three table steps of 1/300, enough for the rounding of a
                // distance to a table entry.
                EXPECT_NEAR(v->weight, weight, 0.01f) << offset;
                // The seed is the hard selection; the others are weighted only.
                EXPECT_EQ(sel.softSelectedVertices.contains(v), offset != 0) << offset;
                EXPECT_EQ(sel.selectedVertices.contains(v), offset == 0) << offset;
                EXPECT_TRUE(isMoving(v)) << offset;
            }
            EXPECT_FALSE(v->isSelected() && v != seed) << "soft points keep their selected bit clear";
        }
        // The tolerance of 0.01 above can't tell 0.9967 from 1, so this asks for the difference
        // exactly. With radius 0 there is no curve to read and the seed stays at 1.
        if (c.radius > 0.0f) {
            EXPECT_NE(seed->weight, 1.0f) << "a seed reads the curve at 0, close to 1";
        }
        EXPECT_EQ(checkMeshInvariants(*g), "");
        // The next case needs a grid whose weights were never written, or its check for 1.0 would
        // meet values from this one.
        scene.reset();
    }
}

TEST_F(SoftSelection, HiddenAndLockedVerticesAreNeverWeighted)
{
    Shape* g = grid(6, 6);
    // Rows hold 7 vertices here. The hidden vertex is next to the seed in its row, the locked one
    // next to it in the following row, so both are 1 away and well inside radius 3.
    Vertex* hidden = g->vertices[3 * 7 + 4];
    Vertex* locked = g->vertices[4 * 7 + 3];
    hidden->setHidden(true);
    locked->setFlag2(GeomLocked, true);
    for (int t : {0, 1}) {
        switchOn(t, 3.0f, 1.0f);
        selectVertices({g->vertices[3 * 7 + 3]});
        EXPECT_EQ(hidden->weight, 1.0f) << t;
        EXPECT_EQ(locked->weight, 1.0f) << t;
        EXPECT_FALSE(isMoving(hidden));
        EXPECT_FALSE(isMoving(locked));
        // Their neighbours beyond them are still reached.
        EXPECT_GT(g->vertices[3 * 7 + 5]->weight, 0.0f) << t;
    }
}

TEST_F(SoftSelection, OnTheUStripSurfaceLeavesTheOtherArmAlone)
{
    Shape* u = new Shape;
    // Two arms 0.2 apart joined at their feet (see the distance tests).
    const float xs[4] = {0.0f, 1.0f, 1.2f, 2.2f};
    // Indexed by column, then by height: at[i][j] stands at x = xs[i], y = j - 1, so j = 1 is y =
    // 0 and j = 6 is the top, y = 5.
    Vertex* at[4][7];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 7; j++)
            at[i][j] = addVertex(*u, xs[i], float(j - 1), 0.0f);
    // The bottom row, from y = -1 to 0, is the only one that has a face between columns 1 and 2.
    for (int i = 0; i < 3; i++)
        addFace(*u, {at[i][0], at[i + 1][0], at[i + 1][1], at[i][1]});
    // From y = 0 upwards each arm gets its own quads and the gap stays open.
    for (int j = 1; j < 6; j++) {
        addFace(*u, {at[0][j], at[1][j], at[1][j + 1], at[0][j + 1]});
        addFace(*u, {at[2][j], at[3][j], at[3][j + 1], at[2][j + 1]});
    }
    u->finishTopology();
    u->refresh(true, true, -1);
    scene.objects.addShape(u);
    sel.setSelectionMode(0);

    // The tops of the arms are 0.2 apart through space. Along the surface the way is 5 down, 0.2
    // across and 5 up, about 10.2, far beyond radius 1.
    switchOn(0, 1.0f, 1.0f);
    selectVertices({at[1][6]});
    EXPECT_GT(at[2][6]->weight, 0.0f) << "spherical: 0.2 away";
    type() = 1;
    // Recomputes the weights for the changed type with the selection as it stands, without a new
    // announcement.
    run(100052);
    // The spherical run had weighted this vertex, so it goes back to 0. A vertex that no run has
    // weighted keeps its first 1.0, as the edge cases show.
    EXPECT_EQ(at[2][6]->weight, 0.0f) << "surface: the way round is the U's length";
    EXPECT_GT(at[1][5]->weight, 0.0f);
}

TEST_F(SoftSelection, BothTypesListTheWeightedVerticesInTheShapesOrder)
{
    // Over 2048 vertices, so the positions the surface front reached take two digits to
    // put in order; two seeds far apart, so it reaches them from both ends of the list.
    Shape* g = grid(70, 60);
    ASSERT_GT(g->vertices.count, 4096);
    for (int softType : {0, 1}) {
        SCOPED_TRACE(softType);
        switchOn(softType, 25.0f, 1.0f);
        // The seeds are 52 columns and 45 rows apart, about 68.8 units, so their two regions of
        // radius 25 don't meet.
        selectVertices({g->vertices[5 * 71 + 8], g->vertices[50 * 71 + 60]});
        // Guards the order check below, which would pass without a word on an empty or tiny list.
        ASSERT_GT(sel.softSelectedVertices.count, 1000);
        std::map<const Vertex*, int> position;
        for (int i = 0; i < g->vertices.count; i++)
            position[g->vertices[i]] = i;
        // Strictly rising positions prove the order and also that no vertex is listed twice.
        for (int i = 1; i < sel.softSelectedVertices.count; i++)
            ASSERT_LT(position[sel.softSelectedVertices[i - 1]], position[sel.softSelectedVertices[i]]) << i;
        EXPECT_EQ(checkMeshInvariants(*g), "");
        sel.deselectAll();
    }
}

TEST_F(SoftSelection, ObjectModeComputesNothing)
{
    Shape* g = grid(4, 4);
    switchOn(0, 2.0f, 1.0f);
    // Soft selection stays switched on; it is the mode alone that keeps the weights from being
    // computed.
    sel.setSelectionMode(4);
    g->setSelected(true);
    sel.notifySelectionChanged(true);
    for (Vertex* v : g->vertices)
        EXPECT_EQ(v->weight, 1.0f);
    // Selecting the object puts all its vertices on the hard list, and each still has its full
    // weight.
    EXPECT_EQ(sel.selectedVertices.count, g->vertices.count);
}

TEST_F(SoftSelection, TheStepCommands)
{
    Shape* g = grid(4, 4);
    selectVertices({g->vertices[12]});
    // Off: nothing changes.
    falloff() = 0.5f;
    radius() = 2.0f;
    // The step commands do nothing while soft selection is off, so neither option may move.
    for (int id : {224, 225, 226, 227})
        run(id);
    EXPECT_EQ(falloff(), 0.5f);
    EXPECT_EQ(radius(), 2.0f);

    switchOn(0, 2.0f, 0.02f);
    // One step is 0.05 and may cross zero: 0.02 - 0.05 = -0.03.
    run(225);
    EXPECT_NEAR(falloff(), -0.03f, 1e-6f);
    // Below 0: the straight line.
    for (int i = 0; i < FalloffCurve::tableSize; i++)
        EXPECT_NEAR(sel.softSelectionCurve.table[i], float(FalloffCurve::tableSize - 1 - i) / 300.0f, 2e-3f) << i;
    // Two steps up from -0.03 give 0.07, so the value below zero was really stored and not held at
    // 0.
    run(224);
    run(224);
    EXPECT_NEAR(falloff(), 0.07f, 1e-6f);
    falloff() = 1.98f;
    run(224);
    EXPECT_NEAR(falloff(), 2.03f, 1e-6f) << "not clamped";

    // The radius step depends on the view: it is a twentieth of this scaled length. It has to be
    // above zero for the comparisons below to mean anything.
    const float s = scene.display->viewScaledStep(20.0f);
    ASSERT_GT(s, 0.0f);
    run(226);
    EXPECT_NEAR(radius(), 2.0f + 0.05f * s, 1e-5f);
    // Near 1e6 neighbouring floats are 0.0625 apart, so the step must be large enough not to be
    // rounded away.
    radius() = 1e6f;
    run(226);
    EXPECT_GT(radius(), 1e6f) << "no maximum";
    // Half a step above zero: a full step down would end below it, so the command has to stop at
    // exactly 0, and a second one has to stay there.
    radius() = 0.05f * s * 0.5f;
    run(227);
    EXPECT_EQ(radius(), 0.0f);
    run(227);
    EXPECT_EQ(radius(), 0.0f);
    EXPECT_TRUE(sel.needsRedraw());
}

TEST_F(SoftSelection, AssignRadiusFromTwoFacesOrNothing)
{
    // Four unit quads in a row, with face centres at x = 0.5, 1.5, 2.5 and 3.5. Faces 0 and 3 are
    // therefore 3 apart.
    Shape* g = grid(4, 1);
    radius() = 2.0f;
    sel.setSelectionMode(2);
    g->faces[0]->setSelected(true);
    g->faces[3]->setSelected(true);
    sel.notifySelectionChanged(true);
    run(274);
    EXPECT_FLOAT_EQ(radius(), 3.0f);

    // Set back to 2 as a marker, so that a command that assigns nothing can be told from one that
    // assigns a distance.
    radius() = 2.0f;
    g->faces[3]->setSelected(false);
    sel.notifySelectionChanged(true);
    // With one face selected, the highlighted face serves as the other end of the distance. Here
    // both are the same face, and a distance of 0 must leave the radius as it was.
    sel.highlightShape = g;
    sel.highlightFace = g->faces[0];
    run(274);
    EXPECT_EQ(radius(), 2.0f) << "the selected face highlighted: distance 0";
    sel.highlightFace = g->faces[1];
    run(274);
    EXPECT_FLOAT_EQ(radius(), 1.0f);
    // The highlight is cleared so that the distance below can come only from the two selected
    // vertices.
    sel.clearHighlight();

    // Two vertices of the frame's own selection.
    sel.setSelectionMode(0);
    // A row has 5 vertices, so 0 and 4 are its two ends, 4 units apart.
    selectVertices({g->vertices[0], g->vertices[4]});
    run(274);
    EXPECT_FLOAT_EQ(radius(), 4.0f);
}

TEST_F(SoftSelection, ToggleTwicePutsEveryWeightBack)
{
    Shape* g = grid(8, 8);
    // Announced while soft selection is still off, so the weights seen after 160 must come from
    // the command itself.
    selectVertices({g->vertices[4 * 9 + 4]});
    type() = 1;
    radius() = 3.0f;
    run(160);
    EXPECT_TRUE(enabled());
    EXPECT_TRUE(sel.softSelectionEnabled);
    int fractional = 0;
    for (Vertex* v : g->vertices)
        fractional += v->weight > 0.0f && v->weight < 1.0f;
    EXPECT_GT(fractional, 8);
    EXPECT_GT(scene.tools.shapeAdjuster->movingPoints.count, 9);

    run(160);
    EXPECT_FALSE(enabled());
    EXPECT_FALSE(sel.softSelectionEnabled);
    for (Vertex* v : g->vertices)
        EXPECT_EQ(v->weight, 1.0f);
    // The weighted ring has left the frame too; only the hard-selected vertex still moves.
    EXPECT_EQ(scene.tools.shapeAdjuster->movingPoints.count, 1);
    EXPECT_EQ(sel.selectedVertices.count, 1);
}

TEST_F(SoftSelection, TheFrameMovesEachPointByItsWeight)
{
    Shape* g = grid(10, 10);
    switchOn(0, 2.0f, 0.0f);
    Vertex* seed = g->vertices[5 * 11 + 5];
    Vertex* neighbour = g->vertices[5 * 11 + 6];
    Vertex* far = g->vertices[5 * 11 + 8];
    selectVertices({seed});
    // Read before the move, so the expected height does not depend on what moving does to the
    // weights.
    const float w = neighbour->weight;
    ASSERT_NEAR(w, 0.5f, 0.01f);
    scene.tools.shapeAdjuster->translate(Point3D(0.0f, 0.0f, 1.0f));
    // The seed moves by its own weight of about 0.9967, not by the whole unit.
    EXPECT_NEAR(seed->z, seed->weight, 1e-6f);
    EXPECT_NEAR(neighbour->z, w, 1e-6f);
    // This vertex is 3 away, outside radius 2. Its weight is still the untouched 1.0, so it stays
    // put only because it is not among the moving points.
    EXPECT_EQ(far->z, 0.0f);
    EXPECT_EQ(checkMeshInvariants(*g), "");
}

TEST_F(SoftSelection, ADeletedShapesSoftPointsAreNotWrittenThrough)
{
    // The pools poison what they take back: a write through last time's list would fail.
    Shape* a = grid(6, 6);
    switchOn(1, 3.0f, 1.0f);
    selectVertices({a->vertices[3 * 7 + 3]});
    ASSERT_GT(sel.softSelectedVertices.count, 0);
    Shape* b = makeGridShape(3, 3);
    scene.objects.addShape(b);
    GrowArray<Shape*> gone;
    gone.append(a);
    scene.objects.removeShapes(gone, true);
    // No announcement falls between the removal and this switch, so the manager comes here
    // straight from a state built on the removed shape.
    sel.setSelectionMode(0);
    b->setSelected(true);
    // Rows of this grid hold 4 vertices, so 5 is an inner vertex and 6 lies one unit beside it,
    // inside radius 3. Its weight must therefore be strictly between 0 and 1.
    b->vertices[5]->setSelected(true);
    sel.notifySelectionChanged(true);
    EXPECT_FALSE(sel.softWeightedShapes.contains(a));
    EXPECT_GT(b->vertices[6]->weight, 0.0f);
    EXPECT_LT(b->vertices[6]->weight, 1.0f);
    EXPECT_EQ(checkMeshInvariants(*b), "");
}

TEST_F(SoftSelection, SettingsFromAPreferenceFileGiveWeightsInRangeOrNone)
{
    struct Case {
        float radius, falloff;
        int type;
    };
    // Mixes values that are not numbers, negative, infinite, or finite but huge, and a type other
    // than 0 and 1. 3e38 is close to the largest float, so even doubling it overflows.
    const Case cases[] = {{notANumber, 1.0f, 0},    {-1.0f, 1.0f, 1},  {1e30f, 1.0f, 0}, {1e30f, 1.0f, 1},
                          {2.0f, notANumber, 0},    {2.0f, -5.0f, 1},  {2.0f, 1.0f, 7},  {2.0f, 3e38f, 0},
                          {INFINITY, 1.0f, 1}, {2.0f, INFINITY, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.radius << " " << c.falloff << " " << c.type);
        Shape* g = grid(6, 6);
        switchOn(c.type, c.radius, c.falloff);
        selectVertices({g->vertices[3 * 7 + 3]});
        for (Vertex* v : g->vertices) {
            // Both comparisons are false for a weight that is not a number, so such a weight fails
            // here too.
            EXPECT_TRUE(v->weight >= 0.0f && v->weight <= 1.0f) << v->weight;
        }
        // Written as a negation because no comparison with a NaN holds: !(radius > 0) catches it
        // together with zero and negative radii. 1e30 is finite and so is not counted as none.
        const bool none = !(c.radius > 0.0f) || !std::isfinite(c.radius);
        if (none) {
            EXPECT_EQ(sel.softSelectedVertices.count, 0);
        }
        // Only the falloff of -5 gets here. At radius 2 the neighbour 1 away has to read 0.5, as
        // with falloff 0.
        if (!std::isnan(c.falloff) && c.falloff < 0.0f) {
            const float w = g->vertices[3 * 7 + 4]->weight;
            EXPECT_NEAR(w, 0.5f, 0.01f) << "the straight line";
        }
        scene.reset();
    }
}

TEST_F(SoftSelection, EveryRunStartsWithSoftSelectionOff)
{
    // The option and the manager's flag are two separate values; both are set as if left on, and
    // startUp has to clear both.
    enabled() = true;
    sel.softSelectionEnabled = true;
    sel.startUp();
    EXPECT_FALSE(enabled());
    EXPECT_FALSE(sel.softSelectionEnabled);
}

namespace {

// How many vertices of the shape stand at each place.
std::map<std::tuple<float, float, float>, int> placesOf(const Shape* s)
{
    // Keyed by exact coordinates and counted, so vertices that share a place show as a number
    // above 1. Comparing two such maps finds moved, lost and split vertices without using pointers
    // a command may have recycled.
    std::map<std::tuple<float, float, float>, int> places;
    for (const Vertex* v : s->vertices)
        places[{v->x, v->y, v->z}]++;
    return places;
}

} // namespace

// The weighted vertices shape moves only: the commands that add, remove, copy, group or
// convert elements take the one hard-selected vertex, never the ring weighed around it.
TEST_F(SoftSelection, CommandsTakeOnlyTheHardSelection)
{
    // The axis is static and outlives this test's scene, so it is put back after the last case.
    const int savedAxis = SceneCommandManager::flattenAxis;
    SceneCommandManager::flattenAxis = 5;
    using Places = std::map<std::tuple<float, float, float>, int>;
    struct Case {
        const char* what;
        int id;
        // The shape, its places before, the seed's place.
        std::function<void(Shape*, const Places&, std::tuple<float, float, float>)> check;
    };
    // Builds the expected places from those before the command: a seed count of 0 means the seed's
    // place is gone, any other count is how many vertices stand there afterwards. Break expects 4
    // because four quads meet at an inner grid vertex and each gets its own.
    const auto unchangedBut = [](const Places& before, const Places& after, std::tuple<float, float, float> seed,
                                 int seedCount) {
        Places expected = before;
        if (seedCount == 0)
            expected.erase(seed);
        else
            expected[seed] = seedCount;
        EXPECT_EQ(after, expected);
    };
    const Case cases[] = {
        {"Delete dissolves the seed alone", 10,
         [&](Shape* g, const Places& before, auto seed) { unchangedBut(before, placesOf(g), seed, 0); }},
        {"Break splits the seed alone", 223,
         [&](Shape* g, const Places& before, auto seed) { unchangedBut(before, placesOf(g), seed, 4); }},
        {"Smooth moves the seed alone", 243,
         [&](Shape* g, const Places& before, auto seed) {
             // A non-const copy, since operator[] is used on it below: a place that has vanished
             // reads as 0 there and fails against its old count.
             Places after = placesOf(g);
             EXPECT_EQ(after.count(seed), 0u) << "the raised seed came down";
             Places rest = before;
             rest.erase(seed);
             for (const auto& [place, n] : rest)
                 EXPECT_EQ(after[place], n);
         }},
        {"Flatten of one vertex moves nothing", 187,
         [&](Shape* g, const Places& before, auto) { EXPECT_EQ(placesOf(g), before); }},
        {"Copy takes one vertex", 0,
         [&](Shape*, const Places&, auto) {
             ASSERT_NE(scene.commands.clipboardElements, nullptr);
             EXPECT_EQ(scene.commands.clipboardElements->vertices.count, 1);
         }},
        {"Group takes one vertex", 4,
         [&](Shape*, const Places&, auto) {
             // The group just made is the last in the list. Only its vertex members are counted,
             // so other kinds of members don't disturb the result.
             ASSERT_GT(scene.objects.groups.count, 0);
             int vertices = 0;
             for (Geometry* member : scene.objects.groups[scene.objects.groups.count - 1]->members)
                 vertices += member->geometryType() == GeometryVertex;
             EXPECT_EQ(vertices, 1);
         }},
        {"Convert To Faces finds no face whole in one vertex", 17,
         [&](Shape*, const Places&, auto) { EXPECT_EQ(sel.selectedFaces.count, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shape* g = grid(6, 6);
        Vertex* seed = g->vertices[3 * 7 + 3];
        // Raised above its flat neighbours so that Smooth has something to lower. The refresh that
        // follows brings the shape up to date with the changed coordinate.
        seed->z = 0.5f;
        g->refresh(true, true, -1);
        switchOn(0, 2.5f, 1.0f);
        selectVertices({seed});
        // Without a ring of weighted vertices the commands would have nothing to take wrongly, and
        // the case would prove nothing.
        ASSERT_GT(sel.softSelectedVertices.count, 8) << "a ring is weighed around the seed";
        ASSERT_EQ(sel.selectedVertices.count, 1);
        // The place is copied by value before the command runs, because Delete removes the seed
        // and it may not be read afterwards.
        const auto seedPlace = std::make_tuple(seed->x, seed->y, seed->z);
        const Places before = placesOf(g);
        run(c.id);
        c.check(g, before, seedPlace);
        EXPECT_EQ(checkMeshInvariants(*g), "");
        scene.reset();
    }
    SceneCommandManager::flattenAxis = savedAxis;
}

// Undo Selection brings back the hard selection, and the weights come back with it as
// they were, not as a hard selection of every weighted vertex.
TEST_F(SoftSelection, UndoSelectionRestoresTheHardSelectionAndItsWeights)
{
    Shape* g = grid(8, 8);
    switchOn(1, 2.0f, 1.0f);
    // first and second are 4 rows and 4 columns apart, about 5.7 units. With radius 2 their
    // weighted sets have no vertex in common.
    Vertex* first = g->vertices[2 * 9 + 2];
    Vertex* second = g->vertices[6 * 9 + 6];
    selectVertices({first});
    std::map<Vertex*, float> weighed;
    for (Vertex* v : sel.softSelectedVertices)
        weighed[v] = v->weight;
    ASSERT_GT(weighed.size(), 4u);
    // Has to come before the bits change, since it is the state at this moment that the undo
    // brings back.
    scene.commands.recordSelectionUndo();
    // selectVertices only sets bits, so the first seed is cleared by hand.
    first->setSelected(false);
    selectVertices({second});
    // Confirms that the soft list really moved to the other seed, so that finding the old weights
    // again is the work of the undo.
    ASSERT_FALSE(sel.softSelectedVertices.contains(weighed.begin()->first));

    run(233);
    ASSERT_EQ(sel.selectedVertices.count, 1);
    EXPECT_EQ(sel.selectedVertices[0], first);
    for (Vertex* v : g->vertices)
        EXPECT_EQ(v->isSelected(), v == first);
    std::map<Vertex*, float> again;
    for (Vertex* v : sel.softSelectedVertices)
        again[v] = v->weight;
    // Compares the vertices and their exact weights, so one missing, added or slightly different
    // entry fails.
    EXPECT_EQ(again, weighed);
    EXPECT_EQ(checkMeshInvariants(*g), "");
}

// The surface type keeps its tables from run to run and resets only the weights its last
// run wrote. Two scenes go through the same steps, one with its tables dropped before every
// announcement (so each run reads the whole shape, as a first run does): every weight and
// the soft list agree bit for bit after each step.
TEST(SoftSelectionKeptTables, WeighAsTablesMadeAfreshDoAfterEachStep)
{
    // One of the two scenes that are compared. The callback captures this, so a Side has to stay
    // where it was constructed.
    struct Side {
        DispatchScene scene;
        Shape* g = nullptr;
        bool fresh;
        explicit Side(bool makeAfresh) : fresh(makeAfresh)
        {
            scene.application.buildPreferences();
            scene.window.onSend = [this](int id, const char* text) { scene.commands.commandDispatch(id, text, 0, 0, 0); };
            // 15 x 12 vertices and 14 x 11 faces. The heights set below depend on the vertex
            // number alone, so both sides start with identical shapes.
            g = makeGridShape(14, 11);
            // Not flat: the front crosses triangles of every shape.
            for (int i = 0; i < g->vertices.count; i++)
                g->vertices[i]->z = 0.15f * float((i * 7919) % 13) / 13.0f;
            scene.objects.addShape(g);
            scene.selection.setSelectionMode(0);
            *scene.application.getIntOptionPointer(161, "Type") = 1;
            *scene.application.getFloatOptionPointer(161, "Radius") = 3.0f;
            *scene.application.getFloatOptionPointer(161, "Falloff") = 0.6f;
            scene.commands.commandDispatch(160, "", 0, 0, 0);
        }
        ~Side()
        {
            scene.window.onSend = nullptr;
            scene.reset();
            freePreferenceTree(scene.application);
        }
        // The steps announce through this, so that the afresh side loses its tables before each
        // run and the kept side doesn't.
        void announce()
        {
            if (fresh)
                SoftSurfaceTables::drop(&scene.selection);
            scene.selection.notifySelectionChanged(true);
        }
    };
    Side kept(false), afresh(true);
    ASSERT_TRUE(kept.scene.selection.softSelectionEnabled);
    using Step = std::function<void(Side&)>;
    // Vertices in a row, one more than the 14 faces. Vertex numbers below are built with 15 and
    // face numbers with 14.
    const int cols = 15;
    auto selectOnly = [](std::vector<int> at) {
        return [at](Side& s) {
            if (s.scene.selection.selectionMode != 0)
                s.scene.selection.setSelectionMode(0);
            for (Vertex* v : s.g->vertices)
                v->setSelected(false);
            for (int i : at)
                s.g->vertices[i]->setSelected(true);
            s.announce();
        };
    };
    // Face mode reaches the weights through computeSoftSelection alone (vertex mode zeroes
    // them all first), so the weights the last run wrote are put back by the run itself.
    auto selectFaceOnly = [](int at) {
        return [at](Side& s) {
            if (s.scene.selection.selectionMode != 2)
                s.scene.selection.setSelectionMode(2);
            for (Face* f : s.g->faces)
                f->setSelected(false);
            s.g->faces[at]->setSelected(true);
            s.announce();
        };
    };
    // The steps run in order on the same two scenes, each starting from the shape, options and
    // tables the previous ones left.
    const std::vector<std::pair<const char*, Step>> steps = {
        {"a face", selectFaceOnly(5 * 14 + 5)},
        {"another face far off", selectFaceOnly(2 * 14 + 11)},
        {"a face beside the first", selectFaceOnly(5 * 14 + 6)},
        {"one seed", selectOnly({5 * cols + 5})},
        {"dragged with its weights",
         [](Side& s) {
             // Moves the weighted points by their share of the offset, so the positions under the
             // tables change just where the front last ran.
             s.scene.tools.shapeAdjuster->translate(Point3D(0.3f, -0.2f, 0.7f));
             s.announce();
         }},
        {"another seed far off", selectOnly({2 * cols + 12})},
        {"two seeds", selectOnly({1 * cols + 1, 9 * cols + 9})},
        {"a vertex moved while the front was elsewhere, then reached",
         [selectOnly](Side& s) {
             // The front visits one corner, then the opposite one. While it is away, a vertex
             // diagonally beside the first seed is raised by 0.8. Going back must measure with the
             // new height, not with lengths remembered from the first visit.
             selectOnly({9 * cols + 12})(s);
             selectOnly({1 * cols + 1})(s);
             s.g->vertices[10 * cols + 13]->z += 0.8f;
             selectOnly({9 * cols + 12})(s);
         }},
        {"a larger radius",
         [](Side& s) {
             *s.scene.application.getFloatOptionPointer(161, "Radius") = 6.5f;
             s.announce();
         }},
        {"through space once",
         [](Side& s) {
             *s.scene.application.getIntOptionPointer(161, "Type") = 0;
             // A run of the other type writes weights in between. The type is then set back
             // without an announcement, so the next step is the first surface run after it.
             s.announce();
             *s.scene.application.getIntOptionPointer(161, "Type") = 1;
         }},
        {"along the surface again", selectOnly({6 * cols + 3})},
        {"indices numbered otherwise",
         [](Side& s) {
             // Gives all vertices the same index, so tables that trusted the numbers left from an
             // earlier run would mix the vertices up.
             for (Vertex* v : s.g->vertices)
                 v->index = 3;
             s.announce();
         }},
        {"a face deleted",
         [](Side& s) {
             GrowArray<Face*> one;
             one.append(s.g->faces[6 * 14 + 4]);
             // Changes the connections as well as the positions: paths that crossed this face now
             // have to go round the hole.
             s.g->deleteFaces(one);
             s.announce();
         }},
        {"a seed beside the hole", selectOnly({7 * cols + 6})},
        {"a face beside the hole", selectFaceOnly(7 * 14 + 6)},
        {"a face in the far corner", selectFaceOnly(0)},
        {"moved",
         [](Side& s) {
             // Stretches the whole shape along x, so lengths kept for any part of it are out of
             // date, also far from the seed.
             for (Vertex* v : s.g->vertices)
                 v->x *= 1.25f;
             s.announce();
         }},
        {"a smaller radius",
         [](Side& s) {
             *s.scene.application.getFloatOptionPointer(161, "Radius") = 1.5f;
             s.announce();
         }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step(kept);
        step(afresh);
        ASSERT_EQ(kept.g->vertices.count, afresh.g->vertices.count);
        int fractional = 0;
        for (int i = 0; i < kept.g->vertices.count; i++) {
            const float a = kept.g->vertices[i]->weight, b = afresh.g->vertices[i]->weight;
            // Compares the bits, because the claim is equality and not closeness: a tolerance
            // would hide a different order of additions, and == would let 0 and -0 pass as equal.
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i << ": " << a << " against " << b;
            fractional += a > 0.0f && a < 1.0f;
        }
        // Two sides with no partial weights at all would agree trivially, so each step must leave
        // at least one.
        EXPECT_GT(fractional, 0);
        ASSERT_EQ(kept.scene.selection.softSelectedVertices.count, afresh.scene.selection.softSelectedVertices.count);
        // The two scenes hold different vertex objects, so the lists are compared by index instead
        // of by pointer.
        for (int i = 0; i < kept.scene.selection.softSelectedVertices.count; i++)
            EXPECT_EQ(kept.scene.selection.softSelectedVertices[i]->index,
                      afresh.scene.selection.softSelectedVertices[i]->index);
        EXPECT_EQ(checkMeshInvariants(*kept.g), "");
    }
}
