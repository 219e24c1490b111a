#pragma once
// The scene's materials as a grid of swatch tiles, the default material first, with the
// current material's colours, shininess, name and texture above them. The window edits
// the materials in place, adds, copies, removes and promotes them through the object
// manager, applies the current one to the selection and selects the faces that carry it. Every change of a material or of the list is one undo step; a
// shininess edit runs until the field loses the focus.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"
#include "QtWindows/qnWindow.h"

class Material;
class QAction;
class UndoCommand;
class URmaterialSettings;
class QMenu;
class QScrollArea;
class qnColorButton;
class qnCurveEditor;
class qnFileField;
class qnFlexLayout;
class qnHideButton;
class qnImageToolButton;
class qnNumberField;
class qnStringField;
struct SceneManagers;

class qnMaterialsWindow : public qnWindow {
    Q_OBJECT
public:
    qnMaterialsWindow(QWidget* parent, GrowString title, SceneManagers* managers);
    ~qnMaterialsWindow() override;

    QSize sizeHint() const override;
    void showWindow() override;
    void windowHidden() override;
    void refresh() override;
    void storeWindowState(GrowArray<unsigned char>& bytes) override;
    void restoreWindowState(const GrowArray<unsigned char>& bytes) override;

    void rebuildMaterialButtons();
    void fillFromMaterial();
    void newMaterial();
    void duplicateMaterial();
    void removeMaterial();

    // For the window's owner and its tests.
    bool isBuilt() const { return built; }
    Material* currentMaterial() const { return material; }
    qnImageToolButton* currentTile() const { return currentButton; }
    // The tile of every place ever shown, in grid order; null for a place not yet in view.
    const GrowArray<qnImageToolButton*>& tiles() const { return buttons; }
    // The tile at place k (0 the default material), made when it was not yet; null past
    // the materials shown.
    qnImageToolButton* tileAt(int k);
    // The places that show a material now.
    int visibleTiles() const;
    // How many tile widgets were made (bounded by the first places and those in view).
    int madeTiles() const { return tilesMade; }
    QMenu* contextMenu() const { return menu; }
    qnHideButton* collapseBox() const { return hideButton; }
    qnCurveEditor* swatchView() const { return swatch; }

public slots:
    void materialButtonPressed(qnImageToolButton* bp);
    void materialRightClicked(qnImageToolButton* bp);
    void onMaterialMenuAction(QAction* action);
    void simpleValueChanged();
    void textureFileChanged();
    // The shininess finished its edit: the edit's undo step is handed over.
    void materialEditFinished();
    void newMaterialButtonPressed();
    void setDefaultMaterial();
    void applyMaterialButtonPressed();
    void selectByMaterialButtonPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildUi();
    void showStatus(const GrowString& text) const;
    // Hands the record to the edit history, where the scene's changes are undone.
    void record(UndoCommand* change);
    void finishMaterialEdit();
    qnImageToolButton* makeTile(Material* shown);
    Material* shownMaterial(int k) const;
    void makeTilesInView();

    QMenu* menu = nullptr;
    qnCurveEditor* swatch = nullptr;
    qnFlexLayout* materialGrid = nullptr;
    qnNumberField* shininessField = nullptr;
    qnColorButton* diffuseButton = nullptr;
    qnColorButton* ambientButton = nullptr;
    qnColorButton* specularButton = nullptr;
    qnColorButton* emissiveButton = nullptr;
    qnHideButton* hideButton = nullptr;
    GrowArray<qnImageToolButton*> buttons;
    qnImageToolButton* currentButton = nullptr;
    // Places 0 to laidOut - 1 are in the grid layout, in order: a tile, or a spacer of a
    // tile's size where the tile is not made yet.
    int laidOut = 0;
    // Made at once, whether the grid is laid out or not: more than the window shows at its
    // usual size. The others are made as they come into view.
    static constexpr int eagerTiles = 24;
    int tilesMade = 0;
    QScrollArea* tileScroll = nullptr;
    qnStringField* nameField = nullptr;
    qnFileField* textureField = nullptr;
    Material* material = nullptr;
    GrowString texturePath;
    GrowString name;
    float diffuse[4] = {0, 0, 0, 1};
    float ambient[4] = {0, 0, 0, 1};
    float specular[4] = {0, 0, 0, 1};
    float emissive[4] = {0, 0, 0, 1};
    int shininess = 0;
    bool built = false;
    SceneManagers* managers;
    // The open shininess edit: made at its first change, handed over when it ends.
    URmaterialSettings* pendingSettings = nullptr;
};
