// The menu tree against a listing of every menu written out by hand: ids, order,
// separators, options entries, bindings, and which rows share one object.
#include "QtWindows/MenuTree.h"

#include "QtWindows/qnCustomFilesMenu.h"
#include "QtWindows/qnCustomMenu.h"
#include "QtWindows/qnCustomMenuBar.h"
#include "QtWindows/qnMenuAction.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One line per menu in creation order: its id, then its rows. "95" an entry, "96+197" an
// entry with its options entry, "|" a separator, ">100145" a sub-menu line, "32=mode:0" a
// radio entry (checked while the int "mode" is 0), "131?grids" a check entry.
const char* const listing[] = {
    "100124: 95 96+197 99 122 | 97+197 98 303 101 272+273 128 197 | 9 |",
    "100125: 68 69 181 233 234 | 0 1 10",
    "100126: >100145 108+164 109+165 105+166 103+167 104+168 107+176 102+174 106+175 | 110+169 111+170"
    " 112+171 | 71+172 72+173 275+300 239+240 | 2 62 70 3 85",
    "100127: >100029 39+140 >100019+138 223 231 178+49 37+218 245 187+189 215+141 205+263 216+264 73+74"
    " >100030 130 250+251 66+142 242+139 243+244 143 45 46 | 75 76",
    "100128: 47 50 100 88 48 | 63 64",
    "100129: 4 135 162 | >100020 >100021 >100022+147 >100023 >100024 160?soft+161 | 14 188 15 16 20 235"
    " 236 | 241 56 179 43+119 >100123 | 22?edit 232 65 78 >100026 >100027",
    "100130: 87 | >100121+284 249 262?live | 268 269 258 | 257 267 266 | 285 286 >100146 294 | 280 281 282"
    " | 295+296 58+204 270+271",
    "100131: 192+194 195?lights 36?lock 51 | >100028 | 180 127 11 13 12 84 301 | >100017 >100018 21?walk |"
    " 131?grids 123?manips 149?images 196?showlights 302?seams 132?buttons 134 | 144 145 146 | 190+191",
    "100132: 252 118 193 | 86 87 251 | 113 214 117 114 115 116 217 | 237 238",
    "100133: 126 129 120 100008",
    // popup copies
    "100029: 41 44",
    "100026: 79 203 77",
    "100028: 80 81 219 220 183 | 82 83 | 136 137 | 89 90",
    "100019: 59 60 61",
    "100018: 30 31 28 26 24 25 27 29 260 261",
    "100145:",
    // top-menu copies
    "100029: 41 44",
    "100026: 79 203 77",
    "100028: 80 81 219 220 183 | 82 83 | 136 137 | 89 90",
    "100019: 59 60 61",
    "100018: 30 31 28 26 24 25 27 29 260 261",
    "100030: 67+177 182+124 | 40+230 259 163",
    "100020: 32=mode:0 33=mode:1 34=mode:2 35=mode:4 246=mode:3",
    "100021: 19 18 17",
    "100022: 53=manip:0 55=manip:1 54=manip:2 52=manip:3 304=manip:4+305 265=manip:5",
    "100023: 185=drag:1 186=drag:0+125 42=drag:2",
    "100024: 184=snap:2 148=snap:3 247=snap:1 38=snap:0",
    "100123: 297 298 299",
    "100027: 202=orient:0 200=orient:3 199=orient:2 198=orient:1 201=orient:4 | 121?repos",
    "100017: 92=layout:0 93=layout:3 94=layout:2 255=layout:4 256=layout:5 91=layout:1",
    "100121: 248 276 277+283 278 279",
    "100146: 287+293 289+293 288+293 290+293 291+293 292+293",
    // popups: head, own rows, tail
    "100135: >100126 >100020 47 50 | >100029 39 223 >100019 231 178 70 66 243 | >100026 >100028 >100018",
    "100136: >100126 >100020 47 50 | | >100026 >100028 >100018",
    "100137: >100126 >100020 47 50 | 39 223 231 178 37 187 215 205 216 73 130 56 241 243 45 |"
    " >100026 >100028 >100018",
    "100138: >100126 >100020 47 50 | 39 223 178 37 245 187 205 73 56 179 241 242 243 143 45 |"
    " >100026 >100028 >100018",
    "100139: >100126 >100020 47 50 | >100029 39 223 178 187 205 73 241 243 | >100026 >100028 >100018",
    "100140: >100020 | >100121+284 249 262?live | >100146 280 281 282 | >100026 >100028 >100018",
    "100141: >100020 | >100121+284 249 262?live | >100146 223 243 | 280 281 282 | >100026 >100028 >100018",
    "100142: >100020 | 249 262?live | >100146 223 285 243 | 258 | >100026 >100028 >100018",
    "100143: >100020 | 249 262?live | >100146 223 73 243 | 280 281 282 | 266 | >100026 >100028 >100018",
};

// Test-owned variables for every binding, by the names the listing uses.
struct Bound {
    // An entry keeps the address of its field, so a test changes the value here and the entry
    // shows it after its next updateChecked(). The ints serve radio entries, each checked at one
    // value, and the bools serve check entries.
    int mode = 0, drag = 0, manip = 0, orient = 0, layout = 0, snap = 0;
    bool soft = false, edit = false, live = false, lights = false, lock = false, walk = false, grids = false,
         manips = false, images = false, showlights = false, seams = false, buttons = false, repos = false;

    // The keys must be spelled as the listing writes them after "=" and "?". A field that has a
    // slot in bindings() but no name here would come out as "?unknown" in every row bound to it.
    std::map<std::string, void*> byName()
    {
        return {{"mode", &mode},       {"drag", &drag},         {"manip", &manip},   {"orient", &orient},
                {"layout", &layout},   {"snap", &snap},         {"soft", &soft},     {"edit", &edit},
                {"live", &live},       {"lights", &lights},     {"lock", &lock},     {"walk", &walk},
                {"grids", &grids},     {"manips", &manips},     {"images", &images}, {"showlights", &showlights},
                {"seams", &seams},     {"buttons", &buttons},   {"repos", &repos}};
    }
    // Hands each field's address to its slot. Two swapped slots would show up in the listing
    // comparison: with drag and manip exchanged, the row "53=manip:0" would read "53=drag:0".
    MenuBindings bindings()
    {
        MenuBindings b;
        b.ints[SelectionModeBinding] = &mode;
        b.ints[DragSelectionStyleBinding] = &drag;
        b.ints[ManipulatorKindBinding] = &manip;
        b.ints[AutoOrientModeBinding] = &orient;
        b.ints[LayoutNumberBinding] = &layout;
        b.ints[SnappingStyleBinding] = &snap;
        b.bools[SoftSelectionBinding] = &soft;
        b.bools[ManipulatorEditModeBinding] = &edit;
        b.bools[LiveUnwrappingBinding] = &live;
        b.bools[SceneLightsBinding] = &lights;
        b.bools[LockSceneLightsBinding] = &lock;
        b.bools[WalkthroughModeBinding] = &walk;
        b.bools[ShowGridsBinding] = &grids;
        b.bools[ShowManipulatorBinding] = &manips;
        b.bools[ShowViewportImagesBinding] = &images;
        b.bools[ShowLightsBinding] = &showlights;
        b.bools[ShowUVSeamsBinding] = &seams;
        b.bools[ShowButtonsBinding] = &buttons;
        b.bools[AllowRepositionBinding] = &repos;
        return b;
    }
};

// Looks the name up by address, so what is compared is which variable an entry is bound to, not
// what the variable holds. An address outside the fields, null included, gives a text that matches
// no row of the listing, and the failure message then shows the row at fault.
std::string nameOfBinding(Bound& bound, void* address)
{
    for (const auto& named : bound.byName())
        if (named.second == address)
            return named.first;
    return "?unknown";
}

// Writes one entry object. Command 32 bound to mode with value 0 becomes "32=mode:0", command 160
// bound to soft becomes "160?soft", and an unbound one is its bare id. A null action or one of
// another class gives "?notAnEntry", because qobject_cast returns null for both.
std::string rowText(Bound& bound, QAction* action)
{
    qnMenuAction* command = qobject_cast<qnMenuAction*>(action);
    if (!command)
        return "?notAnEntry";
    std::string text = std::to_string(command->commandId);
    if (command->bindingKind == qnMenuAction::IntBinding)
        text += "=" + nameOfBinding(bound, command->binding) + ":" + std::to_string(command->bindingValue);
    else if (command->bindingKind == qnMenuAction::BoolBinding)
        text += "?" + nameOfBinding(bound, command->binding);
    return text;
}

// A menu written in the listing's notation.
std::string menuText(Bound& bound, const qnCustomMenu* menu)
{
    // Rows are written as they stand, with no merging or trimming. A popup without rows of its own
    // therefore shows its two separators as "| |", as 100136 does, and a menu without rows is its
    // id and a colon, as 100145 is.
    std::ostringstream out;
    out << menu->menuId << ":";
    for (const MenuEntry& entry : menu->entries) {
        out << " ";
        if (entry.kind == MenuEntry::Separator)
            out << "|";
        else if (entry.kind == MenuEntry::Submenu)
            out << ">" << (entry.submenu ? entry.submenu->menuId : -1);
        else
            out << rowText(bound, entry.action);
        // The options entry is added whatever the kind of row, since sub-menu lines can carry one
        // too: ">100121+284" is the sub-menu 100121 with options entry 284.
        if (entry.optionAction)
            out << "+" << rowText(bound, entry.optionAction);
    }
    return out.str();
}

// Gives each test a newly filled tree whose bound entries point into the fixture's own variables.
// Members are destroyed in reverse order, so the tree goes before owner, the parent of the entry
// objects, and the temporary folder goes last.
class MenuTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // half-made tree.
        ASSERT_TRUE(home.isValid());
        // The slash belongs to the argument: the tree's primitives folder is this text followed by
        // "Primitives/". createMenus makes the menu objects that fillMenus then gives their rows,
        // so the order is fixed.
        tree.createMenus(&owner, GrowString((home.path() + "/").toUtf8().constData()));
        tree.fillMenus(&owner, bound.bindings());
    }
    // Gives one element for each place where the command stands in the menu, as an entry or as an
    // options entry, so an object shown in several rows is repeated. A row without one of the two
    // halves adds nothing for it, because the cast of null is null.
    std::vector<QAction*> entriesOf(int ref, int comID)
    {
        std::vector<QAction*> found;
        for (const MenuEntry& entry : tree.menu(ref)->entries) {
            for (QAction* a : {entry.action, entry.optionAction}) {
                qnMenuAction* command = qobject_cast<qnMenuAction*>(a);
                if (command && command->commandId == comID)
                    found.push_back(a);
            }
        }
        return found;
    }
    // Counts objects where entriesOf counts places: the set holds an object once, however many
    // rows and menus show it.
    std::set<QAction*> objectsWithId(int comID)
    {
        std::set<QAction*> found;
        for (qnCustomMenu* menu : tree.allMenus)
            for (QAction* a : menu->actionList())
                if (qnMenuAction* command = qobject_cast<qnMenuAction*>(a))
                    if (command->commandId == comID)
                        found.insert(a);
        return found;
    }

    QTemporaryDir home;
    QWidget owner;
    Bound bound;
    MenuTree tree;
};

} // namespace

TEST_F(MenuTreeTest, EveryMenuMatchesTheListing)
{
    // Both counts are asserted before the loop because it indexes both arrays with the same i. The
    // 41 are ten top menus, 22 sub-menus and nine popups.
    ASSERT_EQ(tree.allMenus.count, 41);
    ASSERT_EQ(int(sizeof(listing) / sizeof(listing[0])), 41);
    // The position matters as well as the text. The menu constants are used as indexes into
    // allMenus, so a menu created out of turn fails here even if its rows are right.
    for (int i = 0; i < 41; i++)
        EXPECT_EQ(menuText(bound, tree.allMenus[i]), listing[i]) << "menu " << i;
    EXPECT_EQ(tree.fileMenu, tree.allMenus[0]);
    EXPECT_EQ(tree.customPrimitivesMenu, tree.allMenus[CustomPrimitivesMenu]);
    ASSERT_EQ(tree.contextMenus.count, 9);
    for (int i = 0; i < 9; i++) {
        // The popups are the same objects as the last nine of allMenus, not further menus, and
        // their ids run without a gap from 100135 to 100143.
        EXPECT_EQ(tree.contextMenus[i], tree.allMenus[ObjectPopup + i]);
        EXPECT_EQ(tree.contextMenus[i]->menuId, 100135 + i);
        EXPECT_TRUE(tree.contextMenus[i]->title.isEmpty()) << "popups show no title";
    }
}

TEST_F(MenuTreeTest, ThreeHundredAndFourEntryObjects)
{
    // Every entry object is a child of the owner and shows in some menu; the files menu's
    // lines are its own.
    QList<qnMenuAction*> made = owner.findChildren<qnMenuAction*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_EQ(made.size(), 304);
    std::set<QAction*> shown;
    for (qnCustomMenu* menu : tree.allMenus)
        for (QAction* a : menu->actionList())
            shown.insert(a);
    // With 304 objects made, 304 shown and each made one among the shown, the two sets are the
    // same: no entry is left out of the menus, and none in them has another parent.
    EXPECT_EQ(shown.size(), 304u);
    for (qnMenuAction* a : made)
        EXPECT_EQ(shown.count(a), 1u) << a->commandId;

    // Popups make nothing of their own.
    std::set<QAction*> outsidePopups;
    // Menu numbers below ObjectPopup are the top menus and the sub-menus. If these alone already
    // show all 304 objects, the popups can only be reusing them.
    for (int ref = 0; ref < ObjectPopup; ref++)
        for (QAction* a : tree.menu(ref)->actionList())
            outsidePopups.insert(a);
    EXPECT_EQ(outsidePopups.size(), 304u);
}

TEST_F(MenuTreeTest, SharedAndCopiedObjects)
{
    // Break and Smooth: one object each in Modify and the seven popups that show them.
    for (int comID : {223, 243}) {
        // The element is read on the next line, so its presence has to be asserted first.
        ASSERT_EQ(entriesOf(ModifyMenu, comID).size(), 1u);
        QAction* inModify = entriesOf(ModifyMenu, comID)[0];
        int popupsShowing = 0;
        for (int ref = ObjectPopup; ref < MenuCount; ref++)
            for (QAction* a : entriesOf(ref, comID)) {
                EXPECT_EQ(a, inModify) << comID << " in " << tree.menu(ref)->menuId;
                popupsShowing++;
            }
        // Of the nine popups, 100136 and 100140 show neither command, which leaves seven for each.
        EXPECT_EQ(popupsShowing, 7) << comID;
        EXPECT_EQ(objectsWithId(comID).size(), 1u);
    }
    // An id may have several objects, and an object several rows. Command 197 stands in three rows
    // of the File menu as three objects, while 293 is a single object that serves as the options
    // entry of all six Nudge UVs rows.
    EXPECT_EQ(objectsWithId(197).size(), 3u);
    EXPECT_EQ(objectsWithId(87).size(), 2u);
    EXPECT_EQ(objectsWithId(251).size(), 2u);
    EXPECT_EQ(objectsWithId(293).size(), 1u);
    EXPECT_EQ(entriesOf(NudgeUVsMenu, 293).size(), 6u);
    EXPECT_EQ(entriesOf(FileMenu, 197).size(), 3u);

    // The recreate options entry of the UV popups is the UVs menu's.
    QAction* recreateOptions = entriesOf(UVsMenu, 284)[0];
    EXPECT_EQ(entriesOf(UVObjectPopup, 284)[0], recreateOptions);
    EXPECT_EQ(entriesOf(UVFacePopup, 284)[0], recreateOptions);

    // Sub-menus shared as objects: the popups open the same Create, Selection Mode,
    // Recreate UVs and Nudge UVs menus as the top menus.
    std::map<int, std::set<const qnCustomMenu*>> submenusById;
    // Gathers, for each menu id, the distinct menu objects that some row opens. A shared sub-menu
    // leaves one object under its id, a copied one two.
    for (qnCustomMenu* menu : tree.allMenus)
        for (const MenuEntry& entry : menu->entries)
            if (entry.submenu)
                submenusById[entry.submenu->menuId].insert(entry.submenu);
    for (int id : {100126, 100020, 100121, 100146})
        EXPECT_EQ(submenusById[id].size(), 1u) << id;
    // One object under the id would also be found if every row opened the same stray copy, so this
    // ties it to the Create menu of the bar.
    EXPECT_EQ(*submenusById[100126].begin(), tree.menu(CreateMenu));

    // The five copied sub-menus: the top menus open one copy, the popups the other, and
    // the copies share no entry.
    const int copied[][2] = {{AppendMenu, AppendPopupCopy},
                             {OrientMenu, OrientPopupCopy},
                             {ObjectDisplayMenu, ObjectDisplayPopupCopy},
                             {BooleanMenu, BooleanPopupCopy},
                             {CameraMenu, CameraPopupCopy}};
    for (const auto& pair : copied) {
        const qnCustomMenu* top = tree.menu(pair[0]);
        const qnCustomMenu* popupCopy = tree.menu(pair[1]);
        EXPECT_NE(top, popupCopy);
        for (QAction* a : top->actionList())
            EXPECT_FALSE(popupCopy->actionList().contains(a));
        // Both menus of a pair have the same id, so the text of the listing cannot tell which of
        // them a row opens. Comparing the pointers does: rows of menus below ObjectPopup may open
        // only the first of the pair, rows of the popups only the second.
        for (int ref = 0; ref < MenuCount; ref++)
            for (const MenuEntry& entry : tree.menu(ref)->entries) {
                if (entry.submenu == top) {
                    EXPECT_LT(ref, ObjectPopup) << top->menuId;
                }
                if (entry.submenu == popupCopy) {
                    EXPECT_GE(ref, ObjectPopup) << top->menuId;
                }
            }
    }
}

TEST_F(MenuTreeTest, LayoutRadioFollowsTheLayoutNumber)
{
    const qnCustomMenu* layouts = tree.menu(ViewportLayoutMenu);
    for (int layout = 0; layout < 6; layout++) {
        // Changing the variable does not move the check mark by itself. Each entry has to read its
        // variable again through updateChecked().
        bound.layout = layout;
        int checked = 0;
        for (QAction* a : layouts->actionList()) {
            qobject_cast<qnMenuAction*>(a)->updateChecked();
            checked += a->isChecked();
        }
        // The six rows are bound to 0, 3, 2, 4, 5 and 1, each value once, so any layout from 0 to
        // 5 checks exactly one of them.
        EXPECT_EQ(checked, 1) << layout;
        EXPECT_EQ(menuActionWithId(layouts, 91)->isChecked(), layout == 1) << layout;
    }
    // Entry 246 stands last in its menu, after the row for 4, yet is bound to 3. A row's position
    // does not give its value.
    bound.mode = 3;
    qnMenuAction* multi = menuActionWithId(tree.menu(SelectionModeMenu), 246);
    multi->updateChecked();
    EXPECT_TRUE(multi->isChecked());
}

TEST_F(MenuTreeTest, UnboundAddressesMakePlainEntries)
{
    QWidget other;
    MenuTree plain;
    plain.createMenus(&other, GrowString((home.path() + "/").toUtf8().constData()));
    // A default MenuBindings has no addresses. An entry such as 32, which is a radio entry in the
    // fixture's tree, must then be made without a binding and not checkable, rather than bound to
    // null.
    plain.fillMenus(&other, MenuBindings());
    for (qnCustomMenu* menu : plain.allMenus)
        for (QAction* a : menu->actionList()) {
            EXPECT_EQ(qobject_cast<qnMenuAction*>(a)->bindingKind, int(qnMenuAction::NoBinding));
            EXPECT_FALSE(a->isCheckable());
        }
}

TEST_F(MenuTreeTest, ContextPopupBySpaceAndMode)
{
    struct Case {
        int space, mode, popupId;
    };
    // The first ten cases are both spaces with each of the modes 0 to 4. Mode 3 opens 100136 in
    // either space. The last three are values out of range: an unknown mode falls back to 100136,
    // and space 5 with mode 2 gives the same popup as space 0.
    const Case cases[] = {{0, 0, 100139}, {0, 1, 100138}, {0, 2, 100137}, {0, 3, 100136}, {0, 4, 100135},
                          {1, 0, 100143}, {1, 1, 100142}, {1, 2, 100141}, {1, 3, 100136}, {1, 4, 100140},
                          {0, 7, 100136}, {1, -1, 100136}, {5, 2, 100137}};
    for (const Case& c : cases)
        EXPECT_EQ(tree.contextPopup(c.space, c.mode)->menuId, c.popupId) << c.space << "," << c.mode;
}

TEST_F(MenuTreeTest, BarShowsTheTenTopMenus)
{
    qnCustomMenuBar bar(&owner);
    tree.addTopMenus(&bar);
    const char* titles[] = {"File",    "Edit",          "Create",  "Modify",          "Subdivision",
                            "Selection", "UVs/Materials", "Display", "Editors/Options", "Help"};
    ASSERT_EQ(bar.items.count, 10);
    for (int i = 0; i < 10; i++) {
        // The first ten menus of allMenus are the top menus in the order of the bar, so the index
        // of a title is also the menu's index.
        EXPECT_EQ(bar.items[i]->menu, tree.allMenus[i]);
        EXPECT_EQ(bar.items[i]->label->text(), QString(titles[i]));
    }
}

TEST_F(MenuTreeTest, CustomPrimitivesListsTheUserFolder)
{
    EXPECT_EQ(tree.customPrimitivesMenu->baseId, 200000);
    // No test puts a file into this folder, which is why the line of 100145 in the listing has no
    // rows.
    EXPECT_EQ(tree.customPrimitivesMenu->folder, GrowString((home.path() + "/Primitives/").toUtf8().constData()));
}

TEST_F(MenuTreeTest, CreateOpenedFromTheBarAfterAPopupForgetsThePopup)
{
    // "Create" is both a top menu and the first line of the model popups. Once shown from a
    // popup, opening it from the bar must not hand clicks outside it to the hidden popup.
    qnCustomMenuBar bar(&owner);
    tree.addTopMenus(&bar);
    qnCustomMenu* popup = tree.menu(ObjectPopup);
    qnCustomMenu* create = tree.menu(CreateMenu);
    std::vector<QAction*> triggered;
    // Records whatever entry the popup runs, so an empty vector at the end shows that no click
    // reached it.
    QObject::connect(popup, &qnCustomMenu::triggered, [&](QAction* a) { triggered.push_back(a); });

    popup->popupAt(QPoint(300, 300));
    // The point is local to the popup. Rows are taken as 23 pixels high, so y = 11 is the middle
    // of the first one.
    popup->hoverAt(QPoint(20, 11)); // the "Create" line
    ASSERT_TRUE(create->isVisible());
    // This is the state the rest of the test depends on: without a parent set by the popup there
    // would be nothing for the bar to clear.
    EXPECT_EQ(create->parentMenu, popup);
    popup->hideSubmenus(true);

    // Item 2 is "Create", the third title, and opens the same menu object that the popup has just
    // shown.
    bar.setActiveItem(bar.items[2], true);
    ASSERT_TRUE(create->isVisible());
    EXPECT_EQ(create->parentMenu, nullptr);
    // Over where the popup's "Subdivide" line was: nothing runs.
    QPoint subdivide = create->mapFromGlobal(QPoint(300 + 20, 300 + 2 * 23 + 11));
    create->hoverAt(subdivide);
    create->clickAt(subdivide);
    EXPECT_TRUE(triggered.empty());
    // The open menu belongs to the fixture's tree and the bar is local, so the menu is closed
    // while its bar still exists.
    bar.closeAll();
}

TEST(MenuTree, NoUserFolderListsNoPrimitives)
{
    QWidget owner;
    MenuTree tree;
    // Without a home the folder must stay empty, and not become a bare "Primitives/" that would be
    // looked up relative to the working directory. It is settled by createMenus alone, so
    // fillMenus is not needed here.
    tree.createMenus(&owner, GrowString());
    EXPECT_TRUE(tree.customPrimitivesMenu->folder.isEmpty());
    EXPECT_EQ(tree.customPrimitivesMenu->entries.count, 0);
}
