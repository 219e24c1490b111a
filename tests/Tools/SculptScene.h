#pragma once
// A scene for the sculpting tests: the six real managers with their 800 x 600 perspective
// view from (0, 0, 10), a grid centred on the origin in z = 0 facing the camera, and a
// picker that finds the displayed level's face under a pixel by projecting the faces
// through that view (what the colour-id buffer would show, without GL).

#include "Base/Face.h"
#include "Base/Vertex.h"
#include "Managers/SelectionPicker.h"
#include "Managers/UndoManager.h"
#include "Managers/Viewport.h"
#include "Shapes/Shape.h"
#include "Tools/DisplacementBrush.h"
#include "Tools/DisplacementTool.h"
#include "support/DispatchScene.h"
#include "support/SceneFixtures.h"

#include <cmath>

class FacePicker : public SelectionPicker {
public:
    Viewport* viewport = nullptr;
    GrowArray<Shape*> shapes;
    int picks = 0;

    int pickAt(int x, int y, Geometry** element, InnerShape** shape) override
    {
        picks++;
        for (Shape* s : shapes) {
            InnerShape* mesh = s->displayLevelMesh();
            for (Face* f : mesh->faces)
                if (!f->isHidden() && covers(f, float(x) + 0.5f, float(y) + 0.5f)) {
                    *element = f;
                    *shape = mesh;
                    return 1;
                }
        }
        return 0;
    }
    int pickNear(int x, int y, int, Geometry** element, InnerShape** shape, int) override
    {
        return pickAt(x, y, element, shape);
    }
    void pickElements(int, int, int, int, GrowArray<Geometry*>&, bool, bool) override {}
    bool pixelBounds(int* l, int* b, int* r, int* t) override
    {
        *l = 0;
        *b = 0;
        *r = 800;
        *t = 600;
        return true;
    }
    bool worldToScreen(const Point3D& p, Point3D* s) override
    {
        *s = viewport->worldToScreen(p);
        return true;
    }

private:
    // The projected polygon holds the point (even-odd rule).
    bool covers(const Face* f, float px, float py) const
    {
        bool in = false;
        const int n = f->corners.count;
        for (int i = 0, j = n - 1; i < n; j = i++) {
            const Point3D a = viewport->worldToScreen(*f->corners[i].vertex);
            const Point3D b = viewport->worldToScreen(*f->corners[j].vertex);
            if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
                in = !in;
        }
        return in;
    }
};

struct SculptScene {
    DispatchScene scene;
    FacePicker picker;
    SelectionPicker* savedPicker = nullptr;
    DisplacementTool* tool = nullptr;
    Shape* grid = nullptr;

    // A cols x rows grid of unit quads centred on the origin.
    explicit SculptScene(int cols = 6, int rows = 6, int level = 0)
    {
        grid = makeGridShape(cols, rows);
        for (Vertex* v : grid->vertices) {
            v->x -= 0.5f * float(cols);
            v->y -= 0.5f * float(rows);
        }
        grid->refresh(true, true, -1);
        if (level > 0)
            grid->setDisplayLevel(level);
        scene.objects.addShape(grid);
        tool = scene.tools.displacementTool;
        picker.viewport = view();
        picker.shapes.append(grid);
        savedPicker = scene.selection.picker;
        scene.selection.picker = &picker;
    }
    ~SculptScene()
    {
        scene.tools.toolStack.clear();
        tool->end();
        tool->deleteAllBrushes();
        scene.selection.picker = savedPicker;
    }

    Viewport* view() { return scene.display->currentViewport(); }
    InnerShape* mesh() { return grid->displayLevelMesh(); }
    bool toolOnStack() { return scene.tools.toolStack.contains(tool); }

    // The pixel showing a world point.
    void pixelOf(const Point3D& p, int& x, int& y)
    {
        const Point3D s = view()->worldToScreen(p);
        x = int(std::floor(s.x));
        y = int(std::floor(s.y));
    }
    // The displayed vertex nearest to p.
    Vertex* vertexAt(const Point3D& p)
    {
        Vertex* best = nullptr;
        float bestD = 1e30f;
        for (Vertex* v : mesh()->vertices) {
            const float d = Point3D(v->x, v->y, 0.0f).distanceTo(p);
            if (d < bestD) {
                bestD = d;
                best = v;
            }
        }
        return best;
    }
    // A brush of the operation and world radius, made the active one.
    DisplacementBrush* useBrush(int operation, float worldRadius, float strength = 0.5f)
    {
        auto* brush = new DisplacementBrush;
        brush->setOperation(operation);
        brush->setWorldRadius(worldRadius);
        brush->setStrength(strength);
        tool->setActiveBrush(brush);
        return brush;
    }
    int undoCount() { return scene.commands.editUndoManager()->undoStack.count; }
    void stroke(const Point3D& from, const Point3D& to, int steps, int button = 0, int modifier = 0)
    {
        int x, y;
        pixelOf(from, x, y);
        tool->mousePress(x, y, button, modifier, 0, view());
        for (int i = 1; i <= steps; i++) {
            const Point3D p = from + (to - from) * (float(i) / float(steps));
            pixelOf(p, x, y);
            tool->mouseDrag(x, y, view());
        }
        tool->mouseRelease(x, y, view());
    }
};
