// The file dialogs' type lists and labels, where each dialog starts, what it remembers per
// title, and that memory's trip through group 100111.
#include "Managers/SceneApplicationManager.h"

#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "Base/TarnApplicationWindow.h"
#include "Managers/SceneController.h"
#include "support/RecordingApplicationWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises the file dialogs without showing any. A test queues the answer the recording window
// will give, asks the application for a file name, and then reads from the window's log where the
// dialog was told to start. The answers also feed dialogFolders, the memory per title, so the
// order of the calls within a test matters: each start depends on the answers before it. The type
// lists and labels are static and are tested without the fixture.
class FileDialogs : public ::testing::Test {
protected:
    RecordingApplicationWindow window;
    GrowString folder{""};
    // Members are built in the order they are declared: the controller takes the addresses of
    // window and folder, and app refers into the controller, so these lines cannot be rearranged
    // freely.
    SceneController controller{&window, &folder};
    SceneApplicationManager& app = *controller.applicationManager;
    GrowArray<GrowString> types;

    // The answer is queued before the call because the dialog is answered while the call runs. An
    // empty answer plays the part of a cancel.
    GrowString ask(const char* title, const char* answer, const char* start = "")
    {
        window.fileAnswers.push_back(answer);
        return app.askOpenFileName(GrowString(title), types, GrowString(start));
    }
    GrowString askSave(const char* title, const char* answer, const char* start = "", const char* name = "")
    {
        window.fileAnswers.push_back(answer);
        return app.askSaveFileName(GrowString(title), types, GrowString(start), GrowString(name));
    }
    // An entry reads kind, title and start, joined by colons, as in "open:Open
    // Scene:/home/user/models/". The check for an empty log is needed because back() on an empty
    // vector is undefined.
    std::string lastDialog() const { return window.log.empty() ? "" : window.log.back(); }
};

// Takes the filler as a function pointer so that the four static lists share one conversion, and
// returns plain strings that gtest can compare and print.
std::vector<std::string> listed(void (*fill)(GrowArray<GrowString>&))
{
    GrowArray<GrowString> list;
    fill(list);
    std::vector<std::string> out;
    for (const GrowString& s : list)
        out.push_back(s.cStr());
    return out;
}

} // namespace

TEST(FileTypes, LabelsAndTheFourLists)
{
    // The look-up is exact and minds case, so "OBJ" and "fact" find nothing. "dae" has a label
    // although neither scene list below offers it.
    const char* const labels[][2] = {{"tnb", "Tarn File"}, {"tna", "Tarn Ascii File"}, {"obj", "Obj File"},
                                     {"dae", "Collada File"}, {"dxf", "Dxf File"},  {"3ds", "3ds File"},
                                     {"fac", "Fact File"},    {"rib", "Rib File"},  {"stl", "Stl File"},
                                     {"pov", "Pov File"},     {"OBJ", "Not Found"}, {"fact", "Not Found"},
                                     {"", "Not Found"}};
    for (const auto& l : labels)
        EXPECT_STREQ(SceneApplicationManager::fileTypeLabel(GrowString(l[0])).cStr(), l[1]) << l[0];

    // The lists are flat, an extension followed by its label, so a type takes two places. Saving
    // adds rib and pov, which cannot be opened.
    EXPECT_EQ(listed(SceneApplicationManager::sceneOpenFilters),
              (std::vector<std::string>{"tnb", "Tarn File", "tna", "Tarn Ascii File", "obj", "Obj File", "dxf",
                                        "Dxf File", "3ds", "3ds File", "fac", "Fact File", "stl", "Stl File"}));
    EXPECT_EQ(listed(SceneApplicationManager::sceneSaveFilters),
              (std::vector<std::string>{"tnb", "Tarn File", "tna", "Tarn Ascii File", "obj", "Obj File", "dxf",
                                        "Dxf File", "3ds", "3ds File", "fac", "Fact File", "rib", "Rib File", "stl",
                                        "Stl File", "pov", "Pov File"}));
    // Pictures have no label, but the empty string must stay to keep the pairs in step. Opening
    // accepts both jpg and jpeg, tif and tiff; saving offers one spelling of each and no tga.
    EXPECT_EQ(listed(SceneApplicationManager::imageOpenFilters),
              (std::vector<std::string>{"png", "", "jpg", "", "jpeg", "", "bmp", "", "tga", "", "gif", "", "tif", "",
                                        "tiff", ""}));
    EXPECT_EQ(listed(SceneApplicationManager::imageSaveFilters),
              (std::vector<std::string>{"png", "", "jpg", "", "bmp", "", "tif", "", "gif", ""}));

    // The filter texts the platform dialogs show.
    GrowArray<GrowString> scene;
    SceneApplicationManager::sceneOpenFilters(scene);
    // A blank follows each pattern, the last one included, hence the gap before the closing
    // bracket.
    EXPECT_STREQ(TarnApplicationWindow::openDialogFilter(scene).cStr(),
                 "All Files (*.tnb *.tna *.obj *.dxf *.3ds *.fac *.stl )");
}

TEST(FileTypes, RenderExternalOffersTheSaveTypes)
{
    RecordingApplicationWindow window;
    GrowString folder("");
    SceneController controller(&window, &folder);
    OptionsValue* format = controller.applicationManager->getOption(191, "File Format");
    ASSERT_NE(format, nullptr);
    const std::vector<std::string> save = listed(SceneApplicationManager::sceneSaveFilters);
    // The option holds extensions alone and the list holds pairs, so 9 choices stand against 18
    // strings. Asserting this first keeps the index 2 * i in the loop inside the list.
    ASSERT_EQ(format->choiceNames().count * 2, int(save.size()));
    for (int i = 0; i < format->choiceNames().count; i++)
        EXPECT_STREQ(format->choiceNames()[i].cStr(), save[size_t(2 * i)].c_str());
}

TEST_F(FileDialogs, OpenDialogsStartInTheFolderLastUsedWithTheirTitle)
{
    EXPECT_STREQ(ask("Open Scene", "/home/user/models/car.tnb").cStr(), "/home/user/models/car.tnb");
    EXPECT_EQ(lastDialog(), "open:Open Scene:");
    ASSERT_EQ(app.dialogFolders.count, 1);
    // The first answer under a new title in an open dialog keeps the folder alone, with its slash;
    // the file name is dropped.
    EXPECT_STREQ(app.dialogFolders[0].folder.cStr(), "/home/user/models/");

    EXPECT_STREQ(ask("Open Scene", "/home/user/other/boat.tnb").cStr(), "/home/user/other/boat.tnb");
    EXPECT_EQ(lastDialog(), "open:Open Scene:/home/user/models/");
    // From the second answer on, the whole path replaces the entry. A reader of dialogFolders must
    // therefore cope with both forms, a bare folder and a full path.
    EXPECT_STREQ(app.dialogFolders[0].folder.cStr(), "/home/user/other/boat.tnb");

    // Another title has a place of its own; a cancel forgets nothing.
    EXPECT_TRUE(ask("Load Keyboard Settings", "").isEmpty());
    EXPECT_EQ(lastDialog(), "open:Load Keyboard Settings:");
    EXPECT_EQ(app.dialogFolders.count, 1);
    EXPECT_TRUE(ask("Open Scene", "").isEmpty());
    // The stored path is /home/user/other/boat.tnb, yet the open dialog is given only its folder
    // part.
    EXPECT_EQ(lastDialog(), "open:Open Scene:/home/user/other/");
    EXPECT_STREQ(app.dialogFolders[0].folder.cStr(), "/home/user/other/boat.tnb");
}

TEST_F(FileDialogs, SaveDialogsStartAtTheLastPathOrTheSuggestedName)
{
    SceneApplicationManager::sceneSaveFilters(types);
    askSave("Save Scene", "/home/user/models/car.tnb");
    // The suggested name takes the place of the remembered file: the folder of car.tnb is kept and
    // "Scene" is put after it, still without an extension.
    askSave("Save Scene", "/home/user/models/Scene.tnb", "", "Scene");
    EXPECT_EQ(lastDialog(), "save:Save Scene:/home/user/models/Scene");
    // Which filter the platform dialog preselects for that start.
    EXPECT_STREQ(TarnApplicationWindow::saveDialogExtension(GrowString("/home/user/models/Scene")).cStr(), "tnb");
    EXPECT_STREQ(SceneApplicationManager::fileTypeLabel(GrowString("tnb")).cStr(), "Tarn File");
    // The extension is added even when the name already has a different one, so the chosen type
    // decides and not what was typed.
    EXPECT_STREQ(TarnApplicationWindow::withSaveExtension(GrowString("car.obj"), GrowString("tnb")).cStr(), "car.obj.tnb");

    // A given start folder never consults the memory, yet the answer is remembered.
    askSave("Save Scene", "/elsewhere/x.tnb", "/given/");
    EXPECT_EQ(lastDialog(), "save:Save Scene:/given/");
    EXPECT_STREQ(app.dialogFolders[0].folder.cStr(), "/elsewhere/x.tnb");
}

TEST_F(FileDialogs, RememberedPlacesRoundTripThroughTheirGroup)
{
    ask("Open Scene", "/a/b.tnb");
    // A save dialog keeps the full path from its very first answer, unlike the open dialog above,
    // which is why item 3 below holds a file and item 1 a folder.
    askSave("Save Scene", "/c/d.tna");
    app.storeDialogFolders();
    PrefGroup* group = app.getPrefGroup(100111);
    // Two remembered titles give four items, a title followed by its file, so the files sit at
    // places 1 and 3.
    ASSERT_EQ(group->itemCount(), 4);
    EXPECT_STREQ(group->item(0)->name().cStr(), "DirectoryTitle 0");
    EXPECT_STREQ(group->item(1)->name().cStr(), "DirectoryFile 0");
    EXPECT_STREQ(group->item(1)->stringValue().cStr(), "/a/");
    EXPECT_STREQ(group->item(3)->stringValue().cStr(), "/c/d.tna");
    // Emptied first, so what is found afterwards can only have come from the group.
    app.dialogFolders.clear();
    app.loadDialogFolders();
    ASSERT_EQ(app.dialogFolders.count, 2);
    EXPECT_STREQ(app.dialogFolders[1].title.cStr(), "Save Scene");
    EXPECT_STREQ(app.dialogFolders[1].folder.cStr(), "/c/d.tna");

    // A file item before any title has no pair to go to.
    group->deleteItems();
    group->addItem(new OptionsValue(GrowString("/x/"), GrowString("DirectoryFile 0"), OptionsValue::TypeString));
    // Both items carry the number 0 and still do not pair up: the order in the group decides, not
    // the number in the name.
    group->addItem(new OptionsValue(GrowString("T"), GrowString("DirectoryTitle 0"), OptionsValue::TypeString));
    // The memory still holds the two earlier entries here; a count of 1 afterwards shows that
    // loading replaces them and does not add to them.
    app.loadDialogFolders();
    ASSERT_EQ(app.dialogFolders.count, 1);
    EXPECT_STREQ(app.dialogFolders[0].title.cStr(), "T");
    EXPECT_TRUE(app.dialogFolders[0].folder.isEmpty());
}
