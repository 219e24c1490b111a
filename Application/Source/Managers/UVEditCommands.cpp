// The UV commands that move or join layout points and write them back into the sources:
// Merge in UV space, Move and Sew, Mirror UVs, the nudges and their rotations (Flip UVs
// among them). Each command is one undo step of the sources' texture coordinates.
#include "Managers/UVCommandSupport.h"

#include "Base/Face.h"
#include "Tools/SceneToolManager.h"

#include <cmath>

// Merges in three stages: the selected points are gathered, divided by owning proxy, then merged
// proxy by proxy between the before and after states of the sources. Points of two different
// layouts therefore never merge with each other, even when they lie at the same place.
void SceneCommandManager::mergeUVs()
{
    UVEditContext c(*this);
    if (!c.ready())
        return;
    const GrowArray<Vertex*> points = c.selection->targetVertices(true);
    // Mode 0 is vertex mode. Two or more points gathered in any other mode are refused with the
    // same message as a single point.
    if (points.count < 2 || c.mode() != 0) {
        c.say("You must select at least two UV vertices to merge UV coordinates.");
        return;
    }
    float tolerance = Shape::vertexMergeTolerance;
    // Written as a negation so that NaN, which fails every comparison, also lands here. Negative,
    // NaN and infinite tolerances become 0, while 0.01 passes unchanged.
    if (!(tolerance >= 0.0f) || tolerance > 3.0e38f)
        tolerance = 0.0f;
    {
        UndoStep step(*this);
        const GrowArray<TextureProxy*> proxies = proxiesWithSource(c.selection->targetShapes());
        // The result runs parallel to proxies: own[i] holds the points of proxies[i], which is why
        // the callback finds its share through indexOf.
        const std::vector<GrowArray<Vertex*>> own =
            splitByProxy(proxies, points, [](TextureProxy& p) -> const PointerArray<Vertex>& { return p.vertices; });
        recordSourcesAround(*this, proxies, [&](TextureProxy* proxy) {
            proxy->mergeWithinDistance(own[size_t(proxies.indexOf(proxy))], tolerance);
        });
    }
    c.announce();
    redrawRequested = true;
    sceneWasChanged = true;
}

// Works like mergeUVs, but on edges: the selection is split by proxy first, and each proxy then
// sews its own share in list order. Both an edge and an editable shape are needed, or nothing is
// recorded.
void SceneCommandManager::moveAndSewUVs()
{
    UVEditContext c(*this);
    if (!c.ready())
        return;
    const GrowArray<Edge*> edges = c.selection->selectedUVEdges();
    const GrowArray<Shape*> shapes = c.selection->editableUVShapes();
    if (edges.count == 0 || shapes.count == 0) {
        c.say("You must select at least one edge on the border of a UV island to move and sew UVs.");
        return;
    }
    {
        UndoStep step(*this);
        const GrowArray<TextureProxy*> proxies = proxiesWithSource(shapes);
        const std::vector<GrowArray<Edge*>> own =
            splitByProxy(proxies, edges, [](TextureProxy& p) -> const PointerArray<Edge>& { return p.edges; });
        recordSourcesAround(*this, proxies,
                            [&](TextureProxy* proxy) { proxy->moveAndSewEdges(own[size_t(proxies.indexOf(proxy))]); });
        c.announce();
    }
}

// Changes the shapes' own coordinates directly from the selected model faces. No layout is read,
// so a plain EditContext is enough and the layouts need not be brought up to date first.
void SceneCommandManager::mirrorUVs()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    const GrowArray<Face*> faces = c.selection->selectedModelFaces();
    if (faces.count == 0) {
        c.say("You must select at least one face to mirror UVs.");
        return;
    }
    UndoStep step(*this);
    GrowArray<Shape*> done;
    for (Shape* shape : c.selection->editableModelShapes()) {
        // Instances and lights have no coordinates of their own.
        if (!shape || shape->shapeKind() != 1 || done.contains(shape))
            continue;
        // A shape listed twice would otherwise be mirrored a second time.
        done.append(shape);
        // The record must exist before the mirroring to capture the old coordinates, and is handed
        // over only afterwards because that is when it is committed.
        URchangeTextures* record = new URchangeTextures(shape);
        shape->mirrorUVs(faces);
        addUndo(record);
    }
}

void SceneCommandManager::rotateUVs(const Point3D& axis, bool complement, float degrees)
{
    UVEditContext c(*this);
    if (!c.ready())
        return;
    // The complement completes the full turn: 90 degrees becomes 270. NaN or infinity survives the
    // subtraction, so the finite check below covers both cases.
    const float angle = complement ? 360.0f - degrees : degrees;
    const GrowArray<Vertex*> points = c.selection->selectedUVVertices();
    if (points.count == 0) {
        c.say("You must select at least one vertex to nudge UVs.");
        return;
    }
    // A NaN angle would reach the sources' coordinates.
    if (!std::isfinite(angle)) {
        c.say("The nudge rotation must be a finite number of degrees.");
        return;
    }
    // Read once before any proxy turns, so all layouts share one centre; without tools it is the
    // origin.
    const Point3D centre = c.tools ? c.tools->frameOrigin() : Point3D(0.0f, 0.0f, 0.0f);
    {
        UndoStep step(*this);
        // Each proxy turns only its own points: a point turned once per proxy would turn
        // as often as there are proxies.
        recordSourcesAround(*this, proxiesWithSource(c.selection->editableUVShapes()), [&](TextureProxy* proxy) {
            // A proxy holding none of the selected points is recorded along with the others but
            // not turned.
            const GrowArray<Vertex*> own = pointsOfProxy(proxy, points);
            if (own.count > 0)
                proxy->rotateUVs(own, axis, centre, angle);
        });
    }
    if (c.selection)
        c.selection->notifySelectionChanged(false);
}

void SceneCommandManager::nudgeUVs(bool alongV, bool positive)
{
    UVEditContext c(*this);
    if (!c.ready())
        return;
    const GrowArray<Vertex*> points = c.selection->selectedUVVertices();
    if (points.count == 0) {
        c.say("You must select at least one vertex to nudge UVs.");
        return;
    }
    // The step size comes from the setting shared by all layouts for the chosen axis; the
    // direction travels separately in positive.
    const float amount = alongV ? TextureProxy::nudgeVAmount : TextureProxy::nudgeUAmount;
    if (!std::isfinite(amount)) {
        c.say("The nudge amount must be a finite number.");
        return;
    }
    {
        UndoStep step(*this);
        recordSourcesAround(*this, proxiesWithSource(c.selection->editableUVShapes()), [&](TextureProxy* proxy) {
            if (alongV)
                proxy->nudgeV(points, positive, amount);
            else
                proxy->nudgeU(points, positive, amount);
        });
    }
    c.announce();
}
