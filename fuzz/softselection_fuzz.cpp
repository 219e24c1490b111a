// Selections on fuzzed meshes: a grid of decoded size whose vertices are moved by decoded
// amounts (extremes, NaN and infinities among them), some moved onto others, some faces
// left out; components selected in vertex, edge or face mode. Soft selection is switched
// on with decoded "Type", "Radius" and "Falloff" values, as a preference file could hold
// them. Required: the mesh stays sound, every weight is a number in [0, 1], the selection
// lists hold each vertex once, and switching soft selection off puts every weight back to 1.
#include "Base/Edge.h"
#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Shapes/Shape.h"

#include "support/DispatchScene.h"
#include "support/MeshFixtures.h"
#include "support/MeshInvariants.h"

#include "FuzzBytes.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>

namespace {

void fail(const char* what, const std::string& detail) { fuzzFail(what, detail); }

float takeFloat(FuzzBytes& in) { return takeFuzzFloat(in); }

struct FuzzScene {
    DispatchScene scene;
    FuzzScene()
    {
        scene.application.buildPreferences();
        scene.window.onSend = [this](int id, const char* text) { scene.commands.commandDispatch(id, text, 0, 0, 0); };
    }
};

void requireWeights(const Shape& shape, bool allOne)
{
    for (const Vertex* v : shape.vertices) {
        if (!(v->weight >= 0.0f && v->weight <= 1.0f))
            fail("weight", std::to_string(v->weight));
        if (allOne && v->weight != 1.0f)
            fail("weight after switching off", std::to_string(v->weight));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 12)
        return 0;
    // The managers live for the whole run, as in the program; each input starts afresh.
    static FuzzScene* fuzz = new FuzzScene;
    DispatchScene& scene = fuzz->scene;
    scene.reset();
    SceneSelectionManager& sel = scene.selection;
    SceneApplicationManager& app = scene.application;

    FuzzBytes in(data, size);
    const int cols = 1 + in.next() % 9, rows = 1 + in.next() % 9;
    Shape* shape = new Shape;
    const int skip = in.next() % 4 == 0 && cols * rows > 1 ? int(in.next()) % (cols * rows) : -1;
    buildGrid(*shape, cols, rows, false, skip);
    shape->finishTopology();
    // Moves: a vertex index and an offset, or onto another vertex.
    const int moves = in.next() % 12;
    for (int i = 0; i < moves; i++) {
        Vertex* v = shape->vertices[in.next() % shape->vertices.count];
        if (in.next() & 1) {
            const Vertex* onto = shape->vertices[in.next() % shape->vertices.count];
            v->set(onto->x, onto->y, onto->z);
        } else {
            v->set(v->x + takeFloat(in), v->y + takeFloat(in), v->z + takeFloat(in));
        }
    }
    shape->refresh(true, true, -1);
    scene.objects.addShape(shape);

    *app.getIntOptionPointer(161, "Type") = int(int8_t(in.next()));
    *app.getFloatOptionPointer(161, "Radius") = takeFloat(in);
    *app.getFloatOptionPointer(161, "Falloff") = takeFloat(in);
    *app.getBoolOptionPointer(161, "Enabled") = true;
    scene.commands.commandDispatch(100052, "", 0, 0, 0);

    const int mode = in.next() % 3;
    sel.setSelectionMode(mode);
    const int picks = 1 + in.next() % 6;
    for (int i = 0; i < picks; i++) {
        const uint8_t at = in.next();
        if (mode == 0)
            shape->vertices[at % shape->vertices.count]->setSelected(true);
        else if (mode == 1)
            shape->edges[at % shape->edges.count]->setSelected(true);
        else
            shape->faces[at % shape->faces.count]->setSelected(true);
    }
    sel.notifySelectionChanged(true);
    requireWeights(*shape, false);
    std::set<const Vertex*> listed(sel.selectedVertices.begin(), sel.selectedVertices.end());
    if (int(listed.size()) != sel.selectedVertices.count)
        fail("selected vertices", "a vertex listed twice");

    // A few step commands, then off again.
    const int steps = in.next() % 4;
    for (int i = 0; i < steps; i++)
        scene.commands.commandDispatch(224 + in.next() % 4, "", 0, 0, 0);
    requireWeights(*shape, false);
    scene.commands.commandDispatch(160, "", 0, 0, 0);
    if (sel.softSelectionEnabled)
        fail("switch", "still on");
    requireWeights(*shape, true);
    const std::string fault = checkMeshInvariants(*shape);
    if (!fault.empty())
        fail("mesh invariant", fault);
    return 0;
}
