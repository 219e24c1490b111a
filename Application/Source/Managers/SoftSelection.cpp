// Soft selection: the vertices around the selection follow its moves by a weight that falls
// off with their distance from it, through space or along the surface.

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/SoftSelectionDistance.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <GL/gl.h>

namespace {

constexpr int softSelectionGroup = 161;
constexpr int softSelectionOptionsCommand = 100052;
constexpr int objectMode = 4;

// Group 161 as the weights read it; without an application manager, its defaults.
struct SoftSettings {
    int type = 1;
    float radius = 2.0f;
    float falloff = 1.0f;
};

SceneApplicationManager* applicationOf(const SceneManagers* record)
{
    return record ? record->applicationManager : nullptr;
}

SoftSettings readSettings(const SceneManagers* record)
{
    SoftSettings s;
    if (SceneApplicationManager* app = applicationOf(record)) {
        s.type = app->getIntOption(softSelectionGroup, "Type");
        s.radius = app->getFloatOption(softSelectionGroup, "Radius");
        s.falloff = app->getFloatOption(softSelectionGroup, "Falloff");
    }
    return s;
}

float* floatItem(const SceneManagers* record, const char* name)
{
    SceneApplicationManager* app = applicationOf(record);
    return app ? app->getFloatOptionPointer(softSelectionGroup, name) : nullptr;
}

bool tableIsFinite(const FalloffCurve& curve)
{
    for (float value : curve.table)
        if (!std::isfinite(value))
            return false;
    return true;
}

// Through space, or nothing to weigh: every vertex of each shape is looked at.
void weighEveryVertex(SceneSelectionManager& sel, bool weighs, float r, GrowArray<Vertex*>& weighted)
{
    GrowArray<Vertex*>& selectedVertices = sel.selectedVertices;
    // The seeds: the selection as it stands, before anything is appended.
    const int seedCount = selectedVertices.count;
    std::vector<float>& D = sel.softDistances;
    std::unique_ptr<SeedPointTree> tree;
    if (weighs)
        tree.reset(new SeedPointTree(selectedVertices));
    // Weights land outside what the surface tables remember.
    for (const std::shared_ptr<SurfaceDistances>& kept : SoftSurfaceTables::of(&sel))
        kept->weighedKnown = false;

    for (Shape* shape : sel.editableShapes) {
        for (int i = 0; i < seedCount; i++)
            selectedVertices[i]->mark = -1;
        const int n = shape->vertices.count;
        D.assign(size_t(n), -1.0f);
        // Marks and indices both become list positions: the vertices are all D is indexed
        // by, so their numbering is done here rather than renumbering every element.
        for (int j = 0; j < n; j++) {
            Vertex* v = shape->vertices.data[j];
            v->mark = j;
            v->index = j;
            // What is left of an earlier soft selection.
            if (v->weight != 1.0f)
                v->weight = 0.0f;
        }
        // Only this shape's seeds were numbered.
        for (int i = 0; i < seedCount; i++)
            if (selectedVertices[i]->mark != -1)
                D[size_t(selectedVertices[i]->mark)] = 0.0f;
        if (!sel.softWeightedShapes.contains(shape))
            sel.softWeightedShapes.append(shape);
        if (!weighs)
            continue;
        sphericalSoftDistances(*shape, *tree, r, D);
        for (int j = 0; j < n; j++) {
            const float d = D[size_t(j)];
            Vertex* v = shape->vertices.data[j];
            if (d >= 0.0f && d < r && SceneSelectionManager::isSelectable(v)) {
                v->weight = sel.softSelectionCurve.value(d / r);
                weighted.append(v);
            }
        }
    }
}

// Distinct list positions below bound into ascending order, as std::sort would put them:
// a pass per 11 bits of the bound, each a count and a stable scatter.
void sortPositions(GrowArray<int>& list, GrowArray<int>& scratch, int bound)
{
    const int n = list.count;
    if (n < 2)
        return;
    constexpr int digitBits = 11;
    constexpr int buckets = 1 << digitBits;
    scratch.count = 0;
    scratch.reserve(n);
    scratch.count = n;
    int* from = list.data;
    int* to = scratch.data;
    std::vector<int> start(buckets);
    for (int shift = 0; shift < 31 && (bound - 1) >> shift > 0; shift += digitBits) {
        std::fill(start.begin(), start.end(), 0);
        for (int i = 0; i < n; i++)
            start[size_t((from[i] >> shift) & (buckets - 1))]++;
        int sum = 0;
        for (int& b : start) {
            const int c = b;
            b = sum;
            sum += c;
        }
        for (int i = 0; i < n; i++)
            to[start[size_t((from[i] >> shift) & (buckets - 1))]++] = from[i];
        std::swap(from, to);
    }
    if (from != list.data)
        std::copy(from, from + n, list.data);
}

// Along the surface: each shape's kept tables, so a run touches only the vertices the front
// reaches (and those the last run weighed).
void weighAlongSurface(SceneSelectionManager& sel, float r, GrowArray<Vertex*>& weighted)
{
    GrowArray<Vertex*>& selectedVertices = sel.selectedVertices;
    std::vector<std::shared_ptr<SurfaceDistances>>& surfaceFronts = SoftSurfaceTables::of(&sel);
    const int seedCount = selectedVertices.count;
    // One table per shape being edited, kept from the last run where it was made for it; the
    // tables of shapes no longer edited are given back.
    std::vector<std::shared_ptr<SurfaceDistances>> tables;
    for (Shape* shape : sel.editableShapes) {
        std::shared_ptr<SurfaceDistances> found;
        for (std::shared_ptr<SurfaceDistances>& kept : surfaceFronts)
            if (kept && kept->preparedShape() == shape) {
                found = std::move(kept);
                break;
            }
        tables.push_back(found ? std::move(found) : std::make_shared<SurfaceDistances>());
    }
    surfaceFronts = tables;

    // Each shape's seeds, found by their indices. A seed found in none has had its index
    // numbered otherwise since the tables were made: they are made afresh, which numbers
    // every vertex, and the seeds are looked for once more.
    std::vector<std::vector<int>> seeds(tables.size());
    for (int attempt = 0; attempt < 2; attempt++) {
        bool anyKept = false;
        for (size_t k = 0; k < tables.size(); k++)
            anyKept = tables[k]->prepare(*sel.editableShapes[int(k)]) || anyKept;
        int found = 0;
        for (std::vector<int>& list : seeds)
            list.clear();
        for (int i = 0; i < seedCount; i++)
            for (size_t k = 0; k < tables.size(); k++) {
                const int p = tables[k]->positionOf(selectedVertices[i]);
                if (p >= 0) {
                    seeds[k].push_back(p);
                    found++;
                    break;
                }
            }
        if (found == seedCount || !anyKept)
            break;
        for (const std::shared_ptr<SurfaceDistances>& t : tables)
            t->release();
    }

    for (size_t k = 0; k < tables.size(); k++) {
        Shape* shape = sel.editableShapes[int(k)];
        SurfaceDistances& t = *tables[k];
        // What is left of an earlier soft selection: every other weight is 0 or 1 already.
        if (t.weighedKnown) {
            for (int p : t.weighedLast) {
                Vertex* v = shape->vertices.data[p];
                if (v->weight != 1.0f)
                    v->weight = 0.0f;
            }
        } else {
            for (Vertex* v : shape->vertices)
                if (v->weight != 1.0f)
                    v->weight = 0.0f;
        }
        if (!sel.softWeightedShapes.contains(shape))
            sel.softWeightedShapes.append(shape);
        t.beginRun();
        for (int p : seeds[k])
            t.seed(p);
        t.spread(r);
        // In list order, as a walk over every vertex would list them.
        GrowArray<int>& inRange = t.inRange;
        inRange.count = 0;
        inRange.reserve(t.reached().count);
        for (int p : t.reached()) {
            const float d = t.distance(p);
            if (d >= 0.0f && d < r)
                inRange.data[inRange.count++] = p;
        }
        sortPositions(inRange, t.sortRoom, shape->vertices.count);
        t.weighedLast.count = 0;
        t.weighedLast.reserve(inRange.count);
        // Room for them all at once, rather than doubling as they come.
        if (weighted.count == 0)
            weighted.reserveExactly(inRange.count);
        else
            weighted.reserve(weighted.count + inRange.count);
        for (int p : inRange) {
            Vertex* v = shape->vertices.data[p];
            if (SceneSelectionManager::isSelectable(v)) {
                v->weight = sel.softSelectionCurve.value(t.distance(p) / r);
                weighted.data[weighted.count++] = v;
                t.weighedLast.data[t.weighedLast.count++] = p;
            }
        }
        t.weighedKnown = true;
    }
}

} // namespace

// ---- The curve and the weights

void SceneSelectionManager::updateSoftSelectionCurve()
{
    const float f = readSettings(managers).falloff;
    GrowArray<Point3D>& p = softSelectionCurve.controlPoints();
    while (p.count < 4)
        p.append(Point3D());
    p[0].set(0.0f, 0.0f, 0.0f);
    p[3].set(1.0f, 1.0f, 0.0f);
    if (f >= 0.0f && f <= 1.0f) {
        p[1].set(0.5f, 0.5f - 0.5f * f, 0.0f);
        p[2].set(0.5f, 0.5f + 0.5f * f, 0.0f);
    } else if (f > 1.0f) {
        const float c = f - 1.0f;
        p[1].set(0.5f + 0.75f * c, 0.0f, 0.0f);
        p[2].set(0.5f + 0.25f * c, 1.0f, 0.0f);
    } else {
        // Below 0, or not a number: the straight line.
        p[1].set(0.5f, 0.5f, 0.0f);
        p[2].set(0.5f, 0.5f, 0.0f);
    }
    softSelectionCurve.rebuildTable();
    // A falloff so large that the samples overflow: the straight line too.
    if (!tableIsFinite(softSelectionCurve)) {
        p[1].set(0.5f, 0.5f, 0.0f);
        p[2].set(0.5f, 0.5f, 0.0f);
        softSelectionCurve.rebuildTable();
    }
}

void SceneSelectionManager::computeSoftSelection()
{
    updateSoftSelectionCurve();
    const SoftSettings settings = readSettings(managers);
    const float r = settings.radius;
    // A radius that is negative, 0 or not finite weighs nothing.
    const bool weighs = r > 0.0f && std::isfinite(r);
    const bool spherical = settings.type == 0;
    GrowArray<Vertex*> weighted;
    if (weighs && !spherical)
        weighAlongSurface(*this, r, weighted);
    else
        weighEveryVertex(*this, weighs, r, weighted);
    appendSoftSelection(weighted);
    redrawRequested = true;
}

void SceneSelectionManager::appendSoftSelection(const GrowArray<Vertex*>& weighted)
{
    for (Vertex* v : weighted)
        v->mark = 0;
    for (Vertex* v : selectedVertices)
        v->mark = 1;
    // Kept apart from the hard selection: the weights shape moves and sculpting only.
    softSelectedVertices.reserveExactly(weighted.count);
    for (Vertex* v : weighted)
        if (v->mark == 0) {
            v->mark = 1;
            softSelectedVertices.append(v);
        }
    if (managers && managers->toolManager)
        managers->toolManager->addSoftSelectedPoints(weighted);
}

// ---- Weights left behind

GrowArray<Shape*> SceneSelectionManager::softWeightedShapesInScene() const
{
    // A listed shape may have been deleted since.
    if (!managers || !managers->objectManager)
        return GrowArray<Shape*>();
    return managers->objectManager->stillInScene(softWeightedShapes);
}

void SceneSelectionManager::zeroSoftSelectionWeights()
{
    softWeightedShapes = softWeightedShapesInScene();
    for (Shape* shape : softWeightedShapes)
        for (Vertex* v : shape->vertices)
            if (v->weight != 1.0f)
                v->weight = 0.0f;
}

void SceneSelectionManager::restoreSoftSelectionWeights()
{
    // Soft selection is off: the surface tables are not needed until it comes back.
    SoftSurfaceTables::drop(this);
    for (Shape* shape : softWeightedShapesInScene())
        for (Vertex* v : shape->vertices)
            v->weight = 1.0f;
    softWeightedShapes.clear();
}

// ---- Commands

void SceneSelectionManager::assignSoftSelectionRadius()
{
    float d = 0.0f;
    auto faceCentres = [](const Face* a, const Face* b) {
        Point3D ca, cb;
        setToFaceCenter(ca, a);
        setToFaceCenter(cb, b);
        return pointDistance(ca, cb);
    };
    auto midpoints = [](const Edge* a, const Edge* b) {
        const Point3D ma = (*a->end1 + *a->end2) * 0.5f;
        const Point3D mb = (*b->end1 + *b->end2) * 0.5f;
        return pointDistance(ma, mb);
    };
    if (selectedFaces.count == 1 && highlightFace)
        d = faceCentres(highlightFace, selectedFaces[0]);
    else if (selectedFaces.count == 2)
        d = faceCentres(selectedFaces[0], selectedFaces[1]);
    if (d == 0.0f && selectedEdges.count == 1 && highlightEdge)
        d = midpoints(highlightEdge, selectedEdges[0]);
    if (d == 0.0f && selectedEdges.count == 2)
        d = midpoints(selectedEdges[0], selectedEdges[1]);
    // The frame's own vertex selection: the points soft selection added are not in it.
    if (d == 0.0f && managers && managers->toolManager && managers->toolManager->shapeAdjuster) {
        const GrowArray<Vertex*>& frameVertices = managers->toolManager->shapeAdjuster->selectedVertices;
        if (frameVertices.count == 1 && highlightVertex)
            d = pointDistance(*frameVertices[0], *highlightVertex);
        else if (frameVertices.count == 2)
            d = pointDistance(*frameVertices[0], *frameVertices[1]);
    }
    float* radius = floatItem(managers, "Radius");
    if (d > 0.0f && std::isfinite(d) && radius) {
        *radius = d;
        notifySelectionChanged(true);
    }
    redrawRequested = true;
}

namespace {

// Commands 224 to 227: one item of group 161 moved by delta, then announced.
void stepSoftSelectionItem(SceneSelectionManager& selection, const char* name, float delta)
{
    float* item = floatItem(selection.managers, name);
    if (!selection.softSelectionEnabled || !item)
        return;
    *item += delta;
    selection.updateSoftSelectionCurve();
    selection.notifySelectionChanged(true);
    selection.redrawRequested = true;
}

// The radius steps scale with the zoom: 0.05 of the view-scaled step of 20.
float radiusStep(const SceneManagers* record)
{
    return record && record->displayManager ? 0.05f * record->displayManager->viewScaledStep(20.0f) : 0.0f;
}

} // namespace

void SceneSelectionManager::softSelectionFalloffUp() { stepSoftSelectionItem(*this, "Falloff", 0.05f); }

void SceneSelectionManager::softSelectionFalloffDown() { stepSoftSelectionItem(*this, "Falloff", -0.05f); }

void SceneSelectionManager::softSelectionRadiusUp() { stepSoftSelectionItem(*this, "Radius", radiusStep(managers)); }

void SceneSelectionManager::softSelectionRadiusDown()
{
    // Not below 0: the step is cut to what is left.
    const float* radius = floatItem(managers, "Radius");
    const float step = radiusStep(managers);
    stepSoftSelectionItem(*this, "Radius", radius && *radius - step < 0.0f ? -*radius : -step);
}

void SceneSelectionManager::applySoftSelectionOptions()
{
    SceneApplicationManager* app = applicationOf(managers);
    softSelectionEnabled = app && app->getBoolOption(softSelectionGroup, "Enabled");
    // Switched off: the fractional weights would go on scaling moves and sculpting.
    if (!softSelectionEnabled)
        restoreSoftSelectionWeights();
    updateSoftSelectionCurve();
    notifySelectionChanged(false);
    if (app)
        app->refreshScene();
}

void SceneSelectionManager::toggleSoftSelection()
{
    SceneApplicationManager* app = applicationOf(managers);
    bool* enabled = app ? app->getBoolOptionPointer(softSelectionGroup, "Enabled") : nullptr;
    if (!enabled) {
        if (app)
            app->showMessage("Soft selection has no options group to switch", 0);
        return;
    }
    *enabled = !*enabled;
    app->sendCommand(softSelectionOptionsCommand, "", 0, 0, 0);
}

// ---- Drawing

void SceneSelectionManager::drawSoftSelection()
{
    if (!softSelectionEnabled || selectionMode == objectMode)
        return;
    // A fresh stamp, so no mark another pass left behind is taken for a weighted vertex.
    const int stamp = getUniqueLargeInt();
    for (Vertex* v : selectedVertices)
        v->mark = stamp;
    for (Vertex* v : softSelectedVertices)
        v->mark = stamp;
    GLint depthFunction = GL_LESS;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
    const GLboolean lighting = glIsEnabled(GL_LIGHTING);
    GLfloat pointSize = 1.0f;
    glGetFloatv(GL_POINT_SIZE, &pointSize);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_LIGHTING);
    glPointSize(InnerShape::sel_point_size);
    for (Shape* shape : editableShapes)
        shape->drawSoftSelection(stamp);
    glPointSize(pointSize);
    if (lighting)
        glEnable(GL_LIGHTING);
    glDepthFunc(GLenum(depthFunction));
}
