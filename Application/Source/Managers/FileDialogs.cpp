// The file dialogs every file choice goes through, the lists of file types they offer,
// and the memory of the last place each dialog title was used, kept in group 100111 as
// pairs of "DirectoryTitle n" and "DirectoryFile n" items.
#include "Base/FormatString.h"
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Base/TarnApplicationWindow.h"
#include "Managers/SceneApplicationManager.h"

#include <initializer_list>

namespace {

constexpr int dialogFolderGroup = 100111;

// The first row with a matching extension gives the label. An extension offered in a scene list
// needs a row here, or its label reads "Not Found".
const struct {
    const char* extension;
    const char* label;
} sceneFileTypes[] = {{"tnb", "Tarn File"}, {"tna", "Tarn Ascii File"}, {"obj", "Obj File"},
                      {"dae", "Collada File"}, {"dxf", "Dxf File"},     {"3ds", "3ds File"},
                      {"fac", "Fact File"},    {"rib", "Rib File"},     {"stl", "Stl File"},
                      {"pov", "Pov File"}};

// The list is flat, extension then label, and is added to without being cleared: "obj" adds "obj"
// and "Obj File".
void appendScenePairs(GrowArray<GrowString>& list, std::initializer_list<const char*> extensions)
{
    for (const char* extension : extensions) {
        list.append(GrowString(extension));
        list.append(SceneApplicationManager::fileTypeLabel(GrowString(extension)));
    }
}

void appendImagePairs(GrowArray<GrowString>& list, std::initializer_list<const char*> extensions)
{
    for (const char* extension : extensions) {
        list.append(GrowString(extension));
        // The empty label keeps the two-entry stride of the scene lists.
        list.append(GrowString(""));
    }
}

// The chosen path becomes the remembered one of every pair of that title, or a new pair
// holding remembered (the folder for an open dialog, the path for a save dialog).
void remember(GrowArray<DialogFolder>& folders, const GrowString& title, const GrowString& chosen, const GrowString& remembered)
{
    bool found = false;
    // No break on a match: titles read from the preferences are not checked for duplicates, so
    // each pair of this title is brought up to date.
    for (DialogFolder& pair : folders) {
        if (pair.title == title) {
            pair.folder = chosen;
            found = true;
        }
    }
    if (!found) {
        DialogFolder pair;
        pair.title = title;
        pair.folder = remembered;
        folders.append(pair);
    }
}

// The result points into the array, so use it before anything is appended; remember() may do that.
const DialogFolder* rememberedFor(const GrowArray<DialogFolder>& folders, const GrowString& title)
{
    for (const DialogFolder& pair : folders)
        if (pair.title == title)
            return &pair;
    return nullptr;
}

} // namespace

GrowString SceneApplicationManager::fileTypeLabel(const GrowString& extension)
{
    for (const auto& type : sceneFileTypes)
        if (extension == GrowString(type.extension))
            return GrowString(type.label);
    return GrowString("Not Found");
}

void SceneApplicationManager::sceneOpenFilters(GrowArray<GrowString>& list)
{
    // "dae" is written by no command; "fact" files read, but "fac" is the listed name.
    appendScenePairs(list, {"tnb", "tna", "obj", "dxf", "3ds", "fac", "stl"});
}

void SceneApplicationManager::sceneSaveFilters(GrowArray<GrowString>& list)
{
    // "rib" and "pov" are offered for saving only.
    appendScenePairs(list, {"tnb", "tna", "obj", "dxf", "3ds", "fac", "rib", "stl", "pov"});
}

void SceneApplicationManager::imageOpenFilters(GrowArray<GrowString>& list)
{
    appendImagePairs(list, {"png", "jpg", "jpeg", "bmp", "tga", "gif", "tif", "tiff"});
}

void SceneApplicationManager::imageSaveFilters(GrowArray<GrowString>& list)
{
    appendImagePairs(list, {"png", "jpg", "bmp", "tif", "gif"});
}

GrowString SceneApplicationManager::askOpenFileName(const GrowString& title, const GrowArray<GrowString>& types,
                                                    const GrowString& startFolder)
{
    GrowString start = startFolder;
    // A folder given by the caller wins over the remembered one.
    if (start.isEmpty())
        if (const DialogFolder* pair = rememberedFor(dialogFolders, title))
            start = pair->folder.directoryPart();
    redrawRequested = true;
    // Without a window the result is empty, just like a cancelled dialog, and the memory stays as
    // it was.
    const GrowString chosen = applicationWindow ? applicationWindow->openFileDialog(title, start, types) : GrowString("");
    if (!chosen.isEmpty())
        remember(dialogFolders, title, chosen, chosen.directoryPart());
    return chosen;
}

GrowString SceneApplicationManager::askSaveFileName(const GrowString& title, const GrowArray<GrowString>& types,
                                                    const GrowString& startFolder, const GrowString& suggestedName)
{
    GrowString start = startFolder;
    if (start.isEmpty())
        if (const DialogFolder* pair = rememberedFor(dialogFolders, title))
            start = pair->folder;
    if (!suggestedName.isEmpty())
        start = start.directoryPart() + suggestedName;
    redrawRequested = true;
    const GrowString chosen = applicationWindow ? applicationWindow->saveFileDialog(title, start, types) : GrowString("");
    if (!chosen.isEmpty())
        remember(dialogFolders, title, chosen, chosen);
    return chosen;
}

void SceneApplicationManager::storeDialogFolders()
{
    PrefGroup* group = getPrefGroup(dialogFolderGroup);
    // Emptying the group first keeps old items from outliving a shorter list: with two pairs now
    // and three before, "DirectoryTitle 2" would otherwise remain.
    group->deleteItems();
    int i = 0;
    for (const DialogFolder& pair : dialogFolders) {
        // The title must go in before its file, since loadDialogFolders() gives a file to the last
        // title it has read. The first pair becomes "DirectoryTitle 0" and "DirectoryFile 0".
        group->addItem(new OptionsValue(pair.title, formatString("DirectoryTitle %i", i), OptionsValue::TypeString));
        group->addItem(new OptionsValue(pair.folder, formatString("DirectoryFile %i", i), OptionsValue::TypeString));
        i++;
    }
}

void SceneApplicationManager::loadDialogFolders()
{
    // Cleared before the search, so a missing group leaves no remembered folders.
    dialogFolders.clear();
    PrefGroup* group = nullptr;
    for (PrefGroup* g : preferenceGroups)
        if (g && g->groupId == dialogFolderGroup) {
            group = g;
            break;
        }
    if (!group)
        return;
    // Index of the pair whose title was read last; -1 until there is one, which makes a file item
    // ahead of any title be ignored.
    int current = -1;
    for (OptionsValue* item : group->items) {
        if (!item || item->valueType() != OptionsValue::TypeString)
            continue;
        // Only the word before the number counts: pairs are matched by item order, and the number
        // itself is not read.
        const GrowString key = item->name().firstWord();
        if (key == GrowString("DirectoryTitle")) {
            DialogFolder pair;
            pair.title = item->stringValue();
            pair.folder = GrowString("");
            // append() gives the new count, so the first pair yields 1 - 1 = 0. A title with no
            // file item after it keeps its empty folder.
            current = dialogFolders.append(pair) - 1;
        } else if (key == GrowString("DirectoryFile") && current >= 0) {
            dialogFolders[current].folder = item->stringValue();
        }
    }
}
