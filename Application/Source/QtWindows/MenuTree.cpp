/*
 * Builds the menus from one static table of rows, so that changing a menu means changing data
 * rather than code. createMenus makes the menu objects and stores each at its MenuRef index;
 * fillMenus then walks the table, makes the entries and hangs sub-menus under their parents.
 * Popups are filled last because they reuse entry objects that the other menus made, found by
 * command id through menuActionWithId. MenuBindings carries pointers to the variables behind check
 * and radio entries, so it has to be collected before filling. contextPopup then picks the popup
 * for a space and a selection mode.
 */
#include "QtWindows/MenuTree.h"

#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneDisplayManager.h"
#include "Managers/SceneSelectionManager.h"
#include "Shapes/Light.h"
#include "Shapes/TextureProxy.h"
#include "Tools/SceneToolManager.h"
#include "Tools/ShapeAdjuster.h"
#include "QtWindows/qnCustomFilesMenu.h"
#include "QtWindows/qnCustomMenu.h"
#include "QtWindows/qnCustomMenuBar.h"
#include "QtWindows/qnMenuAction.h"

namespace {

// Menu ids in creation order.
const int menuIds[MenuCount] = {
    100124, 100125, 100126, 100127, 100128, 100129, 100130, 100131, 100132, 100133, // top menus
    100029, 100026, 100028, 100019, 100018, // popup copies
    100145,                                 // Custom Primitives
    100029, 100026, 100028, 100019, 100018, // top-menu copies
    100030, 100020, 100021, 100022, 100023, 100024, 100123, 100027, 100017, 100121, 100146,
    100135, 100136, 100137, 100138, 100139, 100140, 100141, 100142, 100143, // popups
};

// The runs every popup is made of: a head, its own rows, and the shared tail.
enum Section { ModelHeadRun = MenuCount, UVHeadRun, TailRun };

// A BeginRow puts nothing in a menu; it marks where a section starts, and the section runs until
// the next BeginRow or the end of the table.
enum RowKind { BeginRow, EntryRow, SeparatorRow, SubmenuRow };

// Negative because zero is taken: command id 0 is an ordinary entry of the Edit menu.
constexpr int noOption = -1;
// Menu refs count up from 0 as indices into allMenus, so -1 cannot be mistaken for a source menu.
constexpr int madeHere = -1; // the row makes new objects

// One table row. Entry rows name the entry's command; sub-menu rows name the sub-menu (a
// MenuRef). An entry row with `source` shows the entry object of that menu instead of
// making one; `optionSource` does the same for the options entry.
struct MenuRow {
    int kind;
    int target; // command id, MenuRef of a sub-menu, or the section a BeginRow opens
    int option = noOption;
    // Index into MenuBindings: values below FirstBoolBinding select from ints, the rest from
    // bools.
    int binding = NotBound;
    // Used with an int binding only: the number this row stands for.
    int value = 0;
    int source = madeHere;
    int optionSource = madeHere;
};

// The helpers rely on aggregate initialisation in field order, with the fields they leave out
// taking the defaults above. Reordering the fields of MenuRow would silently change what these
// lists mean.
constexpr MenuRow begin(int section) { return {BeginRow, section}; }
constexpr MenuRow entry(int comID, int option = noOption) { return {EntryRow, comID, option}; }
constexpr MenuRow check(int comID, int binding, int option = noOption)
{
    return {EntryRow, comID, option, binding};
}
// Rows of one radio group share a binding and differ in value. The value is independent of the
// row's place: in SelectionModeMenu the fourth row has value 4 and the fifth has value 3.
constexpr MenuRow radio(int comID, int binding, int value, int option = noOption)
{
    return {EntryRow, comID, option, binding, value};
}
constexpr MenuRow separator() { return {SeparatorRow, 0}; }
// With an optionSource the options entry is looked up instead of made. The UV popups use this for
// 284, which the UVsMenu section has already created for the same sub-menu.
constexpr MenuRow submenu(int ref, int option = noOption, int optionSource = madeHere)
{
    return {SubmenuRow, ref, option, NotBound, 0, madeHere, optionSource};
}
// The entry object of another menu.
constexpr MenuRow shown(int comID, int source) { return {EntryRow, comID, noOption, NotBound, 0, source}; }
// A new entry whose options entry is the one already made in optionSource.
constexpr MenuRow sharingOption(int comID, int option, int optionSource)
{
    // The source menu may be the one being filled: in NudgeUVsMenu the first row makes 293 and the
    // next five find it there. The row that makes the options entry therefore has to stay ahead of
    // the rows that share it.
    return {EntryRow, comID, option, NotBound, 0, madeHere, optionSource};
}

// Every menu's rows, in the order they are filled: top menus, sub-menus, popup runs and
// popups. Entries are made in this order.
const MenuRow menuRows[] = {
    begin(FileMenu),
    entry(95), entry(96, 197), entry(99), entry(122), separator(),
    entry(97, 197), entry(98), entry(303), entry(101), entry(272, 273), entry(128), entry(197), separator(),
    entry(9), separator(),

    begin(EditMenu),
    entry(68), entry(69), entry(181), entry(233), entry(234), separator(),
    entry(0), entry(1), entry(10),

    begin(CreateMenu),
    submenu(CustomPrimitivesMenu),
    entry(108, 164), entry(109, 165), entry(105, 166), entry(103, 167), entry(104, 168), entry(107, 176),
    entry(102, 174), entry(106, 175), separator(),
    entry(110, 169), entry(111, 170), entry(112, 171), separator(),
    entry(71, 172), entry(72, 173), entry(275, 300), entry(239, 240), separator(),
    entry(2), entry(62), entry(70), entry(3), entry(85),

    begin(ModifyMenu),
    submenu(AppendMenu), entry(39, 140), submenu(BooleanMenu, 138), entry(223), entry(231), entry(178, 49),
    entry(37, 218), entry(245), entry(187, 189), entry(215, 141), entry(205, 263), entry(216, 264),
    entry(73, 74), submenu(MirroringMenu), entry(130), entry(250, 251), entry(66, 142), entry(242, 139),
    entry(243, 244), entry(143), entry(45), entry(46), separator(),
    entry(75), entry(76),

    begin(SubdivisionMenu),
    entry(47), entry(50), entry(100), entry(88), entry(48), separator(),
    entry(63), entry(64),

    begin(SelectionMenu),
    entry(4), entry(135), entry(162), separator(),
    submenu(SelectionModeMenu), submenu(ConvertSelectionMenu), submenu(ManipulatorToolMenu, 147),
    submenu(SelectionStyleMenu), submenu(SnappingMenu), check(160, SoftSelectionBinding, 161), separator(),
    entry(14), entry(188), entry(15), entry(16), entry(20), entry(235), entry(236), separator(),
    entry(241), entry(56), entry(179), entry(43, 119), submenu(SelectByMenu), separator(),
    check(22, ManipulatorEditModeBinding), entry(232), entry(65), entry(78), submenu(OrientMenu),
    submenu(AutoOrientMenu),

    begin(UVsMenu),
    entry(87), separator(),
    submenu(RecreateUVsMenu, 284), entry(249), check(262, LiveUnwrappingBinding), separator(),
    entry(268), entry(269), entry(258), separator(),
    entry(257), entry(267), entry(266), separator(),
    entry(285), entry(286), submenu(NudgeUVsMenu), entry(294), separator(),
    entry(280), entry(281), entry(282), separator(),
    entry(295, 296), entry(58, 204), entry(270, 271),

    begin(DisplayMenu),
    entry(192, 194), check(195, SceneLightsBinding), check(36, LockSceneLightsBinding), entry(51), separator(),
    submenu(ObjectDisplayMenu), separator(),
    entry(180), entry(127), entry(11), entry(13), entry(12), entry(84), entry(301), separator(),
    submenu(ViewportLayoutMenu), submenu(CameraMenu), check(21, WalkthroughModeBinding), separator(),
    check(131, ShowGridsBinding), check(123, ShowManipulatorBinding), check(149, ShowViewportImagesBinding),
    check(196, ShowLightsBinding), check(302, ShowUVSeamsBinding), check(132, ShowButtonsBinding), entry(134),
    separator(),
    entry(144), entry(145), entry(146), separator(),
    entry(190, 191),

    begin(EditorsMenu),
    entry(252), entry(118), entry(193), separator(),
    entry(86), entry(87), entry(251), separator(),
    entry(113), entry(214), entry(117), entry(114), entry(115), entry(116), entry(217), separator(),
    entry(237), entry(238),

    begin(HelpMenu),
    entry(126), entry(129), entry(120), entry(100008),

    // Sub-menus; the five that have two copies list their rows once per copy.
    begin(AppendMenu), entry(41), entry(44),
    begin(AppendPopupCopy), entry(41), entry(44),
    begin(BooleanMenu), entry(59), entry(60), entry(61),
    begin(BooleanPopupCopy), entry(59), entry(60), entry(61),

    begin(MirroringMenu),
    entry(67, 177), entry(182, 124), separator(),
    entry(40, 230), entry(259), entry(163),

    begin(SelectionModeMenu),
    radio(32, SelectionModeBinding, 0), radio(33, SelectionModeBinding, 1), radio(34, SelectionModeBinding, 2),
    radio(35, SelectionModeBinding, 4), radio(246, SelectionModeBinding, 3),

    begin(ConvertSelectionMenu), entry(19), entry(18), entry(17),

    begin(ManipulatorToolMenu),
    radio(53, ManipulatorKindBinding, 0), radio(55, ManipulatorKindBinding, 1), radio(54, ManipulatorKindBinding, 2),
    radio(52, ManipulatorKindBinding, 3), radio(304, ManipulatorKindBinding, 4, 305),
    radio(265, ManipulatorKindBinding, 5),

    begin(SelectionStyleMenu),
    radio(185, DragSelectionStyleBinding, 1), radio(186, DragSelectionStyleBinding, 0, 125),
    radio(42, DragSelectionStyleBinding, 2),

    begin(SnappingMenu),
    radio(184, SnappingStyleBinding, 2), radio(148, SnappingStyleBinding, 3), radio(247, SnappingStyleBinding, 1),
    radio(38, SnappingStyleBinding, 0),

    begin(SelectByMenu), entry(297), entry(298), entry(299),

    begin(OrientMenu), entry(79), entry(203), entry(77),
    begin(OrientPopupCopy), entry(79), entry(203), entry(77),

    begin(AutoOrientMenu),
    radio(202, AutoOrientModeBinding, 0), radio(200, AutoOrientModeBinding, 3), radio(199, AutoOrientModeBinding, 2),
    radio(198, AutoOrientModeBinding, 1), radio(201, AutoOrientModeBinding, 4), separator(),
    check(121, AllowRepositionBinding),

    begin(RecreateUVsMenu),
    entry(248), entry(276), entry(277, 283), entry(278), entry(279),

    // One "Nudge UVs Options" object serves all six rows.
    begin(NudgeUVsMenu),
    entry(287, 293), sharingOption(289, 293, NudgeUVsMenu), sharingOption(288, 293, NudgeUVsMenu),
    sharingOption(290, 293, NudgeUVsMenu), sharingOption(291, 293, NudgeUVsMenu),
    sharingOption(292, 293, NudgeUVsMenu),

    begin(ObjectDisplayMenu),
    entry(80), entry(81), entry(219), entry(220), entry(183), separator(),
    entry(82), entry(83), separator(), entry(136), entry(137), separator(), entry(89), entry(90),
    begin(ObjectDisplayPopupCopy),
    entry(80), entry(81), entry(219), entry(220), entry(183), separator(),
    entry(82), entry(83), separator(), entry(136), entry(137), separator(), entry(89), entry(90),

    begin(ViewportLayoutMenu),
    radio(92, LayoutNumberBinding, 0), radio(93, LayoutNumberBinding, 3), radio(94, LayoutNumberBinding, 2),
    radio(255, LayoutNumberBinding, 4), radio(256, LayoutNumberBinding, 5), radio(91, LayoutNumberBinding, 1),

    begin(CameraMenu),
    entry(30), entry(31), entry(28), entry(26), entry(24), entry(25), entry(27), entry(29), entry(260), entry(261),
    begin(CameraPopupCopy),
    entry(30), entry(31), entry(28), entry(26), entry(24), entry(25), entry(27), entry(29), entry(260), entry(261),

    // Popup runs: the Create menu itself and shared sub-menus, then the popups' own rows.
    begin(ModelHeadRun),
    submenu(CreateMenu), submenu(SelectionModeMenu), shown(47, SubdivisionMenu), shown(50, SubdivisionMenu),
    separator(),
    begin(UVHeadRun),
    submenu(SelectionModeMenu), separator(),
    begin(TailRun),
    separator(), submenu(OrientPopupCopy), submenu(ObjectDisplayPopupCopy), submenu(CameraPopupCopy),

    begin(ObjectPopup),
    submenu(AppendPopupCopy), shown(39, ModifyMenu), shown(223, ModifyMenu), submenu(BooleanPopupCopy),
    shown(231, ModifyMenu), shown(178, ModifyMenu), shown(70, CreateMenu), shown(66, ModifyMenu),
    shown(243, ModifyMenu),

    begin(MultiPopup),

    begin(FacePopup),
    shown(39, ModifyMenu), shown(223, ModifyMenu), shown(231, ModifyMenu), shown(178, ModifyMenu),
    shown(37, ModifyMenu), shown(187, ModifyMenu), shown(215, ModifyMenu), shown(205, ModifyMenu),
    shown(216, ModifyMenu), shown(73, ModifyMenu), shown(130, ModifyMenu), shown(56, SelectionMenu),
    shown(241, SelectionMenu), shown(243, ModifyMenu), shown(45, ModifyMenu),

    begin(EdgePopup),
    shown(39, ModifyMenu), shown(223, ModifyMenu), shown(178, ModifyMenu), shown(37, ModifyMenu),
    shown(245, ModifyMenu), shown(187, ModifyMenu), shown(205, ModifyMenu), shown(73, ModifyMenu),
    shown(56, SelectionMenu), shown(179, SelectionMenu), shown(241, SelectionMenu), shown(242, ModifyMenu),
    shown(243, ModifyMenu), shown(143, ModifyMenu), shown(45, ModifyMenu),

    begin(VertexPopup),
    submenu(AppendPopupCopy), shown(39, ModifyMenu), shown(223, ModifyMenu), shown(178, ModifyMenu),
    shown(187, ModifyMenu), shown(205, ModifyMenu), shown(73, ModifyMenu), shown(241, SelectionMenu),
    shown(243, ModifyMenu),

    begin(UVObjectPopup),
    submenu(RecreateUVsMenu, 284, UVsMenu), shown(249, UVsMenu), shown(262, UVsMenu), separator(),
    submenu(NudgeUVsMenu), shown(280, UVsMenu), shown(281, UVsMenu), shown(282, UVsMenu),

    begin(UVFacePopup),
    submenu(RecreateUVsMenu, 284, UVsMenu), shown(249, UVsMenu), shown(262, UVsMenu), separator(),
    submenu(NudgeUVsMenu), shown(223, ModifyMenu), shown(243, ModifyMenu), separator(),
    shown(280, UVsMenu), shown(281, UVsMenu), shown(282, UVsMenu),

    begin(UVEdgePopup),
    shown(249, UVsMenu), shown(262, UVsMenu), separator(),
    submenu(NudgeUVsMenu), shown(223, ModifyMenu), shown(285, UVsMenu), shown(243, ModifyMenu), separator(),
    shown(258, UVsMenu),

    begin(UVVertexPopup),
    shown(249, UVsMenu), shown(262, UVsMenu), separator(),
    submenu(NudgeUVsMenu), shown(223, ModifyMenu), shown(73, ModifyMenu), shown(243, ModifyMenu), separator(),
    shown(280, UVsMenu), shown(281, UVsMenu), shown(282, UVsMenu), separator(),
    shown(266, UVsMenu),
};

// Each popup: its head run, then its own rows, then the tail run.
struct PopupRuns {
    int popup;
    int head;
};
// The popup's own section may be empty: MultiPopup gets 5 head rows, none of its own and 4 tail
// rows. Too many entries here will not compile, but too few leave zeroed ones, which would fill
// menu 0 a second time.
const PopupRuns popupRuns[MenuTree::popupCount] = {
    {ObjectPopup, ModelHeadRun}, {MultiPopup, ModelHeadRun},   {FacePopup, ModelHeadRun},
    {EdgePopup, ModelHeadRun},   {VertexPopup, ModelHeadRun},  {UVObjectPopup, UVHeadRun},
    {UVFacePopup, UVHeadRun},    {UVEdgePopup, UVHeadRun},     {UVVertexPopup, UVHeadRun},
};

// Popups by selection mode 0 vertex, 1 edge, 2 face, 3 multi, 4 object.
const int modelPopupOfMode[5] = {VertexPopup, EdgePopup, FacePopup, MultiPopup, ObjectPopup};
// Mode 3 has no UV popup of its own, so it shares MultiPopup and with it the model head run.
const int uvPopupOfMode[5] = {UVVertexPopup, UVEdgePopup, UVFacePopup, MultiPopup, UVObjectPopup};

// Makes a new entry for the row, tied to a variable if the row has a binding and that binding's
// pointer is set. With a null pointer the entry is still made, just without a variable, so a
// missing manager costs the check mark and not the command.
qnMenuAction* makeEntry(const MenuRow& row, QWidget* owner, const MenuBindings& bindings)
{
    if (row.binding != NotBound && row.binding < FirstBoolBinding && bindings.ints[row.binding])
        return new qnMenuAction(row.target, owner, bindings.ints[row.binding], row.value);
    // bools is indexed by the binding number itself, without subtracting FirstBoolBinding, just as
    // ofManagers fills it.
    if (row.binding >= FirstBoolBinding && bindings.bools[row.binding])
        return new qnMenuAction(row.target, owner, bindings.bools[row.binding]);
    return new qnMenuAction(row.target, owner);
}

// The range of rows that a section's BeginRow opens: [first, end).
void sectionRows(int section, int* first, int* end)
{
    const int rowCount = int(sizeof(menuRows) / sizeof(menuRows[0]));
    *first = *end = rowCount;
    // A section that is not in the table leaves both ends at rowCount, an empty range. If one were
    // opened twice, only the first would be found here, and fillMenus, which goes by BeginRow,
    // would fill the menu with those same rows twice.
    for (int i = 0; i < rowCount; i++)
        if (menuRows[i].kind == BeginRow && menuRows[i].target == section) {
            *first = i + 1;
            break;
        }
    *end = *first;
    // Two BeginRows in a row give first == end, so MultiPopup's section yields no rows.
    while (*end < rowCount && menuRows[*end].kind != BeginRow)
        ++*end;
}

} // namespace

// Finds the first entry with this command id in one menu, or returns null if the menu is null or
// has no such entry. The menu has to be given because ids repeat between menus: 87 is made
// separately in UVsMenu and in EditorsMenu.
qnMenuAction* menuActionWithId(const qnCustomMenu* menu, int comID)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actionList()) {
        // The list may hold actions of other classes, which have no command id; the cast turns
        // them into null and the test below skips them.
        qnMenuAction* command = qobject_cast<qnMenuAction*>(action);
        if (command && command->commandId == comID)
            return command;
    }
    return nullptr;
}

// Collects addresses, not values, so entries can follow the variables as they change. Several
// point into the manager objects, which must therefore outlive whatever uses the bindings. A null
// manager is allowed and just leaves its bindings unassigned.
MenuBindings MenuBindings::ofManagers(const SceneManagers& managers)
{
    MenuBindings b;
    if (SceneSelectionManager* selection = managers.selectionManager) {
        b.ints[SelectionModeBinding] = &selection->selectionMode;
        b.ints[DragSelectionStyleBinding] = &selection->dragSelectionStyle;
    }
    if (SceneToolManager* tools = managers.toolManager) {
        b.ints[ManipulatorKindBinding] = &tools->manipulatorKind;
        // The adjuster is a separate object that may be absent even when the tool manager exists.
        if (tools->shapeAdjuster)
            b.ints[AutoOrientModeBinding] = &tools->shapeAdjuster->autoOrientMode;
    }
    if (SceneDisplayManager* display = managers.displayManager)
        b.ints[LayoutNumberBinding] = &display->currentLayoutId;
    // Static members, here and in the block below, need no manager object and are bound in every
    // case.
    b.ints[SnappingStyleBinding] = &SceneToolManager::snappingStyle;
    // Soft selection's switch is the "Enabled" item of its options group (161).
    if (SceneApplicationManager* application = managers.applicationManager)
        b.bools[SoftSelectionBinding] = application->getBoolOptionPointer(161, "Enabled");
    b.bools[ManipulatorEditModeBinding] = &ShapeAdjuster::editMode;
    b.bools[LiveUnwrappingBinding] = &TextureProxy::liveUnwrapping;
    b.bools[SceneLightsBinding] = &SceneDisplayManager::useCustomLighting;
    b.bools[LockSceneLightsBinding] = &SceneDisplayManager::lockCustomLightsToCamera;
    b.bools[WalkthroughModeBinding] = &SceneDisplayManager::walkthroughMode;
    b.bools[ShowGridsBinding] = &SceneDisplayManager::showGrids;
    b.bools[ShowManipulatorBinding] = &SceneToolManager::showingManips;
    b.bools[ShowViewportImagesBinding] = &SceneDisplayManager::showViewportImages;
    b.bools[ShowLightsBinding] = &Light::globalVisibility;
    b.bools[ShowUVSeamsBinding] = &SceneDisplayManager::showUVSeams;
    b.bools[ShowButtonsBinding] = &SceneDisplayManager::showButtons;
    b.bools[AllowRepositionBinding] = &ShapeAdjuster::allowReposition;
    return b;
}

// Makes every menu before any is filled, because rows name sub-menus whose own sections come later
// in the table. Call it once, with allMenus empty: the rest of the class takes allMenus[ref] to be
// the menu of that MenuRef.
void MenuTree::createMenus(QWidget* owner, const GrowString& userFolder)
{
    for (int ref = 0; ref < MenuCount; ref++) {
        qnCustomMenu* made;
        if (ref == CustomPrimitivesMenu) {
            // Without a user folder the menu lists nothing rather than the current folder.
            GrowString folder = userFolder.isEmpty() ? GrowString() : userFolder + "Primitives/";
            // The folder name is joined without adding a separator, so userFolder has to end in
            // one: "data/" gives "data/Primitives/", while "data" would give "dataPrimitives/".
            // This menu has no section in the table, so fillMenus adds no rows to it.
            customPrimitivesMenu = new qnCustomFilesMenu(menuIds[ref], folder, customPrimitivesBaseId, owner);
            made = customPrimitivesMenu;
        } else {
            // The ids are not unique, since 100029 is given to two menus; look a menu up by its
            // ref, not by its id.
            made = new qnCustomMenu(menuIds[ref], owner);
        }
        allMenus.append(made);
        // Relies on the popups being the last refs of the enum; a sub-menu added after ObjectPopup
        // would be taken for a context menu.
        if (ref >= ObjectPopup)
            contextMenus.append(made);
    }
    fileMenu = allMenus[FileMenu];
}

// Needs createMenus to have run, and the top menus to be consecutive refs starting at FileMenu.
// Their order in the enum is their order on the bar.
void MenuTree::addTopMenus(qnCustomMenuBar* bar) const
{
    for (int ref = FileMenu; ref < FileMenu + topMenuCount; ref++)
        bar->addMenu(allMenus[ref]);
}

// Run this once, after createMenus: it only adds rows, so a second call would repeat every one.
void MenuTree::fillMenus(QWidget* owner, const MenuBindings& bindings)
{
    // Fills `into` with the rows of one section.
    auto fillSection = [&](qnCustomMenu* into, int section) {
        int first, end;
        sectionRows(section, &first, &end);
        for (int i = first; i < end; i++) {
            const MenuRow& row = menuRows[i];
            QAction* option = nullptr;
            // The options entry is settled before the row itself, for entries and sub-menus alike.
            // A new one is made for each row unless optionSource names the menu that already has
            // it.
            if (row.option != noOption)
                option = row.optionSource == madeHere ? new qnMenuAction(row.option, owner)
                                                      : menuActionWithId(allMenus[row.optionSource], row.option);
            if (row.kind == SeparatorRow) {
                into->addSeparator();
            } else if (row.kind == SubmenuRow) {
                // The menu object itself is added, not a copy, so one sub-menu can hang under
                // several parents: SelectionModeMenu appears in the Selection menu and in both
                // popup head runs.
                into->addSubmenu(allMenus[row.target], option);
            } else {
                // For a shown row the popup gets the very object of the other menu, so its enabled
                // and checked states are the same in both places. For example, shown(47,
                // SubdivisionMenu) finds the entry made by entry(47). If the source section had
                // not been filled yet, the lookup would return null.
                QAction* action = row.source == madeHere ? makeEntry(row, owner, bindings)
                                                         : menuActionWithId(allMenus[row.source], row.target);
                into->addAction(action, option);
            }
        }
    };

    // Top menus and sub-menus in table order, so that the popups find the objects they show.
    for (const MenuRow& row : menuRows)
        if (row.kind == BeginRow && row.target < ObjectPopup)
            fillSection(allMenus[row.target], row.target);
    // The popups come after the loop above, which leaves them out by its ObjectPopup limit; the
    // run sections are numbered from MenuCount up and are left out too. VertexPopup, for instance,
    // receives 5 head rows, 9 of its own and 4 tail rows, 18 in all.
    for (const PopupRuns& runs : popupRuns) {
        fillSection(allMenus[runs.popup], runs.head);
        fillSection(allMenus[runs.popup], runs.popup);
        fillSection(allMenus[runs.popup], TailRun);
    }
}

// Space 1 selects the UV popups and any other value the model ones: (1, 2) gives UVFacePopup and
// (0, 2) gives FacePopup.
int contextPopupRef(int space, int selectionMode)
{
    // Checked before the five-element tables are indexed; a mode such as -1 or 5 falls back to
    // MultiPopup in either space.
    if (selectionMode < 0 || selectionMode > 4)
        return MultiPopup;
    return space == 1 ? uvPopupOfMode[selectionMode] : modelPopupOfMode[selectionMode];
}

// Returns the shared menu object, not a new one. createMenus must have run, as allMenus is indexed
// here without a check.
qnCustomMenu* MenuTree::contextPopup(int space, int selectionMode) const
{
    return allMenus[contextPopupRef(space, selectionMode)];
}
