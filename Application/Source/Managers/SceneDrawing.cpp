// The frame: every viewport of the current layout with its lights, reference image, grid
// and objects, the other managers' overlays at fixed points, then frames, labels and the
// screen overlays; and the small drawing services built on it.

#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneApplicationManager.h"

#include "Base/Face.h"
#include "Base/Image.h"
#include "Base/Material.h"
#include "Base/TarnColors.h"
#include "Managers/Camera.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/Viewport.h"
#include "Managers/ViewportLayout.h"
#include "Shapes/Light.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <memory>

namespace {

// OpenGL guarantees at least eight light slots, so GL_LIGHT0 to GL_LIGHT0 + 7 exist on every
// implementation.
const int maxGLLights = 8;
const int lightShapeKind = 3;
const int textureProxyKind = 4;
const int wireframeMode = 4;
const float uvFaceAlpha = 0.6f;
const float uvEdgeAlpha = 0.8f;

// Gives the lights consecutive GL slots from GL_LIGHT0 on; lights after the eighth are left out.
// GL transforms a light's position by the modelview matrix of the moment, so the result depends on
// when this is called.
void enableLights(const GrowArray<Light*>& lights)
{
    for (int i = 0; i < lights.count && i < maxGLLights; i++) {
        // The slot comes first, because the two calls after it act on the slot stored in the
        // light.
        lights.data[i]->setGLLight(GL_LIGHT0 + i);
        lights.data[i]->updateGLState();
        lights.data[i]->enable();
    }
}

void loadIdentities()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The identity is loaded before the push, so the saved matrices are identities as well. popBoth
// therefore does not bring back a camera that was loaded before, and it has to be applied again.
void pushIdentities()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();
}

void popBoth()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void drawForMode(Shape* object, int mode)
{
    // Any other mode, such as the -1 used when there is no selection manager, draws nothing.
    switch (mode) {
    case 0:
        object->drawVertexMode();
        break;
    case 1:
        object->drawEdgeMode();
        break;
    case 2:
        object->drawFaceMode();
        break;
    case 3:
        object->drawMultiMode();
        break;
    case 4:
        object->drawObjectMode();
        break;
    default:
        break;
    }
}

// The material behind a UV layout's first face, when it has one.
Material* layoutMaterial(Shape* shape)
{
    // The kind has to be checked before the cast below.
    if (shape->shapeKind() != textureProxyKind)
        return nullptr;
    TextureProxy* proxy = static_cast<TextureProxy*>(shape);
    if (proxy->faces.count == 0)
        return nullptr;
    Face* source = proxy->sourceFaceOf(0);
    return source ? source->material : nullptr;
}

} // namespace

// Clears all eight slots, so that a viewport with few lights does not inherit those of the
// viewport drawn before it.
void SceneDisplayManager::disableAllLights()
{
    for (int i = 0; i < maxGLLights; i++)
        glDisable(GL_LIGHT0 + i);
}

void SceneDisplayManager::enableDefaultLights() { enableLights(defaultLights); }

void SceneDisplayManager::enableSceneLights()
{
    if (!managers || !managers->objectManager)
        return;
    GrowArray<Light*> lights;
    for (Shape* shape : managers->objectManager->collectShapesOfKind(lightShapeKind, true, true))
        lights.append(static_cast<Light*>(shape));
    enableLights(lights);
}

void SceneDisplayManager::setWireframeShading(const GrowArray<Shape*>& shapes)
{
    for (Shape* shape : shapes)
        shape->setShadingMode(wireframeMode);
}

// Counterpart of setWireframeShading. The mode to return to is kept by each shape, so other
// shading changes must not come between the two calls.
void SceneDisplayManager::restorePreviousShading(const GrowArray<Shape*>& shapes)
{
    for (Shape* shape : shapes)
        shape->setShadingMode(shape->previousShadingMode());
}

// Takes the material of the first UV layout that has one, looking at the editable shapes before
// the selected objects. When none is found the background keeps its earlier material.
void SceneDisplayManager::updateUVBackgroundTexture()
{
    if (!managers || !managers->selectionManager)
        return;
    const SceneSelectionManager* selection = managers->selectionManager;
    if (selection->editableShapes.count == 0)
        return;
    for (const GrowArray<Shape*>* list : {&selection->editableShapes, &selection->selectedObjects}) {
        for (Shape* shape : *list) {
            Material* material = layoutMaterial(shape);
            if (!material)
                continue;
            uvBackgroundMaterial = material;
            if (uvBackground && uvBackground->faces.count > 0)
                uvBackground->faces[0]->material = material;
            if (uvBackground)
                uvBackground->setShowTextures(shape->hasMode(ModeShowTextures));
            return;
        }
    }
}

// The state of the first target decides the next one, which then goes to all targets, so a mixed
// selection becomes uniform after one step. With nothing selected the step applies to the objects
// collected from the object manager.
void SceneDisplayManager::cycleShading(int direction)
{
    GrowArray<Shape*> targets;
    if (managers && managers->selectionManager)
        targets = managers->selectionManager->selectedObjects;
    if (targets.count == 0 && managers && managers->objectManager)
        targets = managers->objectManager->collectObjects(false, false);
    if (targets.count == 0)
        return;
    int mode = targets[0]->shadingMode();
    bool wire = targets[0]->hasMode(ModeShowWire);
    // Forward: (m, off) -> (m, on) -> (m + 1, off); wireframe wraps to flat. Reverse runs
    // the same states backwards.
    if (direction >= 0) {
        // Wireframe has no separate state with the wires on: (3, on) goes to (4, off), and the
        // next step to (0, off).
        if (mode == wireframeMode) {
            mode = 0;
            wire = false;
        } else if (wire) {
            mode = (mode + 1) % 5;
            wire = false;
        } else {
            wire = true;
        }
    } else {
        if (mode == wireframeMode) {
            mode = 3;
            wire = true;
        } else if (!wire) {
            // Adding 4 modulo 5 steps back by one without going negative: mode 0 becomes 4 and
            // mode 2 becomes 1.
            mode = (mode + 4) % 5;
            wire = true;
        } else {
            wire = false;
        }
    }
    for (Shape* target : targets) {
        target->setShadingMode(mode);
        target->setMode(ModeShowWire, wire);
    }
    redrawRequested = true;
}

void SceneDisplayManager::captureScreenImage(Image* image) const
{
    if (!image)
        return;
    const int w = windowWidth > 0 ? windowWidth : 0;
    const int h = windowHeight > 0 ? windowHeight : 0;
    image->resize(w, h, false);
    // Stops for an empty window and also when the resize did not deliver the wanted size, since
    // the copy below relies on exactly w * h pixels.
    if (w == 0 || h == 0 || !image->data || image->width != w || image->height != h)
        return;
    // The back buffer must hold this frame, not whatever was drawn into it last.
    if (managers && managers->applicationManager)
        managers->applicationManager->refreshScene();
    // The factors are widened to size_t before multiplying, so a large window cannot overflow an
    // int.
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[size_t(w) * size_t(h) * 4]);
    // Rows of four-byte pixels are always a multiple of 4 long, so GL adds no padding and pixel p
    // starts at byte p * 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
    // Row 0 of an image is its bottom row, as GL reads them.
    const int bpp = image->bytesPerPixel;
    // One running index serves both buffers, which assumes that the image stores its rows without
    // gaps too.
    for (size_t p = 0; p < size_t(w) * size_t(h); p++) {
        const unsigned char* from = pixels.get() + p * 4;
        unsigned char* to = image->data + p * size_t(bpp);
        if (bpp >= 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            if (bpp == 4)
                to[3] = 255;
        } else {
            // Images with fewer than three bytes per pixel get the plain average: 30, 60 and 90
            // give 60.
            to[0] = (unsigned char)((from[0] + from[1] + from[2]) / 3);
        }
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

void SceneDisplayManager::applyMainViewportMatrices() const
{
    loadIdentities();
    currentLayout->applyViewport(0);
}

// Sets up a projection in which one unit is one pixel. Nothing is pushed, so the caller's matrices
// are lost.
void SceneDisplayManager::beginScreenProjection(bool viewportOnly) const
{
    loadIdentities();
    glMatrixMode(GL_PROJECTION);
    const Viewport* vp = currentViewport();
    if (viewportOnly && vp) {
        int x0, y0, x1, y1;
        vp->getPixelBounds(&x0, &y0, &x1, &y1);
        glViewport(x0, y0, x1 - x0, y1 - y0);
        // The range starts at x0 and y0 and not at zero, so window coordinates stay valid in both
        // branches. In a viewport from 400 to 800, x = 600 is still the middle.
        gluOrtho2D(x0, x1, y0, y1);
    } else {
        glViewport(0, 0, windowWidth, windowHeight);
        gluOrtho2D(0, windowWidth, 0, windowHeight);
    }
    glMatrixMode(GL_MODELVIEW);
}

// Draws one frame into the back buffer. Each viewport goes through lights and camera, background,
// objects, overlays and manipulators, and then the whole window gets its labels, frames and screen
// overlays. GL state is shared by all these steps, so a step that switches something off has to
// switch it on again.
void SceneDisplayManager::drawViewports(const GrowArray<SceneManager*>& overlayManagers)
{
    SceneObjectManager* objectManager = managers ? managers->objectManager : nullptr;
    const int selectionMode = managers && managers->selectionManager ? managers->selectionManager->selectionMode : -1;

    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glLineStipple(1, 0xAAAA);
    glPolygonStipple(InnerShape::face_halftone);
    if (backfaceCulling) {
        glCullFace(GL_BACK);
        glEnable(GL_CULL_FACE);
    }

    glDrawBuffer(GL_BACK);
    // A 60 to 40 mix of the two background colours: components of 1.0 and 0.0 give 0.6.
    glClearColor(0.6f * Viewport::background_color[0] + 0.4f * Viewport::background_color_2[0],
                 0.6f * Viewport::background_color[1] + 0.4f * Viewport::background_color_2[1],
                 0.6f * Viewport::background_color[2] + 0.4f * Viewport::background_color_2[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glViewport(0, 0, windowWidth, windowHeight);
    // Balanced by popBoth at the end of the frame.
    pushIdentities();

    for (Viewport* vp : currentLayout->viewports) {
        const Camera* cam = vp->camera;
        const bool isCurrent = vp == currentLayout->current;
        const bool uvSpace = cam->space == 1;
        const bool uv2D = cam == uv2DCamera;
        // Has to come before collectObjects, which returns the objects of the space set here.
        if (objectManager)
            objectManager->setSpace(cam->space);

        // Lights and camera: custom lights serve model space only. Lights given before the
        // camera take their positions in eye space and so move with it.
        const bool custom = useCustomLighting && !uvSpace;
        const bool locked = custom ? lockCustomLightsToCamera : lockDefaultLightsToCamera;
        // Runs twice for each viewport, because the manipulator pass in between replaces both the
        // lights and the matrices.
        auto lightsAndCamera = [&]() {
            loadIdentities();
            if (!locked)
                vp->apply();
            if (custom)
                enableSceneLights();
            else
                enableDefaultLights();
            if (locked)
                vp->apply();
        };
        disableAllLights();
        lightsAndCamera();

        // The gradient neither tests nor writes depth, so everything drawn later covers it. Fixed
        // orthographic and UV views show the clear colour instead.
        if (!cam->isFixedOrtho() && !uvSpace) {
            glDisable(GL_LIGHTING);
            glDepthMask(GL_FALSE);
            glDisable(GL_DEPTH_TEST);
            glShadeModel(GL_SMOOTH);
            vp->drawBackgroundGradient();
            glEnable(GL_LIGHTING);
            glDepthMask(GL_TRUE);
            glEnable(GL_DEPTH_TEST);
        }

        GrowArray<Shape*> objects;
        if (objectManager)
            objects = objectManager->collectObjects(false, true);
        // edge_alpha is shared by all shapes, so the value is kept here and put back once the UV
        // objects are drawn.
        const float savedEdgeAlpha = InnerShape::edge_alpha;

        if (uvSpace) {
            // On before the layout's faces: their alpha makes them half-transparent over
            // the grid and the texture.
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            if (uv2D) {
                glDisable(GL_LIGHTING);
                // Without depth writes the translucent fills cannot hide the edges drawn over them
                // later.
                glDepthMask(GL_FALSE);
                for (Shape* object : objects)
                    if (object->shadingMode() != wireframeMode)
                        object->drawFacesInRgba(TextureProxy::color_texFace[0], TextureProxy::color_texFace[1],
                                                TextureProxy::color_texFace[2], uvFaceAlpha);
                glDepthMask(GL_TRUE);
                glEnable(GL_LIGHTING);
            }
            updateUVBackgroundTexture();
            // The material also belongs to a face of the model, so its alpha is lowered only for
            // this one draw and set to 1 afterwards.
            if (uvBackgroundMaterial)
                uvBackgroundMaterial->diffuse[3] = textureBgAlpha;
            // With the depth test off GL writes no depth either, so the background cannot hide the
            // layout drawn after it.
            glDisable(GL_DEPTH_TEST);
            if (uvBackground) {
                const Material* material = uvBackground->faces.count > 0 ? uvBackground->faces[0]->material : nullptr;
                // The textured square appears only in the 2D UV view and only if the material has
                // a texture; otherwise just its outline is drawn.
                uvBackground->setShadingMode(uv2D && material && material->hasTexture() ? 0 : wireframeMode);
                uvBackground->drawObjectMode();
            }
            if (uvBackgroundMaterial)
                uvBackgroundMaterial->diffuse[3] = 1.0f;
            glEnable(GL_DEPTH_TEST);
            if (uv2D) {
                // The faces have been filled above, so the objects add only their edges in the
                // pass below. restorePreviousShading undoes this after that pass.
                setWireframeShading(objects);
                InnerShape::edge_alpha = uvEdgeAlpha;
            }
            glDisable(GL_BLEND);
        } else if (showViewportImages && cam->referencePlane) {
            // The image leaves no depth behind, so objects cover it whatever their distance.
            glDepthMask(GL_FALSE);
            glDisable(GL_LIGHTING);
            glColor3f(1, 1, 1);
            vp->drawReferenceImage();
            glEnable(GL_LIGHTING);
            glDepthMask(GL_TRUE);
        }

        // Fixed views keep the grid under everything drawn after it.
        if (cam->isFixedOrtho()) {
            glDepthMask(GL_FALSE);
            vp->drawGrid(showGrids);
            glDepthMask(GL_TRUE);
        }

        for (Shape* object : objects)
            drawForMode(object, selectionMode);

        if (uvSpace) {
            if (uv2D) {
                restorePreviousShading(objects);
                InnerShape::edge_alpha = savedEdgeAlpha;
            }
        } else if (showUVSeams) {
            // Objects selected in mode 4 are left out, so their seams are not drawn.
            for (Shape* object : objects)
                if (!(selectionMode == 4 && object->isSelected()))
                    object->drawTextureSeams(true);
        }

        if (isCurrent)
            for (SceneManager* manager : overlayManagers)
                manager->drawSceneOverlay();

        // Manipulators get a single light in slot 0, so their look does not depend on the scene's
        // lights. The matrices start from identity, which is why the camera is applied again
        // before drawing.
        pushIdentities();
        disableAllLights();
        if (defaultLight) {
            defaultLight->setGLLight(GL_LIGHT0);
            defaultLight->updateGLState();
            defaultLight->enable();
        }
        vp->apply();
        if (isCurrent)
            for (SceneManager* manager : overlayManagers)
                manager->drawManipulators();
        // Here the grid comes after the objects and is tested against the depth they left, so
        // nearer objects hide it.
        if (!cam->isFixedOrtho())
            vp->drawGrid(showGrids);
        popBoth();

        // popBoth has left identity matrices, so the viewport's lights and camera are set up anew.
        disableAllLights();
        lightsAndCamera();
    }

    // The loop leaves the object manager in the space of the last viewport drawn; code after the
    // frame expects that of the current one.
    if (objectManager && currentViewport())
        objectManager->setSpace(currentViewport()->camera->space);

    loadIdentities();
    glViewport(0, 0, windowWidth, windowHeight);
    glMatrixMode(GL_PROJECTION);
    // From here on coordinates are window pixels, and with depth test and lighting off later
    // drawing simply covers earlier drawing.
    glOrtho(0, windowWidth, 0, windowHeight, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);

    for (Viewport* vp : currentLayout->viewports) {
        vp->drawLabel();
        vp->drawBorder(TarnColors::windowUI);
        // A lone viewport gets no highlight, as there is nothing to tell it apart from.
        const bool framed = vp == currentLayout->current && currentLayout->count() > 1;
        vp->drawCurrentFrame(framed ? TarnColors::windowTextUI : TarnColors::darkUI);
    }

    drawButtonPages();

    for (SceneManager* manager : overlayManagers)
        manager->drawScreenOverlay();

    popBoth();
    // Leaves culling off and the depth test on after the frame, whatever backfaceCulling asked for
    // during it.
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glFlush();
}
