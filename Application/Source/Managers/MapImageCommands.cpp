// The commands that turn UV layouts into image files: Generate Normal Map, Generate
// Displacement Map and Export UVs To Image. Each asks for a file name, fills an image,
// writes it aside and renames it into place, and says in the status line what it wrote or
// why it could not.
#include "Managers/UVCommandSupport.h"

#include "Base/Face.h"
#include "Base/FormatString.h"
#include "Base/Image.h"
#include "Base/SafeFileWrite.h"
#include "Shapes/UVImageExport.h"

#include <cmath>

namespace {

// The settings come from files and option fields: they are brought into range before use.
constexpr int largestImageSide = 16384;
constexpr int mostRaySamples = 100000000;

int clampedSide(int side) { return side < 1 ? 1 : side > largestImageSide ? largestImageSide : side; }
int clampedSamples(int samples) { return samples < 1 ? 1 : samples > mostRaySamples ? mostRaySamples : samples; }
float sanitisedRayLength(float length) { return std::isfinite(length) && length > 0.0f ? length : 1.0f; }

// A colour component (0 to 1; a NaN reads 0) as a byte, truncated.
int colourByte(float component)
{
    if (!(component > 0.0f))
        return 0;
    if (component >= 1.0f)
        return 255;
    return int(component * 255.0f);
}

GrowString askImageFile(const EditContext& c, const char* title)
{
    if (!c.application)
        return GrowString("");
    GrowArray<GrowString> types;
    SceneApplicationManager::imageSaveFilters(types);
    return c.application->askSaveFileName(GrowString(title), types, GrowString(""), GrowString(""));
}

// Writes the image aside and renames it into place; the status line names the file, or
// says why it was not written (the target is then left as it was).
void saveAndReport(const EditContext& c, const Image& image, const GrowString& path, const char* what)
{
    GrowString reason;
    const bool saved =
        image.hasData() && writeFileSafely(
                               path,
                               [&](const GrowString& temporary, GrowString* why) {
                                   // The temporary name keeps the extension, which picks the format.
                                   if (image.save(temporary))
                                       return true;
                                   if (why) {
                                       const GrowString error = Image::lastFileError();
                                       *why = error.isEmpty() ? GrowString("the image could not be written in that format")
                                                              : error;
                                   }
                                   return false;
                               },
                               &reason);
    if (saved)
        c.say(formatString("Saved the %s to %s", what, path.cStr()).cStr());
    else
        c.say(formatString("Could not save the %s %s: %s", what, path.cStr(),
                           image.hasData() ? reason.cStr() : "there is not enough memory for an image that size")
                  .cStr());
}

// The steps both bakes share; bake fills the image and answers whether it could.
struct BakeRequest {
    const char* what;         // "normal map"
    const char* noObjects;    // refusal with nothing in the scene
    const char* noMapping;    // refusal when no object has a layout
    const char* dialogTitle;
    int width, height;
    bool castAgainstTarget;   // the subdivided target's own display mesh joins the sources
};

template <class Bake>
void bakeMap(SceneCommandManager& m, const BakeRequest& request, Bake bake)
{
    EditContext c(m);
    m.redrawRequested = true;
    if (!c.ready())
        return;
    GrowArray<Shape*> list = c.selection->selectedObjects;
    if (list.count == 0)
        list = c.objects->objects;
    if (list.count == 0) {
        c.say(request.noObjects);
        return;
    }
    // A shape with coordinates but no layout yet (no UV view was shown) gets one now.
    m.updateTextureProxies(true);
    bool mapped = false;
    for (Shape* proxy : c.objects->textureProxies) {
        Shape* source = static_cast<TextureProxy*>(proxy)->source;
        if (source && list.contains(source)) {
            mapped = true;
            break;
        }
    }
    if (!mapped) {
        c.say(request.noMapping);
        return;
    }
    Shape* target = list[list.count - 1];
    GrowArray<InnerShape*> sources;
    for (int i = 0; i + 1 < list.count; i++)
        sources.append(list[i]->displayLevelMesh());

    const GrowString path = askImageFile(c, request.dialogTitle);
    if (path.isEmpty())
        return;
    Image image(clampedSide(request.width), clampedSide(request.height), 1);
    if (!image.hasData()) {
        saveAndReport(c, image, path, request.what);
        return;
    }
    InnerShape* ownLevel = target->displayLevelMesh();
    if (request.castAgainstTarget && ownLevel && ownLevel != target)
        sources.append(ownLevel);
    if (!bake(target, image, sources)) {
        c.say(formatString("Could not generate the %s: there is no surface to cast rays against", request.what)
                  .cStr());
        return;
    }
    saveAndReport(c, image, path, request.what);
}

} // namespace

void SceneCommandManager::generateNormalMap()
{
    const BakeRequest request{"normal map",
                              "At least one object must be selected to generate a normal map",
                              "None of the selected shapes have UV mapping to generate the normal map.  First use "
                              "Recreate UVs from the UVs/Materials menu.",
                              "Save Normal Map As",
                              normalMapWidth,
                              normalMapHeight,
                              normalMapRaytrace};
    bakeMap(*this, request, [](Shape* target, Image& image, const GrowArray<InnerShape*>& sources) {
        if (!target->generateNormalMap(&image, sources, normalMapCoords == 1, clampedSamples(normalMapSamples),
                                       sanitisedRayLength(normalMapRayLength)))
            return false;
        // Black pixels lie outside the layout: inverting keeps them black.
        const bool invert[3] = {normalMapInvertRed, normalMapInvertGreen, normalMapInvertBlue};
        for (int channel = 0; channel < 3; channel++)
            if (invert[channel])
                image.invertChannel(channel, false);
        // The channel order as swaps from R, G, B: 1 RBG, 2 GRB, 3 GBR, 4 BRG, 5 BGR.
        static const int swaps[6][2][2] = {{{-1, -1}, {-1, -1}}, {{1, 2}, {-1, -1}}, {{0, 1}, {-1, -1}},
                                           {{0, 2}, {0, 1}},     {{0, 1}, {0, 2}},   {{0, 2}, {-1, -1}}};
        if (normalMapSwap >= 0 && normalMapSwap < 6)
            for (const auto& swap : swaps[normalMapSwap])
                if (swap[0] >= 0)
                    image.swapChannels(swap[0], swap[1]);
        return true;
    });
}

void SceneCommandManager::generateDisplacementMap()
{
    const BakeRequest request{"displacement map",
                              "At least one object must be selected to generate a displacement map",
                              "None of the selected shapes have UV mapping to generate the displacement map.  First "
                              "use Recreate UVs from the UVs/Materials menu.",
                              "Save Displacement Map As",
                              displacementMapWidth,
                              displacementMapHeight,
                              true};
    // The displacement map has no coordinate-space setting: always world space.
    bakeMap(*this, request, [](Shape* target, Image& image, const GrowArray<InnerShape*>& sources) {
        return target->generateDisplacementMap(&image, sources, false, clampedSamples(displacementMapSamples),
                                               sanitisedRayLength(displacementMapRayLength));
    });
}

void SceneCommandManager::exportUVImage()
{
    EditContext c(*this);
    if (!c.ready())
        return;
    // The layouts of shapes no UV view has shown yet are made now.
    updateTextureProxies(true);
    GrowArray<Face*> faces = c.selection->selectedUVFaces();
    if (faces.count == 0) {
        const GrowArray<Shape*> objects = c.selection->selectedUVObjects();
        if (objects.count == 0) {
            c.say("You must select at least one UV object or face to export UV maps.");
            return;
        }
        for (Shape* shape : objects)
            for (Face* face : shape->faces)
                faces.append(face);
    }
    const GrowString path = askImageFile(c, "Save UV Map");
    if (path.isEmpty())
        return;
    Image image(clampedSide(TextureProxy::imageExportWidth), clampedSide(TextureProxy::imageExportHeight), 1);
    if (image.hasData()) {
        const float* bg = TextureProxy::imageExportBG;
        const float* fg = TextureProxy::imageExportFG;
        image.fill(colourByte(bg[0]), colourByte(bg[1]), colourByte(bg[2]), 255);
        const unsigned char line[3] = {(unsigned char)colourByte(fg[0]), (unsigned char)colourByte(fg[1]),
                                       (unsigned char)colourByte(fg[2])};
        drawUVEdges(faces, &image, line);
    }
    saveAndReport(c, image, path, "UV map");
}
