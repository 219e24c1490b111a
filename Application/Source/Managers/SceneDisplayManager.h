#pragma once
// The scene manager that owns the views of the scene: the ten cameras, the six viewport
// layouts, the default lights, the colour-id picking buffer, the UV background square and
// the state of view navigation.
//
// Operations that read other managers (selection lists, objects, the manipulation frame)
// take what they read as arguments, so they stand apart from those managers.

#include "Base/GrowArray.h"
#include "Base/Point3D.h"
#include "Managers/SceneManager.h"

class Camera;
class Face;
class Geometry;
class InnerShape;
class GrowString;
class Image;
class Light;
class Material;
class PrefGroup;
class SelectionBuffer;
class Shape;
class TextureProxy;
class URchangeMaterials;
class Viewport;
class ViewportLayout;
class WorkGrid;
// On-screen buttons (OnScreenButtons.h).
class ButtonHitMap;
class ButtonPage;
class PageButton;

class SceneDisplayManager : public SceneManager {
public:
    int windowWidth = 0, windowHeight = 0;
    // 0 rotate, 1 zoom, 2 pan, 3 dividers, 4 on-screen button, 5 idle.
    int navigationMode = 5;
    Point3D viewCenter;
    Light* defaultLight = nullptr;
    GrowArray<Light*> defaultLights;
    SelectionBuffer* pickBuffer = nullptr;
    ViewportLayout* currentLayout = nullptr;
    Camera* perspectiveCamera = nullptr;
    Camera* uv3DCamera = nullptr;
    Camera* uv2DCamera = nullptr;
    Camera* freeOrthoCamera = nullptr;
    Camera* topCamera = nullptr;
    Camera* bottomCamera = nullptr;
    Camera* rightCamera = nullptr;
    Camera* leftCamera = nullptr;
    Camera* frontCamera = nullptr;
    Camera* backCamera = nullptr;
    // Perspective, UV 3D, UV 2D, Top, Free Ortho, Bottom, Right, Left, Front, Back.
    GrowArray<Camera*> cameras;
    ViewportLayout* singleLayout = nullptr;         // id 0
    ViewportLayout* threeViewRightLayout = nullptr; // id 4
    ViewportLayout* threeViewLeftLayout = nullptr;  // id 5
    ViewportLayout* fourViewLayout = nullptr;       // id 1
    ViewportLayout* verticalSplitLayout = nullptr;  // id 2
    ViewportLayout* horizontalSplitLayout = nullptr; // id 3
    int alternateLayoutId = 1;
    int currentLayoutId = 0;
    GrowArray<float*> verticalDividers;
    GrowArray<float*> horizontalDividers;
    Shape* uvBackground = nullptr;
    Material* uvBackgroundMaterial = nullptr;
    int pressX = 0, pressY = 0;
    int lastMouseX = 0, lastMouseY = 0;
    bool viewManipulationMode = false;
    unsigned int* glSelectBuffer = nullptr;
    int glSelectBufferSize = 0;
    int currentButtonPageIndex = 0;

    static float perspectiveFieldOfView;
    static float walkthroughSpeed;
    static bool lockDefaultLightsToCamera;
    static bool showViewportImages;
    static bool showButtons;
    static bool showGrids;
    // The drawing reads the same limit, so the preference item binds to this one cell.
    static int& imperfectFaceDrawLimit;
    static float textureBgAlpha;
    static bool backfaceCulling;
    static int rotationStyle; // 0 "Selection", 1 "Framed Selection"
    static bool lockCustomLightsToCamera;
    static bool showUVSeams;
    static bool useCustomLighting;
    static bool walkthroughMode;
    static bool allowButtonDragging;

    SceneDisplayManager();
    // Frees the buffers of its lists, its GL select buffer, its default lights, the UV
    // square and its button pages: cameras, layouts and the rest live for the run.
    ~SceneDisplayManager() override;
    SceneDisplayManager(const SceneDisplayManager&) = delete;
    SceneDisplayManager& operator=(const SceneDisplayManager&) = delete;

    void startUp() override;
    void shutDown() override;
    void commandExecuted(int commandId, int commandType) override;

    void applyFieldOfView();
    Viewport* currentViewport() const;
    void resize(int width, int height);
    // 0 Left ... 9 UV 3D as the camera view kinds; 7 and any unknown value Perspective.
    void setViewCamera(int view);
    // keep false with id 0 toggles between the single view and the alternate layout.
    void setViewLayout(int id, bool keep);
    Viewport* viewportUnderPointer() const;
    bool showsUVView() const;
    void showUVViews();
    // The materials window's Apply: the selected faces, or with none every face of the
    // selected objects, take the material; a UV layout passes it on to its source's faces.
    // Returns the record of the former materials (source faces included) for the caller to
    // add to the edit history (null when no face was given).
    URchangeMaterials* applyMaterial(Material* material, const GrowArray<Face*>& selectedFaces,
                                     const GrowArray<Shape*>& editableShapes,
                                     const GrowArray<Shape*>& selectedObjects);

    // ==== Texture-proxy visibility after a command ====
    // While a UV view is shown and the scene is in model space: the layouts of the selected
    // objects shown and selected (unless locked), the others hidden, at least one left
    // visible. proxies: the scene's texture proxies; space: its current space (1 UV).
    void syncTextureProxyVisibility(const GrowArray<TextureProxy*>& proxies, int space);
    // The same over the scene's proxies in its current space: after every command, and
    // from the proxy upkeep when it made or removed layouts (it runs after this manager's
    // after-command step, so a new layout would otherwise wait a command for it).
    void syncSceneTextureProxies();

    // ==== View navigation (SceneDisplayNavigation.cpp) ====
    // navigationCenter: where the tools want the view to turn about (used with
    // rotationStyle 0); objects: every object of the scene.
    void beginRotateView(int x, int y, const Point3D& navigationCenter, const GrowArray<Shape*>& objects);
    void beginZoomView(int x, int y, const Point3D& navigationCenter, const GrowArray<Shape*>& objects);
    void beginPanView(int x, int y, const Point3D& navigationCenter, const GrowArray<Shape*>& objects);
    void rotateView(int x, int y);
    void panView(int x, int y);
    void zoomView(float amount);
    // updateClippingPlanes follows with the same bounds.
    void zoomViewByDrag(int x, int y, const GrowArray<Point3D>& modelCorners, const GrowArray<Point3D>& uvCorners,
                        const Point3D& frameOrigin);
    void zoomViewIn();
    void zoomViewOut();
    void toggleWalkthroughMode();
    // Sets the mode and sends the zoom-view press (9012, type 1) at lastMousePosition.
    void enterViewManipulationMode();
    // points: the selected vertices' positions, else every vertex of the visible objects.
    void focusSelection(const GrowArray<Point3D>& points);
    void frameSelection(const GrowArray<Point3D>& points);
    void centerOnSelection(const GrowArray<Point3D>& points);
    void fitSelectionInView(const GrowArray<Point3D>& points);
    float viewScaledStep(float amount) const;
    // The eight corners of the model-space and of the UV-space bounds, and the origin of
    // the manipulation frame.
    void updateClippingPlanes(const GrowArray<Point3D>& modelCorners, const GrowArray<Point3D>& uvCorners,
                              const Point3D& frameOrigin);
    Point3D screenToWorld(const Point3D& reference, int x, int y) const;
    static Point3D screenToWorldWithCurrentMatrices(const Point3D& reference, int x, int y);
    void lastMousePosition(int* x, int* y) const;
    // visibleObjects: the objects of the current space without hidden ones.
    void beginImperfectDrawing(const GrowArray<Shape*>& objects);
    void endImperfectDrawing(const GrowArray<Shape*>& objects);
    static bool exceedsImperfectFaceLimit(const GrowArray<Shape*>& visibleObjects);

    // ==== Lights and cameras in the preferences (DisplayPreferences.cpp) ====
    // groups: the preference groups the display manager keeps, found by their ids (51 the
    // default lights; 91, 93, 94, 255, 256 and 92 the layouts); an id without a group is
    // skipped. Items come from files: one whose kind does not fit its name, a light type
    // outside 0-2 and a number that is not finite or that GL refuses are ignored.
    // The no-argument forms fetch those groups from the application manager's preference
    // tree, which makes any that are missing; without that manager they do nothing.
    void storePreferences() override;
    void loadPreferences() override;
    void storePreferences(const GrowArray<PrefGroup*>& groups);
    void loadPreferences(const GrowArray<PrefGroup*>& groups);
    void storeCameraLayouts(const GrowArray<PrefGroup*>& groups);
    void loadCameraLayouts(const GrowArray<PrefGroup*>& groups);
    // Nothing is written for the built-in light alone.
    void storeLights(PrefGroup* group);
    // Rebuilds the default light set; the lights it drops go back to the light pool (all
    // but defaultLight). Without a usable light the set is the built-in light, locked.
    void loadLights(PrefGroup* group);
    // "Make Scene Lights Default": copies of the scene's lights (hidden and locked ones
    // included) become the default set; with none, the built-in light.
    void makeSceneLightsDefault(const GrowArray<Light*>& sceneLights);
    static constexpr int lightsGroupId = 51;
    // The first of the groups in the list with that id; null when none.
    static PrefGroup* groupWithId(const GrowArray<PrefGroup*>& groups, int id);

    // ==== Reference images (ReferenceImages.cpp) ====
    // The scene readers' entry: the image goes into every camera of that view kind (0 Left
    // ... 9 UV 3D); a perspective camera ignores corners and texCoords, its drawing places
    // the plane. Failures are not reported: the camera keeps what it had.
    void setReferenceImage(int kind, const GrowString& fileName, const float* corners, const float* texCoords);
    // "Set Viewport Image...": asks for a picture for the current view, which must be one
    // of the six standard views; otherwise says why not.
    void chooseReferenceImage();
    // "Delete Viewport Image": the current viewport's camera drops its image.
    void deleteReferenceImage();
    // Every camera drops its image (a new scene).
    void clearReferenceImages();
    // Selecting the image: "Select Viewport Image" puts the current viewport's image plane
    // under the manipulation frame, so the manipulators move, turn and scale it.
    void selectReferenceImage();

    // ==== The forms that read the scene and the selection from their managers ====
    // (SceneDisplayScene.cpp.) The object manager's objects, bounds and space and the
    // selection manager's lists; without those managers they read empty lists. The
    // navigation centre and the frame origin still come from the caller.
    void beginRotateView(int x, int y, const Point3D& navigationCenter);
    void beginZoomView(int x, int y, const Point3D& navigationCenter);
    void beginPanView(int x, int y, const Point3D& navigationCenter);
    void zoomViewByDrag(int x, int y, const Point3D& frameOrigin);
    void focusSelection();
    void frameSelection();
    void updateClippingPlanes(const Point3D& frameOrigin);
    void beginImperfectDrawing();
    void endImperfectDrawing();
    bool exceedsImperfectFaceLimit() const;
    URchangeMaterials* applyMaterial(Material* material);
    // The selected vertices' positions, else every vertex of the visible objects.
    GrowArray<Point3D> selectionPoints() const;
    // After the current viewport's camera may have changed: the scene follows it into the
    // other editing space when its space differs from previousSpace.
    void followCurrentSpace(int previousSpace);

    // ==== Scene drawing (SceneDrawing.cpp) ====
    // One frame into the back buffer: every viewport of the current layout, then labels,
    // frames and the screen pass; overlayManagers add their passes at fixed points.
    void drawViewports(const GrowArray<SceneManager*>& overlayManagers);
    static void disableAllLights();
    // At most the first eight lights, from GL_LIGHT0 on.
    void enableDefaultLights();
    void enableSceneLights();
    // Wireframe on each shape (its former mode kept by the shape), and back again.
    static void setWireframeShading(const GrowArray<Shape*>& shapes);
    static void restorePreviousShading(const GrowArray<Shape*>& shapes);
    // The texture behind the UV views: that of the first editable (else selected) UV layout
    // whose first face's source face has a material.
    void updateUVBackgroundTexture();
    // +1 forward, -1 reverse over shading mode and wire overlay of the selected objects, or
    // with none of every visible, unlocked object.
    void cycleShading(int direction);
    // The window's pixels as they are in the back buffer, row 0 the bottom row; a window of
    // no size gives an empty image. The caller redraws first.
    void captureScreenImage(Image* image) const;
    // Identity matrices and the first viewport of the current layout applied.
    void applyMainViewportMatrices() const;
    // Identity matrices and a pixel projection over the current viewport or the window;
    // the model-view matrix is left current.
    void beginScreenProjection(bool viewportOnly) const;

    // ==== Element picking (ScenePicking.cpp) ====
    // Re-renders the picking buffer for the current viewport and selection mode: in object
    // mode every visible object is pickable; in the component modes only the selected
    // objects' elements, the other objects hiding them.
    void handleSceneChange() override;
    // A null viewport means the current one.
    void renderPickBuffer(const GrowArray<Shape*>& shapes, const GrowArray<Shape*>& occluders, int kind,
                          Viewport* viewport);
    int pickAt(int x, int y, Geometry** element, InnerShape** shape) const;
    // preferenceRadius -1: no preference for vertices and edges.
    int pickNear(int x, int y, int radius, Geometry** element, InnerShape** shape, int preferenceRadius) const;
    void pickInRectangle(int x0, int y0, int x1, int y1, GrowArray<Geometry*>& elements,
                         GrowArray<InnerShape*>& shapes) const;
    void setPickBufferScaled(bool reduced);
    // The selection's pick: through picks by GL names (hidden elements too); otherwise a
    // rectangle gives shape, element pairs and a click the element then its shape.
    void pickElements(int x0, int y0, int x1, int y1, GrowArray<Geometry*>& out, bool through, bool rerender);
    // Every element of the kind in the rectangle, front and back, in hit order.
    void pickElementsByName(int x0, int y0, int x1, int y1, GrowArray<Geometry*>& out, int kind);
    // Names on the stack per element: kind, shape index in the list, element index.
    static void drawPickNames(int kind, const GrowArray<Shape*>& shapes);
    // GL selection entries a pick of the kind over shapes can fill: a record of six entries
    // for every element named and one per shape, plus slack.
    static long long selectBufferSizeNeeded(int kind, const GrowArray<Shape*>& shapes);
    // Walks hitCount records of buffer (bufferSize entries) into out; a negative count (the
    // buffer overflowed) walks every complete record that fits. Never reads past the
    // buffer; records naming a shape or element that is not there are skipped.
    static void collectNameHits(long long hitCount, const unsigned int* buffer, long long bufferSize,
                                const GrowArray<Shape*>& shapes, GrowArray<Geometry*>& out);
    // The GL selection buffer grows to fit and retries an overflowing pick up to this size.
    static constexpr long long maxGLSelectBufferSize = 1LL << 26;
    static constexpr long long glSelectBufferSlack = 64;

    // Limits that keep a zoom or a frame from breaking the camera.
    static constexpr float minOrthoZoomFactor = 0.1f;
    static constexpr double minOrthoScale = 1e-4;
    static constexpr double maxOrthoScale = 1e6;
    static constexpr float maxDollyFraction = 0.9f;
    static constexpr float minDollyDistance = 0.001f;
    static constexpr float minFrameRadius = 0.001f;

    // ==== Viewport mouse handling (SceneDisplayMouse.cpp) ====
    // The display sees every viewport mouse event first: an on-screen button, a viewport
    // divider or view-manipulation mode takes a press; a press elsewhere makes the viewport
    // under it current and is passed on. Release always answers false.
    bool mousePress(int x, int y, int buttonCode, int modifierCode, int boundCommand, bool alreadyHandled) override;
    bool mouseDrag(int x, int y) override;
    bool mouseMove(int x, int y) override;
    bool mouseRelease(int x, int y) override;
    // Append the address of every left or right (bottom or top) percentage of the current
    // layout's viewports that equals percent: the whole line moves together.
    void collectVerticalDividers(float percent);
    void collectHorizontalDividers(float percent);
    // Moves the collected edges to the pointer, kept inside the window and leaving every
    // viewport they bound at least minViewportPixels each way.
    void dragDividers(int x, int y);
    // A press this close to an inner viewport edge grabs it.
    static constexpr int dividerGrabDistance = 5;
    static constexpr int minViewportPixels = 10;
    // A release farther than this from its press sends the button's command again.
    static constexpr double buttonReleaseDistance = 5.0;

    // ==== Button pages in the viewport (ButtonPages.cpp, ButtonStateBindings.cpp) ====
    // All pages, in order; owned.
    GrowArray<ButtonPage*> buttonPages;
    // The button under the last press until the release; not owned.
    PageButton* pressedButton = nullptr;
    // Owned; rebuilt by layoutButtonPages.
    ButtonHitMap* buttonHitMap = nullptr;
    // The page shown: a member of buttonPages or null.
    ButtonPage* currentButtonPage = nullptr;
    // Lays every page out for the window and rebuilds the hit map from the shown pages.
    void layoutButtonPages();
    // A page not yet listed is appended (null never is).
    void setCurrentButtonPage(ButtonPage* page);
    void selectButtonPage(int index);
    // 1 or more the next page, otherwise the previous one; wraps both ways.
    void cycleButtonPage(int direction);
    void addButtonPage(ButtonPage* page);
    // page null: the current page, or a new "New Button Page" when there is none. The page
    // takes the button; the caller lays the pages out.
    void addPageButton(PageButton* button, ButtonPage* page);
    void clearButtonPages();
    // With a button: it leaves the page and is deleted. Without: the page is deleted,
    // unless it is the last one.
    void removeButtonOrPage(ButtonPage* page, PageButton* button);
    void swapButtonPages(int i, int j);
    // Ties every button's pressed look to the state its command switches.
    void bindButtonStates();
    // Moves the pressed button by the pointer's movement since the last step.
    void dragButton(int x, int y);
    // The current page, then the other persistent pages, over the viewports.
    void drawButtonPages();
    // The page's index in buttonPages, -1 when it is not listed.
    int buttonPageIndex(const ButtonPage* page) const;

private:
    void showLayout(int id);
    // The light group, then the layout groups, from the application manager's tree; empty
    // without that manager.
    GrowArray<PrefGroup*> preferenceGroups();
    void beginDrag(int mode, int x, int y, const Point3D& navigationCenter, const GrowArray<Shape*>& objects);

    // ---- Viewport mouse handling
    // The origin of the tool manager's manipulation frame; the world origin without one.
    Point3D frameOrigin() const;
    void zoomDragStep(int x, int y);
    // Moves the listed edges of one direction to pixel p of a window of that size.
    void moveDividerLine(const GrowArray<float*>& cells, int vertical, int p, int size);
};
