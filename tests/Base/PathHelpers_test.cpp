#include "Base/PathHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <string>

namespace {

// A temporary folder with  root/textures/wood.png,  root/other/stone.png  and the folder
// root/dir.png (a folder whose name looks like a file).
class PathHelpersTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    GrowString root;

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = GrowString::fromQString(tmp.path()) + "/";
        QDir dir(tmp.path());
        ASSERT_TRUE(dir.mkpath("textures"));
        ASSERT_TRUE(dir.mkpath("other"));
        ASSERT_TRUE(dir.mkpath("dir.png"));
        touch("textures/wood.png");
        touch("other/stone.png");
    }
    void touch(const char* name)
    {
        QFile f(QDir(tmp.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    std::string found(const char* path, const GrowString& folder)
    {
        return findExistingFile(GrowString(path), folder).cStr();
    }
};

} // namespace

TEST_F(PathHelpersTest, ExistenceTests)
{
    EXPECT_TRUE(directoryExists(root));
    EXPECT_TRUE(directoryExists(root + "textures"));
    EXPECT_FALSE(directoryExists(root + "textures/wood.png"));
    EXPECT_FALSE(directoryExists(root + "missing"));
    EXPECT_TRUE(fileExists(root + "textures/wood.png"));
    EXPECT_TRUE(fileExists(root + "textures")) << "a directory exists too";
    EXPECT_FALSE(fileExists(root + "missing.png"));
    EXPECT_FALSE(fileExists(GrowString("")));
    EXPECT_FALSE(fileExists(GrowString(static_cast<const char*>(nullptr))));
}

TEST_F(PathHelpersTest, FindExistingFileTriesEachCandidateInTurn)
{
    GrowString texturesFolder = root + "textures/";
    std::string wood = std::string((root + "textures/wood.png").cStr());

    // The stored path still exists.
    EXPECT_EQ(found(wood.c_str(), GrowString("/nowhere/")), wood);
    // Moved from another machine: the file name in the folder.
    EXPECT_EQ(found("/old/machine/maps/wood.png", texturesFolder), wood);
    // Backslash paths are taken apart the same way.
    EXPECT_EQ(found("C:\\old\\maps\\wood.png", texturesFolder), wood);
    // Shortened from the front until folder + rest exists: "textures/wood.png" under root.
    EXPECT_EQ(found("/old/project/textures/wood.png", root), wood);
    EXPECT_EQ(found("/old/project/other/stone.png", root),
              std::string((root + "other/stone.png").cStr()));
    // Nothing to find.
    EXPECT_EQ(found("/old/project/textures/missing.png", root), "");
    EXPECT_EQ(found("", root), "");
}

TEST_F(PathHelpersTest, FindExistingFileNeverAnswersAFolder)
{
    // folder + "" and folder + "dir.png" both exist, but are folders, not files.
    EXPECT_EQ(found("/old/", root), "");
    EXPECT_EQ(found("/old/dir.png", root), "");
}
