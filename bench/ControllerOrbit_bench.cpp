// An orbit drag through the scene controller: the left button is bound to "Rotate View"
// (9013), pressed in the middle of the view, dragged 200 one-pixel steps to the right and
// released; every step runs the controller's drag routing, the refresh cycle and an
// immediate redraw of the whole view (drawScene, a finished frame, the buffer swap and
// afterSwap). The scene is a subdivided grid of about 100k display faces in face mode.
// ms a step with imperfect drawing on (the default face limit of 20000) and off (a limit
// above the scene). Target: on costs at most half of off.
//
// Needs a display, e.g.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/tarnbench --benchmark_filter=ControllerOrbit
// Without one the cases are skipped.
#include "BenchHeld.h"
#include "BenchGLWindow.h"
#include "SubdividedGrid.h"
#include "Base/TarnApplicationWindow.h"
#include "Managers/Camera.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/InputBindings.h"
#include "Managers/SceneController.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "support/MeshFixtures.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

const int windowW = 640, windowH = 480;
const int orbitSteps = 200;
const int displayFaces = 100000;

// The main window as the controller sees it: commands run through the controller, and a
// redraw draws at once into a GL window of its own.
class OrbitWindow : public TarnApplicationWindow {
public:
    BenchGLWindow gl{windowW, windowH, true};
    SceneController* controller = nullptr;
    int frames = 0;
    // Time spent in drawScene and the finish of its frame.
    double drawSeconds = 0.0;

    bool sendCommand(int commandId, const char* text, int sourceKind, int x, int y) override
    {
        return controller && controller->doCommand(commandId, text, sourceKind, x, y) != 0;
    }
    void redrawNow() override
    {
        if (!controller || !gl.context->makeCurrent(gl.window.get()))
            return;
        auto begin = std::chrono::steady_clock::now();
        controller->drawScene();
        // The frame counts only once the GL has finished it.
        glFinish();
        drawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (gl.window->isExposed())
            gl.context->swapBuffers(gl.window.get());
        controller->afterSwap();
        frames++;
    }
    void windowSize(int* width, int* height) override
    {
        *width = windowW;
        *height = windowH;
    }
    void screenSize(int* width, int* height) override
    {
        *width = 1920;
        *height = 1080;
    }
};

// The controller over one selected grid cage of about displayFaces / 4 quads, subdivided
// once, in face mode.
struct OrbitScene {
    OrbitWindow window;
    // Deleted before the window and its GL context: it clears the scene (the grid goes back
    // to its pools) and deletes its managers.
    std::unique_ptr<SceneController> controller;
    Shape* shape = nullptr;

    OrbitScene()
    {
        if (!window.gl.ok)
            return;
        controller.reset(new SceneController(&window, nullptr));
        window.controller = controller.get();
        controller->start();
        shape = makeSubdividedGrid(displayFaces);
        controller->objectManager->addShape(shape);
        controller->selectionManager->selectionMode = 2;
        shape->setSelected(true);
        controller->selectionManager->selectedObjects.append(shape);
        controller->applicationManager->inputBindings()->mouseBindings[0] = 9013; // left: Rotate View
        controller->resize(windowW, windowH);
        controller->applicationManager->refreshManagers();
    }
};

OrbitScene& orbitScene()
{
    static OrbitScene* scene = nullptr;
    return heldForCase(scene, [] { return new OrbitScene; });
}

// Argument: imperfect drawing (1 on, 0 off).
void BM_ControllerOrbitStep(benchmark::State& state)
{
    OrbitScene& s = orbitScene();
    if (!s.window.gl.ok) {
        state.SkipWithError("no display for a GL context");
        return;
    }
    SceneController& controller = *s.controller;
    SceneDisplayManager& display = *controller.displayManager;
    const int savedLimit = SceneDisplayManager::imperfectFaceDrawLimit;
    SceneDisplayManager::imperfectFaceDrawLimit = state.range(0) != 0 ? savedLimit : INT_MAX;

    int x = windowW / 2 - orbitSteps / 2, y = windowH / 2;
    controller.mousePress(x, y, 0, 0);
    if (display.navigationMode != 0) {
        state.SkipWithError("the press did not start a rotate drag");
        SceneDisplayManager::imperfectFaceDrawLimit = savedLimit;
        controller.mouseRelease(x, y);
        return;
    }
    Camera* camera = display.currentViewport()->camera;
    // A build whose display manager does not yet turn the view on a drag gets the turn
    // from here, so the step still costs what a turning step costs.
    Point3D eyeBefore = camera->eye;
    x++;
    controller.mouseDrag(x, y);
    const bool displayTurns = camera->eye.x != eyeBefore.x || camera->eye.z != eyeBefore.z;
    eyeBefore = camera->eye;
    const int framesBefore = s.window.frames;
    const double drawBefore = s.window.drawSeconds;
    for (auto _ : state) {
        x++;
        if (!displayTurns)
            display.rotateView(x, y);
        controller.mouseDrag(x, y);
    }
    const bool turned = camera->eye.x != eyeBefore.x || camera->eye.z != eyeBefore.z;
    state.counters["frames_per_step"] = double(s.window.frames - framesBefore) / double(state.iterations());
    state.counters["draw_ms_per_step"] = 1000.0 * (s.window.drawSeconds - drawBefore) / double(state.iterations());
    state.counters["imperfect"] = s.shape->drawImperfect ? 1.0 : 0.0;
    state.counters["turned_here"] = displayTurns ? 0.0 : 1.0;
    controller.mouseRelease(x, y);
    if (display.navigationMode != 5) {
        display.navigationMode = 5;
        display.endImperfectDrawing();
    }
    SceneDisplayManager::imperfectFaceDrawLimit = savedLimit;
    state.counters["faces"] = double(s.shape->displayLevelMesh()->faces.count);
    if (!turned)
        state.SkipWithError("the drag did not turn the view");
}

} // namespace

BENCHMARK(BM_ControllerOrbitStep)->Arg(0)->Arg(1)->Iterations(caseIterations(orbitSteps))->Unit(benchmark::kMillisecond);
