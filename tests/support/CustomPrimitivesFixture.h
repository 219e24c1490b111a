#pragma once
// The real main window with files in the user folder's "Primitives/", for the tests of the
// Create > Custom Primitives entries: a test puts its files there in writePrimitives, and
// the menu is rebuilt from them.
#include "Managers/SceneApplicationManager.h"
#include "Managers/SceneManager.h"
#include "Managers/SceneObjectManager.h"
#include "QtWindows/qnCustomFilesMenu.h"
#include "support/FreshHomeWindow.h"

#include <QDir>
#include <QFile>

class CustomPrimitivesFixture : public FreshHomeWindowTest {
protected:
    void SetUp() override
    {
        FreshHomeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        const QString primitives = managers->applicationManager->userFolder.toQString() + "Primitives/";
        ASSERT_TRUE(QDir().mkpath(primitives));
        writePrimitives(primitives);
        window->customPrimitivesMenu->rebuild();
    }
    // Writes the test's files into the folder (its path ends with "/").
    virtual void writePrimitives(const QString& folder) = 0;
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The command id of the entry for the file name; -1 when the menu has none.
    int entryFor(const char* fileName) const
    {
        for (int id = 200000; id < 200010; id++)
            if (window->customPrimitivesMenu->fileNameForId(id).fileNamePart() == GrowString(fileName))
                return id;
        return -1;
    }
    int shapeCount() const { return managers->objectManager->allShapes.count; }
};
