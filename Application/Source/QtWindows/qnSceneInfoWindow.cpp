/*
 * Counts the scene and the current selection and shows the numbers in read-only text fields.
 * countScene reads the managers' lists into a SceneCounts, taking per-shape totals from a
 * SceneCountCache when it is given one, and refresh writes each count into the field that the
 * infoRows table ties to it. The fields exist once showWindow has built the rows, so an earlier
 * refresh writes no numbers. The cache belongs to the window, so its entries carry over from one
 * refresh to the next and are trimmed against the scene's object list.
 */
#include "QtWindows/qnSceneInfoWindow.h"

#include "Base/Face.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "QtWindows/qnHideButton.h"
#include "QtWindows/qnRowsLayout.h"
#include "QtWindows/qnTextFields.h"
#include "Shapes/Shape.h"

#include <QLabel>

#include <iterator>

namespace {

// A polygon splits into two fewer triangles than it has corners: 4 gives 2, 6 gives 4. Degenerate
// faces give 0 instead of a negative number that would lower a sum.
int trianglesOf(int corners) { return corners > 2 ? corners - 2 : 0; }

// Adds to the running tallies without resetting them. A face with fewer than three corners enters
// none of the side classes, so these can sum to less than the number of faces.
void countFace(const Face* face, SceneCounts& counts)
{
    const int n = face->corners.count;
    counts.selectedTris += trianglesOf(n);
    if (n == 3)
        counts.threeSided++;
    else if (n == 4)
        counts.fourSided++;
    else if (n > 4)
        counts.moreSided++;
}

void writeNumber(qnTextField* field, int value)
{
    if (field)
        field->setText(QString::number(value));
}

ShapeCounts walkShape(const Shape& shape)
{
    ShapeCounts counts;
    counts.faces = shape.faces.count;
    counts.edges = shape.edges.count;
    counts.vertices = shape.vertices.count;
    // Scratch counts that let countFace serve here too; just the triangle and side tallies are
    // copied out.
    SceneCounts sides;
    for (Face* face : shape.faces)
        countFace(face, sides);
    counts.tris = sides.selectedTris;
    counts.threeSided = sides.threeSided;
    counts.fourSided = sides.fourSided;
    counts.moreSided = sides.moreSided;
    return counts;
}

} // namespace

// The shape must not be null; countScene skips null entries before it calls this.
const ShapeCounts& SceneCountCache::of(Shape* shape)
{
    auto found = entries.find(shape);
    // The stamp says whether the mesh changed; the element counts guard against an edit
    // that did not count itself.
    if (found != entries.end() && !shape->hasChangedSinceStamp(stampKey) &&
        found->second.faces == shape->faces.count && found->second.edges == shape->edges.count &&
        found->second.vertices == shape->vertices.count)
        return found->second;
    walks++;
    shape->stampChangeCount(stampKey);
    // References into an unordered_map outlive later insertions, so the result holds until
    // keepOnly rebuilds the map, though a new walk of the same shape overwrites it.
    ShapeCounts& entry = entries[shape];
    entry = walkShape(*shape);
    return entry;
}

void SceneCountCache::keepOnly(const GrowArray<Shape*>& shapes)
{
    // The slack saves rebuilding the map at each refresh: with 100 shapes in the list, up to 264
    // entries are left alone.
    if (entries.size() <= size_t(shapes.count) * 2 + 64)
        return;
    std::unordered_map<const Shape*, ShapeCounts> kept;
    for (Shape* shape : shapes) {
        // Entries are matched by address alone, without dereferencing the old keys, whose shapes
        // may no longer exist.
        auto found = entries.find(shape);
        if (found != entries.end())
            kept.insert(*found);
    }
    entries.swap(kept);
}

// Either manager may be null; the counts that come from it then stay 0.
SceneCounts countScene(const SceneManagers& managers, SceneCountCache* cache)
{
    SceneCounts counts;
    if (const SceneObjectManager* objects = managers.objectManager) {
        counts.sceneObjects = objects->objects.count;
        // Trimmed before the loop, because it invalidates references into the cache.
        if (cache)
            cache->keepOnly(objects->objects);
        for (Shape* shape : objects->objects) {
            if (!shape)
                continue;
            counts.sceneFaces += shape->faces.count;
            if (InnerShape* shown = shape->displayLevelMesh())
                counts.sceneIsoFaces += shown->faces.count;
            if (cache) {
                counts.sceneTris += cache->of(shape).tris;
            } else {
                for (Face* face : shape->faces)
                    counts.sceneTris += trianglesOf(face->corners.count);
            }
        }
    }
    const SceneSelectionManager* selection = managers.selectionManager;
    if (!selection)
        return counts;
    counts.selectedObjects = selection->editableShapes.count;
    const bool objectMode = selection->selectionMode == 4;
    // In object mode without a component selection, the chosen shapes count whole.
    const bool wholeShapes = objectMode && selection->selectedFaces.count == 0;
    if (selection->selectedFaces.count > 0) {
        counts.selectedFaces = selection->selectedFaces.count;
        for (Face* face : selection->selectedFaces)
            countFace(face, counts);
    }
    if (selection->selectedEdges.count > 0)
        counts.selectedEdges = selection->selectedEdges.count;
    if (selection->selectedVertices.count > 0)
        counts.selectedVertices = selection->selectedVertices.count;
    // Outside object mode only the selected components count, not the shapes that hold them.
    if (!objectMode)
        return counts;
    for (Shape* shape : selection->editableShapes) {
        if (!shape)
            continue;
        const ShapeCounts whole = cache ? cache->of(shape) : walkShape(*shape);
        // Each component kind falls back to the whole shape on its own. With a cube of 6 quads, 12
        // edges and 8 vertices chosen in object mode and 3 edges selected, the result is 6 faces,
        // 12 triangles, 3 edges and 8 vertices.
        if (wholeShapes) {
            counts.selectedFaces += whole.faces;
            counts.selectedTris += whole.tris;
            counts.threeSided += whole.threeSided;
            counts.fourSided += whole.fourSided;
            counts.moreSided += whole.moreSided;
        }
        if (selection->selectedEdges.count == 0)
            counts.selectedEdges += whole.edges;
        if (selection->selectedVertices.count == 0)
            counts.selectedVertices += whole.vertices;
    }
    return counts;
}

qnSceneInfoWindow::qnSceneInfoWindow(QWidget* parent, GrowString title, SceneManagers* sceneManagers)
    : qnWindow(parent, title), managers(sceneManagers)
{
}

qnSceneInfoWindow::~qnSceneInfoWindow() = default;

QSize qnSceneInfoWindow::sizeHint() const { return QSize(188, 240); }

void qnSceneInfoWindow::showWindow()
{
    if (!built)
        buildUi();
    refresh();
}

QLabel* qnSceneInfoWindow::addLabeledRow(int row, const char* label, qnTextField** field, qnHideButton* section)
{
    QWidget* content = rows->parentWidget();
    QLabel* text = new QLabel(QString::fromUtf8(label), content);
    qnTextField* value = new qnTextField(content);
    value->setReadOnly(true);
    // The label goes in before the value, since fieldOfRow takes the second item of a row as its
    // field.
    rows->addWidgetToRow(text, row);
    rows->addWidgetToRow(value, row);
    section->addWidget(text);
    section->addWidget(value);
    *field = value;
    return text;
}

namespace {
// The window's rows as data: the three sections with their hide buttons, then each counting
// row with its label and the count it shows.
struct InfoSection {
    int row;
    const char* name;
};
const InfoSection infoSections[] = {{0, "Scene"}, {8, "Selection"}, {14, "Faces"}};

// The member pointer lets buildUi and refresh share one table, so a row's label and its count
// cannot drift apart.
struct InfoRow {
    int row;
    const char* label;
    int SceneCounts::*count;
};
// Rows must ascend and leave out the section rows 0, 8 and 14. The row number also indexes
// valueFields, so it has to stay below that array's size of 18.
const InfoRow infoRows[] = {
    {1, "         Objects", &SceneCounts::sceneObjects},
    {2, "Faces", &SceneCounts::sceneFaces},
    {3, "Iso Faces", &SceneCounts::sceneIsoFaces},
    {4, "Tris", &SceneCounts::sceneTris},
    {9, "          Objects", &SceneCounts::selectedObjects},
    {10, "Faces", &SceneCounts::selectedFaces},
    {11, "Edges", &SceneCounts::selectedEdges},
    {12, "Vertices", &SceneCounts::selectedVertices},
    {13, "Tris", &SceneCounts::selectedTris},
    {15, "3 Sided", &SceneCounts::threeSided},
    {16, "4 Sided", &SceneCounts::fourSided},
    {17, ">4 Sided", &SceneCounts::moreSided},
};
} // namespace

void qnSceneInfoWindow::buildUi()
{
    rows = createRowsLayout(true);
    QWidget* content = rows->parentWidget();
    qnHideButton* section = nullptr;
    // Advances through infoSections alongside the rows: row 1 brings in section row 0, row 9
    // brings in 8 and row 15 brings in 14. The first counting row must come after a section row,
    // or addLabeledRow would get a null section.
    size_t next = 0;
    for (const InfoRow& r : infoRows) {
        // A section's button goes in before its first row.
        while (next < std::size(infoSections) && infoSections[next].row < r.row) {
            section = new qnHideButton(content, infoSections[next].name);
            rows->addWidgetToRow(section, infoSections[next].row);
            next++;
        }
        addLabeledRow(r.row, r.label, &valueFields[r.row], section);
    }
    built = true;
}

void qnSceneInfoWindow::refresh()
{
    qnWindow::refresh();
    if (!built || !managers)
        return;
    const SceneCounts counts = countScene(*managers, &cache);
    for (const InfoRow& r : infoRows)
        writeNumber(valueFields[r.row], counts.*r.count);
}

qnTextField* qnSceneInfoWindow::fieldOfRow(int row) const
{
    if (!rows || row < 0 || row >= rows->rowCount())
        return nullptr;
    const RowRecord& record = rows->rowAt(row);
    // A section row holds just its button, so it yields null here.
    if (record.items.count != 2)
        return nullptr;
    return qobject_cast<qnTextField*>(record.items[1]->widget());
}
