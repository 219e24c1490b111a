#pragma once
// An EditCommandScene for the UV commands: grids with texture proxies in the scene, the
// selection made in UV space, the sources' corner coordinates taken and compared, the UV
// view shown for the upkeep, and every mesh (proxies too) checked after a command.

#include "Shapes/TextureProxy.h"

#include "support/EditCommandScene.h"

#include <string>
#include <tuple>
#include <vector>

struct UVCommandScene : EditCommandScene {
    // Every corner's (u, v, w) of a shape, face by face.
    using CornerUVs = std::vector<std::tuple<float, float, float>>;

    static CornerUVs cornerUVs(const Shape* shape)
    {
        CornerUVs out;
        for (const Face* face : shape->faces)
            for (const FaceCorner& c : face->corners)
                out.emplace_back(c.u, c.v, c.w);
        return out;
    }

    // A proxy of the source made by the creation mode, listed in the scene.
    TextureProxy* addLayout(Shape* source, int mode = ProxyPlanarRegions)
    {
        TextureProxy* proxy = new TextureProxy(source, mode, nullptr);
        GrowArray<Shape*> list;
        list.append(proxy);
        scene.objects.addShapes(list);
        return proxy;
    }

    // UV space, the proxy the only selected object, then the mode with the elements chosen
    // by pick selected.
    template <class Pick>
    void selectInUV(TextureProxy* proxy, int mode, Pick pick)
    {
        scene.objects.setSpace(1);
        scene.selection.setSelectionMode(4);
        scene.selection.deselectAll();
        proxy->setSelected(true);
        scene.selection.notifySelectionChanged(true);
        if (mode == 4)
            return;
        scene.selection.setSelectionMode(mode);
        pick();
        scene.selection.notifySelectionChanged(true);
    }
    void selectAllUVVertices(TextureProxy* proxy)
    {
        selectInUV(proxy, 0, [proxy] {
            for (Vertex* v : proxy->vertices)
                v->setSelected(true);
        });
    }

    // The current viewport shows the UV 2D view, so the upkeep runs after every command.
    void showUVView() { scene.display->setViewCamera(8); }

    // What the controller runs after the dispatcher: every manager's after-command hook, in
    // the controller's order (the display manager's before the command manager's).
    void afterCommand(int id = 0)
    {
        SceneManager* const order[] = {scene.display, &scene.commands, &scene.objects,
                                       &scene.selection, &scene.tools, &scene.application};
        for (SceneManager* manager : order)
            manager->commandExecuted(id, 0);
    }

    // The checker on every shape of the scene, proxies included.
    std::string checkAll() const
    {
        for (Shape* shape : scene.objects.allShapes) {
            if (shape->shapeKind() != 1 && shape->shapeKind() != 4)
                continue;
            const std::string fault = checkMeshInvariants(*shape);
            if (!fault.empty())
                return std::string(shape->name.cStr()) + ": " + fault;
        }
        return "";
    }

    // The scene's proxies of source.
    std::vector<TextureProxy*> proxiesOf(const Shape* source) const
    {
        std::vector<TextureProxy*> out;
        for (Shape* shape : scene.objects.textureProxies)
            if (static_cast<TextureProxy*>(shape)->source == source)
                out.push_back(static_cast<TextureProxy*>(shape));
        return out;
    }
};
