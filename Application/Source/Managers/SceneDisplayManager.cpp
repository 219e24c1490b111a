/*
 * Keeps what the view is drawn from: ten cameras, six window layouts, the default light and the
 * textured UV square. The constructor builds cameras and layouts from the constant tables below,
 * and the tables refer to each other by row index. Each viewport points at a shared camera, so one
 * camera can appear in several layouts, and changing a view swaps a pointer rather than copying a
 * camera. Layout changes pass through showLayout, which resizes the layout it brings in. Material
 * changes return an undo record, and after each command the texture layouts are shown or hidden to
 * follow the selection.
 */
#include "Managers/SceneDisplayManager.h"

#include "Base/Face.h"
#include "Base/Group.h"
#include "Base/ImperfectDrawing.h"
#include "Base/Material.h"
#include "Managers/Camera.h"
#include "Managers/OnScreenButtons.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SelectionBuffer.h"
#include "Managers/URchangeMaterials.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "Managers/WorkGrid.h"
#include "Shapes/BoxGrid.h"
#include "Shapes/Light.h"
#include "Shapes/TextureProxy.h"

// Class-wide settings: they exist without a manager and are shared by all instances, so a second
// manager starts with whatever values the first one left.
float SceneDisplayManager::perspectiveFieldOfView = 20.0f;
float SceneDisplayManager::walkthroughSpeed = 1.0f;
bool SceneDisplayManager::lockDefaultLightsToCamera = true;
bool SceneDisplayManager::showViewportImages = true;
bool SceneDisplayManager::showButtons = true;
bool SceneDisplayManager::showGrids = true;
// A reference, not a copy: writing through this name changes ImperfectDrawing's own limit.
int& SceneDisplayManager::imperfectFaceDrawLimit = ImperfectDrawing::faceDrawLimit;
float SceneDisplayManager::textureBgAlpha = 0.5f;
bool SceneDisplayManager::backfaceCulling = false;
int SceneDisplayManager::rotationStyle = 0;
bool SceneDisplayManager::lockCustomLightsToCamera = false;
bool SceneDisplayManager::showUVSeams = false;
bool SceneDisplayManager::useCustomLighting = false;
bool SceneDisplayManager::walkthroughMode = false;
bool SceneDisplayManager::allowButtonDragging = false;

namespace {

// One camera's starting state. The constructor turns row i into cameras[i], and the other tables
// name cameras by that index, so moving a row means renumbering cameraOfViewKind and layoutRows as
// well.
struct CameraRow {
    const char* name;
    float eye[3], target[3], up[3];
    int projection;
    bool fixedView;
    double fieldOfView, orthoScale;
    float axisU[3], axisV[3];
    // The row named here must come earlier in the table, because its grid has to exist when this
    // row is built: UV 2D, row 2, takes the grid of row 1.
    int grid; // index of the row whose grid it shares, -1 for its own
    // The inverse of cameraOfViewKind: Top is row 3 with view kind 4, and cameraOfViewKind[4] is
    // 3.
    int viewKind;
    // 1 for the two UV cameras, 0 for the others; showsUVView goes by this value.
    int space;
};

// In construction order (the order of the cameras list).
const CameraRow cameraRows[10] = {
    {"Perspective", {9, 9, 9}, {0, 0, 0}, {0, 1, 0}, 1, false, 20, 10, {1, 0, 0}, {0, 0, 1}, -1, 7, 0},
    {"UV 3D", {2, -2, 2}, {0.5f, 0.5f, 0}, {0, 0, 1}, 1, false, 20, 10, {1, 0, 0}, {0, 1, 0}, -1, 9, 1},
    {"UV 2D", {0.5f, 0.5f, 200}, {0.5f, 0.5f, 0}, {0, 1, 0}, 0, true, 1, 1, {1, 0, 0}, {0, 1, 0}, 1, 8, 1},
    {"Top", {0, 200, 0}, {0, 0, 0}, {0, 0, -1}, 0, true, 20, 20, {1, 0, 0}, {0, 0, 1}, -1, 4, 0},
    {"Free Ortho", {100, 100, 100}, {0, 0, 0}, {0, 1, 0}, 0, false, 20, 20, {1, 0, 0}, {0, 0, 1}, -1, 6, 0},
    {"Bottom", {0, -200, 0}, {0, 0, 0}, {0, 0, -1}, 0, true, 20, 20, {1, 0, 0}, {0, 0, 1}, -1, 5, 0},
    {"Right", {200, 0, 0}, {0, 0, 0}, {0, 1, 0}, 0, true, 20, 20, {0, 0, 1}, {0, 1, 0}, -1, 1, 0},
    {"Left", {-200, 0, 0}, {0, 0, 0}, {0, 1, 0}, 0, true, 20, 20, {0, 0, 1}, {0, 1, 0}, -1, 0, 0},
    {"Front", {0, 0, 200}, {0, 0, 0}, {0, 1, 0}, 0, true, 20, 20, {1, 0, 0}, {0, 1, 0}, -1, 2, 0},
    {"Back", {0, 0, -200}, {0, 0, 0}, {0, 1, 0}, 0, true, 20, 20, {1, 0, 0}, {0, 1, 0}, -1, 3, 0},
};

// Camera index in cameraRows for each view kind 0-9.
const int cameraOfViewKind[10] = {7, 6, 8, 9, 3, 5, 4, 0, 2, 1};

// Edges run from 0 to 100 across the whole layout, with bottom below top. The viewports of each
// layout meet without gaps or overlaps.
struct ViewportRow {
    int camera; // index in cameraRows
    float left, right, bottom, top;
};

// The id is the number showLayout takes, not the position in the table: the second row has id 4.
// Only the first count entries of viewports are filled.
struct LayoutRow {
    int id;
    int count;
    ViewportRow viewports[4];
};

// In construction order: single, three right, three left, four, vertical, horizontal.
const LayoutRow layoutRows[6] = {
    {0, 1, {{0, 0, 100, 0, 100}}},
    {4, 3, {{0, 0, 60, 0, 100}, {2, 60, 100, 0, 50}, {1, 60, 100, 50, 100}}},
    {5, 3, {{0, 40, 100, 0, 100}, {2, 0, 40, 0, 50}, {1, 0, 40, 50, 100}}},
    {1, 4, {{0, 0, 50, 50, 100}, {7, 0, 50, 0, 50}, {3, 50, 100, 0, 50}, {6, 50, 100, 50, 100}}},
    {2, 2, {{0, 0, 50, 0, 100}, {2, 50, 100, 0, 100}}},
    {3, 2, {{0, 0, 100, 0, 50}, {3, 0, 100, 50, 100}}},
};

Vertex vertexOf(const float* p) { return Vertex(p[0], p[1], p[2]); }

} // namespace

// Cameras come before layouts, since viewports pick theirs out of the cameras list by index.
// Nothing here touches the managers record, which is set only after construction.
SceneDisplayManager::SceneDisplayManager()
{
    WorkGrid* grids[10] = {};
    // Must stay in the order of cameraRows: entry i receives the camera built from row i.
    Camera** fields[10] = {&perspectiveCamera, &uv3DCamera, &uv2DCamera, &topCamera, &freeOrthoCamera,
                           &bottomCamera,      &rightCamera, &leftCamera, &frontCamera, &backCamera};
    for (int i = 0; i < 10; i++) {
        const CameraRow& row = cameraRows[i];
        grids[i] = row.grid >= 0 ? grids[row.grid]
                                 : new WorkGrid(Point3D(row.axisU[0], row.axisU[1], row.axisU[2]),
                                                Point3D(row.axisV[0], row.axisV[1], row.axisV[2]), row.space == 1);
        Camera* camera = new Camera(vertexOf(row.eye), vertexOf(row.target), vertexOf(row.up), row.projection,
                                    row.fixedView, row.fieldOfView, row.orthoScale, grids[i], GrowString(row.name),
                                    row.viewKind);
        camera->space = row.space;
        *fields[i] = camera;
        cameras.append(camera);
    }

    ViewportLayout** layouts[6] = {&singleLayout,   &threeViewRightLayout, &threeViewLeftLayout,
                                   &fourViewLayout, &verticalSplitLayout,  &horizontalSplitLayout};
    // Same order as layoutRows, which differs from the id order used in showLayout.
    for (int i = 0; i < 6; i++) {
        const LayoutRow& row = layoutRows[i];
        ViewportLayout* layout = new ViewportLayout;
        for (int k = 0; k < row.count; k++) {
            const ViewportRow& v = row.viewports[k];
            // Passes on the shared camera: Perspective is the first viewport of all six layouts,
            // so they all start from the same Camera object.
            layout->addViewport(new Viewport(cameras[v.camera], v.left, v.right, v.bottom, v.top));
        }
        layout->setCurrent(0);
        layout->layoutId = row.id;
        *layouts[i] = layout;
    }
    currentLayoutId = 0;
    // With the single view showing at first, the first toggle in setViewLayout leads to layout 1,
    // the four views.
    alternateLayoutId = 1;
    currentLayout = singleLayout;
    navigationMode = 5;
    viewCenter.set(0.0f, 0.0f, 0.0f);

    defaultLight = new Light();
    defaultLight->setDirectionalLight();
    defaultLight->setTargetOffset(Point3D(-5.0f, -10.0f, -20.0f));
    defaultLight->setDiffuse(0.9f, 0.9f, 0.9f, 1.0f);
    defaultLight->setAmbient(0.05f, 0.05f, 0.05f, 1.0f);
    defaultLight->setSpecular(1.0f, 1.0f, 1.0f, 1.0f);
    defaultLights.append(defaultLight);

    // The unit square of UV space, one face whose corners run (0,0), (1,0), (1,1), (0,1)
    // in both position and texture coordinates.
    uvBackground = new Grid(1, 0, 1, 1.0f, 0.0f, 1.0f);
    uvBackgroundMaterial = new Material(1.0f, 1.0f, 1.0f, 1.0f);
    if (uvBackground->faces.count > 0) {
        static const float square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        Face* face = uvBackground->faces[0];
        // Bounded both by the face's corners and by the four rows of the table.
        for (int i = 0; i < face->corners.count && i < 4; i++) {
            face->corners[i].vertex->set(square[i][0], square[i][1], 0.0f);
            face->corners[i].u = square[i][0];
            face->corners[i].v = square[i][1];
        }
        face->material = uvBackgroundMaterial;
    }
    uvBackground->setShowTextures(true);
    uvBackground->setShadingMode(0);

    pickBuffer = new SelectionBuffer(500, 300);
    buttonHitMap = new ButtonHitMap;
    pressedButton = nullptr;
    glSelectBufferSize = 100000;
    // The parentheses zero the entries. The destructor uses delete[], so any larger buffer put in
    // its place must come from new[] too.
    glSelectBuffer = new unsigned int[glSelectBufferSize]();
    currentButtonPageIndex = 0;
    viewManipulationMode = false;
}

// The GL select buffer (grown by box picks through the names), the pick buffer and the
// button hit map are the manager's own: they go with the manager, a megabyte or more each.
// So do its lights and UV square: elements left in the pools keep a whole chunk from
// going back, and a manager made after a large mesh was freed takes its elements from
// that mesh's chunks. And its button pages, with their buttons.
SceneDisplayManager::~SceneDisplayManager()
{
    for (ButtonPage* page : buttonPages)
        delete page;
    // The default light is in this list as well; without the test it would be recycled here and
    // again below.
    for (Light* light : defaultLights)
        if (light != defaultLight)
            light->recycle();
    if (defaultLight)
        defaultLight->recycle();
    if (uvBackground)
        uvBackground->recycle();
    delete[] glSelectBuffer;
    delete pickBuffer;
    delete buttonHitMap;
}

// The controller has read the preference files by now. Custom lighting is switched off last, so
// whatever loading leaves in that flag, a session starts without it.
void SceneDisplayManager::startUp()
{
    applyFieldOfView();
    loadPreferences();
    useCustomLighting = false;
}

// On closing, the controller calls this before it writes the settings files, so values stored here
// are in time for them.
void SceneDisplayManager::shutDown() { storePreferences(); }

// Both arguments are ignored: the visibility is worked out afresh after every command, whichever
// it was.
void SceneDisplayManager::commandExecuted(int, int) { syncSceneTextureProxies(); }

// Gathers the scene's layouts in typed form for syncTextureProxyVisibility. The cast is unchecked,
// so the object manager's textureProxies list must hold nothing but TextureProxy shapes.
void SceneDisplayManager::syncSceneTextureProxies()
{
    if (!managers || !managers->objectManager)
        return;
    const SceneObjectManager& objects = *managers->objectManager;
    GrowArray<TextureProxy*> proxies;
    for (Shape* shape : objects.textureProxies)
        proxies.append(static_cast<TextureProxy*>(shape));
    syncTextureProxyVisibility(proxies, objects.space());
}

// The cameras hold their own copy of the angle, so a new perspectiveFieldOfView shows only once
// this has run. The other eight keep the angle from their table row.
void SceneDisplayManager::applyFieldOfView()
{
    perspectiveCamera->fieldOfView = perspectiveFieldOfView;
    uv3DCamera->fieldOfView = perspectiveFieldOfView;
}

Viewport* SceneDisplayManager::currentViewport() const { return currentLayout->current; }

// Only the current layout is resized; the others keep their old size until showLayout brings them
// in. The size is stored so that showLayout and showUVViews can repeat the call.
void SceneDisplayManager::resize(int width, int height)
{
    windowWidth = width;
    windowHeight = height;
    currentLayout->resize(width, height);
    layoutButtonPages();
    sceneWasChanged = true;
}

// Takes a view kind, not a camera index: 4 gives cameras[3], Top. A kind outside 0 to 9 gives
// Perspective.
void SceneDisplayManager::setViewCamera(int view)
{
    Viewport* viewport = currentViewport();
    if (!viewport)
        return;
    int index = view >= 0 && view < 10 ? cameraOfViewKind[view] : 0;
    // Read before the swap, since afterwards the viewport knows only its new camera.
    int previousSpace = viewport->camera->space;
    viewport->camera = cameras[index];
    followCurrentSpace(previousSpace);
    redrawRequested = true;
}

// The bare switch: an unknown id becomes the single view, and neither alternateLayoutId nor the
// current space is looked after here, which setViewLayout does. The array is indexed by id, so its
// order must match the ids in layoutRows.
void SceneDisplayManager::showLayout(int id)
{
    ViewportLayout* byId[6] = {singleLayout,        fourViewLayout,       verticalSplitLayout,
                               horizontalSplitLayout, threeViewRightLayout, threeViewLeftLayout};
    if (id < 0 || id > 5)
        id = 0;
    currentLayout = byId[id];
    currentLayoutId = id;
    resize(windowWidth, windowHeight);
}

// Id 0 without keep is a toggle. From layout 4 it remembers 4 and shows the single view; asked
// again, it returns to 4. With keep, id 0 means the single view and leaves the remembered layout
// alone.
void SceneDisplayManager::setViewLayout(int id, bool keep)
{
    Viewport* before = currentViewport();
    int previousSpace = before ? before->camera->space : 0;
    if (id == 0 && !keep) {
        if (currentLayoutId != 0) {
            alternateLayoutId = currentLayoutId;
            // Must be asked before showLayout, as the search runs over the layout still on screen.
            // The single view then takes over the camera the user was pointing at.
            Viewport* under = viewportUnderPointer();
            if (under && singleLayout->count() > 0)
                singleLayout->viewports[0]->camera = under->camera;
        } else if (alternateLayoutId != 0) {
            id = alternateLayoutId;
        }
    }
    showLayout(id);
    followCurrentSpace(previousSpace);
    redrawRequested = true;
}

// Both edges of a viewport count as inside, so a pointer on a shared border belongs to the
// viewport earlier in the list. Outside all of them the current viewport is the answer.
Viewport* SceneDisplayManager::viewportUnderPointer() const
{
    // Over an on-screen button the pointer is in no viewport of its own.
    if (buttonHitMap && buttonHitMap->buttonAt(lastMouseX, lastMouseY))
        return currentViewport();
    for (int i = 0; i < currentLayout->count(); i++) {
        Viewport* v = currentLayout->viewports[i];
        if (lastMouseX >= v->x && lastMouseX <= v->x + v->width && lastMouseY >= v->y &&
            lastMouseY <= v->y + v->height)
            return v;
    }
    return currentViewport();
}

bool SceneDisplayManager::showsUVView() const
{
    for (int i = 0; i < currentLayout->count(); i++)
        if (currentLayout->viewports[i]->camera->space == 1)
            return true;
    return false;
}

// Leaves the layout as it is if it already shows a UV camera. Otherwise it opens layout 4, with
// the former camera in the large left view, UV 2D at the lower right and UV 3D at the upper right.
void SceneDisplayManager::showUVViews()
{
    bool shown = false;
    for (int i = 0; i < currentLayout->count(); i++) {
        Camera* c = currentLayout->viewports[i]->camera;
        shown = shown || c == uv2DCamera || c == uv3DCamera;
    }
    if (!shown) {
        // Fetched first, because after the switch currentViewport answers for the new layout.
        Camera* c = currentViewport()->camera;
        setViewLayout(4, false);
        if (currentLayout->count() == 3) {
            // All three are set explicitly, since earlier view changes may have left other cameras
            // in these viewports.
            currentLayout->viewports[0]->camera = c;
            currentLayout->viewports[1]->camera = uv2DCamera;
            currentLayout->viewports[2]->camera = uv3DCamera;
            redrawRequested = true;
        }
    }
    resize(windowWidth, windowHeight);
}

// Selected faces take precedence; whole objects count only when no face is selected. Every face is
// recorded before any material changes, while it still carries its old one. Returns null when
// there is no face to change; otherwise the new record passes to the caller.
URchangeMaterials* SceneDisplayManager::applyMaterial(Material* material, const GrowArray<Face*>& selectedFaces,
                                                      const GrowArray<Shape*>& editableShapes,
                                                      const GrowArray<Shape*>& selectedObjects)
{
    const GrowArray<Shape*>& shapes = selectedFaces.count > 0 ? editableShapes : selectedObjects;
    URchangeMaterials* record = new URchangeMaterials;
    if (selectedFaces.count > 0) {
        for (int i = 0; i < selectedFaces.count; i++)
            record->add(selectedFaces[i]);
    } else {
        for (int k = 0; k < selectedObjects.count; k++)
            for (int i = 0; i < selectedObjects[k]->faces.count; i++)
                record->add(selectedObjects[k]->faces[i]);
    }
    if (record->faces.count == 0) {
        delete record;
        return nullptr;
    }
    // A layout passes its materials on to every paired source face: those are recorded too,
    // so that undo takes source and layout back together.
    const int assigned = record->faces.count;
    // Marks where the directly assigned faces end. With 2 faces selected on a layout, assigned
    // stays 2 while the source faces are appended behind them; those get their material from
    // copyMaterialsToSource instead.
    for (int k = 0; k < shapes.count; k++) {
        if (shapes[k]->shapeKind() != 4)
            continue;
        const TextureProxy* proxy = static_cast<const TextureProxy*>(shapes[k]);
        for (int i = 0; i < proxy->facePairs.count; i++)
            if (proxy->facePairs[i].sourceFace && proxy->facePairs[i].proxyFace)
                record->add(proxy->facePairs[i].sourceFace);
    }
    for (int i = 0; i < assigned; i++)
        record->faces[i]->material = material;
    // Runs after the whole assignment loop, so that each layout already has its new materials when
    // it copies them to its source.
    for (int k = 0; k < shapes.count; k++) {
        shapes[k]->propagateUVsToLevels();
        if (shapes[k]->shapeKind() == 4)
            static_cast<TextureProxy*>(shapes[k])->copyMaterialsToSource();
        // A shape's own layouts take the material through the object manager, later.
    }
    return record;
}

// Shows the layouts that are selected or whose source is, and hides the rest. Does nothing without
// a UV view on screen or while the current space is 1.
void SceneDisplayManager::syncTextureProxyVisibility(const GrowArray<TextureProxy*>& proxies, int space)
{
    if (!showsUVView() || space == 1)
        return;
    TextureProxy* lastVisible = nullptr;
    bool shown = false;
    for (int i = 0; i < proxies.count; i++) {
        TextureProxy* p = proxies[i];
        if (!p)
            continue;
        // Noted before this pass changes the flag. If A and B are visible, C is hidden and nothing
        // is selected, all three end up hidden and B is brought back below.
        if (!p->isHidden())
            lastVisible = p;
        if ((p->source && p->source->isSelected()) || p->isSelected()) {
            p->setHidden(false);
            // A locked layout is still shown with its source, but does not become selected.
            if (!Group::isLocked(p))
                p->setSelected(true);
            shown = true;
        } else {
            p->setHidden(true);
        }
    }
    if (shown)
        return;
    // Some layout always stays on screen: the last one that was visible, else the first.
    TextureProxy* keep = lastVisible;
    // Reached with no candidate only if every layout was hidden beforehand; null entries are
    // passed over, and an empty list leaves nothing to show.
    for (int i = 0; !keep && i < proxies.count; i++)
        keep = proxies[i];
    if (keep) {
        keep->setSelected(false);
        keep->setHidden(false);
    }
}
