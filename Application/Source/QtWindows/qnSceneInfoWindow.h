#pragma once
// Read-only counts of the scene (objects, faces, displayed-level faces, triangles) and of
// the current selection (objects, faces, edges, vertices, triangles, faces by side count).

#include "Base/GrowString.h"
#include "QtWindows/qnWindow.h"

#include <unordered_map>

class QLabel;
class qnHideButton;
class qnRowsLayout;
class qnTextField;
class Shape;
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

// What one shape adds to the counts; the face walk is kept until the shape changes.
struct ShapeCounts {
    int faces = 0;
    int edges = 0;
    int vertices = 0;
    int tris = 0;
    int threeSided = 0;
    int fourSided = 0;
    int moreSided = 0;
};

// The counts of every shape walked so far, each valid while the shape's change count still
// equals the one stamped under this cache's key and its element counts are unchanged, so
// a refresh with nothing edited walks no mesh.
class SceneCountCache {
public:
    // The shape's counts, walking its faces only when it changed since the last walk.
    const ShapeCounts& of(Shape* shape);
    // Forgets the shapes that are no longer in the list once stale entries pile up.
    void keepOnly(const GrowArray<Shape*>& shapes);
    // Face walks so far.
    int walks = 0;

    // The key under which the shapes carry this cache's stamps; no other user stamps it.
    static constexpr int stampKey = 0x53434e54;

private:
    std::unordered_map<const Shape*, ShapeCounts> entries;
};

// Counts the managers' scene and selection; a face of n corners adds max(n - 2, 0)
// triangles. With a cache, whole shapes are taken from it.
SceneCounts countScene(const SceneManagers& managers, SceneCountCache* cache = nullptr);

class qnSceneInfoWindow : public qnWindow {
    Q_OBJECT
public:
    qnSceneInfoWindow(QWidget* parent, GrowString title, SceneManagers* managers);
    ~qnSceneInfoWindow() override;

    void showWindow() override;
    void refresh() override;
    QSize sizeHint() const override;

    bool isBuilt() const { return built; }
    const SceneCountCache& countCache() const { return cache; }
    // The value field of a row of the rows layout, or null.
    qnTextField* fieldOfRow(int row) const;
    qnRowsLayout* rowsLayout() const { return rows; }

private:
    void buildUi();
    QLabel* addLabeledRow(int row, const char* label, qnTextField** field, qnHideButton* section);

    SceneManagers* managers;
    SceneCountCache cache;
    bool built = false;
    // The value field of each counting row, by row number.
    qnTextField* valueFields[18] = {};
    qnRowsLayout* rows = nullptr;
};
