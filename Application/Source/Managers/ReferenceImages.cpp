// Reference images: a picture shown behind a view as a modelling template, carried by the
// camera as a material and a one-face image plane that is not part of the scene.
#include "Base/Face.h"
#include "Base/Image.h"
#include "Base/Material.h"
#include "Managers/Camera.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"

#include <cmath>

namespace {

bool allFinite(const float* values, int n)
{
    for (int i = 0; i < n; i++)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

} // namespace

bool Camera::setReferenceImage(const GrowString& fileName, const float* corners, const float* texCoords)
{
    // Everything that can fail comes first; the camera's present image is swapped out only
    // once the new material and plane are whole, so a failure leaves it drawing as before.
    Image image;
    if (!image.load(fileName) || !image.hasData() || image.width <= 0 || image.height <= 0)
        return false;
    const float w = float(image.width), h = float(image.height);

    Point3D positions[4];
    if (corners) {
        if (!allFinite(corners, 12))
            return false;
        for (int i = 0; i < 4; i++)
            positions[i].set(corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]);
    } else {
        // Through the origin, square to the view: L points to the screen's left, so the
        // corners run bottom-left, top-left, top-right, bottom-right.
        const Point3D u = Point3D(up.x, up.y, up.z) * 5.0f;
        const Point3D l = Point3D::normalized(Point3D::cross(Point3D(up.x, up.y, up.z), viewDirection())) *
                          (5.0f * (w / h));
        positions[0] = l - u;
        positions[1] = l + u;
        positions[2] = -l + u;
        positions[3] = -l - u;
        for (int i = 0; i < 4; i++)
            if (!std::isfinite(positions[i].x) || !std::isfinite(positions[i].y) || !std::isfinite(positions[i].z))
                return false;
    }
    static const float defaultUVs[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    if (texCoords && !allFinite(texCoords, 8))
        return false;
    const float* uvs = texCoords ? texCoords : defaultUVs;

    Material* material = new Material(1.0f, 1.0f, 1.0f, 1.0f);
    if (!material->setTextureImage(image)) {
        delete material;
        return false;
    }

    Shape* plane = new Shape();
    Face* face = new Face();
    for (int i = 0; i < 4; i++) {
        Vertex* vertex = new Vertex(positions[i]);
        face->appendVertex(vertex);
        face->corners[i].u = uvs[2 * i];
        face->corners[i].v = uvs[2 * i + 1];
        plane->vertices.append(vertex);
    }
    plane->faces.append(face);
    // Corners 3, 2, 1, 0: the face looks toward the camera; texture coordinates stay put.
    face->reverseWinding();
    plane->rebuildEdges(false);
    plane->resetAxes();
    face->material = material;
    plane->refresh(true, false, -1);

    clearReferenceImage();
    referenceMaterial = material;
    referencePlane = plane;
    return true;
}

void Camera::clearReferenceImage()
{
    if (referencePlane)
        referencePlane->recycle();
    delete referenceMaterial;
    referencePlane = nullptr;
    referenceMaterial = nullptr;
}

void SceneDisplayManager::setReferenceImage(int kind, const GrowString& fileName, const float* corners,
                                            const float* texCoords)
{
    for (int i = 0; i < cameras.count; i++) {
        Camera* camera = cameras[i];
        if (camera->viewKind != kind)
            continue;
        if (kind == 7)
            camera->setReferenceImage(fileName, nullptr, nullptr);
        else
            camera->setReferenceImage(fileName, corners, texCoords);
    }
}

void SceneDisplayManager::chooseReferenceImage()
{
    Viewport* viewport = currentViewport();
    Camera* camera = viewport ? viewport->camera : nullptr;
    SceneApplicationManager* application = managers ? managers->applicationManager : nullptr;
    if (!application)
        return;
    // The six standard views only: the UV view has its own background.
    if (!camera || !camera->isFixedOrtho() || camera->space == 1) {
        application->showMessage(GrowString("You can only set viewport images for non-UV, fixed ortho cameras"), 0);
        return;
    }
    GrowArray<GrowString> types;
    SceneApplicationManager::imageOpenFilters(types);
    const GrowString file = application->askOpenFileName(GrowString("Choose Reference Image"), types, GrowString(""));
    if (file.isEmpty())
        return;
    if (!camera->setReferenceImage(file, nullptr, nullptr))
        application->showMessage(GrowString("Could not load the image ") + file, 0);
    redrawRequested = true;
}

void SceneDisplayManager::deleteReferenceImage()
{
    Viewport* viewport = currentViewport();
    if (viewport && viewport->camera && viewport->camera->referencePlane)
        viewport->camera->clearReferenceImage();
}

void SceneDisplayManager::selectReferenceImage()
{
    Viewport* viewport = currentViewport();
    if (!viewport || !viewport->camera || !viewport->camera->referencePlane)
        return;
    Shape* plane = viewport->camera->referencePlane;
    if (managers && managers->selectionManager)
        managers->selectionManager->deselectAll();
    if (!managers || !managers->toolManager || !managers->toolManager->shapeAdjuster)
        return;
    GrowArray<Vertex*> corners;
    corners.assign(plane->vertices);
    GrowArray<Shape*> shapes;
    shapes.append(plane);
    managers->toolManager->shapeAdjuster->setVertexSelection(corners, shapes, true);
}

void SceneDisplayManager::clearReferenceImages()
{
    for (int i = 0; i < cameras.count; i++)
        cameras[i]->clearReferenceImage();
}
