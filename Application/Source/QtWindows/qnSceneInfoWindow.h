#pragma once
// Read-only counts of the scene (objects, faces, displayed-level faces, triangles) and of
// the current selection (objects, faces, edges, vertices, triangles, faces by side count).

#include "Base/GrowString.h"
#include "QtWindows/qnWindow.h"

class QLabel;
class qnHideButton;
class qnRowsLayout;
class qnTextField;
struct SceneManagers;

// The numbers the window shows, in the order it writes them.
struct SceneCounts {
    int sceneObjects = 0;
    int sceneFaces = 0;
    int sceneIsoFaces = 0;
    int sceneTris = 0;
    int selectedObjects = 0;
    int selectedFaces = 0;
    int selectedTris = 0;
    int selectedEdges = 0;
    int selectedVertices = 0;
    int threeSided = 0;
    int fourSided = 0;
    int moreSided = 0;
};

// Counts the managers' scene and selection; a face of n corners adds max(n - 2, 0)
// triangles.
SceneCounts countScene(const SceneManagers& managers);

class qnSceneInfoWindow : public qnWindow {
    Q_OBJECT
public:
    qnSceneInfoWindow(QWidget* parent, GrowString title, SceneManagers* managers);
    ~qnSceneInfoWindow() override;

    void showWindow() override;
    void refresh() override;
    QSize sizeHint() const override;

    bool isBuilt() const { return built; }
    // The value field of a row of the rows layout, or null.
    qnTextField* fieldOfRow(int row) const;
    qnRowsLayout* rowsLayout() const { return rows; }

private:
    void buildUi();
    QLabel* addLabeledRow(int row, const char* label, qnTextField** field, qnHideButton* section);

    SceneManagers* managers;
    bool built = false;
    qnTextField* sceneObjects = nullptr;
    qnTextField* sceneIsoFaces = nullptr;
    qnTextField* sceneFaces = nullptr;
    qnTextField* sceneTris = nullptr;
    qnTextField* selectedFaces = nullptr;
    qnTextField* selectedEdges = nullptr;
    qnTextField* selectedVertices = nullptr;
    qnTextField* selectedObjects = nullptr;
    qnTextField* selectedTris = nullptr;
    qnTextField* threeSided = nullptr;
    qnTextField* fourSided = nullptr;
    qnTextField* moreSided = nullptr;
    qnRowsLayout* rows = nullptr;
};
