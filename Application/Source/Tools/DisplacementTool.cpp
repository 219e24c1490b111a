// The sculpting tool's events and brush list. The sample's region is collected in
// StrokeSampling.cpp, the operations are in DisplacementFunction.cpp, the outline and
// the fast redraw in BrushCursor.cpp.
#include "Tools/DisplacementTool.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/FormatString.h"
#include "Base/Geometry.h"
#include "Base/InnerShape.h"
#include "Base/StatusReporter.h"
#include "Base/TarnWindow.h"
#include "Base/Vertex.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/SelectionBuffer.h"
#include "Managers/URmovePoints.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Tools/DisplacementBrush.h"
#include "Tools/SceneToolManager.h"
#include "Tools/URinitTool.h"

#include <algorithm>
#include <cmath>

// Turns mouse, key and command events into sculpt strokes, brush adjustments and outline drawing.
// begin gathers the unlocked shapes and renders the pick buffer; a press then picks a face and
// starts a stroke, a brush adjustment or a view rotation. Each stroke sample collects a region and
// hands it to currentFunction, and release turns the record of the stroke into an undo step before
// emptying it. pickBufferStale lets commands put off rendering the pick buffer until the next
// mouse move or press. The brush list feeds all of this through activeBrush_, whose operation
// number selects currentFunction.
MouseXYDecider DisplacementTool::xyDecider(1.0f, 0.0f);

namespace {

bool isLockedElement(const Geometry* g) { return (g->flags2 & GeomLocked) != 0; }

// The face centre, the place a world-radius brush shows its size at.
Point3D centreOf(const Face* face)
{
    Point3D c;
    setToFaceCenter(c, face);
    return c;
}

} // namespace

DisplacementTool::DisplacementTool() = default;

// The tool owns the brushes in its list, including those handed in through addBrush or
// setActiveBrush; one taken out with removeBrush is no longer deleted here.
DisplacementTool::~DisplacementTool() { deleteAllBrushes(); }

// ---- Brush list

DisplacementBrush* DisplacementTool::createFallbackBrush()
{
    auto* brush = new DisplacementBrush(100.0f, 0.5f, 0.0f);
    // Type 1 gives the brush a radius measured on screen, the type that mouseWheel can change.
    brush->setRadiusType(1);
    brushes.append(brush);
    return brush;
}

// Never returns null: without an active brush it takes the first of the list, or creates a
// fallback when the list is empty. Callers use the result unchecked.
DisplacementBrush* DisplacementTool::activeBrush()
{
    if (!activeBrush_) {
        DisplacementBrush* brush = brushes.count > 0 ? brushes[0] : createFallbackBrush();
        // Set before selectFunction, which reads the operation from activeBrush_.
        activeBrush_ = brush;
        brush->setActive(true);
        selectFunction();
    }
    return activeBrush_;
}

// Ignores null. A brush not yet in the list is appended, and so becomes the tool's to delete.
void DisplacementTool::setActiveBrush(DisplacementBrush* brush)
{
    if (!brush)
        return;
    if (activeBrush_)
        activeBrush_->setActive(false);
    if (!brushes.contains(brush))
        brushes.append(brush);
    previousBrush = activeBrush_;
    activeBrush_ = brush;
    brush->setActive(true);
    selectFunction();
    needsRedraw = true;
}

// The switch goes through setActiveBrush, which records the brush being left. With B active after
// A, one call brings back A and remembers B, and a second call returns to B.
void DisplacementTool::restorePreviousBrush()
{
    if (previousBrush)
        setActiveBrush(previousBrush);
}

void DisplacementTool::addBrush(DisplacementBrush* brush)
{
    if (brush && !brushes.contains(brush))
        brushes.append(brush);
}

// Unlists the brush without deleting it, so ownership passes to the caller. A brush that is not in
// the list is left alone.
void DisplacementTool::removeBrush(DisplacementBrush* brush)
{
    const int at = brushes.indexOf(brush);
    if (at < 0)
        return;
    brushes.removeAt(at);
    // The caller may delete the brush now: no switch back may reach it.
    if (brush == previousBrush)
        previousBrush = nullptr;
    if (brush == activeBrush_) {
        brush->setActive(false);
        // Cleared so that activeBrush chooses anew. The removed brush has already left the list
        // and cannot be chosen again; if it was the last one, a fallback takes its place.
        activeBrush_ = nullptr;
        activeBrush();
    }
}

// The copy joins the end of the list and belongs to the tool; the active brush stays as it is.
DisplacementBrush* DisplacementTool::duplicateBrush(DisplacementBrush* brush)
{
    if (!brush)
        return nullptr;
    auto* copy = new DisplacementBrush;
    copy->copyFrom(*brush);
    brushes.append(copy);
    return copy;
}

void DisplacementTool::deleteAllBrushes()
{
    for (DisplacementBrush* brush : brushes)
        delete brush;
    brushes.clear();
    // Both pointers would otherwise name deleted brushes. With the list empty, the next
    // activeBrush call creates a fallback.
    activeBrush_ = nullptr;
    previousBrush = nullptr;
}

void DisplacementTool::selectFunction()
{
    // The order is the brush's operation number: 0 is push, 3 is smudge, 5 is move. A number
    // outside 0 to 5, or no active brush, gives push.
    DisplacementFunction* const byOperation[] = {&push, &smooth, &pinch, &smudge, &flatten, &move};
    const int op = activeBrush_ ? activeBrush_->operation() : 0;
    currentFunction = op >= 0 && op < 6 ? byOperation[op] : &push;
}

// Overrides the operation without touching the brush; the selectFunction call at the next press
// brings the brush's own operation back.
void DisplacementTool::selectSmooth() { currentFunction = &smooth; }

void DisplacementTool::refreshBrushWindow()
{
    if (managers && managers->applicationManager)
        if (TarnWindow* window = managers->applicationManager->brushWindow())
            window->refresh();
}

// ---- Start and end

bool DisplacementTool::begin()
{
    SceneSelectionManager* selection = managers ? managers->selectionManager : nullptr;
    SceneDisplayManager* display = managers ? managers->displayManager : nullptr;
    if (selection) {
        // Kept so that end can put the user's selection mode back.
        savedSelectionMode = selection->selectionMode;
        selection->setSelectionMode(2);
    }
    // The outline and the moved faces come with normal frames: drawn into the front buffer
    // they showed over a stale or black picture wherever the window system keeps a front
    // buffer of its own (the scene gone, old outlines left as trails).
    cursor.drawsIntoFrontBuffer = false;
    cursor.forget(false);
    sculptedShapes.clear();
    if (selection) {
        selection->deselectAll();
        selection->clearHighlight();
        sculptedShapes = selection->selectedObjects;
    }
    if (sculptedShapes.count == 0 && managers && managers->objectManager)
        sculptedShapes = managers->objectManager->collectObjects(false, false);
    // Runs backwards so that removing an entry does not make the loop skip the one that moves into
    // its place.
    for (int i = sculptedShapes.count - 1; i >= 0; i--)
        if (sculptedShapes[i]->hasMode(ModeLocked))
            sculptedShapes.removeAt(i);
    if (sculptedShapes.count == 0) {
        if (managers && managers->toolManager)
            managers->toolManager->endActiveTools();
        return false;
    }
    if (display)
        display->setPickBufferScaled(true);
    for (Shape* shape : sculptedShapes) {
        // Built for the displayed level, as strokes work on its vertices and faces and not on the
        // cage's.
        shape->displayLevelMesh()->rebuildVertexFaceLists();
        shape->setAllVertexWeights(1.0f);
    }
    emptyRegionLists();
    emptyStrokeRecord();
    // Makes sure activeBrush_ is set, since it is dereferenced directly a few lines below.
    activeBrush();
    selectFunction();
    // Renders the shapes in sculptedShapes, so it has to follow the filtering of that list.
    refreshPickBuffer();
    stroking = adjusting = adjustingStrength = false;
    pickSearchHalfSize = 15;
    strokeRadius = activeBrush_->worldRadius(nullptr, nullptr);
    radiusScale = 1.0f;
    hitMesh = lastHitMesh = nullptr;
    lastHitFace = nullptr;
    needsRedraw = true;
    heldRepeat = false;
    // The baseline commandExecuted compares with to find out whether a command rebuilt a displayed
    // level.
    knownLevelStamp = displayedLevelStamp();
    if (managers && managers->commandManager && managers->toolManager)
        managers->commandManager->addUndo(new URinitTool(managers->toolManager));
    return true;
}

void DisplacementTool::end()
{
    if (managers && managers->displayManager)
        managers->displayManager->setPickBufferScaled(false);
    if (managers && managers->selectionManager)
        managers->selectionManager->setSelectionMode(savedSelectionMode);
    // Here the lists are cleared outright, where a press just sets their counts to zero and reuses
    // the storage.
    emptyRegionLists(false);
    emptyStrokeRecord(false);
    // Must precede the loop, which calls into each shape: one that has left the scene may no
    // longer be touched.
    dropRemovedShapes();
    for (Shape* shape : sculptedShapes)
        shape->freeVertexData();
    sculptedShapes.clear();
    stroking = adjusting = false;
    hitMesh = lastHitMesh = nullptr;
    lastHitFace = nullptr;
    // Move and flatten have fields pointing at mesh vertices and a face, so they get the same
    // prepare call as at a press even though no stroke follows.
    move.prepare();
    flatten.prepare();
}

namespace {

// With keepRoom the count drops to zero and the storage stays, so that the next stroke can fill it
// again without growing the array from nothing.
template <class T>
void emptyList(GrowArray<T>& list, bool keepRoom)
{
    if (keepRoom)
        list.count = 0;
    else
        list.clear();
}

} // namespace

// The lists refer to one another by position, a weight belonging to the vertex at its index, so
// they are emptied together.
void DisplacementTool::emptyRegionLists(bool keepRoom)
{
    emptyList(faceQueue, keepRoom);
    emptyList(queueSlots, keepRoom);
    emptyList(regionVertices, keepRoom);
    emptyList(regionSlots, keepRoom);
    emptyList(regionWeights, keepRoom);
    emptyList(partnerVertices, keepRoom);
    emptyList(partnerSlots, keepRoom);
    emptyList(partnerWeights, keepRoom);
    emptyList(visitedFaces, keepRoom);
    emptyList(visitedSlots, keepRoom);
}

// The start positions go with the record: a vertex's tag is its place in both.
void DisplacementTool::emptyStrokeRecord(bool keepRoom)
{
    emptyList(strokeVertices, keepRoom);
    emptyList(strokeFaces, keepRoom);
    emptyList(savedNormals, keepRoom);
    emptyList(savedValues, keepRoom);
    emptyList(startPositions, keepRoom);
    emptyList(vertexStamps, keepRoom);
    emptyList(faceStamps, keepRoom);
    emptyList(vertexEntries, keepRoom);
    emptyList(faceEntries, keepRoom);
    emptyList(vertexPositions, keepRoom);
    emptyList(faceNormals, keepRoom);
    emptyList(cornerSlots, keepRoom);
    emptyList(neighbourLinks, keepRoom);
    emptyList(vertexFaceLinks, keepRoom);
}

void DisplacementTool::dropRemovedShapes()
{
    if (!managers || !managers->objectManager)
        return;
    const GrowArray<Shape*>& objects = managers->objectManager->objects;
    // Compares pointers without following them, so the list may still hold shapes that are gone.
    for (int i = sculptedShapes.count - 1; i >= 0; i--)
        if (!objects.contains(sculptedShapes[i]))
            sculptedShapes.removeAt(i);
}

// Folds what the pick buffer depends on of each displayed level: which mesh it is, its
// element counts and its change count.
int DisplacementTool::displayedLevelStamp() const
{
    // The 32-bit FNV-1a start value and prime, applied to whole words instead of bytes. Shapes are
    // mixed in list order, so dropping one changes the stamp too.
    unsigned h = 2166136261u;
    auto mix = [&h](unsigned long long v) {
        // Folds the upper half into the lower, so both halves of a 64-bit mesh pointer count.
        h ^= unsigned(v) ^ unsigned(v >> 32);
        h *= 16777619u;
    };
    for (Shape* shape : sculptedShapes) {
        InnerShape* mesh = shape->displayLevelMesh();
        mix(reinterpret_cast<uintptr_t>(mesh));
        mix(unsigned(mesh->faces.count));
        mix(unsigned(mesh->vertices.count));
        mix(unsigned(mesh->changeCount()));
        mix(unsigned(shape->displayLevel()));
    }
    // The value has no meaning beyond being equal or unequal to an earlier stamp.
    return int(h);
}

// ---- Picking

void DisplacementTool::refreshPickBuffer()
{
    SceneDisplayManager* display = managers ? managers->displayManager : nullptr;
    pickBufferStale = false;
    if (!display)
        return;
    // The displayed levels themselves: a stroke works on their faces, not on the cages'.
    GrowArray<InnerShape*> meshes;
    for (Shape* shape : sculptedShapes)
        meshes.append(shape->displayLevelMesh());
    // Remembered because nearestFaceUnder projects with the viewport the buffer was rendered for,
    // and mousePress renders again when the event comes from a different one.
    pickViewport = display->currentViewport();
    if (display->pickBuffer)
        display->pickBuffer->render(meshes, GrowArray<InnerShape*>(), 2, pickViewport);
}

// Tries the exact pixel first, then a square around it, and lets nearestFaceUnder correct the
// result for faces a stroke has moved. On failure it returns false with both outputs null. Hidden
// or locked faces are not filtered out here; the callers test for them.
bool DisplacementTool::pickFace(int x, int y, Face** face, InnerShape** mesh)
{
    *face = nullptr;
    *mesh = nullptr;
    // An orbit, zoom or resize since the render left the faces' ids where they were.
    if (managers && managers->displayManager && managers->displayManager->pickBuffer &&
        !managers->displayManager->pickBuffer->showsView(managers->displayManager->currentViewport()))
        refreshPickBuffer();
    Geometry* element = nullptr;
    InnerShape* shape = nullptr;
    if (managers && managers->selectionManager)
        managers->selectionManager->pickAt(x, y, &element, &shape);
    // The wider search runs when the pixel itself names nothing. If the pixel names an element
    // that is not a face, the pick fails instead.
    if (!element && managers && managers->displayManager) {
        GrowArray<Geometry*> elements;
        GrowArray<InnerShape*> shapes;
        // With the 15 that begin sets, a pick at x = 100 searches from 85 to 115. The first face
        // in the results is taken, not the closest.
        const int s = pickSearchHalfSize;
        managers->displayManager->pickInRectangle(x - s, y - s, x + s, y + s, elements, shapes);
        for (int i = 0; i < elements.count; i++)
            if (elements[i] && elements[i]->geometryType() == GeometryFace) {
                element = elements[i];
                shape = i < shapes.count ? shapes[i] : nullptr;
                break;
            }
    }
    if (!element || !shape || element->geometryType() != GeometryFace)
        return false;
    *face = nearestFaceUnder(static_cast<Face*>(element), x, y);
    *mesh = shape;
    return true;
}

// A stroke moves vertices but changes no face, so the buffer rendered before it still
// names live faces, only where they were: from the face it names, the walk crosses to the
// neighbour whose projected centre lies nearer the pixel until the face's own picture
// holds the pixel. Release therefore need not render the buffer again.
Face* DisplacementTool::nearestFaceUnder(Face* face, int x, int y) const
{
    const Viewport* viewport = pickViewport;
    if (!viewport)
        return face;
    // Aims at the middle of the pixel instead of its corner.
    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
    // Squared distance is enough, as the values are just compared with each other.
    auto distance = [&](const Face* f) {
        Point3D c;
        setToFaceCenter(c, f);
        const Point3D s = viewport->worldToScreen(c);
        return (s.x - px) * (s.x - px) + (s.y - py) * (s.y - py);
    };
    // Even-odd test on the projected outline: each edge crossed to the right of the point flips
    // the answer. For a square from 0 to 10 and pixel (4, 4), the point (4.5, 4.5) has one edge to
    // its right, at x = 10, so it is inside.
    auto holds = [&](const Face* f) {
        bool in = false;
        const int n = f->corners.count;
        // j trails i and starts at the last corner, which closes the outline. An edge whose ends
        // lie on the same side of py is skipped before the division, so b.y - a.y is never zero
        // there.
        for (int i = 0, j = n - 1; i < n; j = i++) {
            const Point3D a = viewport->worldToScreen(*f->corners[i].vertex);
            const Point3D b = viewport->worldToScreen(*f->corners[j].vertex);
            if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
                in = !in;
        }
        return in;
    };
    // Each step must come strictly closer, so the walk cannot circle. It ends when the face holds
    // the pixel, when no visible neighbour is nearer, or after 16 steps, and then returns the best
    // face reached.
    for (int step = 0; step < 16 && !holds(face); step++) {
        Face* best = nullptr;
        float bestDistance = distance(face);
        for (const FaceCorner& corner : face->corners) {
            if (!corner.edge)
                continue;
            for (Face* next : corner.edge->faces) {
                if (next == face || next->isHidden())
                    continue;
                const float d = distance(next);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = next;
                }
            }
        }
        if (!best)
            break;
        face = best;
    }
    return face;
}

// ---- Events

bool DisplacementTool::mouseMove(int x, int y, Viewport* viewport)
{
    if (pickBufferStale)
        refreshPickBuffer();
    Face* face = nullptr;
    InnerShape* mesh = nullptr;
    pickFace(x, y, &face, &mesh);
    if (activeBrush_ && managers && managers->displayManager) {
        SceneDisplayManager* display = managers->displayManager;
        float radius;
        if (face) {
            cursor.setActive(true);
            const Point3D centre = centreOf(face);
            // A world-sized brush looks larger or smaller with distance, so its outline is
            // measured at the face under the mouse; off the surface there is no such place and
            // none is passed.
            radius = activeBrush_->screenRadius(viewport ? viewport : display->currentViewport(), &centre);
            outlineCentre = centre;
            outlineOnSurface = true;
        } else {
            cursor.setActive(false);
            radius = activeBrush_->screenRadius(nullptr, nullptr);
            outlineOnSurface = false;
        }
        cursor.draw(x, y, int(radius), GrowString(""), display->windowWidth, display->windowHeight);
        if (cursor.takeRepaintRequest())
            needsRedraw = true;
    }
    // strokeSample takes this as the previous mouse position when it works out how far the brush
    // moved.
    lastX = x;
    lastY = y;
    return false;
}

// Resets the stroke, picks the face and then decides what the press starts. The order of the
// branches matters: smoothing and adjusting are tested before the general stroke cases, which
// would otherwise claim the same buttons over a face.
bool DisplacementTool::mousePress(int x, int y, int buttonCode, int modifierCode, int, Viewport* viewport)
{
    // The buffer holds the picture of one viewport, so a press in another needs a new render even
    // if nothing changed.
    if (viewport != pickViewport) {
        pickBufferStale = true;
        refreshPickBuffer();
    } else if (pickBufferStale) {
        refreshPickBuffer();
    }
    adjusting = false;
    pressX = x;
    pressY = y;
    strokeId = getUniqueLargeInt();
    // The region lists name places in the record: both start afresh.
    emptyStrokeRecord();
    emptyRegionLists();
    // Also undoes a smooth override left by the previous press.
    selectFunction();
    currentFunction->prepare();
    Face* face = nullptr;
    pickFace(x, y, &face, &hitMesh);
    if (face)
        brushPosition_ = centreOf(face);
    lastHitMesh = hitMesh;
    lastHitFace = face;
    if (hitMesh) {
        // Above half the draw limit, or in shading mode 2, samples redraw just the visited faces
        // and leave the full frame to the release.
        const int limit = SceneDisplayManager::imperfectFaceDrawLimit / 2;
        fastRedraw = hitMesh->faces.count > limit || hitMesh->shadingMode() == 2;
    }
    const bool overFace = face && !face->isHidden() && !isLockedElement(face);
    bool handled = false;
    // Tested without overFace: the stroke may begin beside the surface, and strokeSample skips
    // samples until one lands on a usable face.
    if (buttonCode == 0 && modifierCode == 4) {
        selectSmooth();
        stroking = firstSample = true;
        // Mode 2 is the plain operation; mode 1 reaches apply as its secondary flag.
        strokeMode = 2;
    } else if (buttonCode == 1 && (modifierCode == 0 || modifierCode == 4)) {
        DisplacementBrush* brush = activeBrush();
        xyDecider.start(pressX, pressY);
        stroking = false;
        adjusting = true;
        // The start values are kept because adjustingStep works from the press, not from the
        // previous step.
        adjustStartRadius = brush->radiusType() == 1 ? brush->screenRadius(nullptr, nullptr)
                                                     : brush->worldRadius(nullptr, nullptr);
        adjustStartStrength = brush->strength();
        handled = true;
    } else if (overFace && modifierCode == 0) {
        stroking = firstSample = true;
        // Button 1 without a modifier was taken by the adjusting branch above, so it does not
        // arrive here.
        strokeMode = buttonCode == 0 ? 2 : 1;
    } else if (overFace && buttonCode != 2) {
        stroking = firstSample = true;
        strokeMode = 1;
    } else if (!overFace && buttonCode == 0 && modifierCode == 0) {
        // handled stays false in this branch, unlike for a stroke or an adjustment.
        if (managers && managers->displayManager && managers->toolManager && managers->objectManager)
            managers->displayManager->beginRotateView(x, y, managers->toolManager->navigationCenter(),
                                                      managers->objectManager->objects);
    }
    if (stroking) {
        // Takes the first sample at the press itself, so a click without any movement already
        // sculpts.
        mouseDrag(x, y, viewport);
        handled = true;
    }
    return handled;
}

bool DisplacementTool::mouseDrag(int x, int y, Viewport* viewport)
{
    bool handled = false;
    if (stroking && currentFunction)
        handled = strokeSample(x, y, viewport);
    else if (adjusting && activeBrush_) {
        adjustingStep(x, y, viewport);
        handled = true;
    }
    // Updated after the sample, which still needs the old position to form its delta.
    lastX = x;
    lastY = y;
    return handled;
}

bool DisplacementTool::strokeSample(int x, int y, Viewport* viewport)
{
    Face* face = nullptr;
    pickFace(x, y, &face, &hitMesh);
    // An operation that keeps its last hit can go on while the mouse is off the surface, using the
    // face and mesh of the last good sample.
    if (!face && currentFunction->keepsLastHit()) {
        face = lastHitFace;
        hitMesh = lastHitMesh;
    }
    // The event counts as handled though nothing moves. firstSample stays set, so the region is
    // collected at the first sample that does land on a usable face.
    if (!face || !hitMesh || face->isHidden() || isLockedElement(face))
        return true;
    lastHitFace = face;
    lastHitMesh = hitMesh;
    faceStamp = getUniqueLargeInt();
    vertexStamp = getUniqueLargeInt();
    DisplacementBrush* brush = activeBrush();
    radiusScale = 1.0f;
    strengthScale = 1.0f;
    strokeRadius = brush->worldRadius(nullptr, nullptr);
    // Zero pressure means no scaling, not a zero brush. With a pressure of 0.4 and just
    // radiusPressure on, radiusScale is 0.4 and strengthScale stays 1.
    const float pressure = managers && managers->toolManager ? managers->toolManager->penPressure : 0.0f;
    if (brush->radiusPressure && pressure > 0.0f)
        radiusScale = pressure;
    if (brush->strengthPressure && pressure > 0.0f)
        strengthScale = pressure;
    // An operation that does not apply along the stroke keeps working on the vertices its first
    // sample collected.
    if (firstSample || currentFunction->appliesAlongStroke()) {
        collectRegion(face, x, y, viewport);
        cursor.forget(true);
    }
    // Without a viewport both points stay equal and the delta is zero.
    Point3D current = brushPosition_;
    Point3D previous = brushPosition_;
    if (viewport) {
        // Both mouse positions are converted with the same reference point, so the delta reflects
        // the mouse's movement and not the relief of the surface.
        current = viewport->screenToWorld(brushPosition_, x, y);
        previous = viewport->screenToWorld(brushPosition_, lastX, lastY);
    }
    const Point3D delta = current - previous;
    const float radius = brush->worldRadius(viewport, &brushPosition_);
    currentFunction->apply(face, hitMesh, regionVertices, regionWeights, partnerVertices, radius, partnerWeights,
                           faceQueue, current, delta, brushNormal, viewport, strokeMode == 1);
    firstSample = false;
    // Has to follow apply, as the normals depend on the moved positions.
    refreshRegionNormals();
    if (fastRedraw)
        redrawFaces(visitedFaces, viewport);
    else
        needsRedraw = true;
    return true;
}

void DisplacementTool::adjustingStep(int x, int y, Viewport* viewport)
{
    DisplacementBrush* brush = activeBrush_;
    // Every step goes back to the radius at the press. A radius change made before the drag turned
    // to strength is thus dropped instead of lingering.
    if (brush->radiusType() == 1)
        brush->setScreenRadius(adjustStartRadius);
    else
        brush->setWorldRadius(adjustStartRadius);
    const int f = xyDecider.decide(x, y);
    adjustingStrength = !xyDecider.horizontal;
    if (adjustingStrength) {
        if (f != 0) {
            // Strength changes faster the further the drag goes, and positive f lowers it. From
            // 0.5, f = 10 gives a change of about 0.051 and so 0.449, f = -10 gives 0.551, and f =
            // 100 would go below zero and is held at 0.
            const double grow = std::pow(double(1.005f), double(std::abs(f))) - 1.0;
            const double s = double(adjustStartStrength) - (f > 0 ? 1.0 : -1.0) * grow;
            brush->setStrength(float(s > 0.0 ? s : 0.0));
        }
    } else if (brush->radiusType() == 1) {
        // Keeps the radius between 1 and one less than the cursor's maximum: from 100, f = -150
        // gives 1.
        float r = std::fmax(1.0f, adjustStartRadius + float(f));
        if (r >= float(cursor.maxRadius()))
            r = float(cursor.maxRadius() - 1);
        brush->setScreenRadius(r);
    } else {
        // Converts the drag to world length at the brush position, so the outline grows with the
        // mouse at that depth. Without a viewport the radius does not change.
        const float length = viewport ? viewport->pixelsToWorldLength(std::abs(f), brushPosition_) : 0.0f;
        brush->setWorldRadius(f >= 0 ? adjustStartRadius + length : adjustStartRadius - length);
    }
    refreshBrushWindow();
    if (managers && managers->displayManager) {
        SceneDisplayManager* display = managers->displayManager;
        const float shown = brush->screenRadius(display->currentViewport(), &brushPosition_);
        const GrowString label = adjustingStrength ? formatString("%f", double(brush->strength())) : GrowString("");
        // Stops drawScreenOverlay from resizing the outline for the old face centre after release,
        // until a mouse move finds a face again.
        outlineOnSurface = false;
        // Drawn at the press point, so the circle stays put while the mouse moves to change it.
        cursor.draw(pressX, pressY, int(shown), label, display->windowWidth, display->windowHeight);
        if (cursor.takeRepaintRequest())
            needsRedraw = true;
    }
}

bool DisplacementTool::mouseRelease(int x, int y, Viewport*)
{
    // Read before the record is emptied below.
    const bool strokeMoved = stroking && strokeVertices.count > 0;
    if (stroking) {
        needsRedraw = true;
        // A saved value belongs to the stroke vertex at the same index, so undo needs both lists
        // to be equally long. A press that touched no vertex leaves no undo step.
        if (strokeVertices.count > 0 && strokeVertices.count == savedValues.count && managers &&
            managers->commandManager) {
            dropRemovedShapes();
            managers->commandManager->addUndo(new URmovePoints(strokeVertices, savedValues, sculptedShapes));
        }
        // Mode 2 draws from arrays: a shape that cannot update them for the moved vertices alone
        // has them built again in full.
        if (hitMesh && hitMesh->shadingMode() == 2)
            for (Shape* shape : sculptedShapes)
                if (!shape->updateFastDrawArrays(strokeVertices)) {
                    shape->buildVertexArray();
                    shape->buildNormalArray();
                }
        // Comes last, after the undo step and the draw arrays have been given the vertices.
        emptyStrokeRecord();
    }
    // A press that sculpted nothing may have turned the view instead, so the buffer is rendered
    // again.
    if (!adjusting && !strokeMoved) {
        pickBufferStale = true;
        refreshPickBuffer();
    } else if (!adjusting) {
        // The faces only moved: picks find them from where the buffer shows them.
    } else {
        if (pickBufferStale)
            refreshPickBuffer();
        xyDecider.start(x, y);
    }
    stroking = adjusting = adjustingStrength = firstSample = false;
    return false;
}

bool DisplacementTool::keyEvent(int keyCode, int modifierCode, int phase, int)
{
    if (brushes.count == 0 || modifierCode != 0)
        return false;
    DisplacementBrush* brush = nullptr;
    // If brushes share a shortcut, the first in the list wins.
    for (DisplacementBrush* b : brushes)
        if (b->shortcutKey == keyCode) {
            brush = b;
            break;
        }
    if (!brush)
        return false;
    // A tap, phases 1 and 3, switches to the brush for good. Holding the key, phases 1, 2 and 3,
    // uses it until release and then returns to the previous brush.
    if (phase == 1) {
        setActiveBrush(brush);
        refreshBrushWindow();
        heldRepeat = false;
    } else if (phase == 2) {
        heldRepeat = true;
    } else if (phase == 3 && heldRepeat) {
        restorePreviousBrush();
        refreshBrushWindow();
        heldRepeat = false;
    }
    return true;
}

bool DisplacementTool::undo()
{
    refreshPickBuffer();
    return false;
}

bool DisplacementTool::redo()
{
    refreshPickBuffer();
    return false;
}

bool DisplacementTool::handleCommand(int commandId, int)
{
    // Frees the vertex data for the same three ids after which commandExecuted builds the face
    // lists again.
    if (commandId == 47 || commandId == 50 || commandId == 100) {
        pickBufferStale = true;
        needsRedraw = true;
        dropRemovedShapes();
        for (Shape* shape : sculptedShapes)
            shape->displayLevelMesh()->freeVertexData();
    } else if (commandId >= 32 && commandId <= 35) {
        if (managers && managers->toolManager)
            managers->toolManager->endActiveTools();
    }
    return false;
}

void DisplacementTool::commandExecuted(int commandId, int)
{
    // Must come before the stamp, which calls into each shape in the list.
    dropRemovedShapes();
    // A command that rebuilt a displayed level (a crease, a topology edit, its undo)
    // recycled the faces the buffer names; 47, 50 and 100 change the faces around vertices.
    const int stamp = displayedLevelStamp();
    const bool levelRebuilt = stamp != knownLevelStamp;
    knownLevelStamp = stamp;
    if (!levelRebuilt && commandId != 47 && commandId != 50 && commandId != 100)
        return;
    // Marked stale and not rendered here, so several commands in a row cost one render at the next
    // mouse move or press.
    pickBufferStale = true;
    for (Shape* shape : sculptedShapes) {
        InnerShape* mesh = shape->displayLevelMesh();
        // A rebuilt level drops its old vertex data before the face lists are built again.
        if (levelRebuilt)
            mesh->freeVertexData();
        mesh->rebuildVertexFaceLists();
    }
}

// Each step scales by 1.05, so steps up and down cancel out: 100 becomes about 115.8 after three
// steps up. A brush with a world radius leaves the event unhandled.
bool DisplacementTool::mouseWheel(int steps)
{
    DisplacementBrush* brush = activeBrush();
    if (brush->radiusType() != 1)
        return false;
    brush->setScreenRadius(float(double(brush->screenRadius(nullptr, nullptr)) * std::pow(1.05, double(steps))));
    return true;
}

void DisplacementTool::drawScreenOverlay()
{
    // Measures the radius again for every frame, so the outline follows a zoom without waiting for
    // a mouse move. During a stroke or an adjustment the last drawn size stands.
    if (outlineOnSurface && !stroking && !adjusting && activeBrush_ && managers && managers->displayManager)
        if (Viewport* viewport = managers->displayManager->currentViewport())
            cursor.shownRadius = std::min(cursor.maxRadius(), int(activeBrush_->screenRadius(viewport, &outlineCentre)));
    cursor.drawShown();
}

void DisplacementTool::drawAfterSwap()
{
    // Drawn with the frame itself unless it goes into the front buffer.
    if (!cursor.drawsIntoFrontBuffer || stroking || !managers || !managers->displayManager)
        return;
    SceneDisplayManager* display = managers->displayManager;
    cursor.forget(false);
    int x = 0, y = 0;
    display->lastMousePosition(&x, &y);
    cursor.draw(x, y, int(activeBrush()->screenRadius(nullptr, nullptr)), GrowString(""), display->windowWidth,
                display->windowHeight);
    // Dropped on purpose: a repaint asked for by this draw would bring another frame, and that
    // frame another draw.
    cursor.repaintRequested = false;
}
