// The six sculpt operations and the stroke sample's region on a grid in front of the
// view, with and without live symmetry about x = 0.
#include "Base/MirrorPlane.h"
#include "Tools/DisplacementBrush.h"
#include "Tools/DisplacementFunction.h"
#include "Tools/DisplacementTool.h"
#include "support/MeshInvariants.h"

#include "SculptScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// A gentle bump symmetric about x = 0, so that smoothing and flattening have work.
void bump(Shape* grid)
{
    // The cosine is even, so x and -x get the same height and the two sides still mirror each
    // other. Subtracting 0.3 puts the top at z = 0 over the origin, with no point above it.
    for (Vertex* v : grid->vertices)
        v->z = 0.3f * std::cos(0.5f * v->x) * std::cos(0.4f * v->y) - 0.3f;
    grid->refresh(true, true, -1);
}

void mirrorAboutX(Shape* grid)
{
    // The plane must be set before partners are matched across it, and the mode goes on last.
    // Callers that use bump call it first, so that partners are matched on the final shape.
    grid->setMirrorPlane(MirrorPlane(Point3D(0, 0, 0), Point3D(1, 0, 0)));
    grid->updateSymmetry(nullptr, nullptr, nullptr, 0.0002f);
    grid->setSymmetryMode(true);
}

int fixedRandom()
{
    // The state lives on between calls and is never reset, so the sequence runs on from case to
    // case: the first value is 12345. Unsigned arithmetic wraps without harm, and the mask clears
    // the top bit so that the int is never negative.
    static unsigned n = 0;
    n = (n * 1103515245u + 12345u) & 0x7fffffffu;
    return int(n);
}

TEST(DisplacementFunctions, EveryOperationWithAndWithoutSymmetry)
{
    // The index is the operation number given to useBrush, so the order matters.
    const char* names[] = {"Push", "Smooth", "Pinch", "Smudge", "Flatten", "Move"};
    // The random source is static and outlives this test. Only EXPECT checks follow in this body,
    // which do not return early, so the restore at the end is reached.
    int (*savedRandom)() = DisplacementSmooth::randomSource;
    DisplacementSmooth::randomSource = fixedRandom;
    for (int op = 0; op < 6; op++)
        for (int symmetric = 0; symmetric < 2; symmetric++)
            for (int secondary = 0; secondary < 2; secondary++) {
                SCOPED_TRACE(std::string(names[op]) + (symmetric ? " symmetric" : "") +
                             (secondary ? " secondary" : ""));
                // A new scene for each of the 24 combinations keeps one stroke's shape out of the
                // next.
                SculptScene s(8, 6);
                bump(s.grid);
                if (symmetric)
                    mirrorAboutX(s.grid);
                s.scene.tools.toggleDisplacementTool();
                s.useBrush(op, 1.2f, 2.0f);
                GrowArray<Point3D> before;
                for (Vertex* v : s.grid->vertices)
                    before.append(Point3D(*v));
                // The last argument chooses the secondary sense of the operation: 2 turns it on, 0
                // leaves it off.
                s.stroke(Point3D(1.6f, -0.4f, 0), Point3D(1.9f, 0.3f, 0), 5, secondary ? 2 : 0);
                EXPECT_EQ("", checkMeshInvariants(*s.grid));
                int moved = 0;
                for (int i = 0; i < before.count; i++) {
                    Vertex* v = s.grid->vertices[i];
                    const float shift = Point3D(*v).distanceTo(before[i]);
                    if (shift > 0.0f)
                        moved++;
                    EXPECT_TRUE(std::isfinite(v->x + v->y + v->z));
                    // Far from the stroke (and from its mirror image) nothing moves.
                    if (std::fabs(before[i].y) > 2.6f || (!symmetric && before[i].x < -0.5f)) {
                        // Exactly zero, without tolerance: these vertices must not be written with
                        // a changed value at all. The stroke runs from y = -0.4 to 0.3 with radius
                        // 1.2, so it reaches about -1.6 to 1.5, well short of 2.6.
                        EXPECT_EQ(0.0f, shift) << i;
                    }
                    if (symmetric && v->partner) {
                        // Reflecting the partner's new position must give this vertex's own. For a
                        // vertex on the plane, which is its own partner, this also demands that it
                        // stayed there.
                        const Point3D image = s.grid->mirrorPlane().reflectPoint(*v->partner);
                        EXPECT_NEAR(image.x, v->x, 1e-4f) << i;
                        EXPECT_NEAR(image.y, v->y, 1e-4f) << i;
                        EXPECT_NEAR(image.z, v->z, 1e-4f) << i;
                    }
                }
                // Without this, an operation that did nothing would pass the checks above.
                EXPECT_GT(moved, 0);
            }
    DisplacementSmooth::randomSource = savedRandom;
}

TEST(DisplacementFunctions, PlaneVerticesStayOnThePlane)
{
    // Push and Move. The stroke below starts 0.2 from the mirror plane with a radius of 1.5 and
    // heads away from it, so the plane's vertices lie under the brush and would be dragged along
    // in x if nothing held them.
    for (int op : {0, 5}) {
        SculptScene s(6, 6);
        mirrorAboutX(s.grid);
        s.scene.tools.toggleDisplacementTool();
        s.useBrush(op, 1.5f, 3.0f);
        s.stroke(Point3D(0.2f, 0.1f, 0), Point3D(0.6f, 0.5f, 0), 6);
        int onPlane = 0;
        for (Vertex* v : s.grid->vertices)
            if (v->partner == v) {
                onPlane++;
                EXPECT_NEAR(0.0f, v->x, 1e-5f) << op;
            }
        // Makes sure the loop met some vertices that are their own partners, or it would have
        // checked nothing.
        EXPECT_GT(onPlane, 0);
    }
}

// Direct calls on a few vertices of a grid: the factor rules.
struct Direct {
    SculptScene s{4, 4};
    // Each weight belongs to the region vertex at the same index, so a test appends to both lists
    // together. The partner lists stay empty, which leaves symmetry out.
    GrowArray<Vertex*> region;
    GrowArray<float> weights;
    GrowArray<Vertex*> partners;
    GrowArray<float> partnerWeights;
    GrowArray<Face*> queue;

    void apply(DisplacementFunction& f, const Point3D& current, const Point3D& delta, bool secondary,
               Face* face = nullptr)
    {
        // The face defaults to the grid's first one; only the flatten test hands in its own. The
        // normal is fixed at +z, facing out of the flat grid.
        f.apply(face ? face : s.grid->faces[0], s.grid, region, weights, partners, 1.0f, partnerWeights, queue,
                current, delta, Point3D(0, 0, 1), s.view(), secondary);
    }
};

TEST(DisplacementFunctions, SmudgeFollowsTheFactorPinchNeverOvershoots)
{
    Direct d;
    Vertex* v = d.s.vertexAt(Point3D(0, 0, 0));
    d.region.append(v);
    // A weight above 1 tells the two rules apart: smudge multiplies by it, while pinch limits it.
    d.weights.append(3.0f);
    DisplacementSmudge smudge;
    d.apply(smudge, Point3D(0, 0, 0), Point3D(0.1f, 0, 0), false);
    EXPECT_FLOAT_EQ(0.3f, v->x) << "three times the pointer's motion";
    DisplacementPinch pinch;
    // The vertex is at 0.3, so the offset to the point is 1.0. Taking it three times would end at
    // 3.3; the factor is held to 1, so it stops at 1.3.
    d.apply(pinch, Point3D(1.3f, 0, 0), Point3D(), false);
    EXPECT_FLOAT_EQ(1.3f, v->x) << "all the way to the point, no further";
    // Away from 1.0 by the offset of 0.3, again held to one time: 1.3 + 0.3 = 1.6, where a factor
    // of 3 would give 2.2.
    d.apply(pinch, Point3D(1.0f, 0, 0), Point3D(), true);
    EXPECT_FLOAT_EQ(1.6f, v->x) << "inflate: away from the point";
}

TEST(DisplacementFunctions, SmoothLeavesAVertexWithoutFaces)
{
    Direct d;
    // This vertex belongs to no mesh, so there are no neighbours to average; dividing by their
    // count would give NaN. Its position must come back bit for bit in both senses.
    Vertex lone(0.3f, 0.4f, 0.5f);
    d.region.append(&lone);
    d.weights.append(1.0f);
    DisplacementSmooth smooth;
    d.apply(smooth, Point3D(), Point3D(), false);
    d.apply(smooth, Point3D(), Point3D(), true);
    EXPECT_EQ(0.3f, lone.x);
    EXPECT_EQ(0.4f, lone.y);
    EXPECT_EQ(0.5f, lone.z);
}

TEST(DisplacementFunctions, FlattenSecondaryKeepsTheFirstFacesPlane)
{
    Direct d;
    // A tilted second face: primary flattening follows it at the next sample.
    Face* first = d.s.grid->faces[0];
    Face* tilted = d.s.grid->faces[5];
    // Only the stored normal is tilted, with unit length since 0.36 + 0.64 = 1; the grid itself
    // stays flat.
    tilted->normal = FloatTriple{0.0f, 0.6f, 0.8f};
    Vertex* v = d.s.vertexAt(Point3D(1, 1, 0));
    v->z = 1.0f;
    d.region.append(v);
    d.weights.append(1.0f);
    DisplacementFlatten flatten;
    // Starts a new stroke, so that the next face handed in sets the plane.
    flatten.prepare();
    d.apply(flatten, Point3D(), Point3D(), true, first);
    EXPECT_NEAR(0.0f, v->z, 1e-6f) << "onto the first face's plane z = 0";
    v->z = 1.0f;
    d.apply(flatten, Point3D(), Point3D(), true, tilted);
    EXPECT_NEAR(0.0f, v->z, 1e-6f) << "secondary: still the first face";
    // Drops the plane kept from the secondary calls, so that the primary case starts afresh.
    flatten.prepare();
    v->z = 1.0f;
    d.apply(flatten, Point3D(), Point3D(), false, first);
    // This call is handed the tilted face but still works with the plane of the sample before, so
    // the vertex stays at z = 0.
    d.apply(flatten, Point3D(), Point3D(), false, tilted);
    EXPECT_NEAR(0.0f, v->z, 1e-6f) << "primary: the plane is one sample behind";
}

TEST(DisplacementFunctions, MoveAlongTheNormalPicksItsSense)
{
    struct Case {
        Point3D to;
        float z;
    };
    // Only the sign of z is used. Moving towards +x lifts and towards +y lowers, and in these
    // cases the larger of the two components decides: (0.1, 0.5) goes down although x grew.
    const Case cases[] = {{Point3D(-0.5f, 0.1f, 0), -0.5f}, {Point3D(0.5f, 0.1f, 0), 0.5f},
                          {Point3D(0.1f, 0.5f, 0), -0.5f}, {Point3D(0.1f, -0.5f, 0), 0.5f}};
    for (const Case& c : cases) {
        Direct d;
        Vertex* v = d.s.vertexAt(Point3D(0, 0, 0));
        d.region.append(v);
        d.weights.append(1.0f);
        DisplacementMove move;
        move.prepare();
        // The first call after prepare only fixes where the stroke started. The next one measures
        // its offset from there; the delta argument is zero in both, so the motion cannot come
        // from it.
        d.apply(move, Point3D(0, 0, 0), Point3D(), true);
        d.apply(move, c.to, Point3D(), true);
        // The length of the whole offset, along the normal.
        const float length = std::sqrt(0.5f * 0.5f + 0.1f * 0.1f);
        EXPECT_NEAR(c.z > 0.0f ? length : -length, v->z, 1e-5f) << c.to.x << " " << c.to.y;
        EXPECT_EQ(0.0f, v->x);
    }
}

TEST(StrokeSampling, ASmallBrushListsTheFaceAndWalksNoFurther)
{
    SculptScene s;
    s.scene.tools.toggleDisplacementTool();
    // With radius 0.01 around a point inside the face, all four corners lie beyond the rim. They
    // are listed with weight 0, and since none is inside, the walk does not go on to the
    // neighbours.
    s.useBrush(0, 0.01f);
    int x, y;
    s.pixelOf(Point3D(0.5f, 0.5f, 0), x, y);
    s.tool->mousePress(x, y, 0, 0, 0, s.view());
    EXPECT_EQ(1, s.tool->visitedFaces.count);
    EXPECT_EQ(4, s.tool->regionVertices.count);
    for (float w : s.tool->regionWeights)
        EXPECT_EQ(0.0f, w);
    EXPECT_EQ(0, s.tool->partnerVertices.count) << "no symmetry, no partners";
    s.tool->mouseRelease(x, y, s.view());
    // The recorded start positions belong to a single stroke, so the release must empty them.
    EXPECT_EQ(0, s.tool->startPositions.count);
}

TEST(StrokeSampling, MovedVerticesKeepTheirStrokeStartWeights)
{
    SculptScene s;
    s.scene.tools.toggleDisplacementTool();
    // The large last value makes the first sample raise a clear bulge, so that measuring on the
    // moved surface would visibly change weights and centre.
    s.useBrush(0, 1.5f, 50.0f);
    int x, y;
    s.pixelOf(Point3D(0.3f, 0.2f, 0), x, y);
    s.tool->mousePress(x, y, 0, 0, 0, s.view());
    const GrowArray<float> first = s.tool->regionWeights;
    const Point3D centre = s.tool->brushPosition();
    // Same pixel as the press: a difference in weights could only come from measuring the moved
    // vertices instead of their start positions.
    s.tool->mouseDrag(x, y, s.view());
    ASSERT_EQ(first.count, s.tool->regionWeights.count);
    for (int i = 0; i < first.count; i++)
        EXPECT_EQ(first[i], s.tool->regionWeights[i]) << i;
    // The centre lies on the plane of the stroke-start corners: z = 0, not on the bulge.
    EXPECT_NEAR(0.0f, s.tool->brushPosition().z, 1e-6f);
    EXPECT_NEAR(centre.x, s.tool->brushPosition().x, 1e-5f);
    s.tool->mouseRelease(x, y, s.view());
    // A new stroke starts from the surface as the last one left it.
    s.tool->mousePress(x, y, 0, 0, 0, s.view());
    // The release dropped the old start positions, so the centre is now found on the bulge, above
    // z = 0.
    EXPECT_GT(s.tool->brushPosition().z, 0.0f);
    s.tool->mouseRelease(x, y, s.view());
}

TEST(StrokeSampling, SymmetryListsPartnersAndPartnerFaces)
{
    SculptScene s(6, 4);
    mirrorAboutX(s.grid);
    s.scene.tools.toggleDisplacementTool();
    // The centre is 1.5 from the mirror plane, farther than the radius of 0.8. Plane vertices can
    // still be listed as corners of faces the walk reaches, even where they weigh nothing.
    s.useBrush(0, 0.8f);
    int x, y;
    s.pixelOf(Point3D(1.5f, 0.5f, 0), x, y);
    s.tool->mousePress(x, y, 0, 0, 0, s.view());
    EXPECT_GT(s.tool->partnerVertices.count, 0);
    EXPECT_EQ(s.tool->partnerVertices.count, s.tool->partnerWeights.count);
    // The mirror side's vertices, and plane vertices as their own partners.
    for (Vertex* p : s.tool->partnerVertices)
        EXPECT_TRUE(p->x < 0.0f || p->partner == p) << p->x;
    // Counts faces whose centre lies on the far side, adding each comparison as 0 or 1.
    int mirrored = 0;
    for (Face* f : s.tool->visitedFaces) {
        Point3D c;
        setToFaceCenter(c, f);
        mirrored += c.x < 0.0f;
    }
    EXPECT_GT(mirrored, 0);
    s.tool->mouseRelease(x, y, s.view());
}

// The region a sample should list, walked over the mesh itself by the stated rules with
// sets instead of marks, every vertex measured at its stroke-start position.
struct WalkedRegion {
    // Weights run parallel to vertices and partnerWeights to partners. All the lists keep the
    // order of discovery, because the test compares order as well as content.
    std::vector<Vertex*> vertices, partners;
    std::vector<float> weights, partnerWeights;
    std::vector<Face*> visited;
};

WalkedRegion walkMesh(DisplacementTool* tool, Face* f0, bool symmetric,
                      const std::unordered_map<const Vertex*, Point3D>& start)
{
    WalkedRegion r;
    // A scale that is not positive falls back to 1, which keeps the divisions below defined.
    const float scale = tool->radiusScale > 0.0f ? tool->radiusScale : 1.0f;
    const float m = tool->currentFunction->strengthScale(tool->strokeRadius) * tool->strengthScale;
    std::unordered_set<const Vertex*> listed;
    std::unordered_set<const Face*> walked;
    // Returns the weight and hands back through d the distance in brush units, measured from the
    // stroke-start position. The same scale is applied to the point in the brush frame, so curve
    // and stamp see matching units. A vertex missing from start makes at() throw.
    auto weigh = [&](const Vertex* v, float* d) {
        const Point3D& p = start.at(v);
        *d = tool->brushPosition().distanceTo(p) / scale;
        return tool->activeBrush()->falloffWeight(tool->brushFrame.transformPoint(p) * (1.0f / scale), *d) * m;
    };
    std::vector<Face*> queue{f0};
    // Goes by index because push_back in the body may move the vector's storage, which would break
    // iterators.
    for (size_t qi = 0; qi < queue.size(); qi++) {
        Face* f = queue[qi];
        // A face can be queued by several neighbours before its turn comes, so repeats are dropped
        // here, along with faces of fewer than three corners.
        if (walked.count(f) || f->corners.count < 3)
            continue;
        bool inside = false;
        for (const FaceCorner& c : f->corners) {
            Vertex* v = c.vertex;
            // A corner listed earlier is not measured again and so cannot set inside. A face whose
            // corners are all listed already is recorded as visited but does not spread the walk.
            if (listed.count(v))
                continue;
            float d;
            r.weights.push_back(weigh(v, &d));
            r.vertices.push_back(v);
            // Must be read before the partner is weighed below, which overwrites d.
            inside = inside || d < tool->strokeRadius;
            listed.insert(v);
            Vertex* p = v->partner;
            // A vertex on the plane is its own partner and was listed just above, so the second
            // condition lets it through. It then stands in both lists, while any other vertex
            // stands in one.
            if (symmetric && p && (!listed.count(p) || p == v)) {
                r.partnerWeights.push_back(weigh(p, &d));
                r.partners.push_back(p);
                listed.insert(p);
            }
        }
        walked.insert(f);
        r.visited.push_back(f);
        // The partner face is marked as walked without being queued, so the walk does not spread
        // from it; its neighbours are reached from the near side's faces.
        if (symmetric && f->partner && !walked.count(f->partner)) {
            walked.insert(f->partner);
            r.visited.push_back(f->partner);
        }
        if (inside)
            for (const FaceCorner& c : f->corners)
                if (c.edge)
                    for (Face* next : c.edge->faces)
                        if (next && !walked.count(next))
                            queue.push_back(next);
    }
    return r;
}

template <class T>
std::vector<T> listed(const GrowArray<T>& list)
{
    // As a std::vector, the list is compared by EXPECT_EQ element by element and in order.
    return std::vector<T>(list.data, list.data + list.count);
}

// Samples after the first walk what earlier samples recorded; every sample of a stroke
// that wanders off and comes back must still list what the mesh itself gives, with
// the normals of the faces and vertices it moved up to date.
TEST(StrokeSampling, EverySampleListsWhatAWalkOverTheMeshGives)
{
    struct Case {
        const char* name;
        int operation;
        bool symmetric;
    };
    const Case cases[] = {{"push", 0, false}, {"push, symmetric", 0, true}, {"smooth, symmetric", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SculptScene s(6, 4, 2);
        bump(s.grid);
        if (c.symmetric)
            mirrorAboutX(s.grid);
        s.scene.tools.toggleDisplacementTool();
        s.useBrush(c.operation, 0.7f, 2.0f);
        // Taken before the press, as the first sample already moves vertices. The positions come
        // from s.mesh(), the mesh that is checked, and not from s.grid.
        std::unordered_map<const Vertex*, Point3D> start;
        for (Vertex* v : s.mesh()->vertices)
            start[v] = Point3D(*v);
        // Runs out to x = 1.9, returns to its first point, where the surface has moved by then,
        // and ends at x = 0.1. With radius 0.7 the last sample crosses the mirror plane, so both
        // sides overlap.
        const Point3D path[] = {Point3D(0.6f, 0.3f, 0), Point3D(1.2f, 0.3f, 0), Point3D(1.9f, -0.4f, 0),
                                Point3D(0.9f, 0.2f, 0), Point3D(0.6f, 0.3f, 0), Point3D(0.1f, 0.5f, 0)};
        int x, y;
        s.pixelOf(path[0], x, y);
        s.tool->mousePress(x, y, 0, 0, 0, s.view());
        for (const Point3D& at : path) {
            s.pixelOf(at, x, y);
            s.tool->mouseDrag(x, y, s.view());
            // Starts from the face the tool hit and uses the tool's own centre, frame and scale.
            // What is compared is therefore which faces and vertices are listed, in what order and
            // with what weights, all exactly.
            const WalkedRegion r = walkMesh(s.tool, s.tool->lastHitFace, c.symmetric, start);
            EXPECT_EQ(r.vertices, listed(s.tool->regionVertices));
            EXPECT_EQ(r.weights, listed(s.tool->regionWeights));
            EXPECT_EQ(r.partners, listed(s.tool->partnerVertices));
            EXPECT_EQ(r.partnerWeights, listed(s.tool->partnerWeights));
            EXPECT_EQ(r.visited, listed(s.tool->visitedFaces));
            if (c.symmetric) {
                EXPECT_FALSE(r.partners.empty());
            }
            for (Face* f : s.tool->visitedFaces) {
                // Recomputed on a copy, so that the mesh's own normal stays as the tool left it.
                Face fresh(*f);
                fresh.computeNormal();
                EXPECT_NEAR(fresh.normal.x, f->normal.x, 1e-6f);
                EXPECT_NEAR(fresh.normal.y, f->normal.y, 1e-6f);
                EXPECT_NEAR(fresh.normal.z, f->normal.z, 1e-6f);
            }
            for (const GrowArray<Vertex*>* list : {&s.tool->regionVertices, &s.tool->partnerVertices})
                for (Vertex* v : *list) {
                    // The old normal is kept first because computeNormal overwrites it in place.
                    // If the tool had kept it up to date, recomputing gives exactly the same
                    // numbers.
                    const FloatTriple n = v->normal;
                    v->computeNormal();
                    EXPECT_TRUE(n.x == v->normal.x && n.y == v->normal.y && n.z == v->normal.z);
                }
        }
        s.tool->mouseRelease(x, y, s.view());
        EXPECT_EQ("", checkMeshInvariants(*s.mesh()));
        // One undo step gives every level vertex its displacement from before the stroke.
        s.scene.commands.commandDispatch(68, "", 0, 0, 0);
        for (Vertex* v : s.mesh()->vertices) {
            // A vertex without a displacement counts as displaced by zero.
            const Point3D d = v->displacement ? Point3D(*v->displacement) : Point3D(0, 0, 0);
            EXPECT_TRUE(d.x == 0.0f && d.y == 0.0f && d.z == 0.0f);
        }
    }
}

} // namespace
