// The MTL material files beside OBJ files: colours, shininess and a diffuse texture per
// material.
#include "Files/ObjFile.h"

#include "Base/Face.h"
#include "Base/FormatString.h"
#include "Base/Image.h"
#include "Base/ImageLoader.h"
#include "Base/Material.h"
#include "Base/OutsideFile.h"
#include "Files/ExchangeFileOut.h"
#include "Files/SceneFileDispatch.h"
#include "Files/SceneFileInput.h"
#include "Files/TextLines.h"

#include <cmath>
#include <memory>

GrowString objFolderOf(const GrowString& path)
{
    const GrowString unified = path.replaceAll("\\", "/");
    const int slash = unified.lastIndexOf('/');
    return slash < 0 ? GrowString("") : GrowString(unified.cStr(), slash + 1);
}

GrowString objMaterialName(const GrowString& name) { return name.replaceAll(" ", "_"); }

GrowString mtlFileNameFor(const GrowString& target)
{
    return (target.fileNamePart().withoutExtension() + ".mtl").replaceAll(" ", "_");
}

GrowString mtlTextureName(const GrowString& rest)
{
    GrowString text = rest;
    for (;;) {
        const GrowString option = text.firstWord();
        int words = 0;
        if (option == GrowString("-s") || option == GrowString("-o"))
            words = 4;
        else if (option == GrowString("-mm"))
            words = 3;
        else
            break;
        for (int i = 0; i < words; i++)
            text.takeFirstWord();
    }
    // Blanks inside the name stay; those around it go.
    const char* t = text.cStr();
    int from = 0, to = text.length();
    while (from < to && isLineBlank(t[from]))
        from++;
    while (to > from && isLineBlank(t[to - 1]))
        to--;
    return GrowString(t + from, to - from);
}

namespace {

// A value as a float; one beyond the float range is counted and read as 0, as the
// numbers that are not finite are.
float finiteFloat(double value, int& nonFinite)
{
    const float f = float(value);
    if (std::isfinite(f))
        return f;
    nonFinite++;
    return 0.0f;
}

// Red, green and blue; one value alone stands for all three (as some writers put "Ks 0").
bool readColour(LineWords& words, float* rgb, int& nonFinite)
{
    for (int i = 0; i < 3; i++) {
        const char* w;
        std::size_t n;
        double value = 0.0;
        if (!words.next(w, n)) {
            if (i != 1)
                return false;
            rgb[1] = rgb[2] = rgb[0];
            return true;
        }
        if (!parseFileDouble(w, n, value, &nonFinite))
            return false;
        rgb[i] = finiteFloat(value, nonFinite);
    }
    return true;
}

// The picture at path, decoded once per load.
const MtlLoadState::Texture& decodedTexture(const GrowString& path, MtlLoadState& state)
{
    const std::string key(path.cStr());
    auto found = state.textures.find(key);
    if (found != state.textures.end())
        return found->second;
    MtlLoadState::Texture& texture = state.textures[key];
    std::shared_ptr<Image> image = std::make_shared<Image>(path);
    if (image->hasData())
        texture.image = std::move(image);
    else
        texture.failure = Image::staticImageLoader ? Image::staticImageLoader->lastError() : GrowString("no image reader");
    return texture;
}

// The texture as named, then in the material file's folder. A name that gives a picture
// under neither leaves a note, once per name; a picture that cannot be shown (no OpenGL
// context) is no fault of the file.
void attachMtlTexture(Material* material, const GrowString& name, const GrowString& folder, MtlLoadState& state,
                      GrowString& notes)
{
    const MtlLoadState::Texture* first = &decodedTexture(name, state);
    const MtlLoadState::Texture* chosen = first;
    if (!first->image)
        chosen = &decodedTexture(folder + name, state);
    if (chosen->image) {
        material->setTextureImage(*chosen->image);
        return;
    }
    if (!state.failuresNoted.insert(std::string(name.cStr())).second)
        return;
    // The reason of the name that is there, if either is.
    const GrowString& why = outsidePathExists(name) && !outsidePathExists(folder + name) ? first->failure : chosen->failure;
    if (notes.length() > 0)
        notes += "; ";
    notes += formatString("the texture %s of material \"%s\" was not loaded (%s)", name.cStr(), material->name.cStr(),
                          why.length() > 0 ? why.cStr() : "no picture");
}

} // namespace

bool loadMtlFile(const GrowString& path, GrowArray<Material*>& list, GrowString* note, MtlLoadState* shared)
{
    MtlLoadState own;
    MtlLoadState& state = shared ? *shared : own;
    // A file read once in this load adds nothing the second time.
    if (!state.filesRead.insert(std::string(path.cStr())).second)
        return true;
    SceneInputFile file;
    GrowString reason;
    if (!openSceneFileForReading(path, maxSceneFileBytes, file, &reason)) {
        state.filesRead.erase(std::string(path.cStr()));
        if (note)
            *note = reason;
        return false;
    }
    const GrowString folder = objFolderOf(path);
    GrowString textureNotes;
    TextLines lines(file.stream());
    // Lines before the first material, or after one named for the scene's default
    // material, go to a scratch material: the scene's own default is not changed by a read.
    Material scratch;
    Material* current = &scratch;
    const char* text;
    std::size_t length;
    GrowString stopped;
    while (lines.next(text, length)) {
        LineWords words(text, length);
        const char* key;
        std::size_t keyLength;
        if (!words.next(key, keyLength) || key[0] == '#')
            continue;
        float rgb[3];
        if (wordEquals(key, keyLength, "newmtl")) {
            const char* name;
            std::size_t nameLength;
            words.rest(name, nameLength);
            const GrowString materialName(name, int(nameLength));
            if (materialName == GrowString("Default") || materialName == GrowString("Material0") ||
                materialName == GrowString("default")) {
                current = &scratch;
                continue;
            }
            if (state.materialsLeft <= 0) {
                // Past the cap the file's lines go to the scratch material.
                current = &scratch;
                if (!state.capNoted) {
                    state.capNoted = true;
                    if (textureNotes.length() > 0)
                        textureNotes += "; ";
                    textureNotes += formatString("only the first %i materials were made", maxObjMaterials);
                }
                continue;
            }
            state.materialsLeft--;
            Material* m = new Material();
            m->name = materialName;
            list.append(m);
            current = m;
        } else if (wordEquals(key, keyLength, "Ka") || wordEquals(key, keyLength, "Kd") ||
                   wordEquals(key, keyLength, "Ks")) {
            if (!readColour(words, rgb, state.nonFinite)) {
                stopped = formatString("line %li of %s holds a colour that is no number", lines.lineNumber(),
                                       path.fileNamePart().cStr());
                break;
            }
            if (key[1] == 'a')
                current->setAmbientRGBA(rgb[0], rgb[1], rgb[2], 1.0f);
            else if (key[1] == 'd')
                current->setDiffuseRGBA(rgb[0], rgb[1], rgb[2], 1.0f);
            else
                current->setSpecularRGBA(rgb[0], rgb[1], rgb[2], 1.0f);
        } else if (wordEquals(key, keyLength, "Ns")) {
            const char* w;
            std::size_t n;
            double value = 0.0;
            if (!words.next(w, n) || !parseFileDouble(w, n, value, &state.nonFinite)) {
                stopped = formatString("line %li of %s holds a shininess that is no number", lines.lineNumber(),
                                       path.fileNamePart().cStr());
                break;
            }
            current->setShininess(float(value < 0.0 ? 0.0 : value > 128.0 ? 128.0 : value));
        } else if (wordEquals(key, keyLength, "map_Kd")) {
            const char* rest;
            std::size_t restLength;
            words.rest(rest, restLength);
            const GrowString name = mtlTextureName(GrowString(rest, int(restLength)));
            if (current != &scratch && name.length() > 0)
                attachMtlTexture(current, name, folder, state, textureNotes);
        }
    }
    if (lines.tooLong())
        stopped = formatString("line %li of %s is too long", lines.lineNumber(), path.fileNamePart().cStr());
    if (note) {
        *note = "";
        if (stopped.length() > 0)
            *note = formatString("The material file stops early: %s", stopped.cStr());
        if (textureNotes.length() > 0)
            *note += formatString("%sIn %s, %s", note->length() > 0 ? "; " : "", path.fileNamePart().cStr(),
                                  textureNotes.cStr());
        // With a shared state the OBJ reader gives one count for both files.
        if (!shared && state.nonFinite > 0)
            *note += formatString("%s%s", note->length() > 0 ? "; " : "", nonFiniteNote(state.nonFinite).cStr());
    }
    return true;
}

bool saveMtlFile(const GrowString& path, const GrowString& folder, const GrowArray<Material*>& list,
                 GrowString* reason)
{
    if (list.count == 0)
        return false;
    ExchangeFileOut out;
    if (!out.open(path, reason))
        return false;
    auto colour = [&out](const char* key, const float* rgba) {
        out.text(key);
        for (int i = 0; i < 3; i++) {
            out.character(' ');
            out.general6(rgba[i]);
        }
        out.character('\n');
    };
    for (const Material* m : list) {
        out.text("newmtl ");
        out.text(objMaterialName(m->name));
        out.character('\n');
        colour("Ka", m->ambient);
        colour("Kd", m->diffuse);
        colour("Ks", m->specular);
        out.text("Ns ");
        out.general6(m->shininess);
        out.character('\n');
        if (m->textureFileName.length() > 0) {
            out.text("map_Kd ");
            out.text(folder.length() > 0 ? m->textureFileName.relativeTo(folder.cStr()) : m->textureFileName);
            out.character('\n');
        }
    }
    return out.close(reason);
}
