#pragma once
// The properties of what is selected alone: one object in object mode (a shape, an
// instance or a light), or one vertex, edge or face of the one shape being edited. All
// widgets are made once; each refresh lays out only the rows of one of seven row sets.
// The window edits the object it shows, one changed value at a time; a rename, a light
// edit and the instance mirror are undo steps, display settings are not.

#include "Base/GrowArray.h"
#include "Base/GrowString.h"
#include "QtWindows/qnWindow.h"

class InnerShape;
class Light;
class QLabel;
class Shape;
class URchangeLights;
class qnCheckField;
class qnColorButton;
class qnComboBox;
class qnNumberField;
class qnRowsLayout;
class qnStringField;
class qnTextField;
struct SceneManagers;

enum PropertiesLayout : int {
    PropertiesNone = 0,
    PropertiesShape = 1,
    PropertiesInstance = 2,
    PropertiesLight = 3,
    PropertiesVertex = 4,
    PropertiesEdge = 5,
    PropertiesFace = 6,
};

class qnObjectPropertiesWindow : public qnWindow {
    Q_OBJECT
public:
    qnObjectPropertiesWindow(QWidget* parent, GrowString title, SceneManagers* managers);
    ~qnObjectPropertiesWindow() override;

    QSize sizeHint() const override;
    void showWindow() override;
    void windowHidden() override;
    void refresh() override;

    void hideAllWidgets();
    void showNoRows();
    void showShapeRows();
    void showInstanceRows();
    void showLightRows();
    void showVertexRows();
    void showEdgeRows();
    void showFaceRows();

    // For the window's owner and its tests.
    bool isBuilt() const { return built; }
    PropertiesLayout layoutShown() const { return currentLayout; }
    qnRowsLayout* rowsLayout() const { return rows; }
    const GrowArray<QWidget*>& allWidgets() const { return widgets; }
    // The texts of the left cells of the rows shown, top to bottom.
    QStringList rowLabels() const;
    qnTextField* indexText() const { return indexField; }
    qnTextField* sidesText() const { return sidesField; }
    qnTextField* adjacentFacesText() const { return adjacentField; }
    qnStringField* nameText() const { return nameField; }
    qnNumberField* subdivisionNumber() const { return subdivisionField; }
    qnNumberField* spotCutoffNumber() const { return spotCutoffField; }
    qnNumberField* spotExponentNumber() const { return spotExponentField; }
    qnComboBox* typeChoice() const { return typeBox; }

public slots:
    void lightColorChosen();
    void lightTypeChosen();
    void shapeInput();
    // A light number finished its edit: the edit's undo step is handed over.
    void lightEditFinished();

private:
    void buildUi();
    void setLayout(PropertiesLayout layout, std::initializer_list<QWidget*> pairs);
    // The object shown, while it is still in the scene; null otherwise.
    InnerShape* shownObject() const;
    Light* shownLight() const;
    void finishLightEdit();

    SceneManagers* managers;
    bool built = false;
    qnRowsLayout* rows = nullptr;
    QLabel* typeLabel = nullptr;
    QLabel* diffuseLabel = nullptr;
    QLabel* ambientLabel = nullptr;
    QLabel* specularLabel = nullptr;
    QLabel* constantLabel = nullptr;
    QLabel* linearLabel = nullptr;
    QLabel* quadraticLabel = nullptr;
    QLabel* spotCutoffLabel = nullptr;
    QLabel* spotExponentLabel = nullptr;
    qnComboBox* typeBox = nullptr;
    qnColorButton* diffuseButton = nullptr;
    qnColorButton* ambientButton = nullptr;
    qnColorButton* specularButton = nullptr;
    qnNumberField* constantField = nullptr;
    qnNumberField* linearField = nullptr;
    qnNumberField* quadraticField = nullptr;
    qnNumberField* spotCutoffField = nullptr;
    qnNumberField* spotExponentField = nullptr;
    int lightType = 0;
    float diffuse[4] = {0, 0, 0, 1};
    float ambient[4] = {0, 0, 0, 1};
    float specular[4] = {0, 0, 0, 1};
    float constant = 0.0f;
    float linear = 0.0f;
    float quadratic = 0.0f;
    float spotExponent = 0.0f;
    float spotCutoff = 0.0f;
    qnTextField* indexField = nullptr;
    QLabel* indexLabel = nullptr;
    qnTextField* sidesField = nullptr;
    QLabel* sidesLabel = nullptr;
    qnTextField* adjacentField = nullptr;
    QLabel* adjacentLabel = nullptr;
    QLabel* subdivisionLabel = nullptr;
    QLabel* nameLabel = nullptr;
    QLabel* shadingLabel = nullptr;
    QLabel* flagLabels[7] = {};
    qnNumberField* subdivisionField = nullptr;
    qnStringField* nameField = nullptr;
    qnComboBox* shadingBox = nullptr;
    // Symmetry, Instance Mirror, Show Wire, Show Normals, Show Textures, Hidden, Locked.
    qnCheckField* flagChecks[7] = {};
    int subdivisionLevel = 0;
    GrowString name;
    int shading = 0;
    bool flags[7] = {};
    PropertiesLayout currentLayout = PropertiesNone;
    GrowArray<QWidget*> widgets;
    // The object the rows were filled from; edits go to it alone.
    InnerShape* shown = nullptr;
    // The open light edit: made at its first change, handed over when it ends.
    URchangeLights* pendingLights = nullptr;
};
