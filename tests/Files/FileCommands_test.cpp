// The File menu's commands run through the dispatcher on a small scene: the question
// before giving a modified scene up, open and save with the file name, the modified mark
// and the recent files, export, Load Into Scene, the recent entries, damaged and broken
// files, Revert To Autosaved, saves that fail, and Render External.
#include "Base/Face.h"
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Base/SafeFileWrite.h"
#include "Base/SpareMemory.h"
#include "Files/SceneFileDispatch.h"
#include "Managers/UndoManager.h"
#include "Tools/ShapeAdjuster.h"
#include "support/DispatchScene.h"
#include "support/DispatchTestHelpers.h"
#include "support/MeshFixtures.h"
#include "support/TextSceneFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <set>
#include <string>

namespace {

class FileCommands : public ::testing::Test {
protected:
    DispatchScene scene;
    TemporaryFolder folder;
    // A cube on its own, as a text scene and as a binary scene.
    std::string cubeText, cubeBinary;

    void SetUp() override
    {
        scene.application.buildPreferences();
        scene.application.userFolder = GrowString((folder.path + "/user/").c_str());
        scene.addCube();
        cubeText = folder.file("cube.tna");
        cubeBinary = folder.file("cube.tnb");
        ASSERT_TRUE(saveSceneFile(cubeText.c_str(), scene.record, false));
        ASSERT_TRUE(saveSceneFile(cubeBinary.c_str(), scene.record, false));
        scene.reset();
    }
    void TearDown() override
    {
        SafeFileWrite::systemCalls = SafeFileWrite::posixCalls;
        freePreferenceTree(scene.application);
    }

    void run(int commandId) { scene.commands.commandDispatch(commandId, "", 0, 0, 0); }
    void answerFile(const std::string& path) { scene.window.fileAnswers.push_back(path); }
    bool modified() { return scene.commands.isModified(); }
    std::string currentFile() { return scene.application.currentFileName.cStr(); }
    int objectCount() { return scene.objects.objects.count; }
    std::vector<std::string> recent()
    {
        std::vector<std::string> list;
        for (const GrowString& path : scene.application.recentFiles)
            list.push_back(path.cStr());
        return list;
    }
    bool logHas(const std::string& prefix)
    {
        for (const std::string& entry : scene.window.log)
            if (entry.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    }
    // A modified scene holding one cube.
    void modifiedCube()
    {
        run(108);
        ASSERT_EQ(objectCount(), 1);
        ASSERT_TRUE(modified());
    }
    // Opens the cube file as the current file, unmodified.
    void openCube(const std::string& path)
    {
        ASSERT_TRUE(scene.application.openScene(GrowString(path.c_str()), true));
        ASSERT_EQ(checkSceneMeshes(scene), "");
    }
    std::set<std::string> filesIn(const std::string& path)
    {
        std::set<std::string> names;
        for (const QString& name : QDir(QString::fromStdString(path)).entryList(QDir::Files))
            names.insert(name.toStdString());
        return names;
    }
};

// ---- The question before a modified scene is given up

TEST_F(FileCommands, NewSceneAsksOnlyForAModifiedSceneAndHonoursTheAnswer)
{
    struct Case {
        const char* name;
        bool modify;
        int answer;       // 1 Yes, 0 No, 2 Cancel
        bool saveFails;   // the write of the current file fails, the fall-back dialog is cancelled
        bool cleared;     // the scene was given up
    };
    const Case cases[] = {
        {"unmodified", false, 2, false, true},
        {"Cancel", true, 2, false, false},
        {"No", true, 0, false, true},
        {"Yes, failing save", true, 1, true, false},
        // Last: it writes the second cube into the file.
        {"Yes", true, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.reset();
        openCube(cubeText);
        if (c.modify)
            run(108);
        scene.window.log.clear();
        scene.window.answer = c.answer;
        if (c.saveFails)
            SafeFileWrite::systemCalls.renameFile = [](const char*, const char*) {
                errno = EROFS;
                return -1;
            };
        run(95);
        SafeFileWrite::systemCalls = SafeFileWrite::posixCalls;
        EXPECT_EQ(logHas("message:Save current file?:ask"), c.modify);
        EXPECT_EQ(objectCount(), c.cleared ? 0 : 2);
        EXPECT_EQ(currentFile(), c.cleared ? "" : cubeText);
        EXPECT_EQ(modified(), !c.cleared);
        if (c.saveFails) {
            // The failure was told before the dialog came up, then the dialog was cancelled.
            EXPECT_TRUE(logHas("status:Could not save " + cubeText + ": "));
            EXPECT_TRUE(logHas("save:Save Scene:"));
        }
    }
    // Yes saved both cubes into the file.
    DispatchScene reread;
    ASSERT_FALSE(loadSceneFile(cubeText.c_str(), reread.record).failed());
    EXPECT_EQ(reread.objects.objects.count, 2);
}

// A closed large scene does not keep its memory: the face chunks it needed go back.
TEST_F(FileCommands, NewSceneGivesTheClosedScenesPoolMemoryBack)
{
    // Earlier tests' free faces first: the grid then outgrows those that are left.
    releaseSpareMemory();
    const int before = Face::facePool.blocksAllocated();
    const size_t perChunk = MemoryChunks::chunkBytes / sizeof(Face);
    const int side = int(std::ceil(std::sqrt(double(size_t(Face::facePool.freeCount()) + 3 * perChunk))));
    Shape* grid = new Shape;
    buildGrid(*grid, side, side);
    scene.objects.addShape(grid);
    const int withGrid = Face::facePool.blocksAllocated();
    ASSERT_GT(withGrid, before + 1) << "the grid needs chunks of its own";
    scene.window.answer = 0;
    run(95);
    EXPECT_EQ(objectCount(), 0);
    EXPECT_LE(Face::facePool.blocksAllocated(), before);
    Shape* again = new Shape;
    buildGrid(*again, 10, 10);
    scene.objects.addShape(again);
    EXPECT_EQ(checkSceneMeshes(scene), "");
}

// The manipulator's edit mode keeps the selection as it is while the frame is edited; giving
// the scene up ends it, and the selection then names nothing of the closed scene.
TEST_F(FileCommands, NewSceneInManipulatorEditModeLeavesNoSelectionOfTheClosedScene)
{
    scene.selectObject(scene.addCube());
    ASSERT_EQ(scene.selection.selectedVertices.count, 8);
    run(22);
    ASSERT_TRUE(ShapeAdjuster::editMode);
    scene.window.answer = 0;
    run(95);
    EXPECT_EQ(objectCount(), 0);
    EXPECT_FALSE(ShapeAdjuster::editMode);
    EXPECT_EQ(scene.selection.selectedVertices.count, 0);
    EXPECT_EQ(scene.selection.selectedObjects.count, 0);
    EXPECT_EQ(scene.selection.editableShapes.count, 0);
    // The next object is selected and handed to the frame as usual.
    scene.selectObject(scene.addCube());
    EXPECT_EQ(scene.selection.selectedVertices.count, 8);
    ShapeAdjuster::editMode = false;
}

// ---- Saving and opening

TEST_F(FileCommands, SaveWithoutANameAsksSuggestingSceneAndMakesTheFileCurrent)
{
    modifiedCube();
    const std::string path = folder.file("first.tnb");
    answerFile(path);
    run(97);
    EXPECT_TRUE(logHas("save:Save Scene:Scene"));
    EXPECT_EQ(currentFile(), path);
    EXPECT_FALSE(modified());
    EXPECT_EQ(scene.window.lastTitle, "first.tnb");
    EXPECT_EQ(lastStatusLine(scene.window), "File saved to " + path);
    EXPECT_EQ(recent(), std::vector<std::string>{path});

    // Save again writes in place, without a dialog.
    run(108);
    scene.window.log.clear();
    run(97);
    EXPECT_FALSE(logHas("save:"));
    EXPECT_FALSE(modified());
    DispatchScene reread;
    ASSERT_FALSE(loadSceneFile(path.c_str(), reread.record).failed());
    EXPECT_EQ(reread.objects.objects.count, 2);
}

TEST_F(FileCommands, ACancelledDialogChangesNothing)
{
    modifiedCube();
    for (int command : {96, 97, 98, 99, 303, 128}) {
        SCOPED_TRACE(command);
        scene.window.log.clear();
        run(command);
        EXPECT_TRUE(logHas("save:") || logHas("open:"));
        EXPECT_EQ(objectCount(), 1);
        EXPECT_TRUE(modified());
        EXPECT_EQ(currentFile(), "");
        EXPECT_TRUE(recent().empty());
    }
}

TEST_F(FileCommands, OpenMakesTheFileCurrentAndMovesItToTheFrontOfTheRecentFiles)
{
    std::vector<std::string> paths;
    for (const char* name : {"a.tna", "b.tna", "c.tna"}) {
        paths.push_back(folder.file(name));
        QFile::copy(QString::fromStdString(cubeText), QString::fromStdString(paths.back()));
        answerFile(paths.back());
        run(96);
    }
    EXPECT_EQ(recent(), (std::vector<std::string>{paths[2], paths[1], paths[0]}));
    // The third moves to the front, once.
    answerFile(paths[0]);
    run(96);
    EXPECT_EQ(recent(), (std::vector<std::string>{paths[0], paths[2], paths[1]}));
    EXPECT_EQ(currentFile(), paths[0]);
    EXPECT_EQ(lastStatusLine(scene.window), "File loaded successfully.");
    EXPECT_EQ(objectCount(), 1);
    EXPECT_FALSE(modified());
    // Saved as the second: it moves to the front as well.
    scene.application.saveSceneAs(GrowString(paths[2].c_str()), true, true, false, false, GrowString("Scene"));
    EXPECT_EQ(recent(), (std::vector<std::string>{paths[2], paths[0], paths[1]}));
}

TEST_F(FileCommands, SevenOpensStoreTheFiveNewestAndTheyComeBack)
{
    for (int i = 0; i < 7; i++) {
        const std::string path = folder.file(("scene" + std::to_string(i) + ".tna").c_str());
        QFile::copy(QString::fromStdString(cubeText), QString::fromStdString(path));
        ASSERT_TRUE(scene.application.openScene(GrowString(path.c_str()), true));
    }
    scene.application.storePreferences();
    PrefGroup* group = scene.application.getPrefGroup(100010);
    ASSERT_EQ(group->itemCount(), 5);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(std::string(group->item(i)->name().cStr()), "RecentFile " + std::to_string(i));
        EXPECT_EQ(std::string(group->item(i)->stringValue().cStr()),
                  folder.file(("scene" + std::to_string(6 - i) + ".tna").c_str()));
    }
    scene.application.recentFiles.clear();
    scene.application.loadPreferences();
    ASSERT_EQ(recent().size(), 5u);
    EXPECT_EQ(recent()[0], folder.file("scene6.tna"));
    EXPECT_EQ(recent()[4], folder.file("scene2.tna"));
}

TEST_F(FileCommands, RecentEntriesOpenTheirFileAndAnIndexPastTheListDoesNothing)
{
    openCube(cubeText);
    openCube(cubeBinary);
    scene.window.log.clear();
    run(100011);
    EXPECT_EQ(currentFile(), cubeText);
    EXPECT_EQ(recent(), (std::vector<std::string>{cubeText, cubeBinary}));
    EXPECT_FALSE(logHas("message:"));
    scene.window.log.clear();
    for (int command : {100012, 100014}) {
        run(command);
        EXPECT_EQ(currentFile(), cubeText);
        EXPECT_FALSE(logHas("status:Loading"));
    }
}

// ---- Exports keep the scene's own file

TEST_F(FileCommands, ExportAndSaveSelectedKeepTheNameAndTheModifiedState)
{
    openCube(cubeText);
    run(108);
    const std::string exported = folder.file("exported.obj");
    answerFile(exported);
    run(303);
    EXPECT_TRUE(logHas("save:Export Scene:"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(exported)));
    EXPECT_EQ(currentFile(), cubeText);
    EXPECT_TRUE(modified());
    EXPECT_EQ(recent(), std::vector<std::string>{cubeText});

    // Nothing selected: refused with the reason.
    scene.selection.deselectAll();
    run(101);
    EXPECT_EQ(lastStatusLine(scene.window), "At least one object must be selected to save selection.");
    scene.selectObject(scene.objects.objects[1]);
    const std::string selected = folder.file("selected.tna");
    answerFile(selected);
    run(101);
    EXPECT_EQ(currentFile(), cubeText);
    EXPECT_TRUE(modified());
    EXPECT_EQ(recent(), (std::vector<std::string>{selected, cubeText}));
    DispatchScene reread;
    ASSERT_FALSE(loadSceneFile(selected.c_str(), reread.record).failed());
    EXPECT_EQ(reread.objects.objects.count, 1);
}

TEST_F(FileCommands, WhatAReaderPutRightOrKeptShowsAfterTheSuccess)
{
    // Two solids: the reader says it read both.
    const std::string facet = "facet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet\n";
    const std::string path = folder.file("parts.stl");
    writeFileBytes(path, "solid a\n" + facet + "endsolid a\nsolid b\n" + facet + "endsolid b\n");
    const std::string note = "The file holds 2 solids; all 2 were read into one shape";
    ASSERT_TRUE(scene.application.openScene(GrowString(path.c_str()), true));
    EXPECT_EQ(lastStatusLine(scene.window), "File loaded successfully. " + note);
    EXPECT_EQ(currentFile(), path);
    answerFile(path);
    run(99);
    EXPECT_EQ(lastStatusLine(scene.window), "File loaded successfully. " + note);
    EXPECT_EQ(objectCount(), 2);
}

// Save Scene As offers a named scene under its own name and type, not as "Scene"; an
// untitled one still as "Scene". Export Scene... offers the type last exported.
TEST_F(FileCommands, SaveAsProposesTheScenesNameAndExportTheTypeLastExported)
{
    openCube(cubeText);
    answerFile("");
    run(98);
    EXPECT_TRUE(logHas("save:Save Scene:" + cubeText)) << scene.window.log.back();
    run(95);
    ASSERT_EQ(currentFile(), "");
    scene.window.log.clear();
    answerFile("");
    run(98);
    EXPECT_TRUE(logHas("save:Save Scene:Scene")) << scene.window.log.back();

    const std::string exported = folder.file("exported.stl");
    answerFile(exported);
    run(303);
    scene.window.log.clear();
    answerFile("");
    run(303);
    EXPECT_TRUE(logHas("save:Export Scene:" + exported)) << scene.window.log.back();
}

// ---- Load Into Scene

TEST_F(FileCommands, LoadIntoSceneAddsUndoablyMarksModifiedAndKeepsTheName)
{
    openCube(cubeText);
    answerFile(cubeBinary);
    run(99);
    EXPECT_EQ(objectCount(), 2);
    EXPECT_EQ(checkSceneMeshes(scene), "");
    EXPECT_EQ(currentFile(), cubeText);
    EXPECT_TRUE(modified());
    EXPECT_EQ(scene.window.lastTitle, "cube.tna*");
    EXPECT_EQ(recent(), std::vector<std::string>{cubeText});
    EXPECT_EQ(lastStatusLine(scene.window), "File loaded successfully");
    // Save Scene writes the merged scene to the current file.
    run(97);
    DispatchScene reread;
    ASSERT_FALSE(loadSceneFile(cubeText.c_str(), reread.record).failed());
    EXPECT_EQ(reread.objects.objects.count, 2);
    // Undo takes the loaded cube out again.
    answerFile(cubeBinary);
    run(99);
    EXPECT_EQ(objectCount(), 3);
    run(68);
    EXPECT_EQ(objectCount(), 2);
    EXPECT_EQ(checkSceneMeshes(scene), "");

    // A file that is not a scene adds nothing and says why.
    const std::string broken = folder.file("broken.tnb");
    writeFileBytes(broken, "not a scene at all");
    answerFile(broken);
    run(99);
    EXPECT_EQ(objectCount(), 2);
    EXPECT_EQ(lastStatusLine(scene.window).rfind("Could not load " + broken + ": ", 0), 0u)
        << lastStatusLine(scene.window);
}

// ---- Damaged and broken files

TEST_F(FileCommands, ABrokenFileKeepsTheSceneTheNameAndTheRecentFiles)
{
    openCube(cubeText);
    run(108);
    const std::string broken = folder.file("broken.tna");
    writeFileBytes(broken, std::string("\x01\x02\x03 this is not a scene", 24));
    scene.window.answer = 0; // No: do not save
    answerFile(broken);
    run(96);
    EXPECT_EQ(objectCount(), 2);
    EXPECT_EQ(checkSceneMeshes(scene), "");
    EXPECT_EQ(currentFile(), cubeText);
    EXPECT_TRUE(modified());
    EXPECT_EQ(recent(), std::vector<std::string>{cubeText});
    EXPECT_TRUE(logHas("message:Could not open " + broken + ": "));
}

TEST_F(FileCommands, ATruncatedFileOpensInPartUntitledAndModified)
{
    openCube(cubeText);
    const std::string whole = readFileBytes(cubeBinary);
    const std::string cut = folder.file("cut.tnb");
    writeFileBytes(cut, whole.substr(0, whole.size() * 3 / 4));
    answerFile(cut);
    run(96);
    EXPECT_EQ(checkSceneMeshes(scene), "");
    EXPECT_EQ(currentFile(), "");
    EXPECT_TRUE(modified());
    EXPECT_EQ(scene.window.lastTitle, "*");
    EXPECT_EQ(recent(), std::vector<std::string>{cubeText});
    EXPECT_TRUE(logHas("message:" + cut + " is damaged"));
    // A Save now asks for a name instead of writing over the damaged file.
    scene.window.log.clear();
    run(97);
    EXPECT_TRUE(logHas("save:Save Scene:"));
    EXPECT_EQ(readFileBytes(cut), whole.substr(0, whole.size() * 3 / 4));
}

TEST_F(FileCommands, RevertOpensTheNewestAutosaveUntitledAndModified)
{
    run(122);
    // The autosaves live in the user folder: the message names it, never the program's.
    const std::string autosaves = folder.path + "/user/Autosaves/";
    EXPECT_EQ(lastStatusLine(scene.window),
              "No autosaves found - check the Autosaves folder in your user folder (" + autosaves + ")");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder.path + "/user/Autosaves")));
    const std::string autosave = folder.path + "/user/Autosaves/save0.tnb";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(cubeBinary), QString::fromStdString(autosave)));
    run(122);
    EXPECT_EQ(objectCount(), 1);
    EXPECT_EQ(currentFile(), "");
    EXPECT_TRUE(modified());
    EXPECT_TRUE(recent().empty());
    EXPECT_EQ(lastStatusLine(scene.window),
              "More autosaves can be found in the Autosaves folder in your user folder (" + autosaves + ")");
    // Save asks for a name: nothing is written into the autosaves.
    const std::string bytes = readFileBytes(autosave);
    scene.window.log.clear();
    run(97);
    EXPECT_TRUE(logHas("save:Save Scene:"));
    EXPECT_EQ(readFileBytes(autosave), bytes);
}

// An autosave killed or failing at its last rename leaves save1.tnb and older but no
// save0.tnb: Revert opens the newest there is.
TEST_F(FileCommands, RevertFindsTheNewestAutosaveThereIs)
{
    const std::string autosaves = folder.path + "/user/Autosaves/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(autosaves)));
    scene.addCube();
    scene.addCube();
    ASSERT_TRUE(saveSceneFile((autosaves + "save3.tnb").c_str(), scene.record, false));
    scene.reset();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(cubeBinary), QString::fromStdString(autosaves + "save2.tnb")));
    run(122);
    EXPECT_EQ(objectCount(), 1) << "save2.tnb, not the older save3.tnb";
    EXPECT_EQ(currentFile(), "");
    EXPECT_TRUE(modified());
    EXPECT_EQ(lastStatusLine(scene.window),
              "More autosaves can be found in the Autosaves folder in your user folder (" + autosaves + ")");
}

// ---- Saves that fail

TEST_F(FileCommands, AFailedSaveLeavesTheOldFileAndTellsWhy)
{
    struct Case {
        const char* name;
        SafeFileSystemCalls calls;
    };
    SafeFileSystemCalls readOnly = SafeFileWrite::posixCalls;
    readOnly.renameFile = [](const char*, const char*) {
        errno = EROFS;
        return -1;
    };
    SafeFileSystemCalls fullDisk = SafeFileWrite::posixCalls;
    fullDisk.fsyncFile = [](int) {
        errno = ENOSPC;
        return -1;
    };
    for (const Case& c : {Case{"read-only folder", readOnly}, Case{"full disk", fullDisk}}) {
        SCOPED_TRACE(c.name);
        scene.reset();
        openCube(cubeText);
        run(108);
        const std::string before = readFileBytes(cubeText);
        const std::set<std::string> filesBefore = filesIn(folder.path);
        const std::string title = scene.window.lastTitle;
        SafeFileWrite::systemCalls = c.calls;
        // Save Scene: the reason, then the dialog, cancelled. Save Scene As to the same file.
        run(97);
        EXPECT_TRUE(logHas("status:Could not save " + cubeText + ": "));
        answerFile(cubeText);
        run(98);
        SafeFileWrite::systemCalls = SafeFileWrite::posixCalls;
        const std::string status = lastStatusLine(scene.window);
        EXPECT_EQ(status.rfind("Could not save " + cubeText + ": ", 0), 0u) << status;
        EXPECT_GT(status.size(), ("Could not save " + cubeText + ": ").size());
        EXPECT_EQ(readFileBytes(cubeText), before);
        EXPECT_EQ(filesIn(folder.path), filesBefore);
        EXPECT_EQ(scene.window.lastTitle, title);
        EXPECT_TRUE(modified());
        EXPECT_EQ(currentFile(), cubeText);
    }
}

// ---- Render External

TEST_F(FileCommands, RenderExternalSavesTheSceneAndRunsTheProgramOnIt)
{
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.path)));
    const std::string script = folder.file("render.sh");
    const std::string seen = folder.file("seen.txt");
    writeFileBytes(script, "#!/bin/sh\necho \"$1\" > " + seen + "\n");
    QFile::setPermissions(QString::fromStdString(script), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    OptionsValue* format = scene.application.getOption(191, "File Format");
    ASSERT_NE(format, nullptr);
    for (int i = 0; i < 20 && scene.application.getChoiceOptionText(191, "File Format") != GrowString("tnb"); i++)
        format->setChoiceIndex(i);
    ASSERT_STREQ(scene.application.getChoiceOptionText(191, "File Format").cStr(), "tnb");
    scene.application.getOption(191, "Render Command")->setString(GrowString(script.c_str()));
    openCube(cubeText);
    run(108);

    run(190);
    EXPECT_EQ(readFileBytes(seen), "RenderScene.tnb\n");
    DispatchScene reread;
    EXPECT_FALSE(loadSceneFile(folder.file("RenderScene.tnb").c_str(), reread.record).failed());
    EXPECT_EQ(reread.objects.objects.count, 2);
    EXPECT_EQ(currentFile(), cubeText);
    EXPECT_TRUE(modified());
    EXPECT_EQ(recent(), std::vector<std::string>{cubeText});

    // A failed save runs nothing and says so.
    QFile::remove(QString::fromStdString(seen));
    SafeFileWrite::systemCalls.renameFile = [](const char*, const char*) {
        errno = EROFS;
        return -1;
    };
    run(190);
    SafeFileWrite::systemCalls = SafeFileWrite::posixCalls;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(seen)));
    const std::string status = lastStatusLine(scene.window);
    EXPECT_EQ(status.rfind("Could not save RenderScene.tnb: ", 0), 0u) << status;
    EXPECT_NE(status.find("nothing was rendered"), std::string::npos) << status;
    QDir::setCurrent(working);
}

} // namespace
