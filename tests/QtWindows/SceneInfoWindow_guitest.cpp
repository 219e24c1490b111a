// The scene info window in the running main window: opened from its menu entry, it counts
// the scene and the selection and follows them.
#include "Base/Face.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneObjectManager.h"
#include "Managers/SceneSelectionManager.h"
#include "QtWindows/qnHideButton.h"
#include "QtWindows/qnRowsLayout.h"
#include "QtWindows/qnSceneInfoWindow.h"
#include "QtWindows/qnTextFields.h"
#include "Shapes/Shape.h"
#include "support/FreshHomeWindow.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// The value rows in the window's order of rows.
const int sceneRows[] = {1, 2, 3, 4};
// Row 14 is left out between 13 and 15 because it holds a hide button and no value; 9 to 13 are
// the totals of the selection, 15 to 17 its faces by number of sides.
const int selectionRows[] = {9, 10, 11, 12, 13, 15, 16, 17};

class SceneInfoWindow : public FreshHomeWindowTest {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp returns only from that function, so the check below
        // is needed to stop here as well.
        FreshHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(showExposed(1000, 800));
    }

    // Looked up by object name at each call and null while no such child exists. text() uses the
    // result directly, so a test has to open the window with choose(118) first.
    qnSceneInfoWindow* infoWindow() { return window->findChild<qnSceneInfoWindow*>(QStringLiteral("Scene Info")); }

    QString text(int row)
    {
        // A row without a value field yields a readable marker, so a wrong row shows up as a
        // mismatch in the compared string.
        qnTextField* field = infoWindow()->fieldOfRow(row);
        return field ? field->text() : QStringLiteral("no field");
    }

    // The shown numbers of the listed rows, joined by blanks.
    template <size_t N>
    QString texts(const int (&list)[N])
    {
        QStringList parts;
        for (int row : list)
            parts << text(row);
        return parts.join(' ');
    }
};

TEST_F(SceneInfoWindow, OpensFromItsEntryWithEveryRowAndZerosForAnEmptyScene)
{
    choose(118);
    qnSceneInfoWindow* info = infoWindow();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->isOpen());
    EXPECT_TRUE(info->isBuilt());
    EXPECT_EQ(info->sizeHint(), QSize(188, 240));
    qnRowsLayout* rows = info->rowsLayout();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->rowCount(), 18);
    // A null entry is a row the label loop skips. Rows 0, 8 and 14 are checked separately below as
    // single hide buttons; 5 to 7 get no check beyond the row count.
    const char* labels[18] = {nullptr,   "         Objects", "Faces", "Iso Faces", "Tris",     nullptr,
                              nullptr,   nullptr,            nullptr, "          Objects", "Faces", "Edges",
                              "Vertices", "Tris",            nullptr, "3 Sided",  "4 Sided",   ">4 Sided"};
    for (int r = 0; r < 18; r++) {
        if (!labels[r])
            continue;
        const RowRecord& row = rows->rowAt(r);
        // Fatal, because the next line indexes into the items and the label is dereferenced after
        // that.
        ASSERT_EQ(row.items.count, 2) << r;
        QLabel* label = qobject_cast<QLabel*>(row.items[0]->widget());
        ASSERT_NE(label, nullptr) << r;
        EXPECT_EQ(label->text(), QString::fromUtf8(labels[r])) << r;
        EXPECT_TRUE(info->fieldOfRow(r)->isReadOnly()) << r;
    }
    for (int r : {0, 8, 14}) {
        ASSERT_EQ(rows->rowAt(r).items.count, 1) << r;
        EXPECT_NE(qobject_cast<qnHideButton*>(rows->rowAt(r).items[0]->widget()), nullptr) << r;
    }
    EXPECT_EQ(texts(sceneRows), QStringLiteral("0 0 0 0"));
    EXPECT_EQ(texts(selectionRows), QStringLiteral("0 0 0 0 0 0 0 0"));
}

TEST_F(SceneInfoWindow, CubeCountsInObjectFaceAndVertexModesAndAtADisplayLevel)
{
    choose(118);
    ASSERT_NE(infoWindow(), nullptr);
    choose(108);
    SceneSelectionManager* selection = managers->selectionManager;
    ASSERT_EQ(managers->objectManager->objects.count, 1);
    Shape* cube = managers->objectManager->objects[0];
    ASSERT_EQ(selection->selectionMode, 4);
    // The new cube is already selected as an object in mode 4, which is why the selection rows
    // below match the whole cube.
    ASSERT_EQ(selection->editableShapes.count, 1);
    // The creation refreshed the open window through the selection windows' update.
    EXPECT_TRUE(waitUntil([&] { return text(1) == QStringLiteral("1"); }));
    // Objects, faces, iso faces, tris; then objects, faces, edges, vertices, tris, 3, 4, >4.
    EXPECT_EQ(texts(sceneRows), QStringLiteral("1 6 6 12"));
    // Each four-cornered face counts as two triangles, so 6 faces give 12 tris, and all 6 fall in
    // the four-sided row.
    EXPECT_EQ(texts(selectionRows), QStringLiteral("1 6 12 8 12 0 6 0"));

    // Level 1 splits each of the 6 quads into 4, so the iso faces go from 6 to 24 while faces and
    // tris keep the counts of the base mesh. Setting the level does not update the text by itself,
    // hence the explicit refresh.
    cube->setDisplayLevel(1);
    infoWindow()->refresh();
    EXPECT_EQ(texts(sceneRows), QStringLiteral("1 6 24 12"));

    // Face mode with two faces chosen by hand: the edge and vertex lists are their own.
    selection->selectionMode = 2;
    // All three lists are emptied first so that only the two faces added below can contribute to
    // the counts.
    selection->selectedFaces.clear();
    selection->selectedEdges.clear();
    selection->selectedVertices.clear();
    selection->selectedFaces.append(cube->faces[0]);
    selection->selectedFaces.append(cube->faces[1]);
    infoWindow()->refresh();
    EXPECT_EQ(texts(selectionRows), QStringLiteral("1 2 0 0 4 0 2 0"));

    // Vertex mode with nothing selected: the object totals are not used.
    selection->selectionMode = 0;
    selection->selectedFaces.clear();
    infoWindow()->refresh();
    EXPECT_EQ(texts(selectionRows), QStringLiteral("1 0 0 0 0 0 0 0"));
    selection->selectionMode = 4;
}

TEST_F(SceneInfoWindow, AFaceOfTwoCornersAddsNoTriangles)
{
    choose(108);
    Shape* cube = managers->objectManager->objects[0];
    SceneCounts before = countScene(*managers);
    EXPECT_EQ(before.sceneTris, 12);
    Face* face = cube->faces[0];
    // The fourth corner is saved because the count is cut directly on the live face; both are put
    // back before the checks, leaving the cube whole for teardown.
    const FaceCorner kept = face->corners[3];
    face->corners.count = 2;
    SceneCounts after = countScene(*managers);
    face->corners.count = 4;
    face->corners[3] = kept;
    // The five untouched quads give 5 * 2 = 10. The two-cornered face adds nothing, neither to the
    // tris nor to any of the side counts.
    EXPECT_EQ(after.sceneTris, 10);
    EXPECT_EQ(after.selectedTris, 10);
    EXPECT_EQ(after.fourSided, 5);
    EXPECT_EQ(after.threeSided + after.moreSided, 0);
}

TEST_F(SceneInfoWindow, EditsThatKeepTheSelectionShowAtTheNextPass)
{
    choose(118);
    choose(108);
    ASSERT_EQ(managers->objectManager->objects.count, 1);
    // Waits for the refresh that follows the creation, so the text is settled at 6 before the
    // level changes.
    EXPECT_TRUE(waitUntil([&] { return text(3) == QStringLiteral("6"); }));
    // A new display level, as subdividing makes, leaves the object selected: only the
    // scene-changed pass tells the window.
    Shape* cube = managers->objectManager->objects[0];
    cube->setDisplayLevel(1);
    // Still the old number: this shows that the change to 24 below comes from the pass and not
    // from setDisplayLevel().
    EXPECT_EQ(text(3), QStringLiteral("6"));
    managers->objectManager->sceneWasChanged = true;
    // Runs the pass directly, so the new text can be compared at once without waiting for events.
    managers->applicationManager->refreshManagers();
    EXPECT_EQ(text(3), QStringLiteral("24"));
    cube->setDisplayLevel(0);
    managers->objectManager->sceneWasChanged = true;
    managers->applicationManager->refreshManagers();
    EXPECT_EQ(text(3), QStringLiteral("6"));
}

TEST_F(SceneInfoWindow, SubdivideFromItsEntryShowsTheIsoFacesWithoutASelectionChange)
{
    choose(118);
    choose(108);
    ASSERT_EQ(managers->objectManager->objects.count, 1);
    EXPECT_TRUE(waitUntil([&] { return text(3) == QStringLiteral("6"); }));
    choose(47);
    ASSERT_EQ(managers->objectManager->objects[0]->displayLevel(), 1);
    // The test neither raises sceneWasChanged nor runs the pass itself here; the menu entry alone
    // has to bring the window to 24. The last text is printed if the wait fails.
    EXPECT_TRUE(waitUntil([&] { return text(3) == QStringLiteral("24"); })) << text(3).toStdString();
}

TEST_F(SceneInfoWindow, ARefreshWithNothingEditedWalksNoMesh)
{
    choose(108);
    choose(108);
    ASSERT_EQ(managers->objectManager->objects.count, 2);
    Shape* first = managers->objectManager->objects[0];
    // The cache lives across the calls below and its walks add up: 2 for the first count of two
    // cubes, still 2 when nothing changed, 3 after one shape is edited.
    SceneCountCache cache;
    SceneCounts counts = countScene(*managers, &cache);
    EXPECT_EQ(counts.sceneTris, 24);
    EXPECT_EQ(cache.walks, 2);
    counts = countScene(*managers, &cache);
    EXPECT_EQ(cache.walks, 2);
    EXPECT_EQ(counts.sceneTris, 24);
    // An edit that counts itself: only that shape is walked again, and its new corner
    // count shows.
    Face* face = first->faces[0];
    const FaceCorner kept = face->corners[3];
    face->corners.count = 3;
    // The corner count is written directly, so this bump is what tells the cache that the shape
    // has changed. The face drops from two triangles to one, and 24 becomes 23.
    first->bumpChangeCount();
    counts = countScene(*managers, &cache);
    EXPECT_EQ(cache.walks, 3);
    EXPECT_EQ(counts.sceneTris, 23);
    face->corners.count = 4;
    face->corners[3] = kept;
    // Restoring the corner is an edit too; without a second bump the cache would go on giving the
    // counts of the three-cornered face.
    first->bumpChangeCount();
    // The cached and the walked counts agree.
    const SceneCounts walked = countScene(*managers);
    counts = countScene(*managers, &cache);
    EXPECT_EQ(counts.sceneTris, walked.sceneTris);
    EXPECT_EQ(counts.selectedTris, walked.selectedTris);
    EXPECT_EQ(counts.fourSided, walked.fourSided);
    EXPECT_EQ(counts.selectedEdges, walked.selectedEdges);
}

} // namespace
