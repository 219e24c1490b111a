// The routing of every command id with every command type, against a listing written out by
// hand here, apart from the tables: the operation each id reaches, its two arguments and
// the steps around it (a selection step, an added-shapes step, the long-operation bracket,
// the redraw and scene-changed flags, the options group shown in Tool Properties, the
// window opened, the setting inverted). Ids without a route do nothing.
//
// The listing is checked twice: against the rows themselves, and by dispatching every id
// with every type on a scene of the real managers, with logging windows in the tool-window
// table, and reading what happened.
#include "Managers/CommandTables.h"

#include "Base/PrefGroup.h"
#include "Base/TarnDialog.h"
#include "Managers/ToolWindowTable.h"
#include "Managers/UndoManager.h"
#include "support/DispatchScene.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr unsigned S = MarkSelection;
constexpr unsigned A = MarkAddShapes;
constexpr unsigned L = MarkLong;
constexpr unsigned R = MarkRedraw;
constexpr unsigned C = MarkChanged;

struct Route {
    int id;
    std::string operation;
    int a = 0, b = 0;
    unsigned markers = 0;
    int props = 0;          // the group shown in an open Tool Properties window first
    std::string window;     // the tool window opened
    bool toggle = false;    // a setting inverted
    bool handlerOpens = false; // the window is opened by the handler, not by the row
};

using Listing = std::vector<Route>;

Route op(int id, const std::string& operation, int a = 0, int b = 0, unsigned markers = 0)
{
    return Route{id, operation, a, b, markers, 0, "", false};
}
Route props(int id, const std::string& operation, int group, int a = 0, int b = 0)
{
    return Route{id, operation, a, b, 0, group, "", false};
}
Route window(int id, const std::string& name, unsigned markers, const std::string& operation = "open")
{
    return Route{id, operation, 0, 0, markers, 0, name, false};
}
Route toggle(int id, unsigned markers, const std::string& operation = "toggle")
{
    return Route{id, operation, 0, 0, markers, 0, "", true};
}

// The UV, map, display and modelling-tool rows. Starting the surface tool or the topology
// brush, and clearing the strokes, redraw at once: the strokes are drawn in the view.
Listing uvDisplayAndToolListing()
{
    Listing l = {
        op(58, "generateNormalMap"), op(270, "generateDisplacementMap"), op(82, "setWireOverlay", 1),
        op(83, "setWireOverlay", 0), op(89, "setShowNormals", 1), op(90, "setShowNormals", 0),
        op(136, "setShowTextures", 1), op(137, "setShowTextures", 0), op(41, "appendPolygon"),
        op(44, "appendEdges"), op(71, "startEdgeTool"), op(72, "startPolygonTool"),
        op(239, "startTopologyBrush", 0, 0, R), op(275, "startSurfaceTool", 0, 0, R),
        op(100073, "clearStrokes", 0, 0, R), op(249, "unwrapUVs"),
        op(280, "arrangeUVsInBounds"), op(281, "scaleUVsToBounds"), op(282, "scaleUVsProportionally"),
        op(285, "moveAndSewUVs"), op(286, "mirrorUVs"), op(291, "rotateUVs", 1), op(292, "rotateUVs", 0),
        op(294, "rotateUVs"), op(295, "exportUVImage"),
        // Pins and seams: (toggle, value); nudges: (along V, positive).
        op(257, "pinUVVertices", 0, 1), op(266, "pinUVVertices", 1, 0), op(267, "pinUVVertices", 0, 0),
        op(268, "markUVSeams", 0, 1), op(258, "markUVSeams", 1, 1), op(269, "markUVSeams", 0, 0),
        op(287, "nudgeUVs", 0, 1), op(288, "nudgeUVs", 1, 1), op(289, "nudgeUVs", 0, 0),
        op(290, "nudgeUVs", 1, 0),
    };
    for (int id : {80, 81, 183, 219, 220})
        l.push_back(op(id, "setShadingMode"));
    return l;
}

// Types 0 and 1.
Listing mainListing()
{
    Listing l = {
        // Clipboard, deletion, history and application.
        op(1, "paste"), op(62, "duplicate"), op(10, "deleteSelection"), op(68, "undo"), op(69, "redo"),
        op(233, "undoSelection"), op(234, "redoSelection"), op(181, "repeat"),
        op(5, "nudgeSelection", 0, 1), op(6, "nudgeSelection", 0, -1), op(7, "nudgeSelection", -1, 0),
        op(8, "nudgeSelection", 1, 0), op(9, "closeMainWindow"), op(100008, "messageBox"),
        op(120, "openOnlineManual"), window(126, "contextHelp", 0), window(129, "tutorials", 0),
        op(9002, "showContextMenu"),
        // Files and settings. Load Into Scene records what it loaded as one step, so the
        // scene counts as modified afterwards.
        op(95, "newScene"), op(96, "openScene"), op(97, "saveScene"), op(98, "saveSceneAs", 0),
        op(303, "saveSceneAs", 1), op(99, "loadIntoScene", 0, 0, A), op(101, "saveSelection"),
        op(272, "saveIncremental"), op(122, "revertToAutosave"), op(128, "saveScreenshot"),
        op(190, "renderExternal"), op(237, "saveAllSettings"), op(238, "loadAllSettings"),
        op(100116, "clearFileHistory"),
        // Tool and option windows.
        window(86, "numericalEditor", R), window(87, "materialEditor", R), window(113, "generalSettings", R),
        window(114, "colorSettings", R), window(115, "buttonSettings", R), window(116, "keyboardSettings", R),
        window(117, "displaySettings", R), window(118, "sceneInfo", R), window(193, "objectProperties", R),
        window(217, "mouseSettings", R), window(252, "sceneEditor", R),
        window(251, "brushEditor", R, "toggleDisplacementTool"),
        Route{253, "reopenOptionsWindow", 253, 0, R, 0, "toolProperties", false, true},
        Route{254, "reopenOptionsWindow", 254, 0, R, 0, "createProperties", false, true},
        // Option changes.
        op(100051, "recreatePrimitive", 108, 100051), op(100060, "recreatePrimitive", 102, 100060),
        op(100061, "recreatePrimitive", 103, 100061), op(100062, "recreatePrimitive", 104, 100062),
        op(100063, "recreatePrimitive", 105, 100063), op(100064, "recreatePrimitive", 106, 100064),
        op(100065, "recreatePrimitive", 107, 100065), op(100066, "recreatePrimitive", 109, 100066),
        op(100067, "recreatePrimitive", 107, 100065), op(100053, "applyBevelAmount"),
        op(100054, "applyExtrudeAmount"), op(100055, "applyLocalMoveAmount"), op(100056, "applyInsetAmount"),
        op(100057, "applyLocalScaleAmount"), op(100058, "applyShellAmount"), op(100059, "applySlideAmount"),
        op(100052, "applySoftSelectionOptions"), op(100070, "applyColorSettings"),
        op(100071, "applyFieldOfView"), op(100072, "applyLightDefaults"), op(100074, "applyUnitSettings"),
        op(100110, "", 0, 0, R),
        // Object creation.
        op(102, "createCircle", 0, 0, A), op(103, "createCone", 0, 0, A), op(104, "createTorus", 0, 0, A),
        op(105, "createSphere", 0, 0, A), op(106, "createArc", 0, 0, A), op(107, "createGrid", 0, 0, A),
        op(108, "createCube", 0, 0, A), op(109, "createCylinder", 0, 0, A), op(110, "createLathe", 0, 0, A),
        op(111, "createExtrusion", 0, 0, A), op(112, "createPathExtrusion", 0, 0, A),
        op(2, "createArray", 0, 0, A), op(85, "deInstance", 0, 0, A), op(3, "createInstances"),
        op(192, "addLight"), op(182, "toggleInstanceMirror"), op(307, "remakeSubdividedLines"),
        // Modelling.
        op(46, "triangulate"), op(47, "subdivideObjects", 0, 0, L), op(50, "unsubdivideObjects"),
        op(88, "clearHigherSubdivision", 0, 0, L), op(100, "toggleCurrentSubdivision", 0, 0, L),
        op(48, "refineControlMesh"), props(59, "booleanOperation", 138, 0), props(60, "booleanOperation", 138, 1),
        props(61, "booleanOperation", 138, 2), op(63, "creaseEdges"), op(64, "uncreaseEdges"),
        props(67, "mirrorGeometry", 177), op(70, "combineSelectedObjects"), op(73, "merge"),
        op(75, "unifyNormals"), op(76, "reverseNormals"), op(143, "spinEdges"), op(178, "cutSelection"),
        op(45, "splitLoop"), props(187, "flattenSelection", 189), props(243, "smoothSelection", 244),
        op(223, "breakSelection"), op(231, "bridge"), op(245, "fillHole"),
        // Tools and manipulators.
        props(37, "extrude", 218), props(39, "startBevel", 140), props(66, "startShell", 142),
        props(205, "startLocalMove", 263), props(215, "startInset", 141), props(216, "startLocalScale", 264),
        props(242, "startSlide", 139, 0, 1), op(130, "startOrient"), op(100118, "startLocalRotate"),
        op(308, "startTestTool"),
        // The sculpting tool and the manipulators are drawn at once when they change.
        op(250, "toggleDisplacementTool", 0, 0, R), op(53, "selectManipulator", 0, 0, R),
        op(55, "selectManipulator", 1, 0, R), op(54, "selectManipulator", 2, 0, R),
        op(52, "selectManipulator", 3, 0, R), op(304, "selectManipulator", 4, 0, R),
        op(265, "selectManipulator", 5, 0, R), op(206, "setActiveHandle", 0), op(207, "setActiveHandle", 1),
        op(208, "setActiveHandle", 2), op(209, "setActiveHandle", 4), op(210, "setActiveHandle", 5),
        op(211, "setActiveHandle", 6), op(212, "setActiveHandle", 3), op(213, "grabFreeHandle"),
        op(77, "orientManipulator", 1), op(203, "orientManipulator", 2), op(79, "orientManipulator", 3),
        op(78, "orientSelectionToWorld"), op(198, "toggleAutoOrient", 1), op(200, "toggleAutoOrient", 3),
        op(199, "setAutoOrientMode", 2), op(201, "setAutoOrientMode", 4), op(202, "setAutoOrientMode", 0),
        op(65, "setObjectAxis"), op(232, "recenterObjectAxis"), op(121, "setAllowReposition"),
        toggle(123, R | C), op(22, "setEditMode", 0, 0, R), op(38, "snappingStyle", 0, 0, R),
        op(247, "snappingStyle", 1, 0, C | R), op(184, "snappingStyle", 2, 0, C | R),
        op(148, "snappingStyle", 3, 0, C | R),
        // Selection.
        op(32, "setSelectionMode", 0, 0, S), op(33, "setSelectionMode", 1, 0, S),
        op(34, "setSelectionMode", 2, 0, S), op(246, "setSelectionMode", 3, 0, S),
        op(35, "setSelectionMode", 4, 0, S), op(19, "convertSelection", 0, 0, S),
        op(18, "convertSelection", 1, 0, S), op(17, "convertSelection", 2, 0, S), op(14, "selectAll", 0, 0, S),
        op(188, "deselectAll", 0, 0, S), op(15, "deselectInactive", 0, 0, S), op(16, "invertSelection", 0, 0, S),
        op(20, "expandSelection", 0, 0, S), op(235, "growSelection", 0, 0, S),
        op(236, "shrinkSelection", 0, 0, S), op(56, "selectLoop", 0, 0, S), op(179, "selectRing", 0, 0, S),
        op(241, "selectPath", 0, 0, S), op(135, "selectAffectedGroups", 0, 0, S),
        op(162, "selectNextGroup", 0, 0, S), op(43, "selectSpecialGeometry"),
        op(297, "selectAllWithSameMaterial"), op(298, "selectAllCreasedEdges"), op(299, "selectAllUVSeams"),
        op(4, "groupSelection"), op(11, "hideSelection"), op(13, "hideUnselected"), op(12, "showAll"),
        op(84, "unselectedToWireframe"), op(301, "unselectedToGhost"), op(186, "setDragSelectionStyle", 0),
        op(185, "setDragSelectionStyle", 1), op(42, "setDragSelectionStyle", 2), op(40, "calculateSymmetry"),
        op(163, "restoreSymmetry"), op(259, "toggleSymmetry"), op(160, "toggleSoftSelection"),
        op(224, "softSelectionFalloffUp"), op(225, "softSelectionFalloffDown"),
        op(226, "softSelectionRadiusUp"), op(227, "softSelectionRadiusDown"),
        op(274, "assignSoftSelectionRadius"), op(9001, "tweak"), op(9006, "selectAtPoint", 1, 1, S),
        op(9005, "selectAtPoint", 2, 1, S), op(9004, "selectAtPoint", 3, 1, S),
        op(9003, "selectAtPoint", 4, 1, S), op(9010, "selectAtPoint", 1, 0, S),
        op(9009, "selectAtPoint", 2, 0, S), op(9008, "selectAtPoint", 3, 0, S),
        op(9007, "selectAtPoint", 4, 0, S),
        // UV mapping.
        op(248, "recreateUVs"), op(276, "recreateUVs"), op(277, "recreateUVs"), op(278, "recreateUVs"),
        op(279, "recreateUVs"), toggle(262, 0),
        // View and display.
        op(24, "setViewCamera", 0), op(25, "setViewCamera", 1), op(26, "setViewCamera", 2),
        op(27, "setViewCamera", 3), op(28, "setViewCamera", 4), op(29, "setViewCamera", 5),
        op(30, "setViewCamera", 7), op(31, "setViewCamera", 6), op(260, "setViewCamera", 8),
        op(261, "setViewCamera", 9), op(92, "setViewLayout", 0, 0), op(91, "setViewLayout", 1, 0),
        op(94, "setViewLayout", 2, 0), op(93, "setViewLayout", 3, 0), op(255, "setViewLayout", 4, 0),
        op(256, "setViewLayout", 5, 0), op(23, "cycleShading", 1), op(57, "cycleShading", -1),
        op(21, "toggleWalkthroughMode", 0, 0, R), op(127, "focusSelection"), op(180, "frameSelection"),
        op(228, "zoomViewIn"), op(229, "zoomViewOut"), op(9011, "beginNavigation", 0),
        op(9012, "beginNavigation", 1), op(9013, "beginNavigation", 2), op(9014, "enterViewManipulationMode"),
        toggle(131, R), toggle(149, R), toggle(302, R), toggle(195, R), toggle(36, R), toggle(196, R),
        op(51, "makeSceneLightsDefault"), op(144, "chooseReferenceImage"),
        op(145, "selectReferenceImage", 0, 0, S), op(146, "deleteReferenceImage", 0, 0, R),
        toggle(132, R, "layoutButtonPages"), op(133, "cycleButtonPage", -1), op(134, "cycleButtonPage", 1),
    };
    for (int id : {49,  74,  119, 124, 125, 138, 139, 140, 141, 142, 147, 161, 177, 189, 191, 194,
                   197, 204, 214, 218, 230, 244, 263, 264, 271, 273, 283, 284, 293, 296, 305})
        l.push_back(op(id, "openToolOptions", 0, 0, id == 214 ? R : 0));
    for (int id : {164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 240, 300, 100120})
        l.push_back(op(id, "openCreateOptions"));
    for (int i = 0; i < 5; i++)
        l.push_back(op(100010 + i, "openRecentFile", 0, i));
    for (int id = 151; id <= 159; id++)
        l.push_back(op(id, "selectButtonPage", id - 151));
    for (const Route& r : uvDisplayAndToolListing())
        l.push_back(r);
    return l;
}

Listing repeatStartListing() { return {op(105, "sendCommand", 166), op(108, "sendCommand", 164)}; }

Listing dragEndListing()
{
    Listing l;
    for (int id : {37, 39, 45, 66, 73, 130, 178, 205, 215, 216, 242, 250})
        l.push_back(op(id, "endActiveTools"));
    for (int id : {41, 44, 71, 72, 275})
        l.push_back(op(id, "enterPressed+endActiveTools"));
    l.push_back(op(47, "unsubdivideObjects"));
    l.push_back(op(50, "subdivideObjects"));
    l.push_back(op(100, "toggleCurrentSubdivision"));
    for (int id : {52, 53, 54, 55, 265, 304})
        l.push_back(op(id, "resetToDefaultManipulator"));
    for (int id : {92, 132, 149, 302})
        l.push_back(op(id, "sendCommand"));
    for (int id : {148, 184, 247})
        l.push_back(op(id, "snappingOff", 0, 0, C));
    for (int id = 206; id <= 213; id++)
        l.push_back(op(id, "mouseRelease"));
    return l;
}

Listing keyReleaseListing()
{
    Listing l;
    for (int id : {37, 39, 66, 130, 205, 215, 216, 242})
        l.push_back(op(id, "holdKeyReleased", 0, 0, R));
    l.push_back(op(45, "endActiveTools"));
    return l;
}

std::map<int, Route> byId(const Listing& listing)
{
    std::map<int, Route> out;
    for (const Route& r : listing) {
        EXPECT_TRUE(out.emplace(r.id, r).second) << "listed twice: " << r.id;
    }
    return out;
}

// Every id the routing test covers: the menu commands and past them, the mouse-only
// commands, the options and menu ids, and the first custom file.
std::vector<int> coveredIds()
{
    std::vector<int> ids;
    for (int id = 0; id <= 308; id++)
        ids.push_back(id);
    for (int id = 9000; id <= 9016; id++)
        ids.push_back(id);
    for (int id = 100000; id <= 100146; id++)
        ids.push_back(id);
    ids.push_back(200000);
    return ids;
}

void expectRow(const CommandRow* row, const Route& route)
{
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(commandOperation(*row), route.operation);
    EXPECT_EQ(row->a, route.a);
    EXPECT_EQ(row->b, route.b);
    EXPECT_EQ(row->markers, route.markers);
    EXPECT_EQ(row->propertiesGroup, route.props);
    EXPECT_EQ(row->window != nullptr, !route.window.empty() && !route.handlerOpens);
    EXPECT_EQ(row->toggledSetting != nullptr, route.toggle);
}

void expectTable(const CommandTable& table, const Listing& listing)
{
    const std::map<int, Route> listed = byId(listing);
    for (int id : coveredIds()) {
        SCOPED_TRACE(id);
        const CommandRow* row = table.find(id);
        auto it = listed.find(id);
        if (it != listed.end())
            expectRow(row, it->second);
        else
            EXPECT_EQ(row, nullptr) << "unlisted id with a row: " << commandOperation(*row);
    }
    // And no row outside the covered ranges.
    const std::vector<int> ids = coveredIds();
    const std::set<int> covered(ids.begin(), ids.end());
    for (int i = 0; i < table.count; i++)
        EXPECT_TRUE(covered.count(table.rows[i].id)) << table.rows[i].id;
}

TEST(CommandRouting, TheMainTableRoutesAsListed)
{
    expectTable(mainCommandTable(), mainListing());
}

TEST(CommandRouting, TheFirstAutoRepeatDragEndAndKeyReleaseTablesRouteAsListed)
{
    {
        SCOPED_TRACE("type 2");
        expectTable(repeatStartCommandTable(), repeatStartListing());
    }
    {
        SCOPED_TRACE("type 3");
        expectTable(dragEndCommandTable(), dragEndListing());
    }
    {
        SCOPED_TRACE("type 4");
        expectTable(keyReleaseCommandTable(), keyReleaseListing());
    }
}

// ---- The same, by dispatching

using Log = std::vector<std::string>;

class LoggingWindow : public TarnDialog {
public:
    LoggingWindow(const std::string& windowName, Log* sharedLog) : name(windowName), log(sharedLog) {}
    void open() override
    {
        opened = true;
        log->push_back("open:" + name);
    }
    bool isOpen() const override { return opened; }
    void fillFromGroup(PrefGroup* group) override { log->push_back("fill:" + name + ":" + std::to_string(group->groupId)); }

    std::string name;
    Log* log;
    bool opened = false;
};

class DispatchedRouting : public ::testing::Test {
protected:
    std::vector<std::unique_ptr<LoggingWindow>> windows;
    ToolWindowTable table;
    DispatchScene scene;

    void SetUp() override
    {
        const char* names[ToolWindowTable::windowCount] = {
            "toolProperties", "createProperties", "brushEditor", "materialEditor", "sceneEditor", "numericalEditor",
            "sceneInfo", "keyboardSettings", "buttonSettings", "mouseSettings", "colorSettings", "displaySettings",
            "generalSettings", "objectProperties", "contextHelp", "tutorials"};
        TarnDialog* made[ToolWindowTable::windowCount];
        for (int i = 0; i < ToolWindowTable::windowCount; i++) {
            windows.emplace_back(new LoggingWindow(names[i], &scene.window.log));
            made[i] = windows.back().get();
        }
        table = ToolWindowTable{made[0], made[1], made[2],  made[3],  made[4],  made[5],  made[6],  made[7],
                                made[8], made[9], made[10], made[11], made[12], made[13], made[14], made[15]};
        scene.application.setToolWindows(&table);
        UndoManager::maxUndoLevel = 50;
    }

    // A fresh scene with one selected cube, Tool Properties open, the flags down.
    void prepare()
    {
        scene.reset();
        UndoManager::maxUndoLevel = 50;
        scene.selectObject(scene.addCube());
        for (auto& w : windows)
            w->opened = false;
        windows[0]->opened = true;
        scene.commands.redrawRequested = false;
        scene.commands.sceneWasChanged = false;
        scene.window.log.clear();
    }

    bool logged(const std::string& entry) const
    {
        for (const std::string& e : scene.window.log)
            if (e == entry)
                return true;
        return false;
    }
};

// Ids whose operation leaves the process or the test's folders (an external program, the
// window closing for good) are left to the tests of their own.
const std::set<int> notDispatchedHere = {9, 190};

TEST_F(DispatchedRouting, EveryIdWithEveryTypeDoesWhatItsRouteSays)
{
    const std::map<int, Route> perType[5] = {byId(mainListing()), byId(mainListing()), byId(repeatStartListing()),
                                             byId(dragEndListing()), byId(keyReleaseListing())};
    for (int id : coveredIds()) {
        if (notDispatchedHere.count(id))
            continue;
        for (int type = 0; type <= 4; type++) {
            SCOPED_TRACE(std::to_string(id) + " type " + std::to_string(type));
            prepare();
            const int selectionSteps = scene.commands.selectionHistory->undoStack.count;
            ASSERT_EQ(scene.commands.commandDispatch(id, "", type, 400, 300), 1);
            const int selectionDelta = scene.commands.selectionHistory->undoStack.count - selectionSteps;
            auto it = perType[type].find(id);
            if (it == perType[type].end()) {
                if (type <= 1 && (id == 0 || id >= 200000))
                    continue;
                // Id 0 copies and the custom files load their file, outside the tables
                // (their own tests cover them); everything else without a route does
                // nothing but the status line and the help of a remembered command.
                for (const std::string& e : scene.window.log)
                    EXPECT_TRUE(e.rfind("status:", 0) == 0 || e.rfind("help:", 0) == 0) << e;
                EXPECT_EQ(selectionDelta, 0);
                EXPECT_EQ(scene.commands.editHistory->undoStack.count, 0);
                EXPECT_FALSE(scene.commands.redrawRequested);
                EXPECT_FALSE(scene.commands.sceneWasChanged);
                continue;
            }
            const Route& route = it->second;
            if (route.markers & S) {
                EXPECT_EQ(selectionDelta, 1);
            }
            if (route.markers & R) {
                EXPECT_TRUE(scene.commands.redrawRequested);
            }
            if (route.markers & C) {
                EXPECT_TRUE(scene.commands.sceneWasChanged);
            }
            if (route.props != 0) {
                EXPECT_TRUE(logged("fill:toolProperties:" + std::to_string(route.props)));
            }
            if (!route.window.empty()) {
                EXPECT_TRUE(logged("open:" + route.window));
            }
            // A creation leaves exactly one step, whatever the handler recorded inside it.
            if ((route.markers & A) && id >= 102 && id <= 109) {
                EXPECT_EQ(scene.commands.editHistory->undoStack.count, 1);
            }
        }
    }
}

} // namespace
