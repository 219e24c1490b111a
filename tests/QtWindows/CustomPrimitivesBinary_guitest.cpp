// Create > Custom Primitives with binary scene files: an entry loads its ".tnb" file from
// the user folder's "Primitives/" into the scene; a copy cut short adds what it holds and
// the status line says the file is damaged.
#include "QtWindows/qtApplicationWindow.h"

#include "Files/BinaryChunks.h"
#include "Files/BinaryObjectChunks.h"
#include "Files/SceneReferences.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "Shapes/BoxGrid.h"
#include "support/CustomPrimitivesFixture.h"
#include "support/MeshInvariants.h"

#include <QStatusBar>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// HEAD, then the SHAP chunks of two unit cubes.
QByteArray twoCubesFile()
{
    ChunkWriter out;
    const size_t head = out.begin("HEAD");
    out.u32(1);
    out.end(head);
    for (int i = 0; i < 2; i++) {
        Shape* cube = new Box(1, 1, 1, 1.0f, 1.0f, 1.0f);
        cube->name = i == 0 ? "Cube" : "Second";
        writeShapeChunk(out, cube, WrittenObjects());
        cube->recycle();
    }
    return QByteArray(out.data(), int(out.size()));
}

class CustomPrimitivesBinaryTest : public CustomPrimitivesFixture {
protected:
    void writePrimitives(const QString& folder) override
    {
        const QByteArray whole = twoCubesFile();
        // The first cube's chunk ends 12 + 8 + its body length bytes in.
        quint32 firstLength = 0;
        std::memcpy(&firstLength, whole.constData() + 16, 4);
        const int firstEnd = 12 + 8 + int(firstLength);
        writeFile(folder + "cube.tnb", whole.left(firstEnd));
        writeFile(folder + "cut.tnb", whole.left(firstEnd + 100));
    }
};

TEST_F(CustomPrimitivesBinaryTest, anEntryAddsTheCube)
{
    const int cube = entryFor("cube.tnb");
    ASSERT_GE(cube, 200000);
    window->sceneController->doCommand(cube, "", 0, 0, 0);
    ASSERT_EQ(shapeCount(), 1);
    Shape* shape = managers->objectManager->allShapes[0];
    EXPECT_STREQ(shape->name.cStr(), "Cube");
    EXPECT_EQ(shape->vertices.count, 8);
    EXPECT_EQ(shape->edges.count, 12);
    EXPECT_EQ(shape->faces.count, 6);
    EXPECT_EQ(checkMeshInvariants(*shape), "");
}

TEST_F(CustomPrimitivesBinaryTest, aCopyCutShortAddsWhatItHoldsAndSaysItIsDamaged)
{
    const int cut = entryFor("cut.tnb");
    ASSERT_GE(cut, 200000);
    window->sceneController->doCommand(cut, "", 0, 0, 0);
    // The whole first cube, and what the second chunk held before the cut.
    ASSERT_GE(shapeCount(), 1);
    EXPECT_EQ(managers->objectManager->allShapes[0]->faces.count, 6);
    for (Shape* shape : managers->objectManager->allShapes)
        EXPECT_EQ(checkMeshInvariants(*shape), "");
    const QString status = window->statusBar()->currentMessage();
    EXPECT_TRUE(status.contains("damaged")) << status.toStdString();
}

} // namespace
