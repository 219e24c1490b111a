/*
 * Picks a format's writer or reader by the path's extension and runs the steps around it. A save
 * cleans the scene, finds the row and lets the writer fill a temporary file, which replaces the
 * target only on success. A load reads into a SceneAdditions held apart from the scene, commits it
 * unless the read failed, and then cleans up. Reading and committing can also be called
 * separately, through readSceneFile and commitSceneAdditions.
 */
#include "Files/SceneFileDispatch.h"

#include "Base/FormatString.h"
#include "Base/SafeFileWrite.h"
#include "Files/BinaryScene.h"
#include "Files/DxfFile.h"
#include "Files/ObjFile.h"
#include "Files/StlFile.h"
#include "Files/FactFormat.h"
#include "Files/TextScene.h"
#include "Files/ThreeDsFormat.h"
#include "Files/RenderExports.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneManager.h"
#include "Managers/TextureProxyUpkeep.h"

namespace {

GrowArray<SceneWriterRow> makeWriterTable()
{
    GrowArray<SceneWriterRow> rows;
    rows.append({"tna", saveTextScene});
    rows.append({"tnb", saveBinaryScene});
    // The plain writer is null here, so a caller must test companionWriter before it calls writer.
    rows.append({"obj", nullptr, saveObjFile});
    rows.append({"dxf", saveDxfFile});
    rows.append({"stl", saveStlFile});
    rows.append({"3ds", save3dsFile});
    rows.append({"fac", saveFactFile});
    rows.append({"fact", saveFactFile});
    rows.append({"pov", savePovFile});
    rows.append({"rib", saveRibFile});
    return rows;
}

GrowArray<SceneReaderRow> makeReaderTable()
{
    GrowArray<SceneReaderRow> rows;
    rows.append({"tna", loadTextScene});
    rows.append({"tnb", loadBinaryScene});
    rows.append({"obj", loadObjFile});
    rows.append({"dxf", loadDxfFile});
    rows.append({"stl", loadStlFile});
    rows.append({"3ds", load3dsFile});
    rows.append({"fac", loadFactFile});
    rows.append({"fact", loadFactFile});
    return rows;
}

template <class Row>
const Row* findRow(const GrowArray<Row>& rows, const GrowString& path)
{
    // A path without an extension matches no row. Otherwise the first match wins, whatever its
    // case: "Model.OBJ" finds "obj".
    const GrowString extension = path.extensionPart();
    if (extension.length() == 0)
        return nullptr;
    for (const Row& row : rows)
        if (extension.equalsIgnoreCase(row.extension))
            return &row;
    return nullptr;
}

void removeDegenerateFaces(SceneManagers& managers)
{
    if (managers.applicationManager)
        managers.applicationManager->removeDegenerateFaces();
}

// What a read hands over: its layouts were built from its shapes.
void commitRead(SceneAdditions& additions, SceneManagers& managers)
{
    // Must come before the commit, which empties additions.objects; afterwards there would be no
    // shapes left to adopt from.
    SceneCommandManager::adoptTextureProxies(additions.objects);
    additions.commit(managers);
}

} // namespace

const GrowArray<SceneWriterRow>& sceneWriterTable()
{
    // Built on first use and never changed afterwards, so the row pointers that findRow returns
    // stay valid for the rest of the run.
    static const GrowArray<SceneWriterRow> rows = makeWriterTable();
    return rows;
}

const GrowArray<SceneReaderRow>& sceneReaderTable()
{
    static const GrowArray<SceneReaderRow> rows = makeReaderTable();
    return rows;
}

const SceneWriterRow* findSceneWriter(const GrowString& path) { return findRow(sceneWriterTable(), path); }
const SceneReaderRow* findSceneReader(const GrowString& path) { return findRow(sceneReaderTable(), path); }

bool saveSceneFile(const char* path, SceneManagers& managers, bool selectedOnly, GrowString* reason)
{
    // Faces are removed before the layouts are refreshed, because a layout refers to faces by
    // pairs and would otherwise still name the removed ones. Both steps come before the writer is
    // looked up, so they run even when the extension is refused.
    removeDegenerateFaces(managers);
    // Without a UV view the layouts are left as they were after each command; no file
    // stores one whose face pairs name faces since recycled or reused.
    refreshTextureLayouts(managers);
    const GrowString target(path);
    const SceneWriterRow* row = findSceneWriter(target);
    if (!row) {
        if (reason)
            *reason = formatString("Tarn cannot save files of type \"%s\"", target.extensionPart().cStr());
        return false;
    }
    // A format with companion files drives the safe-write layer itself, so that its files are
    // committed or abandoned together. A writer that fails without giving a reason still gets a
    // general one.
    if (row->companionWriter) {
        SafeFileWrite write(target);
        if (!write.begin(reason))
            return false;
        GrowString why;
        if (!row->companionWriter(write, managers, selectedOnly, &why)) {
            if (reason)
                *reason = why.length() > 0 ? why : formatString("Could not write %s", target.cStr());
            write.abandon();
            return false;
        }
        return write.commit(reason);
    }
    return writeFileSafely(
        target,
        [&](const GrowString& temporary, GrowString* why) {
            return row->writer(temporary, managers, selectedOnly, why);
        },
        reason);
}

SceneReadResult readSceneFile(const char* path, SceneManagers& managers, SceneAdditions& additions)
{
    const GrowString source(path);
    const SceneReaderRow* row = findSceneReader(source);
    SceneReadResult result;
    if (row)
        result = row->reader(source, managers, additions);
    else
        result = SceneReadResult::failure(
            formatString("Tarn cannot read files of type \"%s\"", source.extensionPart().cStr()));
    // A reader may have added shapes before it failed; they are freed here, so the caller need not
    // tell an early failure from a late one.
    if (result.failed())
        additions.discard();
    return result;
}

void commitSceneAdditions(SceneAdditions& additions, SceneManagers& managers)
{
    commitRead(additions, managers);
    removeDegenerateFaces(managers);
    refreshTextureLayouts(managers);
}

SceneReadResult loadSceneFile(const char* path, SceneManagers& managers)
{
    SceneAdditions additions;
    SceneReadResult result = readSceneFile(path, managers, additions);
    // A partial read is committed too; only Failed is held back. The clean-up below stands outside
    // this test, which is why commitSceneAdditions is not called here.
    if (!result.failed())
        commitRead(additions, managers);
    // Whatever the outcome, also for an extension without a reader.
    removeDegenerateFaces(managers);
    refreshTextureLayouts(managers);
    return result;
}

GrowString sceneSaveFailureText(const GrowString& path, const GrowString& reason)
{
    // A writer may fail without saying why, so an empty reason is replaced and the text never ends
    // at the colon.
    return formatString("Could not save %s: %s", path.cStr(),
                        reason.isEmpty() ? "the file could not be written" : reason.cStr());
}
