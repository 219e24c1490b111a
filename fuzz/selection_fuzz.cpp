// The mouse selection and the selection commands take positions from the pointer (off the
// viewport, below it), lassos of any shape, and meshes of any make: edges with three
// faces, duplicate edges, faces of one or two corners, hole rings. Every command, press,
// drag and release must run to completion on the managers' test scene.
//
// Input: a mesh (vertex count, then 3 bytes a vertex; face count, then a corner count and
// corner indices a face; extra edges), then up to 64 steps of 6 bytes: an action, an
// argument and x, y (2 bytes each). Steps also set the flags of the mesh's elements
// (hidden, locked, crease, seam, one of two materials), give it a texture proxy, switch the
// editing space as the display does, and set the special-selection and symmetry options to
// anything a preference file may hold. Afterwards every shape passes the mesh checker.
#include "FuzzBytes.h"

#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/InnerShape.h"
#include "Base/Material.h"
#include "Base/OptionsValue.h"
#include "Base/Vertex.h"
#include "Managers/SceneCommandManager.h"
#include "Shapes/Shape.h"
#include "Shapes/TextureProxy.h"
#include "support/DispatchScene.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"
#include "support/ScriptedPicker.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

using Bytes = FuzzBytes;

// The selection commands, the bound mouse commands, the modes, the styles and undo; then
// symmetry, hide and show, the unselected objects' shading and the special selections.
const int commandIds[] = {4,   14,  15,  16,  17,   18,   19,   20,   56,   135,  162,  179,  188, 235,
                          236, 241, 32,  33,  34,   246,  35,   186,  185,  42,   233,  234,  9001, 9003,
                          9004, 9005, 9006, 9007, 9008, 9009, 9010, 40,  259,  163,  301,  84,   13,   11,
                          12,   43,   297, 298, 299};

// Tolerances a preference file may hold, the odd ones first.
const float tolerances[] = {std::numeric_limits<float>::quiet_NaN(), -1.0f, 1e30f, 0.0f, 0.002f, 0.5f};

struct FuzzScene {
    DispatchScene scene;
    ScriptedPicker picker;

    FuzzScene()
    {
        picker.selection = &scene.selection;
        scene.selection.picker = &picker;
        // The option groups the symmetry commands read.
        scene.application.buildPreferences();
    }
};

// One flag of one element of the mesh (or of the mesh itself), chosen by the argument.
void setElementFlag(Shape* mesh, uint8_t argument, int which, Material* const materials[2])
{
    const bool on = argument & 0x80;
    switch (argument % 9) {
    case 0:
        if (mesh->faces.count > 0)
            mesh->faces[which % mesh->faces.count]->setHidden(on);
        mesh->propagateHidden();
        break;
    case 1:
        if (mesh->faces.count > 0)
            mesh->faces[which % mesh->faces.count]->setFlag2(GeomLocked, on);
        break;
    case 2:
        if (mesh->edges.count > 0)
            mesh->edges[which % mesh->edges.count]->setCreased(on);
        break;
    case 3:
        if (mesh->edges.count > 0)
            mesh->edges[which % mesh->edges.count]->setSeam(on);
        break;
    case 4:
        if (mesh->faces.count > 0)
            mesh->faces[which % mesh->faces.count]->material = materials[on ? 1 : 0];
        break;
    case 5:
        if (mesh->vertices.count > 0)
            mesh->vertices[which % mesh->vertices.count]->setFlag2(GeomLocked, on);
        break;
    case 6:
        mesh->setHidden(on);
        break;
    case 7:
        mesh->setMode(ModeLocked, on);
        break;
    default:
        if (mesh->edges.count > 0)
            mesh->edges[which % mesh->edges.count]->setHidden(on);
        break;
    }
}

int takeCoordinate(Bytes& in)
{
    const int16_t v = in.next16();
    if (v == INT16_MIN)
        return INT_MIN;
    if (v == INT16_MAX)
        return INT_MAX;
    return v;
}

Shape* takeMesh(Bytes& in)
{
    Shape* s = new Shape;
    const int vertexCount = 1 + in.next() % 24;
    for (int i = 0; i < vertexCount; i++) {
        const float x = float(int8_t(in.next()) % 8);
        const float y = float(int8_t(in.next()) % 8);
        const float z = float(int8_t(in.next()) % 4);
        addVertex(*s, x, y, z);
    }
    const int faceCount = in.next() % 16;
    for (int f = 0; f < faceCount; f++) {
        const int corners = 1 + in.next() % 8;
        Face* face = addFace(*s, {s->vertices[in.next() % vertexCount]});
        for (int c = 1; c < corners; c++)
            face->appendVertex(s->vertices[in.next() % vertexCount]);
    }
    s->finishTopology();
    // Loose and duplicate edges on top of the faces'.
    const int extraEdges = in.next() % 4;
    for (int e = 0; e < extraEdges; e++) {
        Vertex* a = s->vertices[in.next() % vertexCount];
        Vertex* b = s->vertices[in.next() % vertexCount];
        if (a != b)
            addEdge(*s, a, b);
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 12)
        return 0;
    static FuzzScene* fuzz = new FuzzScene;
    DispatchScene& scene = fuzz->scene;
    SceneSelectionManager& sel = scene.selection;
    scene.reset();
    sel.picker = &fuzz->picker;
    fuzz->picker.shapes.clear();

    Bytes in{data, size};
    Shape* cube = scene.addCube();
    Shape* mesh = takeMesh(in);
    scene.objects.addShape(mesh);
    const std::string meshBefore = checkMeshInvariants(*mesh);
    fuzz->picker.shapes.append(cube);
    fuzz->picker.shapes.append(mesh);
    SceneSelectionManager::selectFullyEnclosed = in.next() & 1;
    Material* materials[2] = {new Material(1, 0, 0, 1), new Material(0, 0, 1, 1)};
    scene.objects.addMaterial(materials[0], true);
    scene.objects.addMaterial(materials[1], true);
    OptionsValue* axis = scene.application.getOption(230, "Symmetry Axis");
    bool proxied = false;

    for (int i = 0; i < 64 && in.more(); i++) {
        const uint8_t action = in.next();
        const uint8_t argument = in.next();
        const int x = takeCoordinate(in);
        const int y = takeCoordinate(in);
        switch (action % 10) {
        case 0:
        case 1: {
            const int id = commandIds[argument % (sizeof(commandIds) / sizeof(commandIds[0]))];
            scene.commands.commandDispatch(id, "", 0, x, y);
            break;
        }
        case 2:
            sel.mousePress(x, y, 0, 0, 9010, false);
            break;
        case 3:
            sel.mouseDrag(x, y);
            break;
        case 4:
            sel.mouseRelease(x, y);
            break;
        case 5:
            sel.mouseMove(x, y);
            break;
        case 6: {
            // A highlight on any element of the odd mesh, as a hover may leave it.
            sel.clearHighlight();
            sel.highlightShape = mesh;
            const int k = argument % 3;
            if (k == 0 && mesh->vertices.count > 0)
                sel.highlightVertex = mesh->vertices[uint16_t(x) % mesh->vertices.count];
            else if (k == 1 && mesh->edges.count > 0)
                sel.highlightEdge = mesh->edges[uint16_t(x) % mesh->edges.count];
            else if (k == 2 && mesh->faces.count > 0)
                sel.highlightFace = mesh->faces[uint16_t(x) % mesh->faces.count];
            break;
        }
        case 8:
            setElementFlag(mesh, argument, uint16_t(x), materials);
            break;
        case 9:
            // Settings, a texture proxy, or a change of editing space.
            switch (argument % 4) {
            case 0:
                SceneSelectionManager::specialSelectType = x;
                SceneSelectionManager::specialSelectAmount = y;
                break;
            case 1:
                if (axis)
                    axis->setChoiceIndex(x);
                InnerShape::mirrorTolerance = tolerances[uint16_t(y) % (sizeof(tolerances) / sizeof(tolerances[0]))];
                break;
            case 2:
                if (!proxied) {
                    GrowArray<Shape*> added;
                    added.append(new TextureProxy(mesh, ProxyProjectPerFace, nullptr));
                    scene.objects.addShapes(added);
                    proxied = true;
                }
                break;
            default:
                scene.objects.switchSpace(scene.objects.space() == 1 ? 0 : 1);
                sel.syncSelectionWithOtherSpace();
                break;
            }
            break;
        default:
            // A lasso point straight into the list, unclamped.
            sel.lassoPoints.append(x);
            sel.lassoPoints.append(y);
            if (sel.lassoPoints.count > 400)
                sel.lassoPoints.clear();
            break;
        }
    }
    // None of the steps changes topology: the cube stays sound and the odd mesh exactly as
    // sound as it was made.
    if (!checkMeshInvariants(*cube).empty() || checkMeshInvariants(*mesh) != meshBefore)
        abort();
    sel.clearHighlight();
    sel.lassoPoints.clear();
    // The next input starts with the button up: no press of this input's (soon recycled)
    // elements carries over.
    sel.pressPicked.clear();
    sel.pressPickedElement = nullptr;
    sel.lastHoveredElement = nullptr;
    SceneSelectionManager::selectFullyEnclosed = false;
    SceneSelectionManager::specialSelectType = 0;
    SceneSelectionManager::specialSelectAmount = 0;
    if (axis)
        axis->setChoiceIndex(0);
    InnerShape::mirrorTolerance = 0.002f;
    return 0;
}
