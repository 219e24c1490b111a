/*
 * Collects the points and directions an operation hands over and moves the points when a value is
 * set. Points and directions are matched by index, so a direction list that has fallen behind is
 * padded with zeros. Values apply to the stored start positions, so repeated calls do not add up.
 */
#include "support/RecordingEditFrame.h"

#include "Base/Vertex.h"

namespace {
void padTo(GrowArray<Point3D>& list, int n)
{
    while (list.count < n)
        list.append(Point3D(0, 0, 0));
}
} // namespace

int RecordingEditFrame::addEditedShape(InnerShape* shape)
{
    int at = editedShapes.indexOf(shape);
    if (at >= 0)
        return at;
    editedShapes.append(shape);
    return editedShapes.count - 1;
}

void RecordingEditFrame::addMovingPoint(Vertex* point, const Point3D& direction)
{
    padTo(directions, movingPoints.count);
    movingPoints.append(point);
    directions.append(direction);
}

void RecordingEditFrame::addSlidingPoint(Vertex* point, const Point3D& positive, const Point3D& negative)
{
    padTo(directions, movingPoints.count);
    // Points added earlier without a negative direction get zero here, so they stay at their start
    // for negative amounts.
    padTo(negativeDirections, movingPoints.count);
    movingPoints.append(point);
    directions.append(positive);
    negativeDirections.append(negative);
    twoSided = true;
}

void RecordingEditFrame::setFacesToRebuild(const GrowArray<Face*>& list) { facesToRebuild = list; }

void RecordingEditFrame::setValue(float amount)
{
    GrowArray<Point3D>& use = twoSided && amount < 0 ? negativeDirections : directions;
    padTo(use, movingPoints.count);
    // Taken at the first value, and again only when the number of points has changed.
    if (startPositions.count != movingPoints.count) {
        startPositions.count = 0;
        for (Vertex* p : movingPoints)
            startPositions.append(Point3D(p->x, p->y, p->z));
    }
    for (int i = 0; i < movingPoints.count; i++) {
        // Amount 2 and weight 0.5 give 1, so direction (0,0,3) takes a point from z 1 to z 4.
        const float k = amount * movingPoints[i]->weight;
        const Point3D& s = startPositions[i];
        const Point3D& d = use[i];
        movingPoints[i]->set(s.x + d.x * k, s.y + d.y * k, s.z + d.z * k);
    }
    value = amount;
    valueCalls++;
}
