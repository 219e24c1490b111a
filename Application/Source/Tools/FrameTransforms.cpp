// The frame's transforms of the selection: moves, rotations and scalings about the frame,
// one-value moves along recorded directions, and the selection's size, angle and distance
// with the operations that set them to a typed value. The absolute ones recompute every
// point from the captured start state, so repeated drag steps never accumulate error; all
// that change points end in finishEdit.
#include "Tools/ShapeAdjuster.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Matrix4D.h"
#include "Shapes/Shape.h"
#include "Shapes/ShapeInstance.h"

#include <cmath>
#include <limits>

namespace {

// Acos answers in radians while the rotations here take degrees; multiplying by this converts
// between them.
constexpr double degreesPerRadian = 57.29577951308232;

// Exact comparison without a tolerance: -0.0 passes as zero, a tiny component such as 1e-20 does
// not, and a NaN component makes the answer false.
bool isZero(const Point3D& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The rotation of Matrix4D::setRotation, except that a zero axis turns nothing (the matrix
// would otherwise scale by the angle's cosine).
Matrix4D rotationMatrix(const Point3D& axis, float degrees)
{
    Matrix4D m;
    // An infinite or NaN angle takes the same way out as a zero axis: m is returned as it was
    // constructed.
    if (!isZero(axis.normalized()) && std::isfinite(degrees))
        m.setRotation(axis, degrees);
    return m;
}

// A unit vector perpendicular to v (a half turn about it reverses v).
Point3D perpendicularTo(const Point3D& v)
{
    // Crossing v with the coordinate axis on which v is smallest keeps the product well away from
    // zero length. For v = (0, 1, 0) the x axis is chosen, and the result is (0, 0, -1).
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    const Point3D other = ax <= ay && ax <= az ? Point3D(1, 0, 0) : ay <= az ? Point3D(0, 1, 0) : Point3D(0, 0, 1);
    return Point3D::cross(v, other).normalized();
}

// Rounding can bring the dot product of two unit vectors to 1.0000001, for which acos would give
// NaN. A NaN argument fails both comparisons and comes out as NaN, which rotateBetween tests for.
double clampedAcos(double c) { return std::acos(c < -1.0 ? -1.0 : c > 1.0 ? 1.0 : c); }

// Matrices of a weighted transform, made once per distinct weight: nearly every point has
// weight 1, and a soft selection repeats few weights in a row.
template <class Make>
class WeightedMatrix {
public:
    explicit WeightedMatrix(Make make) : make_(make) {}
    // Only the latest matrix is kept, so weights 1, 1, 0.5, 1 make three matrices. The reference
    // points into this object, and the next call with another weight overwrites what it shows.
    const Matrix4D& forWeight(float w)
    {
        if (!valid_ || w != weight_) {
            matrix_ = make_(w);
            weight_ = w;
            valid_ = true;
        }
        return matrix_;
    }

private:
    Make make_;
    Matrix4D matrix_;
    float weight_ = 0.0f;
    // weight_ starts at 0, which is also a weight a point can have, so a flag and not a special
    // weight tells that no matrix has been made yet.
    bool valid_ = false;
};

// Deduces Make from the argument, because the type of a lambda cannot be written out. The lambdas
// passed here capture by reference, so the result must not outlive the method that made it.
template <class Make>
WeightedMatrix<Make> weighted(Make make)
{
    return WeightedMatrix<Make>(make);
}

void addTo(Vertex* p, const Point3D& d)
{
    p->x += d.x;
    p->y += d.y;
    p->z += d.z;
}

} // namespace

// ---- Shared steps

void ShapeAdjuster::restoreStartPositions()
{
    // Points and start positions are paired by index; with unequal counts the points beyond the
    // shorter list stay where they are.
    const int n = movingPoints.count < startPositions.count ? movingPoints.count : startPositions.count;
    for (int i = 0; i < n; i++)
        movingPoints.data[i]->set(startPositions.data[i]);
}

void ShapeAdjuster::recaptureIfCountsDiffer()
{
    // Gathering again empties the start positions, so the capture below follows.
    regatherIfLevelsReplaced();
    // While the counts agree the capture stands, so all steps of one drag measure from the same
    // start state. Capturing on every step would make each one start from the result of the last.
    if (startPositions.count != movingPoints.count)
        captureStart();
}

// The axes are turned in place, so an absolute turn has to begin here: drag steps of 10 and then
// 15 degrees must end at 15, not 25.
void ShapeAdjuster::resetAxesToStart() { setAxes(startXAxis, startYAxis, startZAxis); }

void ShapeAdjuster::transformDisplacedVertices(const Matrix4D& m)
{
    const int n = displacedVertices.count < displacedStartValues.count ? displacedVertices.count
                                                                        : displacedStartValues.count;
    for (int i = 0; i < n; i++) {
        Vertex* v = displacedVertices.data[i];
        const Point3D t = m.transformPoint(displacedStartValues.data[i]);
        // For a vertex with a stencil the start value is a displacement: the transformed value is
        // stored as such and added to the position the stencil gives. For any other vertex it is
        // the whole value. No centre is involved in either case.
        if (v->stencil().count > 0) {
            v->ensureDisplacement().set(t);
            v->set(InnerShape::stencilPosition(*v) + t);
        } else {
            v->set(t);
        }
    }
}

void ShapeAdjuster::turnMovingPoints(const Point3D& centre, const Point3D& axis, float degrees)
{
    // The weight scales the angle, not the path, so a half-weighted point stays on its arc: a turn
    // of 90 degrees moves a point of weight 0.5 by 45 degrees about the same centre.
    auto turn = weighted([&](float w) { return rotationMatrix(axis, degrees * w); });
    // This reads the current positions, so a caller that wants an absolute turn must call
    // restoreStartPositions first. turnFrameAndSelection does; rotateBetween turns the points from
    // where they stand.
    for (Vertex* p : movingPoints)
        p->set(turn.forWeight(p->weight).transformPoint(*p - centre) + centre);
}

void ShapeAdjuster::turnDirectionVertices(const Point3D& axis, float degrees)
{
    // Each vertex is paired with its copy by index, so with unequal counts none is turned.
    if (directionVertices.count != directionCopies.count)
        return;
    const Matrix4D m = rotationMatrix(axis, degrees);
    for (int i = 0; i < directionVertices.count; i++) {
        // Starting again from the copy makes the turn absolute. The matrix is applied without a
        // centre because these vertices hold directions, not places.
        Vertex* v = directionVertices.data[i];
        *v = directionCopies.data[i];
        m.transformInPlace(*v);
    }
}

// ---- Moves

void ShapeAdjuster::translate(const Point3D& delta)
{
    // Start positions are what the seam weld judges a border point by: capture them before
    // the first step after a hand-over. Every recapture comes before the frame moves, so
    // that the start frame stays the one the step began from.
    if (!editMode)
        recaptureIfCountsDiffer();
    setOrigin(origin() + delta);
    if (editMode)
        return;
    // This adds to the current positions, unlike translateFromStart. Two calls with (1, 0, 0) move
    // the origin by 2, a point of weight 1 by 2 and a point of weight 0.5 by 1.
    for (Vertex* p : movingPoints)
        addTo(p, delta * p->weight);
    finishEdit();
}

void ShapeAdjuster::moveFromStart(const Point3D& delta)
{
    // startPositions is indexed up to the number of moving points without a check, so callers must
    // run recaptureIfCountsDiffer first.
    for (int i = 0; i < movingPoints.count; i++) {
        Vertex* p = movingPoints.data[i];
        p->set(startPositions.data[i] + delta * p->weight);
    }
    finishEdit();
}

void ShapeAdjuster::translateFromStart(const Point3D& offset)
{
    if (!editMode)
        recaptureIfCountsDiffer();
    // offset is the whole shift since the capture, not a step: calls with (1, 0, 0) and then (3,
    // 0, 0) end 3 from the start, not 4.
    setOrigin(startOriginPoint + offset);
    if (!editMode)
        moveFromStart(offset);
}

void ShapeAdjuster::moveOriginTo(const Point3D& position)
{
    if (!editMode)
        recaptureIfCountsDiffer();
    // Measured from the start origin because moveFromStart adds to the start positions. With the
    // start at x = 0, moving to 2 and then to 5 needs a delta of 5; measured from the current
    // origin it would be 3.
    const Point3D delta = position - startOriginPoint;
    setOrigin(position);
    if (!editMode)
        moveFromStart(delta);
}

void ShapeAdjuster::moveOriginToLocal(const Point3D& local)
{
    if (!editMode)
        recaptureIfCountsDiffer();
    // local is an offset from the start origin along the start axes, in plain units: normalizing
    // keeps an axis of length 3 from tripling the move.
    const Point3D delta = startXAxis.normalized() * local.x + startYAxis.normalized() * local.y +
                          startZAxis.normalized() * local.z;
    setOrigin(startOriginPoint + delta);
    if (!editMode)
        moveFromStart(delta);
}

// ---- Rotations

void ShapeAdjuster::rotate(const Point3D& centre, const Point3D& axis, bool captureFirst, float degrees)
{
    // captureFirst makes the present state the new start, so this turn adds to earlier ones.
    // Without it the turn replaces what was done since the last capture.
    if (captureFirst)
        captureStart();
    else if (!editMode)
        recaptureIfCountsDiffer();
    // The axis may be one of the frame's own axis vertices: read it after their reset.
    resetAxesToStart();
    // Both are copies, so that a reference to a frame vertex or a selected point does not change
    // while the vertices are being turned.
    const Point3D a(axis.x, axis.y, axis.z);
    const Point3D c(centre.x, centre.y, centre.z);
    turnFrameAndSelection(c, a, degrees);
}

// The frame's axes turn about axis; outside edit mode the selection turns with them from
// its start positions, and the edit is finished.
void ShapeAdjuster::turnFrameAndSelection(const Point3D& centre, const Point3D& axis, float degrees)
{
    const Matrix4D m = rotationMatrix(axis, degrees);
    // The axes take the full angle, whatever the weights of the points. They are turned from where
    // they stand, so both callers run resetAxesToStart first.
    for (Vertex* v : {xAxisPoint, yAxisPoint, zAxisPoint})
        if (v)
            m.transformInPlace(*v);
    if (editMode)
        return;
    // This goes before the restore: a vertex that is also a moving point gets its start position
    // back afterwards and is then turned about the centre.
    transformDisplacedVertices(m);
    restoreStartPositions();
    turnMovingPoints(centre, axis, degrees);
    turnDirectionVertices(axis, degrees);
    finishEdit();
}

void ShapeAdjuster::rotateAboutOrigin(const Point3D& axis, float degrees)
{
    rotate(origin(), axis, false, degrees);
}

void ShapeAdjuster::rotateXYZ(float x, float y, float z)
{
    // Each turn after the first starts from where the one before left the selection.
    const float angles[3] = {x, y, z};
    Vertex* const axes[3] = {xAxisPoint, yAxisPoint, zAxisPoint};
    bool first = true;
    for (int k = 0; k < 3; k++) {
        // A skipped angle does not use up the first turn: with (0, 30, 0) the y turn is the first
        // and starts from the existing start state, not from a fresh capture. With three zeros
        // nothing runs, finishEdit included.
        if (angles[k] == 0.0f || !axes[k])
            continue;
        rotate(origin(), *axes[k], !first, angles[k]);
        first = false;
    }
}

void ShapeAdjuster::alignAxis(int index, const Point3D& direction)
{
    if (!editMode)
        recaptureIfCountsDiffer();
    resetAxesToStart();
    const Point3D starts[3] = {startXAxis, startYAxis, startZAxis};
    // An index out of range is clamped: -1 takes the x axis and 7 the z axis.
    const Point3D a = starts[index < 0 ? 0 : index > 2 ? 2 : index];
    // Neither vector is normalized here, so the angle is right only if both the start axis and
    // direction have unit length.
    const float degrees = float(std::fabs(clampedAcos(Point3D::dot(a, direction)) * degreesPerRadian));
    // The operand order belongs with the positive angle. rotateBetween gets the same sense of turn
    // from the opposite order and a negative angle, so changing just one of the two reverses the
    // turn.
    Point3D r = Point3D::cross(direction, a).normalized();
    // Parallel directions give a cross product of zero length. Any NaN from normalizing it becomes
    // 0, so that the isZero test below recognises the case.
    if (std::isnan(r.x))
        r.x = 0.0f;
    if (std::isnan(r.y))
        r.y = 0.0f;
    if (std::isnan(r.z))
        r.z = 0.0f;
    // Opposite directions: any axis across the start axis gives the half turn.
    if (isZero(r) && degrees > 90.0f)
        r = perpendicularTo(a);
    const Point3D centre = origin();
    turnFrameAndSelection(centre, r, degrees);
}

// Only the moving points turn here: the frame's axes stay, and the start positions are not
// restored first.
void ShapeAdjuster::rotateBetween(const Point3D& centre, const Point3D& from, const Point3D& to)
{
    const Point3D f = from.normalized(), t = to.normalized();
    float degrees = float(clampedAcos(Point3D::dot(f, t)) * -degreesPerRadian);
    if (std::isnan(degrees))
        degrees = 0.0f;
    Point3D r = Point3D::cross(f, t);
    // The angle lies between -180 and 0, so this bound separates opposite directions, which need a
    // substitute axis, from equal ones, which need no turn.
    if (isZero(r.normalized()) && degrees < -90.0f)
        r = perpendicularTo(f);
    if (!isZero(to))
        turnMovingPoints(centre, r, degrees);
    finishEdit();
}

// ---- Scaling

void ShapeAdjuster::scale(const Point3D& centre, const Point3D& axis, bool planar, float factor)
{
    // Edit mode moves the frame alone, and a scaling does not change the frame.
    if (editMode)
        return;
    recaptureIfCountsDiffer();
    const Point3D c(centre.x, centre.y, centre.z);
    const Point3D a(axis.x, axis.y, axis.z);
    auto scaling = [&](float f) {
        Matrix4D m;
        if (planar)
            m.setScaleAcrossAxis(a, f);
        else
            m.setScaleAlongAxis(a, f);
        return m;
    };
    transformDisplacedVertices(scaling(factor));
    restoreStartPositions();
    // The weight blends the factor towards 1: with factor 3, weight 0.5 scales by (3 - 1) * 0.5 +
    // 1 = 2, and weight 0 leaves the point in place.
    auto byWeight = weighted([&](float w) { return scaling((factor - 1.0f) * w + 1.0f); });
    for (Vertex* p : movingPoints)
        p->set(byWeight.forWeight(p->weight).transformPoint(*p - c) + c);
    // static_cast checks nothing at run time, so the kind test must stay in front of it.
    for (Shape* object : selectedObjects)
        if (object->shapeKind() == 2)
            static_cast<ShapeInstance*>(object)->scaleAlongAxis(a, factor);
    finishEdit();
}

// ---- One-value operations

void ShapeAdjuster::movePointsAlong(const GrowArray<Point3D>& list, float amount, bool fromStart)
{
    // list needs an entry for each moving point, which both callers ensure by padding; fromStart
    // needs as many start positions too.
    for (int i = 0; i < movingPoints.count; i++) {
        Vertex* p = movingPoints.data[i];
        const Point3D step = list.data[i] * (amount * p->weight);
        if (fromStart)
            p->set(startPositions.data[i] + step);
        else
            addTo(p, step);
    }
}

void ShapeAdjuster::setValue(float amount)
{
    // Gathering again may bring more points: the directions are padded for those it brings.
    recaptureIfCountsDiffer();
    // The amount keeps its sign with the second list, so points move against its vectors: an entry
    // (1, 0, 0) with amount -2 moves a fully weighted point by (-2, 0, 0).
    GrowArray<Point3D>& list = sliding && amount < 0.0f ? secondDirections : directions;
    while (list.count < movingPoints.count)
        list.append(Point3D(0.0f, 0.0f, 0.0f));
    movePointsAlong(list, amount, true);
    value = amount;
    finishEdit();
}

void ShapeAdjuster::addToValue(float amount)
{
    while (directions.count < movingPoints.count)
        directions.append(Point3D(0.0f, 0.0f, 0.0f));
    // A relative step, taken along directions whatever the sign: after setValue(2), addToValue(1)
    // moves the points on from where they are and leaves value at 3.
    movePointsAlong(directions, amount, false);
    value += amount;
    finishEdit();
}

// ---- Measures

void ShapeAdjuster::measureExtents(const Point3D* axes, int axisCount, float* sizes)
{
    for (int a = 0; a < axisCount; a++)
        sizes[a] = 0.0f;
    if (movingPoints.count < 2)
        return;
    // The auxiliary points (a handful per object) carry a fresh stamp that no moving point
    // has, so one walk over the moving points measures every axis at once.
    const int auxiliary = getUniqueLargeInt();
    for (Vertex* p : auxiliaryPoints)
        p->mark = auxiliary;
    Point3D n[3];
    float lo[3], hi[3];
    for (int a = 0; a < axisCount; a++) {
        n[a] = axes[a].normalized();
        // The range starts inverted, so the first projection sets both ends. If no point counts,
        // lo stays above hi and the size comes out as 0.
        lo[a] = std::numeric_limits<float>::infinity();
        hi[a] = -std::numeric_limits<float>::infinity();
    }
    for (int i = 0; i < movingPoints.count; i++) {
        const Vertex* p = movingPoints.data[i];
        if (p->mark == auxiliary)
            continue;
        for (int a = 0; a < axisCount; a++) {
            const float d = Point3D::dot(n[a], *p);
            if (std::isnan(d))
                continue;
            lo[a] = minOf(lo[a], d);
            hi[a] = maxOf(hi[a], d);
        }
    }
    // The marks end at 0, not at their earlier values, so a caller cannot keep marks of its own on
    // the auxiliary points across a measurement.
    for (Vertex* p : auxiliaryPoints)
        p->mark = 0;
    for (int a = 0; a < axisCount; a++)
        sizes[a] = lo[a] <= hi[a] ? std::fabs(hi[a] - lo[a]) : 0.0f;
}

float ShapeAdjuster::selectionSize(const Point3D& axis)
{
    float size = 0.0f;
    measureExtents(&axis, 1, &size);
    return size;
}

void ShapeAdjuster::selectionSizes(const Point3D axes[3], float sizes[3]) { measureExtents(axes, 3, sizes); }

bool ShapeAdjuster::findAnglePoints(Vertex*& first, Vertex*& middle, Vertex*& third) const
{
    if (selectedEdges.count == 2) {
        const Edge* e0 = selectedEdges.data[0];
        const Edge* e1 = selectedEdges.data[1];
        // These are the four ways two edges can share an end. The shared vertex becomes the apex,
        // and the other ends follow in selection order, so third belongs to the second edge.
        Vertex* const pairs[4][2] = {{e0->end1, e1->end1}, {e0->end1, e1->end2}, {e0->end2, e1->end1}, {e0->end2, e1->end2}};
        for (const auto& pair : pairs) {
            if (pair[0] == pair[1]) {
                middle = pair[0];
                first = e0->otherEnd(middle);
                third = e1->otherEnd(middle);
                return true;
            }
        }
        return false;
    }
    // The order of the points matters: the second one is the apex of the angle.
    if (movingPoints.count == 3) {
        first = movingPoints.data[0];
        middle = movingPoints.data[1];
        third = movingPoints.data[2];
        return true;
    }
    return false;
}

float ShapeAdjuster::selectionAngle()
{
    Vertex *first = nullptr, *middle = nullptr, *third = nullptr;
    if (findAnglePoints(first, middle, third)) {
        const Point3D u = (*first - *middle).normalized();
        const Point3D v = (*third - *middle).normalized();
        return float(std::fabs(clampedAcos(Point3D::dot(u, v)) * degreesPerRadian));
    }
    if (selectedFaces.count == 2) {
        Face* a = selectedFaces.data[0];
        Face* b = selectedFaces.data[1];
        a->computeNormal();
        b->computeNormal();
        // The angle between the faces, not between their normals: equal normals, as on a flat
        // surface, give 180, and perpendicular ones give 90.
        return float(180.0 - std::fabs(clampedAcos(Point3D::dot(a->normal, b->normal)) * degreesPerRadian));
    }
    return 0.0f;
}

float ShapeAdjuster::selectionDistance()
{
    // Adds the gaps between neighbours in selection order, not the span from first to last:
    // vertices at x = 0, 3 and 1 give 3 + 2 = 5.
    float sum = 0.0f;
    auto gap = [](const Point3D& a, const Point3D& b) {
        const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    if (selectedObjects.count > 1) {
        for (int i = 0; i + 1 < selectedObjects.count; i++)
            sum += float(gap(selectedObjects.data[i]->pivot(), selectedObjects.data[i + 1]->pivot()));
    } else if (selectedFaces.count > 1) {
        for (int i = 0; i + 1 < selectedFaces.count; i++)
            sum += selectedFaces.data[i]->planeDistanceTo(*selectedFaces.data[i + 1]);
    } else if (selectedEdges.count > 1) {
        for (int i = 0; i + 1 < selectedEdges.count; i++) {
            Point3D direction;
            const float d = selectedEdges.data[i]->distanceToEdge(*selectedEdges.data[i + 1], direction);
            // A zero-length edge has no distance (answered as -1).
            if (d >= 0.0f)
                sum += d;
        }
    } else if (selectedVertices.count > 1) {
        for (int i = 0; i + 1 < selectedVertices.count; i++)
            sum += float(gap(*selectedVertices.data[i], *selectedVertices.data[i + 1]));
    }
    return sum;
}

// ---- Setting a measure

void ShapeAdjuster::setSelectionSize(const Point3D& centre, const Point3D& axis, float size)
{
    if (editMode)
        return;
    recaptureIfCountsDiffer();
    // The size must be that of the start state, because scale applies its factor to it. If the
    // start is 2, a drag has made it 3 and 4 is wanted, the factor is 4 / 2; 4 / 3 would end at
    // 2.67.
    restoreStartPositions();
    const float current = selectionSize(axis);
    // A selection flat along the axis has no size to scale to.
    if (current == 0.0f || !std::isfinite(current))
        return;
    scale(centre, axis, false, size / current);
}

void ShapeAdjuster::setSelectionAngle(float target)
{
    if (editMode)
        return;
    recaptureIfCountsDiffer();
    restoreStartPositions();
    setOrigin(startOriginPoint);
    const float current = selectionAngle();
    const float d = target - current;
    Vertex *first = nullptr, *middle = nullptr, *third = nullptr;
    if (findAnglePoints(first, middle, third)) {
        const Point3D u = (*first - *middle).normalized();
        const Point3D v = (*third - *middle).normalized();
        // Collinear points define no plane to open the angle in: they stay.
        const Point3D axis = Point3D::cross(u, v).normalized();
        if (!isZero(axis)) {
            // Only third moves, about the apex. Going from 60 to 90 degrees gives d = 30, and the
            // negated angle turns third away from first.
            const Matrix4D m = rotationMatrix(axis, -d);
            third->set(*middle + m.transformPoint(*third - *middle));
        }
    } else if (selectedFaces.count == 2) {
        Face* f0 = selectedFaces.data[0];
        Face* f1 = selectedFaces.data[1];
        // The order counts: the first face's edges are cleared, then the second's are set to 1, so
        // of the first face's edges just the shared ones read 1. Reversed, the clearing would wipe
        // the shared ones.
        for (const FaceCorner& c : f0->corners)
            if (c.edge)
                c.edge->mark = 0;
        for (const FaceCorner& c : f1->corners)
            if (c.edge)
                c.edge->mark = 1;
        Edge* hinge = nullptr;
        for (const FaceCorner& c : f0->corners)
            if (c.edge && c.edge->mark == 1)
                hinge = c.edge;
        if (hinge) {
            // A copy, because the hinge's end is also a corner of the second face and is written
            // in the loop. The hinge lies on the axis, so it stays in place apart from rounding.
            const Point3D pivot = *hinge->end1;
            const Matrix4D m = rotationMatrix((*hinge->end1 - *hinge->end2).normalized(), -d);
            for (const FaceCorner& c : f1->corners)
                c.vertex->set(pivot + m.transformPoint(*c.vertex - pivot));
        }
    }
    finishEdit();
}

void ShapeAdjuster::setSelectionDistance(float target)
{
    if (editMode)
        return;
    recaptureIfCountsDiffer();
    restoreStartPositions();
    setOrigin(startOriginPoint);
    const float c = selectionDistance();
    // Nothing apart (or no measure at all): no ratio to scale the gaps by.
    if (!(c > 0.0f))
        return;
    const float ratio = target / c;
    if (selectedObjects.count < 2) {
        if (selectedFaces.count == 2) {
            Face* f0 = selectedFaces.data[0];
            Face* f1 = selectedFaces.data[1];
            Point3D n = Point3D::normalized(f0->normal);
            Point3D c0, c1;
            setToFaceCenter(c0, f0);
            setToFaceCenter(c1, f1);
            // The normal is made to point from the first face to the second, so a positive target
            // - c moves them apart: from 2 to 5 shifts the second face by 3.
            if (Point3D::dot((c1 - c0).normalized(), n) < 0.0f)
                n = -n;
            const Point3D offset = n * (target - c);
            for (const FaceCorner& corner : f1->corners)
                addTo(corner.vertex, offset);
        } else if (selectedEdges.count > 1) {
            for (int j = selectedEdges.count - 1; j >= 1; j--) {
                Point3D direction(0.0f, 0.0f, 0.0f);
                const float d = selectedEdges.data[j - 1]->distanceToEdge(*selectedEdges.data[j], direction);
                if (d < 0.0f)
                    continue;
                const Point3D offset = direction * (ratio * d - d);
                // The later edges move along with edge j, so the gaps already set between them are
                // kept.
                for (int k = j; k < selectedEdges.count; k++) {
                    addTo(selectedEdges.data[k]->end1, offset);
                    addTo(selectedEdges.data[k]->end2, offset);
                }
            }
        } else if (movingPoints.count > 1) {
            // Scaling about the first point multiplies all distances by ratio, and with them the
            // sum over neighbours.
            const Point3D anchor = *movingPoints.data[0];
            for (Vertex* p : movingPoints)
                p->set(anchor + (*p - anchor) * ratio);
        }
    } else {
        for (int i = selectedObjects.count - 1; i >= 1; i--) {
            // Each step widens one gap and carries the later objects along. With pivots at x = 0,
            // 1, 3 and ratio 2, the last goes to 5, then the last two shift by 1 to 2 and 6: the
            // distance grows from 3 to 6.
            const Point3D v = selectedObjects.data[i]->pivot() - selectedObjects.data[i - 1]->pivot();
            const float d = v.length();
            const Point3D offset = v.normalized() * (ratio * d - d);
            for (int k = i; k < selectedObjects.count; k++) {
                Shape* object = selectedObjects.data[k];
                for (Vertex* p : object->vertices)
                    addTo(p, offset);
                if (object->shapeKind() != 3)
                    addTo(&object->pivot(), offset);
            }
        }
    }
    finishEdit();
}
