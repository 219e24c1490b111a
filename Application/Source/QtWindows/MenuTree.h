#pragma once
// The main window's menus as one table: ten top menus, sixteen sub-menus (five of them in
// a second copy for the context popups), the Custom Primitives files menu and nine context
// popups, 41 menus holding 304 entry objects. Building runs in two steps, as the window
// needs them: the empty menus first (so their signals can be connected before any entry
// exists), then the entries. Popups make no entries of their own: they show the objects of
// the top menus and sub-menus, so an entry looks and behaves alike wherever it appears.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"

class QWidget;
class qnCustomFilesMenu;
class qnCustomMenu;
class qnCustomMenuBar;
class qnMenuAction;
struct SceneManagers;

// What check and radio entries watch. Radio groups are int bindings (an entry is checked
// while the int equals its value), toggles bool bindings.
enum MenuBinding {
    NotBound = 0,
    // ints
    SelectionModeBinding,      // 0 vertex, 1 edge, 2 face, 3 multi, 4 object
    DragSelectionStyleBinding, // 0 area, 1 paint, 2 lasso
    ManipulatorKindBinding,    // 0 move, 1 scale, 2 rotate, 3 universal, 4 snap, 5 none
    AutoOrientModeBinding,     // 0 standard, 1 world, 2 object, 3 normal, 4 off
    LayoutNumberBinding,       // 0 to 5
    SnappingStyleBinding,      // 0 none, 1 grid, 2 component, 3 surface
    // bools
    FirstBoolBinding,
    SoftSelectionBinding = FirstBoolBinding,
    ManipulatorEditModeBinding,
    LiveUnwrappingBinding,
    SceneLightsBinding,
    LockSceneLightsBinding,
    WalkthroughModeBinding,
    ShowGridsBinding,
    ShowManipulatorBinding,
    ShowViewportImagesBinding,
    ShowLightsBinding,
    ShowUVSeamsBinding,
    ShowButtonsBinding,
    AllowRepositionBinding,
    MenuBindingCount
};

// The addresses the entries are bound to; they must live as long as the menus. A null
// address builds its entries unbound (plain).
struct MenuBindings {
    int* ints[FirstBoolBinding] = {};
    bool* bools[MenuBindingCount] = {};

    // The managers' own variables and the statics of the tool, display and shape classes.
    static MenuBindings ofManagers(const SceneManagers& managers);
};

// The menus in creation order; the value is the position in MenuTree::allMenus.
enum MenuRef {
    FileMenu, EditMenu, CreateMenu, ModifyMenu, SubdivisionMenu, SelectionMenu, UVsMenu, DisplayMenu,
    EditorsMenu, HelpMenu,
    // The copies shown in the context popups.
    AppendPopupCopy, OrientPopupCopy, ObjectDisplayPopupCopy, BooleanPopupCopy, CameraPopupCopy,
    CustomPrimitivesMenu,
    AppendMenu, OrientMenu, ObjectDisplayMenu, BooleanMenu, CameraMenu,
    MirroringMenu, SelectionModeMenu, ConvertSelectionMenu, ManipulatorToolMenu, SelectionStyleMenu,
    SnappingMenu, SelectByMenu, AutoOrientMenu, ViewportLayoutMenu, RecreateUVsMenu, NudgeUVsMenu,
    ObjectPopup, MultiPopup, FacePopup, EdgePopup, VertexPopup,
    UVObjectPopup, UVFacePopup, UVEdgePopup, UVVertexPopup,
    MenuCount
};

struct MenuTree {
    static constexpr int topMenuCount = 10;
    static constexpr int popupCount = 9;
    // The custom files menu lists the user folder's "Primitives/" with ids from here on.
    static constexpr int customPrimitivesBaseId = 200000;

    // All 41, in creation order (MenuRef order). The menus are Qt children of their owner.
    GrowArray<qnCustomMenu*> allMenus;
    // The nine popups, 100135 to 100143.
    GrowArray<qnCustomMenu*> contextMenus;
    qnCustomMenu* fileMenu = nullptr;
    qnCustomFilesMenu* customPrimitivesMenu = nullptr;

    qnCustomMenu* menu(int ref) const { return allMenus[ref]; }

    // Makes the 41 empty menus with owner as their parent; the files menu lists
    // userFolder + "Primitives/".
    void createMenus(QWidget* owner, const GrowString& userFolder);
    // The ten top menus' titles, in bar order.
    void addTopMenus(qnCustomMenuBar* bar) const;
    // Adds every entry, sub-menu line and separator; the entry objects are made with owner
    // as their parent. Once, after createMenus.
    void fillMenus(QWidget* owner, const MenuBindings& bindings);

    // The popup for a space (1 UV, else model) and selection mode: vertex, edge, face and
    // object have one each per space; multi and any other mode share popup 100136.
    qnCustomMenu* contextPopup(int space, int selectionMode) const;
};

// The MenuRef of the popup for a space (1 UV, else model) and selection mode.
int contextPopupRef(int space, int selectionMode);

// The entry running the command in the menu's action list, or null; the first such when
// there are several.
qnMenuAction* menuActionWithId(const qnCustomMenu* menu, int comID);
