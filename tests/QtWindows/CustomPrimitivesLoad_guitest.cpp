// The Create > Custom Primitives entries of the real main window: an entry loads its file
// from the user folder's "Primitives/" into the scene as one undoable step; a damaged file
// adds nothing and the status line says why.
#include "QtWindows/qtApplicationWindow.h"

#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneController.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "QtWindows/qnCustomFilesMenu.h"
#include "Shapes/Shape.h"
#include "support/CustomPrimitivesFixture.h"
#include "support/MeshInvariants.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Writes four small model files, then runs the command id that entryFor gives for each name
// through the scene controller and inspects what reached the scene. The text cube has to load as
// one shape that a single undo removes, the OBJ and DXF quads must each add four vertices and one
// face, and the damaged file must leave the scene empty and unmodified. The command id links the
// steps: a test looks it up, checks its range, then runs it.
const char* cubeFile = "-Version 1.0\n-Shape\n-snam \"Cube\"\n"
                       "-vert 0 0 0\n-vert 1 0 0\n-vert 1 1 0\n-vert 0 1 0\n"
                       "-vert 0 0 1\n-vert 1 0 1\n-vert 1 1 1\n-vert 0 1 1\n"
                       "-edge 0 1\n-edge 1 2\n-edge 2 3\n-edge 3 0\n-edge 4 5\n-edge 5 6\n"
                       "-edge 6 7\n-edge 7 4\n-edge 0 4\n-edge 1 5\n-edge 2 6\n-edge 3 7\n"
                       "-face 4 0 3 0 0 3 2 0 1 2 1 1 1 1 0 1 0 \n"
                       "-face 4 4 4 0 0 5 5 1 0 6 6 1 1 7 7 0 1 \n"
                       "-face 4 0 0 0 0 1 9 1 0 5 4 1 1 4 8 0 1 \n"
                       "-face 4 3 11 0 0 7 6 1 0 6 10 1 1 2 2 0 1 \n"
                       "-face 4 0 8 0 0 4 7 1 0 7 11 1 1 3 3 0 1 \n"
                       "-face 4 1 1 0 0 2 10 1 0 6 5 1 1 5 9 0 1 \n"
                       "-endShape\n";

class CustomPrimitivesTest : public CustomPrimitivesFixture {
protected:
    // The names written here are the keys the tests pass to entryFor, so a renamed file must be
    // renamed there too.
    void writePrimitives(const QString& folder) override
    {
        writeFile(folder + "cube.tna", QByteArray(cubeFile));
        // The explicit length is needed because the data holds zero bytes: 8 signature bytes, 4
        // length bytes and the 4 letters IHDR make 16. Without it the array would end at the first
        // zero, after 8 bytes.
        writeFile(folder + "damaged.tna", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        // OBJ counts vertices from 1, so the face names 1 to 4 where the cube's text uses 0 to 3.
        writeFile(folder + "quad.obj", QByteArray("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n"));
        writeFile(folder + "quad.dxf", QByteArray("0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\nPanel\n"
                                                  "10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
                                                  "12\n1\n22\n1\n32\n0\n13\n0\n23\n1\n33\n0\n"
                                                  "0\nENDSEC\n0\nEOF\n"));
    }
};

// Models of the exchange formats are listed and loaded as Tarn's own are.
TEST_F(CustomPrimitivesTest, exchangeModelsLoadFromTheirEntries)
{
    for (const char* name : {"quad.obj", "quad.dxf"}) {
        SCOPED_TRACE(name);
        // Without this the second pass would also count the first file's quad, giving 8 vertices
        // and 2 faces.
        managers->objectManager->clearScene();
        const int entry = entryFor(name);
        ASSERT_GE(entry, 200000);
        window->sceneController->doCommand(entry, "", 0, 0, 0);
        // A DXF file gives a shape per layer; the face is on one of them.
        ASSERT_GE(shapeCount(), 1);
        // Totals are taken over all shapes, so a shape without faces does not upset them.
        int vertices = 0, faces = 0;
        for (Shape* shape : managers->objectManager->allShapes) {
            vertices += shape->vertices.count;
            faces += shape->faces.count;
            EXPECT_EQ(checkMeshInvariants(*shape), "");
        }
        EXPECT_EQ(vertices, 4);
        EXPECT_EQ(faces, 1);
    }
}

TEST_F(CustomPrimitivesTest, anEntryAddsItsFileAsOneUndoableStep)
{
    const int cube = entryFor("cube.tna");
    ASSERT_GE(cube, 200000);
    // Starting from an empty scene ties the later counts, 1 after the load and 0 after the undo,
    // to this one command.
    ASSERT_EQ(shapeCount(), 0);
    window->sceneController->doCommand(cube, "", 0, 0, 0);
    ASSERT_EQ(shapeCount(), 1);
    Shape* shape = managers->objectManager->allShapes[0];
    EXPECT_EQ(shape->vertices.count, 8);
    EXPECT_EQ(shape->edges.count, 12);
    EXPECT_EQ(shape->faces.count, 6);
    EXPECT_EQ(checkMeshInvariants(*shape), "");
    EXPECT_TRUE(managers->commandManager->isModified());

    // Undo runs just once: a load recorded as several steps could leave part of the cube behind.
    window->sceneController->doCommand(68, "", 0, 0, 0); // Undo
    EXPECT_EQ(shapeCount(), 0);
}

TEST_F(CustomPrimitivesTest, aDamagedFileAddsNothingAndSaysWhy)
{
    const int damaged = entryFor("damaged.tna");
    ASSERT_GE(damaged, 200000);
    window->sceneController->doCommand(damaged, "", 0, 0, 0);
    EXPECT_EQ(shapeCount(), 0);
    EXPECT_FALSE(managers->commandManager->isModified());
    const QString status = window->statusBar()->currentMessage();
    // The message has to name both the file and the reason; either alone fails.
    EXPECT_TRUE(status.contains("damaged.tna") && status.contains("no Tarn scene")) << status.toStdString();
}

} // namespace
