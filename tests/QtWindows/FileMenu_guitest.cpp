// The File menu of the real main window: Load Into Scene, Save Scene As, New Scene, Open
// Scene, the first recent entry, and a close that asks and saves. The file dialogs are
// answered through the window's dialog seam, the close question by pressing its button.
#include "Files/SceneFileDispatch.h"
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneCommandManager.h"
#include "Managers/SceneObjectManager.h"
#include "QtWindows/qnComIDButton.h"
#include "QtWindows/qtTarnApplicationWindow.h"
#include "Shapes/Shape.h"
#include "support/FileDialogTyping.h"
#include "support/FreshHomeWindow.h"
#include "support/MeshInvariants.h"

#include "Base/Material.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QAbstractItemView>
#include <QCompleter>
#include <QFileOpenEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QImage>
#include <QStatusBar>
#include <QTimer>

namespace {

class FileMenuWindow : public FreshHomeWindowTest {
protected:
    QString cubeFile, savedFile;
    // What the next file dialog answers, and the titles asked.
    QString nextAnswer;
    QStringList titles;

    void SetUp() override
    {
        FreshHomeWindowTest::SetUp();
        // Where the close writes the settings (the program folder has no seed to copy).
        ASSERT_TRUE(QDir().mkpath(home.path() + "/.tarn/2.3-x64/Preferences"));
        ASSERT_TRUE(showExposed(800, 600));
        qtTarnApplicationWindow::fileDialogAnswer = [this](const QString& title, const QString&) {
            titles << title;
            const QString answer = nextAnswer;
            nextAnswer.clear();
            return answer;
        };
        // The fixture file: a cube, written by the window's own managers, then the scene
        // emptied again.
        cubeFile = home.path() + "/cube.tna";
        savedFile = home.path() + "/both.tnb";
        trigger(CreateMenu, 108);
        ASSERT_TRUE(saveSceneFile(cubeFile.toUtf8().constData(), *managers, false));
        managers->objectManager->clearScene();
        managers->applicationManager->updateWindowTitle();
        ASSERT_FALSE(title().endsWith("*"));
    }
    void TearDown() override
    {
        qtTarnApplicationWindow::fileDialogAnswer = nullptr;
        FreshHomeWindowTest::TearDown();
    }

    void triggerAnswering(int menuRef, int commandId, const QString& answer)
    {
        nextAnswer = answer;
        trigger(menuRef, commandId);
    }
    // Runs action, pressing the button labelled answer on a question that comes up; true
    // when one came up.
    static bool answeringQuestion(const QString& answer, const std::function<void()>& action)
    {
        bool asked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                asked = true;
                // A notice (one "OK") is acknowledged, so nothing waits for a person.
                for (qnComIDButton* button : modal->findChildren<qnComIDButton*>())
                    if (button->text() == answer || button->text() == "OK")
                        button->click();
            }
        });
        poll.start(20);
        action();
        poll.stop();
        return asked;
    }
    // Types the path into the dialog's name field and presses Return; the completer's list
    // of matching names is closed first, or it would take the Return.
    int objectCount() { return managers->objectManager->objects.count; }
    // Every object is the unit cube: 8 corners, 12 edges, 6 faces, a sound mesh.
    void expectCubes(int count)
    {
        ASSERT_EQ(objectCount(), count);
        for (Shape* shape : managers->objectManager->objects) {
            EXPECT_EQ(shape->vertices.count, 8);
            EXPECT_EQ(shape->edges.count, 12);
            EXPECT_EQ(shape->faces.count, 6);
            EXPECT_EQ(checkMeshInvariants(*shape), "");
        }
    }
    QString title() { return window->windowTitle(); }
};

TEST_F(FileMenuWindow, OpenSaveRecentAndACloseThatSaves)
{
    triggerAnswering(FileMenu, 99, cubeFile);
    EXPECT_EQ(titles.last(), "Load Into Scene");
    expectCubes(1);
    EXPECT_TRUE(title().endsWith("*")) << title().toStdString();

    triggerAnswering(FileMenu, 98, savedFile);
    EXPECT_EQ(titles.last(), "Save Scene");
    EXPECT_TRUE(QFileInfo::exists(savedFile));
    EXPECT_FALSE(title().endsWith("*")) << title().toStdString();
    EXPECT_TRUE(title().contains("both.tnb")) << title().toStdString();

    EXPECT_FALSE(answeringQuestion("Cancel", [&] { trigger(FileMenu, 95); }));
    EXPECT_EQ(objectCount(), 0);

    triggerAnswering(FileMenu, 96, savedFile);
    EXPECT_EQ(titles.last(), "Open Scene");
    expectCubes(1);
    EXPECT_FALSE(title().endsWith("*"));

    // The recent entries are made when the menu opens.
    trigger(FileMenu, 95);
    EXPECT_EQ(objectCount(), 0);
    window->menuAboutToShow(window->fileMenu);
    trigger(FileMenu, 100010);
    expectCubes(1);
    EXPECT_TRUE(title().contains("both.tnb"));

    // A second cube, then a close: the question comes, Yes saves, the window closes.
    triggerAnswering(FileMenu, 99, cubeFile);
    expectCubes(2);
    bool closed = false;
    EXPECT_TRUE(answeringQuestion("Yes", [&] { closed = window->close(); }));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(managers->commandManager->isModified());

    SceneAdditions additions;
    const SceneReadResult reread = readSceneFile(savedFile.toUtf8().constData(), *managers, additions);
    EXPECT_EQ(reread.status, SceneReadStatus::Complete);
    EXPECT_EQ(additions.objects.count, 2);
}

// The exchange formats through the same commands: Load Into Scene of an OBJ brings its
// faces and the material of its MTL; Export Scene writes STL and DXF by the name's type,
// and an independent reader takes them back.
TEST_F(FileMenuWindow, ExchangeFilesLoadAndExportThroughTheMenu)
{
    const QString obj = home.path() + "/quad.obj";
    QFile objFile(obj), mtlFile(home.path() + "/quad.mtl");
    ASSERT_TRUE(objFile.open(QIODevice::WriteOnly) && mtlFile.open(QIODevice::WriteOnly));
    objFile.write("mtllib quad.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\n"
                  "usemtl Red\nf 1 2 3 4\nf 2 5 6 3\n");
    mtlFile.write("newmtl Red\nKd 1 0 0\n");
    objFile.close();
    mtlFile.close();

    triggerAnswering(FileMenu, 99, obj);
    ASSERT_EQ(objectCount(), 1);
    Shape* shape = managers->objectManager->objects[0];
    EXPECT_EQ(shape->vertices.count, 6);
    EXPECT_EQ(shape->faces.count, 2);
    EXPECT_EQ(checkMeshInvariants(*shape), "");
    bool red = false;
    for (const Material* material : managers->objectManager->materials)
        red = red || material->name == GrowString("Red");
    EXPECT_TRUE(red);
    EXPECT_TRUE(title().endsWith("*")) << title().toStdString();

    for (const char* name : {"/out.stl", "/out.dxf"}) {
        SCOPED_TRACE(name);
        const QString exported = home.path() + name;
        triggerAnswering(FileMenu, 303, exported);
        EXPECT_EQ(titles.last(), "Export Scene");
        // Exporting is no save: the name and the mark stay.
        EXPECT_TRUE(title().endsWith("*")) << title().toStdString();
        Assimp::Importer importer;
        const aiScene* read = importer.ReadFile(exported.toUtf8().constData(), 0);
        ASSERT_NE(read, nullptr) << importer.GetErrorString() << " / "
                                 << window->statusBar()->currentMessage().toStdString();
        unsigned triangles = 0;
        for (unsigned m = 0; m < read->mNumMeshes; m++)
            triangles += read->mMeshes[m]->mNumFaces;
        // Two quads: two triangles each in STL; DXF keeps a face per quad or splits it.
        EXPECT_GE(triangles, 2u);
        EXPECT_LE(triangles, 4u);
    }
}

// Save Screenshot writes the view as an image of the chosen type; a file that cannot be
// written is told in the status line.
TEST_F(FileMenuWindow, SaveScreenshotWritesTheViewOrSaysWhyNot)
{
    const QString shot = home.path() + "/view.png";
    triggerAnswering(FileMenu, 128, shot);
    EXPECT_EQ(titles.last(), "Save Screenshot");
    QImage image(shot);
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 100);

    const QString nowhere = home.path() + "/no such folder/view.png";
    triggerAnswering(FileMenu, 128, nowhere);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_TRUE(window->statusBar()->currentMessage().startsWith("Could not save the screenshot"))
        << window->statusBar()->currentMessage().toStdString();
}

// The desktop's request to open a file reaches Open Scene whatever object it was sent to.
TEST_F(FileMenuWindow, AFileOpenEventOpensTheScene)
{
    QFileOpenEvent event(cubeFile);
    QCoreApplication::sendEvent(window->statusBar(), &event);
    expectCubes(1);
    EXPECT_TRUE(title().contains("cube.tna")) << title().toStdString();
    SceneApplicationManager* application = managers->applicationManager;
    ASSERT_EQ(application->recentFiles.count, 1);
    EXPECT_EQ(application->recentFiles[0].toQString(), cubeFile);
}

// Posted as the desktop posts it, to a menu or to the viewport: the file opens once the
// event loop delivers the request, names the window and heads the recent files.
TEST_F(FileMenuWindow, AFileOpenEventPostedToAMenuOrTheViewportOpensTheFile)
{
    QObject* targets[] = {window->fileMenu, window->glWidget};
    for (QObject* target : targets) {
        managers->applicationManager->newScene();
        ASSERT_EQ(objectCount(), 0);
        QCoreApplication::postEvent(target, new QFileOpenEvent(cubeFile));
        ASSERT_TRUE(waitUntil([&] { return objectCount() == 1; })) << target->metaObject()->className();
        expectCubes(1);
        EXPECT_TRUE(title().contains("cube.tna")) << title().toStdString();
        EXPECT_FALSE(title().endsWith("*")) << title().toStdString();
        ASSERT_GE(managers->applicationManager->recentFiles.count, 1);
        EXPECT_EQ(managers->applicationManager->recentFiles[0].toQString(), cubeFile);
    }
}

// A modified scene is asked about before the requested file replaces it.
TEST_F(FileMenuWindow, AFileOpenEventAsksAboutAModifiedSceneFirst)
{
    trigger(CreateMenu, 108);
    trigger(CreateMenu, 108);
    ASSERT_TRUE(title().endsWith("*"));
    QStringList asked = answering("No", [&] {
        QCoreApplication::postEvent(window->glWidget, new QFileOpenEvent(cubeFile));
        waitUntil([&] { return title().contains("cube.tna"); });
    });
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.first().contains("Save")) << asked.first().toStdString();
    expectCubes(1);
}

// The request arrives while Save As asks for a name: the open waits for the answer, so the
// file saved holds the scene as it was, and only then is the requested file opened.
TEST_F(FileMenuWindow, AFileOpenEventDuringSaveAsWaitsForTheAnswer)
{
    trigger(CreateMenu, 108);
    trigger(CreateMenu, 108);
    qtTarnApplicationWindow::fileDialogAnswer = nullptr;
    bool typed = false;
    int objectsWhileAsked = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QFileDialog* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (!typed) {
            typed = true;
            QCoreApplication::postEvent(window->glWidget, new QFileOpenEvent(cubeFile));
            QCoreApplication::processEvents();
            objectsWhileAsked = objectCount();
        }
        typeIntoFileDialog(dialog, savedFile);
    });
    poll.start(20);
    trigger(FileMenu, 98);
    poll.stop();
    ASSERT_TRUE(typed);
    EXPECT_EQ(objectsWhileAsked, 2);
    ASSERT_TRUE(QFileInfo::exists(savedFile));

    // Back at rest: the waiting request opens the file, without a question (just saved).
    const QStringList asked = answering("Cancel", [&] { waitUntil([&] { return title().contains("cube.tna"); }); });
    EXPECT_TRUE(asked.isEmpty()) << asked.join("|").toStdString();
    expectCubes(1);

    // The saved file holds the two cubes of before.
    managers->applicationManager->openScene(GrowString(savedFile.toUtf8().constData()), false);
    expectCubes(2);
}

// Help > About: one OK box naming the program and its version.
TEST_F(FileMenuWindow, AboutShowsOneOKBoxWithTheNameAndVersion)
{
    int boxes = 0;
    QString text;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        boxes++;
        const QList<qnComIDButton*> buttons = modal->findChildren<qnComIDButton*>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text(), "OK");
        for (QLabel* label : modal->findChildren<QLabel*>())
            text += label->text();
        buttons[0]->click();
    });
    poll.start(20);
    trigger(HelpMenu, 100008);
    poll.stop();
    EXPECT_EQ(boxes, 1);
    const QString name = qtTarnApplicationWindow::productTitle().toQString();
    EXPECT_TRUE(QRegularExpression("^Tarn [0-9]+\\.[0-9]+$").match(name).hasMatch()) << name.toStdString();
    EXPECT_TRUE(text.startsWith(name)) << text.toStdString();
    // The makers' rights notice, the method's credit, and the toolkit's licence text in
    // the data folder beside the program's folder.
    EXPECT_TRUE(text.contains(QString::fromUtf8("Copyright \xC2\xA9 2026 the Tarn developers."))) << text.toStdString();
    EXPECT_TRUE(text.contains("LSCM")) << text.toStdString();
    const QString licence = QDir::cleanPath(programFolder() + "/../share/tarn/QtLicense.txt");
    EXPECT_TRUE(text.contains("Qt toolkit")) << text.toStdString();
    EXPECT_TRUE(text.contains(licence)) << text.toStdString() << "\n" << licence.toStdString();
}

} // namespace
